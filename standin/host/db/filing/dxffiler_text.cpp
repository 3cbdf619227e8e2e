// The DXF text filer: group code and value lines, written and read back.
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gescale3d.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"
#include "standin/common/text.h"
#include "standin/host/rx/fatal.h"
#include "standin/host/db/testing_db.h"

namespace standin::host::test {
namespace {

// Writes DXF groups as text, a code line and a value line each, and parses such text back into
// result buffers. Writers format their value and append it to mText through line. The text
// constructor splits its input into mLines, and the readers walk those with mLine, two lines per
// group: peek looks without moving, parseValue converts by the kind of the code, and readItem
// advances. One step back is remembered for pushBackItem. An error set through setError stops
// writing and readItem until resetFilerStatus.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Strips blanks and tabs at both ends; group codes are padded on the left when written, so they
// need this before comparison or parsing.
std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Accepts a decimal number that fills the whole trimmed text. errno is cleared first because
// strtoll reports overflow there and leaves an older value alone on success; "12x" fails because
// end stops at the x.
bool parseInteger(const std::string& text, long long& value) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(t.c_str(), &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

bool parseReal(const std::string& text, double& value) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// DXF text cannot hold line breaks: they travel as ^J and ^M, a caret as "^ ".
std::string encodeText(const std::u16string& text) {
  std::string utf8 = standin::toUtf8(text);
  std::string out;
  for (char c : utf8) {
    if (c == '\n') {
      out += "^J";
    } else if (c == '\r') {
      out += "^M";
    } else if (c == '^') {
      // Escaping the caret keeps literal text apart from an escape: "^J" is written as "^ J" and
      // decodes to "^J" again, not to a line break.
      out += "^ ";
    } else {
      out += c;
    }
  }
  return out;
}

// Undoes encodeText on the UTF-8 bytes before converting to UTF-16. A caret followed by anything
// but J, M or a blank, or standing last, is kept as it is.
std::u16string decodeText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == 'J' || next == 'M' || next == ' ') {
        out += next == 'J' ? '\n' : (next == 'M' ? '\r' : '^');
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return standin::fromUtf8(out);
}

std::string hexText(uint64_t value) {
  // Room for the 16 hex digits of a 64-bit value and the terminator. There is no padding, so 42
  // becomes "2A".
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%" PRIX64, value);
  return buffer;
}

}  // namespace

DxfTextFiler::DxfTextFiler(OvDb::FilerType type, OvDb::OvDbDwgVersion version) : mType(type), mVersion(version) {}

// Members are initialised in the order of their declaration, so mText has to be declared before
// mLines, which is split from it after the move.
DxfTextFiler::DxfTextFiler(std::string text, OvDb::FilerType type, OvDb::OvDbDwgVersion version)
    : mText(std::move(text)), mLines(splitLines(mText)), mType(type), mVersion(version) {}

DxfTextFiler::~DxfTextFiler() = default;

void DxfTextFiler::resetFilerStatus() {
  mStatus = Vorn::eOK;
  mMessage = u"";
}

// Replaces an earlier status and message, so the last error set is the one reported. A null format
// clears the message.
Vorn::ErrorStatus DxfTextFiler::setError(Vorn::ErrorStatus status, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  mMessage = format != nullptr ? standin::host::fatalText(format, args).c_str() : u"";
  va_end(args);
  mStatus = status;
  return status;
}

// Same as the overload with a status, but always sets eBadDxfSequence.
Vorn::ErrorStatus DxfTextFiler::setError(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  mMessage = format != nullptr ? standin::host::fatalText(format, args).c_str() : u"";
  va_end(args);
  mStatus = Vorn::eBadDxfSequence;
  return mStatus;
}

// Returns to the first line and forgets the item that could be pushed back. The status is kept, so
// after an error readItem also needs resetFilerStatus.
int DxfTextFiler::rewindFiler() {
  mLine = 0;
  mHaveLast = false;
  return 0;
}

Vorn::ErrorStatus DxfTextFiler::dwgVersion(OvDb::OvDbDwgVersion& version,
                                           OvDb::MaintenanceReleaseVersion& maintenance) const {
  if (mVersionStatus != Vorn::eOK) return mVersionStatus;
  version = mVersion;
  maintenance = mMaintenance;
  return Vorn::eOK;
}

void DxfTextFiler::setPrecision(int digits) {
  // Values outside 1 to 17 are ignored and the former precision stays. 17 significant digits are
  // enough to restore a double exactly.
  if (digits >= 1 && digits <= 17) mPrecision = digits;
}

// Writing.

Vorn::ErrorStatus DxfTextFiler::line(int code, const std::string& value) {
  if (mStatus != Vorn::eOK) return mStatus;
  char codeText[16];
  std::snprintf(codeText, sizeof codeText, "%3d\n", code);
  mText += codeText;
  mText += value;
  mText += '\n';
  return Vorn::eOK;
}

Vorn::ErrorStatus DxfTextFiler::writeReal(int code, double value, int precision) {
  // The default marker and any precision outside 1 to 17 fall back to mPrecision. Digits are
  // significant ones, not decimals: 1234.5 with 3 digits becomes "1.23e+03".
  int digits = precision == OvDb::kDfltPrec ? mPrecision : precision;
  if (digits < 1 || digits > 17) digits = mPrecision;
  if (value == 0.0) value = 0.0;  // no "-0"
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return line(code, buffer);
}

Vorn::ErrorStatus DxfTextFiler::writeCoordinates(int code, const double* values, int count, int precision) {
  Vorn::ErrorStatus status = Vorn::eOK;
  // Each axis goes 10 codes above the one before, so a 3D point at 11 is written as 11, 21 and 31.
  // The loop stops at the first failure.
  for (int i = 0; i < count && status == Vorn::eOK; ++i) status = writeReal(code + 10 * i, values[i], precision);
  return status;
}

Vorn::ErrorStatus DxfTextFiler::writeObjectId(OvDb::DxfCode code, const OvDbObjectId& id) {
  // Writes the object's handle in hex, not the stub pointer, so the reference still has a meaning
  // outside this process.
  return line(code, hexText(id.handle().value()));
}
Vorn::ErrorStatus DxfTextFiler::writeString(OvDb::DxfCode code, const WCHAR* value) {
  return line(code, encodeText(value != nullptr ? value : u""));
}
Vorn::ErrorStatus DxfTextFiler::writeString(OvDb::DxfCode code, const OvString& value) {
  return writeString(code, value.kwszPtr());
}
Vorn::ErrorStatus DxfTextFiler::writeBChunk(OvDb::DxfCode code, const OvBinary& value) {
  if (value.clen < 0 || (value.clen > 0 && value.buf == nullptr)) return Vorn::eInvalidInput;
  std::string hex;
  char pair[3];
  for (int32_t i = 0; i < value.clen; ++i) {
    // The cast keeps bytes from 0x80 up from being sign-extended; without it, where char is
    // signed, 0x80 would turn into FFFFFF80 and be cut to "FF". The whole chunk goes on one line.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(value.buf[i]));
    hex += pair;
  }
  return line(code, hex);
}
Vorn::ErrorStatus DxfTextFiler::writeOvDbHandle(OvDb::DxfCode code, const OvDbHandle& value) {
  return line(code, hexText(value.value()));
}
Vorn::ErrorStatus DxfTextFiler::writeInt64(OvDb::DxfCode code, int64_t value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeInt32(OvDb::DxfCode code, int32_t value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeInt16(OvDb::DxfCode code, int16_t value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeInt8(OvDb::DxfCode code, int8_t value) {
  // to_string has no overload for 8-bit types, so the value is promoted to int and written as a
  // number, not as a character.
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeUInt64(OvDb::DxfCode code, uint64_t value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeUInt32(OvDb::DxfCode code, uint32_t value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeUInt16(OvDb::DxfCode code, uint16_t value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeUInt8(OvDb::DxfCode code, uint8_t value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeBoolean(OvDb::DxfCode code, OvBoolean value) {
  return line(code, std::to_string(value));
}
Vorn::ErrorStatus DxfTextFiler::writeBool(OvDb::DxfCode code, bool value) { return line(code, value ? "1" : "0"); }
Vorn::ErrorStatus DxfTextFiler::writeDouble(OvDb::DxfCode code, double value, int precision) {
  return writeReal(code, value, precision);
}
Vorn::ErrorStatus DxfTextFiler::writePoint2d(OvDb::DxfCode code, const OvGePoint2d& value, int precision) {
  double d[2] = {value.x, value.y};
  return writeCoordinates(code, d, 2, precision);
}
Vorn::ErrorStatus DxfTextFiler::writePoint3d(OvDb::DxfCode code, const OvGePoint3d& value, int precision) {
  double d[3] = {value.x, value.y, value.z};
  return writeCoordinates(code, d, 3, precision);
}
Vorn::ErrorStatus DxfTextFiler::writeVector2d(OvDb::DxfCode code, const OvGeVector2d& value, int precision) {
  double d[2] = {value.x, value.y};
  return writeCoordinates(code, d, 2, precision);
}
Vorn::ErrorStatus DxfTextFiler::writeVector3d(OvDb::DxfCode code, const OvGeVector3d& value, int precision) {
  double d[3] = {value.x, value.y, value.z};
  return writeCoordinates(code, d, 3, precision);
}
Vorn::ErrorStatus DxfTextFiler::writeScale3d(OvDb::DxfCode code, const OvGeScale3d& value, int precision) {
  double d[3] = {value.sx, value.sy, value.sz};
  return writeCoordinates(code, d, 3, precision);
}

// The kind of the code alone decides which union member is read, so restype and the member filled
// in must agree. Handles and unknown codes are taken as text, and points always write three
// coordinates.
Vorn::ErrorStatus DxfTextFiler::writeItem(const ovresbuf& item) {
  int code = item.restype;
  switch (ovdbDxfValueKind(code)) {
    case OvDb::kDxfKindString:
    case OvDb::kDxfKindHandle:
    case OvDb::kDxfKindUnknown:
      return writeString(static_cast<OvDb::DxfCode>(code), item.resval.rstring);
    case OvDb::kDxfKindDouble:
      return writeReal(code, item.resval.rreal, OvDb::kDfltPrec);
    case OvDb::kDxfKindPoint:
      return writeCoordinates(code, item.resval.rpoint, 3, OvDb::kDfltPrec);
    case OvDb::kDxfKindInt16:
    case OvDb::kDxfKindBool:
      return line(code, std::to_string(item.resval.rint));
    case OvDb::kDxfKindInt32:
      return line(code, std::to_string(item.resval.rlong));
    case OvDb::kDxfKindInt64:
      return line(code, std::to_string(item.resval.rlong64));
    case OvDb::kDxfKindBinary:
      return writeBChunk(static_cast<OvDb::DxfCode>(code), item.resval.rbinary);
  }
  return Vorn::eInvalidResultBuffer;
}

// Reading.

bool DxfTextFiler::peek(Group& group, bool* bad) const {
  if (bad != nullptr) *bad = false;
  if (mLine >= mLines.size()) return false;
  long long code = 0;
  // The limit matches restype, which parseValue fills by a cast to int16_t.
  if (!parseInteger(mLines[mLine], code) || code < INT16_MIN || code > INT16_MAX) {
    if (bad != nullptr) *bad = true;
    return false;
  }
  if (mLine + 1 >= mLines.size()) {
    if (bad != nullptr) *bad = true;  // a code without its value line
    return false;
  }
  group.code = static_cast<int>(code);
  group.value = mLines[mLine + 1];
  return true;
}

Vorn::ErrorStatus DxfTextFiler::invalid(int code, const std::string& value) {
  return setError(Vorn::eInvalidDxfCode, u"Invalid DXF group %d: \"%hs\"", code, value.c_str());
}

// Fills the item from the group at mLine and reports in linesUsed how many lines it took, but does
// not move; readItem does that on success. Strings and binary data point into mString and mBinary,
// so they stay valid just until the next item of that kind is parsed, and a caller that keeps them
// must copy.
Vorn::ErrorStatus DxfTextFiler::parseValue(const Group& group, ovresbuf* item, size_t& linesUsed) {
  linesUsed = 2;
  item->rbnext = nullptr;
  item->restype = static_cast<int16_t>(group.code);
  long long integer = 0;
  switch (ovdbDxfValueKind(group.code)) {
    case OvDb::kDxfKindString:
    case OvDb::kDxfKindHandle:
    case OvDb::kDxfKindUnknown:
      mString = decodeText(group.value);
      item->resval.rstring = mString.data();
      return Vorn::eOK;
    case OvDb::kDxfKindDouble:
      if (!parseReal(group.value, item->resval.rreal)) return invalid(group.code, group.value);
      return Vorn::eOK;
    case OvDb::kDxfKindPoint: {
      double* p = item->resval.rpoint;
      p[0] = p[1] = p[2] = 0.0;
      if (!parseReal(group.value, p[0])) return invalid(group.code, group.value);
      // y must follow at code + 10; z at code + 20 is optional.
      for (int axis = 1; axis <= 2; ++axis) {
        // With a point of code 10 at line index 4, y is expected at index 6 with code 20 and z at
        // index 8 with code 30. If z is absent, p[2] stays 0 and linesUsed is 4; with z it is 6.
        size_t at = mLine + linesUsed;
        long long code = 0;
        if (at + 1 >= mLines.size() || !parseInteger(mLines[at], code) || code != group.code + 10 * axis) {
          if (axis == 1) return invalid(group.code + 10, at < mLines.size() ? mLines[at] : std::string());
          break;
        }
        if (!parseReal(mLines[at + 1], p[axis])) return invalid(group.code + 10 * axis, mLines[at + 1]);
        linesUsed += 2;
      }
      return Vorn::eOK;
    }
    case OvDb::kDxfKindInt16:
    case OvDb::kDxfKindBool:
      // Accepts both the signed and the unsigned 16-bit range, since writers emit either. 40000 is
      // stored as 40000 - 65536 = -25536, and a reader wanting the unsigned value casts it back.
      if (!parseInteger(group.value, integer) || integer < INT16_MIN || integer > UINT16_MAX) {
        return invalid(group.code, group.value);
      }
      item->resval.rint = static_cast<int16_t>(integer);
      return Vorn::eOK;
    case OvDb::kDxfKindInt32:
      // The same for 32 bits: 4294967295 is accepted and stored as -1.
      if (!parseInteger(group.value, integer) || integer < INT32_MIN || integer > UINT32_MAX) {
        return invalid(group.code, group.value);
      }
      item->resval.rlong = static_cast<int32_t>(integer);
      return Vorn::eOK;
    case OvDb::kDxfKindInt64:
      if (!parseInteger(group.value, integer)) return invalid(group.code, group.value);
      item->resval.rlong64 = integer;
      return Vorn::eOK;
    case OvDb::kDxfKindBinary: {
      std::string hex = trimmed(group.value);
      // Two digits make a byte, so an odd length cannot be valid. "0A1F" gives the bytes 0x0A and
      // 0x1F.
      if (hex.size() % 2 != 0) return invalid(group.code, group.value);
      mBinary.clear();
      for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hex.substr(i, 2);
        long byte = std::strtol(pair.c_str(), &end, 16);
        if (end == nullptr || *end != '\0') return invalid(group.code, group.value);
        mBinary.push_back(static_cast<char>(byte));
      }
      item->resval.rbinary.clen = static_cast<int32_t>(mBinary.size());
      // Empty data is passed on as length 0 with a null buffer.
      item->resval.rbinary.buf = mBinary.empty() ? nullptr : mBinary.data();
      return Vorn::eOK;
    }
  }
  return invalid(group.code, group.value);
}

Vorn::ErrorStatus DxfTextFiler::readItem(ovresbuf* item) {
  if (item == nullptr) return Vorn::eNullObjectPointer;
  if (mStatus != Vorn::eOK) return mStatus;
  Group group;
  bool bad = false;
  if (!peek(group, &bad)) {
    if (bad) return setError(Vorn::eInvalidDxfCode, u"Invalid DXF group code line \"%hs\"", mLines[mLine].c_str());
    // The ends of the file and of the object are plain answers: they do not set mStatus, and the
    // filer remains usable.
    return Vorn::eEndOfFile;
  }
  // The 0 group is not consumed, so repeated calls keep answering eEndOfObject until nextObject
  // moves past it.
  if (group.code == 0) return Vorn::eEndOfObject;
  size_t linesUsed = 0;
  Vorn::ErrorStatus status = parseValue(group, item, linesUsed);
  if (status != Vorn::eOK) return status;
  // Remembers where the item began, so that pushBackItem can undo a point of six lines as well as
  // a group of two.
  mLastLine = mLine;
  mHaveLast = true;
  mLine += linesUsed;
  return Vorn::eOK;
}

// Goes back one item at most; a second call without a read in between does nothing.
void DxfTextFiler::pushBackItem() {
  if (!mHaveLast) return;
  mLine = mLastLine;
  mHaveLast = false;
}

// Consumes the subclass marker when its name matches, and pushBackItem can undo that. On a
// mismatch the position stays, so the caller can try another name.
bool DxfTextFiler::atSubclassData(const WCHAR* subclassName) {
  Group group;
  if (subclassName == nullptr || !peek(group) || group.code != OvDb::kDxfSubclass) return false;
  if (decodeText(group.value) != subclassName) return false;
  mLastLine = mLine;
  mHaveLast = true;
  mLine += 2;
  return true;
}

bool DxfTextFiler::atEOF() {
  Group group;
  // A failed peek counts as the end just when the lines are used up; on a malformed group the
  // answer is false, leaving readItem to report the error.
  if (!peek(group)) return mLine >= mLines.size();
  return group.code == 0 && trimmed(group.value) == "EOF";
}

bool DxfTextFiler::atEndOfObject() {
  Group group;
  if (!peek(group)) return mLine >= mLines.size();
  return group.code == 0;
}

bool DxfTextFiler::atExtendedData() {
  Group group;
  return peek(group) && group.code >= 1000;
}

// Skips the rest of the current object and stops behind the next 0 group. Section markers and EOF
// are 0 groups too and are returned as names like any other. A malformed group or the end of the
// lines gives false and leaves dxfName unchanged.
bool DxfTextFiler::nextObject(OvString& dxfName) {
  Group group;
  while (peek(group)) {
    mLine += 2;
    if (group.code == 0) {
      dxfName = decodeText(trimmed(group.value)).c_str();
      // Forgets the last item, so a push-back cannot return into the object just left.
      mHaveLast = false;
      return true;
    }
  }
  return false;
}

}  // namespace standin::host::test
