// OvCmEntityColor, OvCmColor: colour methods, indexes, RGB packing, names and
// the colour's byte form.
#include "host/cmcolor.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The method codes form one contiguous range, so two comparisons are enough. Inputs may be any
// 32-bit value, including an enum cast from an unknown number.
bool validMethod(uint32_t method) { return method >= OvCmEntityColor::kByLayer && method <= OvCmEntityColor::kNone; }

}  // namespace

// Takes a whole packed word but judges only its top byte. 0x01020304 is refused because 0x01 lies
// below the first method, and the old value stays.
Vorn::ErrorStatus OvCmEntityColor::setColor(uint32_t value) {
  if (!validMethod(value >> 24)) return Vorn::eInvalidInput;
  mValue = value;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvCmEntityColor::setColorMethod(ColorMethod method) {
  if (!validMethod(method)) return Vorn::eInvalidInput;
  // The low 24 bits become zero, so switching the method also discards any index or RGB held
  // before.
  mValue = static_cast<uint32_t>(method) << 24;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvCmEntityColor::setColorIndex(int16_t index) {
  // The cast to uint16_t stops a negative index from sign-extending into the method byte: -5
  // becomes 0xFFFB and the word 0xC300FFFB. No range is checked here; OvCmColor::setColorIndex
  // does that.
  mValue = (static_cast<uint32_t>(kByACI) << 24) | static_cast<uint16_t>(index);
  return Vorn::eOK;
}

int16_t OvCmEntityColor::colorIndex() const {
  switch (colorMethod()) {
    case kByLayer:
      return kACIbyLayer;
    case kByBlock:
      return kACIbyBlock;
    case kForeground:
      return kACIforeground;
    case kNone:
      return kACInone;
    case kByColor:
      // A true colour stores no index, so the palette is searched for one. red(), green() and
      // blue() read the packed word directly in this case.
      return lookUpACI(red(), green(), blue());
    default:
      // The cast back to int16_t restores the sign, so 0xFFFB reads as -5 again.
      return static_cast<int16_t>(mValue & 0xFFFF);
  }
}

Vorn::ErrorStatus OvCmEntityColor::setRGB(uint8_t red, uint8_t green, uint8_t blue) {
  mValue = (static_cast<uint32_t>(kByColor) << 24) | (static_cast<uint32_t>(red) << 16) |
           (static_cast<uint32_t>(green) << 8) | blue;
  return Vorn::eOK;
}

namespace {

// The red, green and blue word of a colour: its own for ByColor, the
// palette's for a palette index, 0 otherwise.
uint32_t rgbWord(const OvCmEntityColor& color) {
  if (color.isByColor()) return color.color() & 0xFFFFFF;
  if (color.isByACI()) {
    const int16_t index = static_cast<int16_t>(color.color() & 0xFFFF);
    // The range test must precede the narrowing cast, since 300 would otherwise wrap to palette
    // entry 44. Indexes outside 1 to 255 fall through to 0.
    if (index >= 1 && index <= 255) return OvCmEntityColor::lookUpRGB(static_cast<uint8_t>(index));
  }
  return 0;
}

}  // namespace

uint8_t OvCmEntityColor::red() const { return static_cast<uint8_t>(rgbWord(*this) >> 16); }

uint8_t OvCmEntityColor::green() const { return static_cast<uint8_t>(rgbWord(*this) >> 8); }

uint8_t OvCmEntityColor::blue() const { return static_cast<uint8_t>(rgbWord(*this)); }

bool OvCmEntityColor::isLayerOff() const {
  if (colorMethod() == kLayerOff) return true;
  const int16_t index = static_cast<int16_t>(mValue & 0xFFFF);
  // Negative indexes mark a layer as off, except the one reserved for frozen layers.
  return isByACI() && index < 0 && index != kACIfrozenLayer;
}

// Every setter passes its result through here. Names describe one particular value, so a
// successful change drops them, while a refused one leaves both value and names as they were.
Vorn::ErrorStatus OvCmColor::changed(Vorn::ErrorStatus status) {
  if (status == Vorn::eOK) {
    mColorName = OvString();
    mBookName = OvString();
  }
  return status;
}

Vorn::ErrorStatus OvCmColor::setColorMethod(OvCmEntityColor::ColorMethod method) {
  return changed(mColor.setColorMethod(method));
}

Vorn::ErrorStatus OvCmColor::setColor(uint32_t value) { return changed(mColor.setColor(value)); }

Vorn::ErrorStatus OvCmColor::setColorIndex(int16_t index) {
  // The special indexes must be picked out before the range check, because 0, 256 and 257 lie
  // outside 1 to 255. They are stored as methods, unlike in OvCmEntityColor, which keeps them as
  // palette indexes.
  switch (index) {
    case OvCmEntityColor::kACIbyBlock:
      return setColorMethod(OvCmEntityColor::kByBlock);
    case OvCmEntityColor::kACIbyLayer:
      return setColorMethod(OvCmEntityColor::kByLayer);
    case OvCmEntityColor::kACInone:
      return setColorMethod(OvCmEntityColor::kNone);
    default:
      if (index < 1 || index > 255) return Vorn::eOutOfRange;
      return changed(mColor.setColorIndex(index));
  }
}

Vorn::ErrorStatus OvCmColor::setRGB(uint8_t red, uint8_t green, uint8_t blue) {
  return changed(mColor.setRGB(red, green, blue));
}

bool OvCmColor::setNames(const WCHAR* colorName, const WCHAR* bookName) {
  // Both arguments are copied before either member is written, so they may point into this
  // colour's own names. Null counts as empty, and one empty name refuses the pair.
  const OvString color(colorName);
  const OvString book(bookName);
  if (color.isEmpty() || book.isEmpty()) return false;
  mColorName = color;
  mBookName = book;
  return true;
}

OvString OvCmColor::colorNameForDisplay() const {
  char text[64];
  switch (colorMethod()) {
    case OvCmEntityColor::kByLayer:
      return OvString("ByLayer");
    case OvCmEntityColor::kByBlock:
      return OvString("ByBlock");
    case OvCmEntityColor::kNone:
      return OvString("None");
    case OvCmEntityColor::kForeground:
      return OvString("Foreground");
    case OvCmEntityColor::kByColor:
      std::snprintf(text, sizeof(text), "%d,%d,%d", red(), green(), blue());
      // A colour name is shown only for a true colour, with its numbers behind it, as in "Sky
      // (1,2,3)".
      if (hasColorName()) return OvString(mColorName) + OvString((std::string(" (") + text + ")").c_str());
      return OvString(text);
    default:
      std::snprintf(text, sizeof(text), "%d", colorIndex());
      return OvString(text);
  }
}

bool OvCmColor::operator==(const OvCmColor& other) const {
  return mColor == other.mColor && mColorName == other.mColorName && mBookName == other.mBookName;
}

namespace {

// Little-endian byte writer and reader over a bounded buffer.
struct Writer {
  unsigned char* out;  // null: only counts
  int size = 0;
  void byte(unsigned value) {
    // There is no bounds check, so the caller must have measured the output first.
    if (out) out[size] = static_cast<unsigned char>(value);
    ++size;
  }
  void u16(unsigned value) {
    byte(value & 0xFF);
    byte(value >> 8);
  }
  void u32(uint32_t value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  }
  void text(const OvString& s) {
    // A string is its length in 16-bit units followed by the units, without a terminator: "Warm"
    // takes 2 + 8 bytes.
    u16(static_cast<unsigned>(s.length()));
    for (int i = 0; i < s.length(); ++i) u16(s.kwszPtr()[i]);
  }
};

struct Reader {
  const unsigned char* in;
  int size;
  int pos = 0;
  bool ok = true;
  unsigned byte() {
    if (pos >= size) {
      // The failure flag is never set back and later reads give 0, so a caller can read everything
      // and test ok once at the end.
      ok = false;
      return 0;
    }
    return in[pos++];
  }
  unsigned u16() {
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order.
    const unsigned low = byte();
    return low | (byte() << 8);
  }
  uint32_t u32() {
    const uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  OvString text() {
    const unsigned count = u16();
    // Checking the announced length against the remaining bytes first avoids building a long
    // string from a corrupt count.
    if (!ok || static_cast<int>(count * 2) > size - pos) {
      ok = false;
      return OvString();
    }
    std::u16string units;
    for (unsigned i = 0; i < count; ++i) units.push_back(static_cast<char16_t>(u16()));
    return OvString(units.c_str());
  }
};

}  // namespace

Vorn::ErrorStatus OvCmColor::serializeOut(void* buffer, int* length, OvDb::OvDbDwgVersion) const {
  if (length == nullptr) return Vorn::eInvalidInput;
  // A counting pass over the same three fields gives the exact size before any byte is written. It
  // must stay in step with the writing pass below, or the size check no longer protects the
  // buffer.
  Writer count{nullptr};
  count.u32(mColor.color());
  count.text(mColorName);
  count.text(mBookName);
  if (buffer == nullptr) {
    *length = count.size;
    return Vorn::eOK;
  }
  // On entry *length is the room available. When that is too small it becomes the size needed, and
  // the buffer is left untouched.
  if (*length < count.size) {
    *length = count.size;
    return Vorn::eBufferTooSmall;
  }
  Writer writer{static_cast<unsigned char*>(buffer)};
  writer.u32(mColor.color());
  writer.text(mColorName);
  writer.text(mBookName);
  *length = writer.size;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvCmColor::serializeIn(const void* buffer, int* length, OvDb::OvDbDwgVersion) {
  if (buffer == nullptr || length == nullptr || *length < 0) return Vorn::eInvalidInput;
  Reader reader{static_cast<const unsigned char*>(buffer), *length};
  const uint32_t value = reader.u32();
  const OvString colorName = reader.text();
  const OvString bookName = reader.text();
  // Everything is parsed into locals and validated, method byte included, before a member changes.
  // A refused buffer therefore leaves the colour and *length as they were.
  OvCmEntityColor color;
  if (!reader.ok || color.setColor(value) != Vorn::eOK) return Vorn::eInvalidInput;
  mColor = color;
  mColorName = colorName;
  mBookName = bookName;
  *length = reader.pos;
  return Vorn::eOK;
}
