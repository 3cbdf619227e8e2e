// The host's colour types.
//
// OvCmEntityColor: one 32-bit word. The top byte is the colour method; for
// ByColor the low three bytes are red, green and blue (red highest); for the
// index methods the low 16 bits hold the (signed) index.
// OvCmColor: an entity colour plus an optional colour name and colour-book
// name.
// OvCmTransparency: one 32-bit word, the top byte its method, the low byte the
// alpha value of ByAlpha.
#pragma once

#include <cstdint>

#include "host/errorstatus.h"
#include "host/ovdb.h"
#include "host/ovstring.h"

class OvDbDwgFiler;
class OvDbDxfFiler;

class OvCmEntityColor {
 public:
  enum ColorMethod : uint8_t {
    kByLayer = 0xC0,
    kByBlock = 0xC1,
    kByColor = 0xC2,
    kByACI = 0xC3,
    kByPen = 0xC4,
    kForeground = 0xC5,
    kLayerOff = 0xC6,
    kLayerFrozen = 0xC7,
    kNone = 0xC8,
  };
  // Colour indexes with a meaning of their own.
  static constexpr int16_t kACIbyBlock = 0;
  static constexpr int16_t kACIforeground = 7;
  static constexpr int16_t kACIbyLayer = 256;
  static constexpr int16_t kACInone = 257;
  static constexpr int16_t kACIfrozenLayer = -32700;

  OvCmEntityColor() = default;  // ByLayer
  OvCmEntityColor(uint8_t red, uint8_t green, uint8_t blue) { setRGB(red, green, blue); }
  explicit OvCmEntityColor(ColorMethod method) { setColorMethod(method); }

  // The raw word; a word whose method byte is not one of ColorMethod is
  // refused with eInvalidInput and the colour stays as it was.
  uint32_t color() const { return mValue; }
  Vorn::ErrorStatus setColor(uint32_t value);

  ColorMethod colorMethod() const { return static_cast<ColorMethod>(mValue >> 24); }
  // Sets the method with empty colour data; eInvalidInput for other values.
  Vorn::ErrorStatus setColorMethod(ColorMethod method);

  // Method ByACI with that index, any value (256 and 0 then count as ByLayer
  // and ByBlock, see the queries below).
  Vorn::ErrorStatus setColorIndex(int16_t index);
  // ByLayer 256, ByBlock 0, Foreground 7, None 257, ByColor the nearest
  // palette index of its red, green and blue; the stored index otherwise.
  int16_t colorIndex() const;

  // Method ByColor with the three components.
  Vorn::ErrorStatus setRGB(uint8_t red, uint8_t green, uint8_t blue);
  // The components of a ByColor colour; of a palette colour, its palette
  // values; 0 otherwise.
  uint8_t red() const;
  uint8_t green() const;
  uint8_t blue() const;

  bool isByColor() const { return colorMethod() == kByColor; }
  bool isByACI() const { return colorMethod() == kByACI; }
  bool isByPen() const { return colorMethod() == kByPen; }
  bool isByLayer() const { return colorMethod() == kByLayer || isIndex(kACIbyLayer); }
  bool isByBlock() const { return colorMethod() == kByBlock || isIndex(kACIbyBlock); }
  bool isForeground() const { return colorMethod() == kForeground || isIndex(kACIforeground); }
  bool isNone() const { return colorMethod() == kNone || isIndex(kACInone); }
  bool isLayerFrozen() const { return colorMethod() == kLayerFrozen || isIndex(kACIfrozenLayer); }
  bool isLayerOff() const;
  bool isLayerFrozenOrOff() const { return isLayerFrozen() || isLayerOff(); }

  // The palette: red, green and blue of a colour index (0x00RRGGBB; 0 for an
  // index outside 1..255), and the index 1..255 nearest to a colour.
  static uint32_t lookUpRGB(uint8_t colorIndex);
  static uint8_t lookUpACI(uint8_t red, uint8_t green, uint8_t blue);

  bool operator==(const OvCmEntityColor& other) const { return mValue == other.mValue; }
  bool operator!=(const OvCmEntityColor& other) const { return mValue != other.mValue; }

 private:
  bool isIndex(int16_t index) const { return isByACI() && static_cast<int16_t>(mValue & 0xFFFF) == index; }

  uint32_t mValue = static_cast<uint32_t>(kByLayer) << 24;
};

class OvCmColor {
 public:
  OvCmColor() = default;  // ByLayer, no names
  virtual ~OvCmColor() = default;
  OvCmColor(const OvCmColor&) = default;
  OvCmColor& operator=(const OvCmColor&) = default;

