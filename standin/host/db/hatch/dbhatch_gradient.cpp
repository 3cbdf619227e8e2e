// The gradient's byte form for the round-trip sections of older drawings:
// one mode byte, then little-endian fields.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/ovdbhatch.h"

namespace {

// Kind 2 carries the header and the colours, 3 the header alone, 4 the colours alone. The range
// checks in both directions rely on the values being consecutive, and the value itself is stored
// as the first byte, so renumbering would make existing data unreadable.
enum Mode : uint8_t { kWhole = 2, kHeader = 3, kColors = 4 };

class Writer {
 public:
  // Copies the value's bytes as they lie in memory, so the argument's type alone fixes the field's
  // width. It must match the type that Reader::get is given for the same field.
  template <class T>
  void put(T value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
  }
  void putText(const std::u16string& text) {
    put(static_cast<uint16_t>(text.size()));
    for (char16_t c : text) put(static_cast<uint16_t>(c));
  }
  std::vector<uint8_t> bytes;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  template <class T>
  bool get(T& value) {
    // mPos moves only after a check like this one, so it never passes mSize and the subtraction
    // cannot wrap. A failed read leaves both value and position alone.
    if (mSize - mPos < sizeof value) return false;
    std::memcpy(&value, mData + mPos, sizeof value);
    mPos += sizeof value;
    return true;
  }
  bool getText(std::u16string& text) {
    uint16_t length = 0;
    // Checked before the resize, so the length cannot demand more memory than the data backs: with
    // 9 bytes left, 9 / 2 is 4 and a length of 5 is refused. It also means the reads in the loop
    // below cannot fail.
    if (!get(length) || (mSize - mPos) / 2 < length) return false;
    text.resize(length);
    for (char16_t& c : text) {
      uint16_t unit = 0;
      get(unit);
      c = unit;
    }
    return true;
  }
  bool getBytes(std::vector<uint8_t>& out, size_t count) {
    if (mSize - mPos < count) return false;
    out.assign(mData + mPos, mData + mPos + count);
    mPos += count;
    return true;
  }
  bool done() const { return mPos == mSize; }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

void writeHeader(const OvDbHatch& hatch, Writer& w) {
  w.put(static_cast<uint32_t>(hatch.gradientType()));
  w.putText(hatch.gradientName() != nullptr ? hatch.gradientName() : u"");
  w.put(hatch.gradientAngle());
  w.put(hatch.gradientShift());
  w.put(static_cast<uint8_t>(hatch.getGradientOneColorMode() ? 1 : 0));
  w.put(hatch.getShadeTintValue());
}

bool writeColors(const OvDbHatch& hatch, Writer& w) {
  unsigned int count = 0;
  OvCmColor* colors = nullptr;
  float* values = nullptr;
  if (hatch.getGradientColors(count, colors, values) != Vorn::eOK) return false;
  // The arrays arrive owned by the caller, so they are held here and freed on each later return.
  std::unique_ptr<OvCmColor[]> ownColors(colors);
  std::unique_ptr<float[]> ownValues(values);
  w.put(static_cast<uint32_t>(count));
  for (unsigned int i = 0; i < count; ++i) {
    w.put(values[i]);
    int length = 0;
    // With a null buffer this call only yields the length; the second call fills the bytes.
    colors[i].serializeOut(nullptr, &length);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (colors[i].serializeOut(bytes.data(), &length) != Vorn::eOK) return false;
    w.put(static_cast<uint32_t>(length));
    w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.begin() + length);
  }
  return true;
}

struct Header {
  uint32_t type = 0;
  std::u16string name;
  double angle = 0;
  float shift = 0;
  uint8_t oneColor = 0;
  float tint = 0;
};

bool readHeader(Reader& r, Header& h) {
  // The chain reads in the order writeHeader writes: 23 bytes plus 2 for each unit of the name.
  // The type is held to 0 or 1 before it is later cast to the pattern enum.
  return r.get(h.type) && h.type <= 1 && r.getText(h.name) && r.get(h.angle) && r.get(h.shift) &&
         r.get(h.oneColor) && r.get(h.tint);
}

bool readColors(Reader& r, std::vector<OvCmColor>& colors, std::vector<float>& values) {
  uint32_t count = 0;
  if (!r.get(count)) return false;
  // Nothing is reserved from count. Each entry takes at least 8 bytes, so a count too large for
  // the data runs out of input instead of memory.
  for (uint32_t i = 0; i < count; ++i) {
    float value = 0;
    uint32_t length = 0;
    std::vector<uint8_t> bytes;
    if (!r.get(value) || !r.get(length) || !r.getBytes(bytes, length)) return false;
    OvCmColor color;
    int used = static_cast<int>(length);
    if (color.serializeIn(bytes.data(), &used) != Vorn::eOK) return false;
    colors.push_back(color);
    values.push_back(value);
  }
  return true;
}

}  // namespace

Vorn::ErrorStatus ovdbSerializeOutGradient(const OvDbHatch* hatch, void* buffer, int& size, int mode,
                                           OvDb::OvDbDwgVersion) {
  if (hatch == nullptr || mode < kWhole || mode > kColors) return Vorn::eInvalidInput;
  Writer w;
  w.put(static_cast<uint8_t>(mode));
  if (mode != kColors) writeHeader(*hatch, w);
  if (mode != kHeader && !writeColors(*hatch, w)) return Vorn::eInvalidInput;
  const int needed = static_cast<int>(w.bytes.size());
  // A null buffer asks for the size only. Since the bytes are built in w first, a buffer that is
  // too small is left untouched, and so is size.
  if (buffer == nullptr) {
    size = needed;
    return Vorn::eOK;
  }
  if (size < needed) return Vorn::eBufferTooSmall;
  std::memcpy(buffer, w.bytes.data(), w.bytes.size());
  size = needed;
  return Vorn::eOK;
}

Vorn::ErrorStatus ovdbSerializeInGradient(OvDbHatch* hatch, const void* buffer, int size) {
  if (hatch == nullptr || buffer == nullptr || size < 1) return Vorn::eInvalidInput;
  Reader r(static_cast<const uint8_t*>(buffer), static_cast<size_t>(size));
  uint8_t mode = 0;
  r.get(mode);
  if (mode < kWhole || mode > kColors) return Vorn::eInvalidInput;
  Header h;
  std::vector<OvCmColor> colors;
  std::vector<float> values;
  if (mode != kColors && !readHeader(r, h)) return Vorn::eInvalidInput;
  if (mode != kHeader && !readColors(r, colors, values)) return Vorn::eInvalidInput;
  // Trailing bytes refuse the data as a whole. Up to here the fields sit in locals, so refused
  // input has not changed the hatch.
  if (!r.done()) return Vorn::eInvalidInput;
  if (mode != kColors) {
    hatch->setHatchObjectType(OvDbHatch::kGradientObject);
    hatch->setGradient(static_cast<OvDbHatch::GradientPatternType>(h.type), h.name.c_str());
    hatch->setGradientAngle(h.angle);
    hatch->setGradientShift(h.shift);
    hatch->setGradientOneColorMode(h.oneColor != 0);
    hatch->setShadeTintValue(h.tint);
  }
  if (mode != kHeader) {
    return hatch->setGradientColors(static_cast<unsigned int>(colors.size()), colors.data(), values.data());
  }
  return Vorn::eOK;
}
