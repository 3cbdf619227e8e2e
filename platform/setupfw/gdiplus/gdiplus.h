// The imaging classes the setup pages draw their backgrounds with: bitmaps,
// graphics on a bitmap or a device context, solid and texture brushes,
// fonts, string formats and text measurement. Every face is drawn and
// measured as DejaVu Sans. Pixel formats are accepted and not kept: every
// bitmap is 32-bit ARGB.
#pragma once

#include "setupfw/gdi/wingdi.h"

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
};

#define PixelFormatDontCare 0
#define PixelFormat24bppRGB 0x00021808
#define PixelFormat32bppRGB 0x00022009
#define PixelFormat32bppARGB 0x0026200A
#define PixelFormat32bppPARGB 0x000E200B

enum Unit { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum FontStyle {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8
};
enum WrapMode { WrapModeTile, WrapModeTileFlipX, WrapModeTileFlipY, WrapModeTileFlipXY, WrapModeClamp };
enum StringAlignment { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
enum StringTrimming {
  StringTrimmingNone,
  StringTrimmingCharacter,
  StringTrimmingWord,
  StringTrimmingEllipsisCharacter,
  StringTrimmingEllipsisWord,
  StringTrimmingEllipsisPath
};
enum StringFormatFlags { StringFormatFlagsNoWrap = 0x00001000, StringFormatFlagsLineLimit = 0x00002000 };
enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighQuality = 2, SmoothingModeAntiAlias = 4 };
enum InterpolationMode { InterpolationModeDefault = 0, InterpolationModeHighQualityBicubic = 7 };

class Color {
 public:
  Color() : argb_(0xFF000000) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  explicit Color(ARGB argb) : argb_(argb) {}
  BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
  BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
  BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
  BYTE GetB() const { return static_cast<BYTE>(argb_); }
  ARGB GetValue() const { return argb_; }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return static_cast<ARGB>(a) << 24 | static_cast<ARGB>(r) << 16 | static_cast<ARGB>(g) << 8 | b;
  }

 private:
  ARGB argb_;
};

struct Point {
  INT X = 0, Y = 0;
};
struct PointF {
  REAL X = 0, Y = 0;
};
struct SizeF {
  REAL Width = 0, Height = 0;
};
struct Rect {
  Rect() = default;
  Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
  INT X = 0, Y = 0, Width = 0, Height = 0;
};
struct RectF {
  RectF() = default;
  RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
  REAL X = 0, Y = 0, Width = 0, Height = 0;
};

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

// The implementation's picture behind an image.
struct ImageData;

class Image {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  UINT GetWidth();
  UINT GetHeight();
  // The status of the last failed call on the image, cleared by reading it.
  Status GetLastStatus();
  Image* Clone();

 protected:
  explicit Image(ImageData* data, Status status = Ok);
  Status SetStatus(Status status) const;

 public:
  // For the implementation.
  ImageData* nativeImage;
  mutable Status lastResult;
};

class Bitmap : public Image {
 public:
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  // A PNG file; a missing or unreadable file leaves the bitmap with the
  // status FileNotFound or UnknownImageFormat and no pixels.
  explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  using Image::Clone;
  // The part of the bitmap inside the rectangle; null (with InvalidParameter
  // on this bitmap) when the rectangle is empty or leaves the bitmap.
  Bitmap* Clone(const Rect& rect, PixelFormat format);
  Bitmap* Clone(const RectF& rect, PixelFormat format);
  Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format);
  Status GetPixel(INT x, INT y, Color* color);
  Status SetPixel(INT x, INT y, const Color& color);

  // For the implementation: a bitmap over a picture it takes over.
  explicit Bitmap(ImageData* data, Status status = Ok);
};

class Brush {
 public:
  virtual ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  Status GetLastStatus() const;

  // For the implementation.
  struct BrushData* nativeBrush = nullptr;
  mutable Status lastResult = Ok;

 protected:
  Brush() = default;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color);
  Status GetColor(Color* color) const;
};

class TextureBrush : public Brush {
 public:
  // A brush that tiles the part `rect` of the image from the drawing's
  // origin; a part outside the image gives the status InvalidParameter.
  TextureBrush(Image* image, WrapMode wrapMode = WrapModeTile);
  TextureBrush(Image* image, WrapMode wrapMode, const Rect& rect);
  TextureBrush(Image* image, WrapMode wrapMode, const RectF& rect);
  TextureBrush(Image* image, WrapMode wrapMode, INT x, INT y, INT width, INT height);
};

class FontFamily;

class Font {
 public:
  // A face of that name (drawn as DejaVu Sans) of a size in `unit`.
  Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
       const void* fontCollection = nullptr);
  // The font of a GDI font handle or record on a device context (96 dpi).
  Font(HDC hdc, HFONT hfont);
  Font(HDC hdc, const LOGFONTW* logfont);
  Font(const Font&) = default;
  REAL GetSize() const { return size_; }
  INT GetStyle() const { return style_; }
  Unit GetUnit() const { return unit_; }
  BOOL IsAvailable() const { return status_ == Ok; }
  Status GetLastStatus() const { return status_; }
  // The em size in pixels at 96 dpi.
  REAL pixels() const;

 private:
  REAL size_ = 0;
  INT style_ = FontStyleRegular;
  Unit unit_ = UnitPoint;
  Status status_ = Ok;
};

class StringFormat {
 public:
  explicit StringFormat(INT formatFlags = 0) : flags_(formatFlags) {}
  Status SetAlignment(StringAlignment align) {
    align_ = align;
    return Ok;
  }
  Status SetLineAlignment(StringAlignment align) {
    lineAlign_ = align;
    return Ok;
  }
  Status SetTrimming(StringTrimming trimming) {
    trimming_ = trimming;
    return Ok;
  }
  Status SetFormatFlags(INT flags) {
    flags_ = flags;
    return Ok;
  }
  StringAlignment GetAlignment() const { return align_; }
  StringAlignment GetLineAlignment() const { return lineAlign_; }
  StringTrimming GetTrimming() const { return trimming_; }
  INT GetFormatFlags() const { return flags_; }

 private:
  INT flags_;
  StringAlignment align_ = StringAlignmentNear;
  StringAlignment lineAlign_ = StringAlignmentNear;
  StringTrimming trimming_ = StringTrimmingCharacter;
};

class Graphics {
 public:
  explicit Graphics(Image* image);
  explicit Graphics(HDC hdc);
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The whole image stretched over the destination.
  Status DrawImage(Image* image, const Rect& dest);
  Status DrawImage(Image* image, const RectF& dest);
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  // The source part (in pixels) stretched over the destination.
  Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                   const void* imageAttributes = nullptr);
  Status FillRectangle(const Brush* brush, const Rect& rect);
  Status FillRectangle(const Brush* brush, const RectF& rect);
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status Clear(const Color& color);
  // The bounds of the text laid out in `layout` (lines wrapped at words to
  // its width unless StringFormatFlagsNoWrap; a width of 0 means no limit).
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                       const StringFormat* format, RectF* bounds, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr) const;
  Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                    const Brush* brush);
  Status SetSmoothingMode(SmoothingMode mode);
  Status SetInterpolationMode(InterpolationMode mode);
  Status GetLastStatus() const;

  // For the implementation.
  struct GraphicsData* nativeGraphics = nullptr;
  mutable Status lastResult = Ok;
};

}  // namespace Gdiplus
