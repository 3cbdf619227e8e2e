// The memory DWG filer: each value is a tag byte followed by its bytes.
#include <cstdio>
#include <cstring>

#include "host/dballoc.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gescale3d.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"
#include "host/ovstring.h"
#include "standin/host/db/testing_db.h"

namespace standin::host::test {

// Stores filer values in one growable byte vector and reads them back in the same order. The write
// methods flatten their value and hand it to put, which lays down a tag and the payload at
// mPosition. The read methods go through takeTag, which checks the tag, so a sequence of reads
// must repeat the kinds of the writes. Both directions share mPosition, so reading back what was
// just written needs a seek to the start first. The first stream error latches in mStatus and
// stops later reads and writes, while a bad argument is just returned.
enum class MemoryDwgFiler::Tag : uint8_t {
  kHardOwnershipId = 1,
  kSoftOwnershipId,
  kHardPointerId,
  kSoftPointerId,
  kString,
  kBinaryChunk,
  kHandle,
  kInt64,
  kInt32,
  kInt16,
  kInt8,
  kUInt64,
  kUInt32,
  kUInt16,
  kUInt8,
  kBoolean,
  kBool,
  kDouble,
  kPoint2d,
  kPoint3d,
  kVector2d,
  kVector3d,
  kScale3d,
  kBytes,
  kAddress,
};

namespace {

template <class T>
Vorn::ErrorStatus zeroed(T* value, Vorn::ErrorStatus status) {
  if (value != nullptr) *value = T();
  return status;
}

}  // namespace

MemoryDwgFiler::MemoryDwgFiler(OvDb::FilerType type, OvDb::OvDbDwgVersion version,
                               OvDb::MaintenanceReleaseVersion maintenance)
    : mType(type), mVersion(version), mMaintenance(maintenance) {}

MemoryDwgFiler::MemoryDwgFiler(std::vector<uint8_t> bytes, OvDb::FilerType type, OvDb::OvDbDwgVersion version,
                               OvDb::MaintenanceReleaseVersion maintenance)
    : mBytes(std::move(bytes)), mType(type), mVersion(version), mMaintenance(maintenance) {}

MemoryDwgFiler::~MemoryDwgFiler() = default;

// Reports mVersionStatus when it is not eOK and then leaves both outputs untouched, so a caller
// must check the status before using them.
Vorn::ErrorStatus MemoryDwgFiler::dwgVersion(OvDb::OvDbDwgVersion& version,
                                             OvDb::MaintenanceReleaseVersion& maintenance) const {
  if (mVersionStatus != Vorn::eOK) return mVersionStatus;
  version = mVersion;
  maintenance = mMaintenance;
  return Vorn::eOK;
}

// Keeps the first error: a later failure neither replaces mStatus nor is returned, the caller gets
// the earlier one instead.
Vorn::ErrorStatus MemoryDwgFiler::fail(Vorn::ErrorStatus status) {
  if (mStatus == Vorn::eOK) mStatus = status;
  return mStatus;
}

// Writing at the position overwrites what follows it, as a file would.
Vorn::ErrorStatus MemoryDwgFiler::put(Tag tag, const void* data, size_t size) {
  if (mStatus != Vorn::eOK) return mStatus;
  // Grows the vector but never shrinks it. An Int16 put at position 0 needs 1 + 2 = 3 bytes and
  // moves mPosition to 3. Overwriting a longer value with a shorter one leaves the tail of the old
  // bytes behind it, where the next read would look for a tag.
  if (mBytes.size() < mPosition + 1 + size) mBytes.resize(mPosition + 1 + size);
  mBytes[mPosition] = static_cast<uint8_t>(tag);
  if (size > 0) std::memcpy(&mBytes[mPosition + 1], data, size);
  mPosition += 1 + size;
  return Vorn::eOK;
}

// Checks the latched status, the end, the tag and then the room for payload bytes, and steps over
// the tag only when all hold. After a failure the position is still on the tag. For counted values
// payload covers just the count, so those callers must check the rest themselves.
Vorn::ErrorStatus MemoryDwgFiler::takeTag(Tag tag, size_t payload) {
  if (mStatus != Vorn::eOK) return mStatus;
  if (mPosition >= mBytes.size()) return fail(Vorn::eEndOfFile);
  if (mBytes[mPosition] != static_cast<uint8_t>(tag)) return fail(Vorn::eFilerError);
  // The subtraction cannot wrap, because the end check above has already shown that mPosition is
  // below the size.
  if (mBytes.size() - mPosition - 1 < payload) return fail(Vorn::eEndOfFile);
  ++mPosition;
  return Vorn::eOK;
}

Vorn::ErrorStatus MemoryDwgFiler::take(Tag tag, void* data, size_t size) {
  Vorn::ErrorStatus status = takeTag(tag, size);
  if (status != Vorn::eOK) {
    // Clears the output on failure, so callers that convert the raw bytes afterwards get zero, a
    // null pointer or false rather than indeterminate data.
    std::memset(data, 0, size);
    return status;
  }
  std::memcpy(data, &mBytes[mPosition], size);
  mPosition += size;
  return Vorn::eOK;
}

// Ids are stored as the raw stub pointer, so the bytes mean something just within this process and
// while the stub exists. A failed take leaves the stub null, and the caller's id is then
// overwritten with one built from null.
Vorn::ErrorStatus MemoryDwgFiler::readId(Tag tag, OvDbObjectId* value) {
  if (value == nullptr) return Vorn::eNullObjectPointer;
  OvDbStub* stub = nullptr;
  Vorn::ErrorStatus status = take(tag, &stub, sizeof stub);
  *value = OvDbObjectId(stub);
  return status;
}

// The four id kinds share one payload layout and differ by tag alone, so reading a soft id where a
// hard one was written gives eFilerError.
Vorn::ErrorStatus MemoryDwgFiler::readHardOwnershipId(OvDbHardOwnershipId* value) {
  return readId(Tag::kHardOwnershipId, value);
}
Vorn::ErrorStatus MemoryDwgFiler::readSoftOwnershipId(OvDbSoftOwnershipId* value) {
  return readId(Tag::kSoftOwnershipId, value);
}
Vorn::ErrorStatus MemoryDwgFiler::readHardPointerId(OvDbHardPointerId* value) {
  return readId(Tag::kHardPointerId, value);
}
Vorn::ErrorStatus MemoryDwgFiler::readSoftPointerId(OvDbSoftPointerId* value) {
  return readId(Tag::kSoftPointerId, value);
}
Vorn::ErrorStatus MemoryDwgFiler::writeHardOwnershipId(const OvDbHardOwnershipId& value) {
  OvDbStub* stub = value.stub();
  return put(Tag::kHardOwnershipId, &stub, sizeof stub);
}
Vorn::ErrorStatus MemoryDwgFiler::writeSoftOwnershipId(const OvDbSoftOwnershipId& value) {
  OvDbStub* stub = value.stub();
  return put(Tag::kSoftOwnershipId, &stub, sizeof stub);
}
Vorn::ErrorStatus MemoryDwgFiler::writeHardPointerId(const OvDbHardPointerId& value) {
  OvDbStub* stub = value.stub();
  return put(Tag::kHardPointerId, &stub, sizeof stub);
}
Vorn::ErrorStatus MemoryDwgFiler::writeSoftPointerId(const OvDbSoftPointerId& value) {
  OvDbStub* stub = value.stub();
  return put(Tag::kSoftPointerId, &stub, sizeof stub);
}

// Text: a 32-bit unit count, then the UTF-16 units.
Vorn::ErrorStatus MemoryDwgFiler::writeString(const WCHAR* value) {
  // Null is written as empty text, so the difference between the two is lost when it is read back.
  std::u16string text = value != nullptr ? value : u"";
  uint32_t count = static_cast<uint32_t>(text.size());
  // For "AB" the count is 2 and the payload 4 + 2 * 2 = 8 bytes, which put makes 9 with the tag.
  // Count and units go into one buffer so that a single put writes them under one tag.
  std::vector<uint8_t> payload(sizeof count + count * sizeof(WCHAR));
  std::memcpy(payload.data(), &count, sizeof count);
  if (count > 0) std::memcpy(payload.data() + sizeof count, text.data(), count * sizeof(WCHAR));
  return put(Tag::kString, payload.data(), payload.size());
}

Vorn::ErrorStatus MemoryDwgFiler::writeString(const OvString& value) { return writeString(value.kwszPtr()); }

// Shared by both readString overloads. Leaves text untouched on failure and moves past the value
// on success.
Vorn::ErrorStatus MemoryDwgFiler::takeText(std::u16string& text) {
  uint32_t count = 0;
  Vorn::ErrorStatus status = takeTag(Tag::kString, sizeof count);
  if (status != Vorn::eOK) return status;
  std::memcpy(&count, &mBytes[mPosition], sizeof count);
  // takeTag has proved that the count itself is present, so the subtraction cannot wrap. Dividing
  // the remaining bytes, instead of multiplying the stored count, keeps a huge count from
  // overflowing: with 7 bytes left, 7 / 2 = 3 units fit and a count of 4 is refused.
  if ((mBytes.size() - mPosition - sizeof count) / sizeof(WCHAR) < count) {
    // takeTag has already stepped over the tag; going back one byte leaves a failed read on the
    // tag, as its own failures do.
    --mPosition;
    return fail(Vorn::eEndOfFile);
  }
  mPosition += sizeof count;
  text.resize(count);
  // The guard matters for empty text at the very end, where mPosition equals the size and must not
  // be used as an index.
  if (count > 0) std::memcpy(text.data(), &mBytes[mPosition], count * sizeof(WCHAR));
  mPosition += count * sizeof(WCHAR);
  return Vorn::eOK;
}

// On success the caller owns a terminated copy made with ovdbAlloc, also for empty text. The
// output is set to null first, so a failure never leaves an old pointer in it.
Vorn::ErrorStatus MemoryDwgFiler::readString(WCHAR** value) {
  if (value == nullptr) return Vorn::eNullObjectPointer;
  *value = nullptr;
  std::u16string text;
  Vorn::ErrorStatus status = takeText(text);
  if (status != Vorn::eOK) return status;
  auto* copy = static_cast<WCHAR*>(ovdbAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return fail(Vorn::eOutOfMemory);
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  *value = copy;
  return Vorn::eOK;
}

Vorn::ErrorStatus MemoryDwgFiler::readString(OvString& value) {
  std::u16string text;
  Vorn::ErrorStatus status = takeText(text);
  // A failed read empties the string instead of keeping its former content.
  value = status == Vorn::eOK ? text.c_str() : u"";
  return status;
}

Vorn::ErrorStatus MemoryDwgFiler::writeBinaryChunk(const OvBinary& value) {
  // Refused before put is reached, so nothing is written and mStatus stays as it was. A zero
  // length with a null buffer is valid.
  if (value.clen < 0 || (value.clen > 0 && value.buf == nullptr)) return Vorn::eInvalidInput;
  int32_t count = value.clen;
  std::vector<uint8_t> payload(sizeof count + static_cast<size_t>(count));
  std::memcpy(payload.data(), &count, sizeof count);
  if (count > 0) std::memcpy(payload.data() + sizeof count, value.buf, static_cast<size_t>(count));
  return put(Tag::kBinaryChunk, payload.data(), payload.size());
}

// On success with a count above zero the caller owns the buffer from ovdbAlloc. An empty chunk
// comes back as length 0 with a null buffer and no allocation.
Vorn::ErrorStatus MemoryDwgFiler::readBinaryChunk(OvBinary* value) {
  if (value == nullptr) return Vorn::eNullObjectPointer;
  *value = OvBinary{0, nullptr};
  int32_t count = 0;
  Vorn::ErrorStatus status = takeTag(Tag::kBinaryChunk, sizeof count);
  if (status != Vorn::eOK) return status;
  std::memcpy(&count, &mBytes[mPosition], sizeof count);
  // The sign is tested first so that the cast to size_t sees a non-negative count. A count larger
  // than the bytes left is treated as a truncated stream.
  if (count < 0 || mBytes.size() - mPosition - sizeof count < static_cast<size_t>(count)) {
    --mPosition;
    return fail(Vorn::eEndOfFile);
  }
  mPosition += sizeof count;
  if (count > 0) {
    value->buf = static_cast<char*>(ovdbAlloc(static_cast<size_t>(count)));
    if (value->buf == nullptr) return fail(Vorn::eOutOfMemory);
    std::memcpy(value->buf, &mBytes[mPosition], static_cast<size_t>(count));
    value->clen = count;
  }
  mPosition += static_cast<size_t>(count);
  return Vorn::eOK;
}

Vorn::ErrorStatus MemoryDwgFiler::readHandle(OvDbHandle* value) {
  if (value == nullptr) return Vorn::eNullObjectPointer;
  uint64_t raw = 0;
  Vorn::ErrorStatus status = take(Tag::kHandle, &raw, sizeof raw);
  *value = OvDbHandle(raw);
  return status;
}

Vorn::ErrorStatus MemoryDwgFiler::writeHandle(const OvDbHandle& value) {
  uint64_t raw = value.value();
  return put(Tag::kHandle, &raw, sizeof raw);
}

// Plain values of fixed size.
#define STANDIN_MEMORY_FILER_VALUE(Name, Type)                \
  Vorn::ErrorStatus MemoryDwgFiler::read##Name(Type* value) { \
    if (value == nullptr) return Vorn::eNullObjectPointer;    \
    return take(Tag::k##Name, value, sizeof(Type));           \
  }                                                           \
  Vorn::ErrorStatus MemoryDwgFiler::write##Name(Type value) { return put(Tag::k##Name, &value, sizeof(Type)); }

// Each pair requires its exact tag and converts nothing: a value written as Int16 and read as
// Int32 fails with eFilerError, even if it would fit. The bytes are copied in the machine's own
// order, and a failed read sets the value to zero.
STANDIN_MEMORY_FILER_VALUE(Int64, int64_t)
STANDIN_MEMORY_FILER_VALUE(Int32, int32_t)
STANDIN_MEMORY_FILER_VALUE(Int16, int16_t)
STANDIN_MEMORY_FILER_VALUE(Int8, int8_t)
STANDIN_MEMORY_FILER_VALUE(UInt64, uint64_t)
STANDIN_MEMORY_FILER_VALUE(UInt32, uint32_t)
STANDIN_MEMORY_FILER_VALUE(UInt16, uint16_t)
STANDIN_MEMORY_FILER_VALUE(UInt8, uint8_t)
STANDIN_MEMORY_FILER_VALUE(Boolean, OvBoolean)
STANDIN_MEMORY_FILER_VALUE(Double, double)

#undef STANDIN_MEMORY_FILER_VALUE

Vorn::ErrorStatus MemoryDwgFiler::readBool(bool* value) {
  if (value == nullptr) return Vorn::eNullObjectPointer;
  // Goes through a byte because copying an arbitrary byte straight into a bool could give it an
  // invalid representation; here any nonzero byte becomes true.
  uint8_t raw = 0;
  Vorn::ErrorStatus status = take(Tag::kBool, &raw, 1);
  *value = raw != 0;
  return status;
}

Vorn::ErrorStatus MemoryDwgFiler::writeBool(bool value) {
  uint8_t raw = value ? 1 : 0;
  return put(Tag::kBool, &raw, 1);
}

// Geometry values travel as their doubles.
#define STANDIN_MEMORY_FILER_DOUBLES(Name, Type, count, ...)    \
  Vorn::ErrorStatus MemoryDwgFiler::read##Name(Type* value) {   \
    if (value == nullptr) return Vorn::eNullObjectPointer;      \
    double d[count];                                            \
    Vorn::ErrorStatus status = take(Tag::k##Name, d, sizeof d); \
    *value = Type(__VA_ARGS__);                                 \
    return status;                                              \
  }

// A point and a vector of the same dimension have the same payload, for example 3 * 8 = 24 bytes,
// but their tags differ and they cannot be read as each other. On failure take zeroes the doubles,
// so the result is built from zeros, for a scale as well.
STANDIN_MEMORY_FILER_DOUBLES(Point2d, OvGePoint2d, 2, d[0], d[1])
STANDIN_MEMORY_FILER_DOUBLES(Point3d, OvGePoint3d, 3, d[0], d[1], d[2])
STANDIN_MEMORY_FILER_DOUBLES(Vector2d, OvGeVector2d, 2, d[0], d[1])
STANDIN_MEMORY_FILER_DOUBLES(Vector3d, OvGeVector3d, 3, d[0], d[1], d[2])
STANDIN_MEMORY_FILER_DOUBLES(Scale3d, OvGeScale3d, 3, d[0], d[1], d[2])

#undef STANDIN_MEMORY_FILER_DOUBLES

Vorn::ErrorStatus MemoryDwgFiler::writePoint2d(const OvGePoint2d& value) {
  // Copying into an array fixes the order x, y that the read side expects, whatever the layout of
  // the class.
  double d[2] = {value.x, value.y};
  return put(Tag::kPoint2d, d, sizeof d);
}
Vorn::ErrorStatus MemoryDwgFiler::writePoint3d(const OvGePoint3d& value) {
  double d[3] = {value.x, value.y, value.z};
  return put(Tag::kPoint3d, d, sizeof d);
}
Vorn::ErrorStatus MemoryDwgFiler::writeVector2d(const OvGeVector2d& value) {
  double d[2] = {value.x, value.y};
  return put(Tag::kVector2d, d, sizeof d);
}
Vorn::ErrorStatus MemoryDwgFiler::writeVector3d(const OvGeVector3d& value) {
  double d[3] = {value.x, value.y, value.z};
  return put(Tag::kVector3d, d, sizeof d);
}
Vorn::ErrorStatus MemoryDwgFiler::writeScale3d(const OvGeScale3d& value) {
  double d[3] = {value.sx, value.sy, value.sz};
  return put(Tag::kScale3d, d, sizeof d);
}

// Bytes: a 32-bit count, then the bytes; a read must ask for the count written.
Vorn::ErrorStatus MemoryDwgFiler::writeBytes(const void* buffer, uint32_t count) {
  if (count > 0 && buffer == nullptr) return Vorn::eInvalidInput;
  std::vector<uint8_t> payload(sizeof count + count);
  std::memcpy(payload.data(), &count, sizeof count);
  if (count > 0) std::memcpy(payload.data() + sizeof count, buffer, count);
  return put(Tag::kBytes, payload.data(), payload.size());
}

// Succeeds just for the exact count written. Asking for 4 bytes where 8 were stored gives
// eFilerError, zeroes the 4 bytes of the buffer and leaves the position on the tag.
Vorn::ErrorStatus MemoryDwgFiler::readBytes(void* buffer, uint32_t count) {
  if (count > 0 && buffer == nullptr) return Vorn::eNullObjectPointer;
  uint32_t stored = 0;
  Vorn::ErrorStatus status = takeTag(Tag::kBytes, sizeof stored);
  if (status == Vorn::eOK) {
    std::memcpy(&stored, &mBytes[mPosition], sizeof stored);
    if (stored != count) {
      --mPosition;
      status = fail(Vorn::eFilerError);
    } else if (mBytes.size() - mPosition - sizeof stored < count) {
      --mPosition;
      status = fail(Vorn::eEndOfFile);
    }
  }
  if (status != Vorn::eOK) {
    if (count > 0) std::memset(buffer, 0, count);
    return status;
  }
  mPosition += sizeof stored;
  if (count > 0) std::memcpy(buffer, &mBytes[mPosition], count);
  mPosition += count;
  return Vorn::eOK;
}

// The pointer value itself is stored, not what it points to, so it is meaningful within this
// process alone. A failed read yields null.
Vorn::ErrorStatus MemoryDwgFiler::readAddress(const void** value) {
  if (value == nullptr) return Vorn::eNullObjectPointer;
  return take(Tag::kAddress, value, sizeof *value);
}

Vorn::ErrorStatus MemoryDwgFiler::writeAddress(const void* value) { return put(Tag::kAddress, &value, sizeof value); }

// Moves the position shared by reads and writes. It does not clear mStatus, so seeking back after
// an error does not make the filer usable again. The target should be the start of a value, since
// the next read expects a tag there.
Vorn::ErrorStatus MemoryDwgFiler::seek(int64_t offset, int method) {
  int64_t base;
  switch (method) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<int64_t>(mPosition);
      break;
    case SEEK_END:
      base = static_cast<int64_t>(mBytes.size());
      break;
    default:
      return Vorn::eInvalidInput;
  }
  int64_t target = base + offset;
  // A target equal to the size is allowed: that is where appending continues and where a read
  // reports eEndOfFile. With 10 bytes, SEEK_END and -10 gives 0, while -11 is refused and the
  // position stays.
  if (target < 0 || target > static_cast<int64_t>(mBytes.size())) return Vorn::eInvalidInput;
  mPosition = static_cast<size_t>(target);
  return Vorn::eOK;
}

}  // namespace standin::host::test