  OvCmEntityColor::ColorMethod colorMethod() const { return mColor.colorMethod(); }
  Vorn::ErrorStatus setColorMethod(OvCmEntityColor::ColorMethod method);
  uint32_t color() const { return mColor.color(); }
  Vorn::ErrorStatus setColor(uint32_t value);
  // 0 gives ByBlock, 256 ByLayer, 257 None, 1..255 that palette colour; other
  // values are refused with eOutOfRange and the colour stays as it was.
  Vorn::ErrorStatus setColorIndex(int16_t index);
  int16_t colorIndex() const { return mColor.colorIndex(); }
  Vorn::ErrorStatus setRGB(uint8_t red, uint8_t green, uint8_t blue);
  uint8_t red() const { return mColor.red(); }
  uint8_t green() const { return mColor.green(); }
  uint8_t blue() const { return mColor.blue(); }

  bool isByColor() const { return mColor.isByColor(); }
  bool isByACI() const { return mColor.isByACI(); }
  bool isByPen() const { return mColor.isByPen(); }
  bool isByLayer() const { return mColor.isByLayer(); }
  bool isByBlock() const { return mColor.isByBlock(); }
  bool isForeground() const { return mColor.isForeground(); }
  bool isNone() const { return mColor.isNone(); }
  bool isLayerOff() const { return mColor.isLayerOff(); }
  bool isLayerFrozen() const { return mColor.isLayerFrozen(); }
  bool isLayerFrozenOrOff() const { return mColor.isLayerFrozenOrOff(); }

  OvCmEntityColor entityColor() const { return mColor; }

  // A colour-book colour: both names non-empty; false (names unchanged)
  // otherwise. Any change of the colour value clears the names.
  bool setNames(const WCHAR* colorName, const WCHAR* bookName);
  const WCHAR* colorName() const { return mColorName.kwszPtr(); }
  const WCHAR* bookName() const { return mBookName.kwszPtr(); }
  bool hasColorName() const { return !mColorName.isEmpty(); }
  bool hasBookName() const { return !mBookName.isEmpty(); }
  // "name (r,g,b)" for a colour-book colour, "r,g,b" for other ByColor
  // colours, "ByLayer", "ByBlock", "None", "Foreground" or the index.
  OvString colorNameForDisplay() const;

  // Same value and names.
  bool operator==(const OvCmColor& other) const;
  bool operator!=(const OvCmColor& other) const { return !(*this == other); }

  // Byte form: value (4 bytes, little-endian), then the colour name and the
  // book name, each a 16-bit length and that many UTF-16 units. With a null
  // buffer serializeOut only sets *length to the size needed; otherwise
  // *length gives the room and receives the bytes written (eBufferTooSmall
  // when the room is short). serializeIn reads at most *length bytes and sets
  // *length to the bytes read; malformed input gives eInvalidInput and leaves
  // the colour unchanged. The version does not change the form.
  Vorn::ErrorStatus serializeOut(void* buffer, int* length,
                                 OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent) const;
  Vorn::ErrorStatus serializeIn(const void* buffer, int* length,
                                OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent);

  // Filing through the drawing filers (defined with the filers).
  Vorn::ErrorStatus dwgIn(OvDbDwgFiler* filer);
  Vorn::ErrorStatus dwgOut(OvDbDwgFiler* filer) const;
  Vorn::ErrorStatus dxfIn(OvDbDxfFiler* filer, int groupCodeOffset = 0);
  Vorn::ErrorStatus dxfOut(OvDbDxfFiler* filer, int groupCodeOffset = 0) const;

 private:
  Vorn::ErrorStatus changed(Vorn::ErrorStatus status);

  OvCmEntityColor mColor;
  OvString mColorName;
  OvString mBookName;
};

class OvCmTransparency {
 public:
  enum transparencyMethod : uint8_t { kByLayer = 0, kByBlock = 1, kByAlpha = 2, kErrorValue = 3 };

  OvCmTransparency() = default;  // ByLayer
  explicit OvCmTransparency(uint8_t alpha) { setAlpha(alpha); }

  transparencyMethod method() const { return static_cast<transparencyMethod>(mValue >> 24); }
  void setMethod(transparencyMethod method) { mValue = static_cast<uint32_t>(method) << 24; }
  // Method ByAlpha with that alpha (0 clear, 255 solid).
  void setAlpha(uint8_t alpha) { mValue = (static_cast<uint32_t>(kByAlpha) << 24) | alpha; }
  uint8_t alpha() const { return static_cast<uint8_t>(mValue & 0xFF); }
  bool isByAlpha() const { return method() == kByAlpha; }
  bool isByBlock() const { return method() == kByBlock; }
  bool isByLayer() const { return method() == kByLayer; }
  bool isInvalid() const { return method() == kErrorValue; }
  bool isClear() const { return isByAlpha() && alpha() == 0; }
  bool isSolid() const { return isByAlpha() && alpha() == 255; }
  uint32_t serializeOut() const { return mValue; }
  void serializeIn(uint32_t value) { mValue = value; }

  bool operator==(const OvCmTransparency& other) const { return mValue == other.mValue; }
  bool operator!=(const OvCmTransparency& other) const { return mValue != other.mValue; }

 private:
  uint32_t mValue = 0;
};
