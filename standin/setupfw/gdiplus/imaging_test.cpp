/*
 * Exercises the GDI+ classes through their public calls: loading, cutting, tiling, blending and
 * stretching bitmaps, filling a window through its device context, and measuring text. The bitmap
 * tests use a gradient whose colours encode the position of each pixel, so a pixel read back tells
 * which source pixel it came from. The fixture loads that image anew for each test, and its base
 * class resets windows and drawing state around the test body. The window and font tests compare
 * instead with the recorded drawing calls, the window's pixels and GDI's own text extent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "setupfw/gdiplus/gdiplus.h"
#include "setupfw/user/winuser.h"
#include "standin/setupfw/test_support.h"

namespace test = standin::setupfw::test;
using namespace Gdiplus;
using standin::setupfw::testing::testdataPath;
using standin::setupfw::testing::UiTest;

namespace {

// A failed read is reported but does not stop the test; the caller then goes on with a default
// Color.
Color pixel(Bitmap& b, int x, int y) {
  Color c;
  EXPECT_EQ(b.GetPixel(x, y, &c), Ok);
  return c;
}

// The test image: red = x, green = 2 y, blue = 128, opaque.
void expectGradient(const Color& c, int x, int y) {
  EXPECT_EQ(c.GetR(), x);
  // The code fits a byte because the image is 200 by 100: the largest red is 199 and the largest
  // green 198.
  EXPECT_EQ(c.GetG(), 2 * y);
  EXPECT_EQ(c.GetB(), 128);
  EXPECT_EQ(c.GetA(), 255);
}

class Imaging : public UiTest {
 protected:
  // Loaded while the fixture is constructed, which is before SetUp resets the drawing state. A
  // failed load still gives an object, so the pointer alone proves nothing.
  std::unique_ptr<Bitmap> gradient{Bitmap::FromFile(testdataPath("gradient.png").c_str())};
};

}  // namespace

TEST_F(Imaging, BitmapsFromPngFilesAndTheirStatus) {
  ASSERT_EQ(gradient->GetLastStatus(), Ok);
  EXPECT_EQ(gradient->GetWidth(), 200u);
  EXPECT_EQ(gradient->GetHeight(), 100u);
  expectGradient(pixel(*gradient, 10, 20), 10, 20);

  Bitmap missing(testdataPath("missing.png").c_str());
  EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
  EXPECT_EQ(missing.GetLastStatus(), Ok);  // reading clears it
  // This file exists but is no PNG, which must be told apart from a missing one.
  Bitmap text(testdataPath("strings.txt").c_str());
  EXPECT_EQ(text.GetLastStatus(), UnknownImageFormat);
  EXPECT_EQ(text.GetWidth(), 0u);

  Bitmap empty(4, 3);
  EXPECT_EQ(empty.GetWidth(), 4u);
  EXPECT_EQ(pixel(empty, 0, 0).GetA(), 0);
  Bitmap bad(0, 3);
  EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
}

TEST_F(Imaging, ClonesCutTheRectangleOrFail) {
  std::unique_ptr<Bitmap> part(gradient->Clone(Rect(30, 40, 20, 10), PixelFormatDontCare));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetWidth(), 20u);
  expectGradient(pixel(*part, 0, 0), 30, 40);
  // The part's last pixel: 30 + 19 = 49 and 40 + 9 = 49.
  expectGradient(pixel(*part, 19, 9), 49, 49);
  // 190 + 20 passes the width of 200; the clone is refused, not narrowed to 10 columns.
  EXPECT_EQ(gradient->Clone(Rect(190, 0, 20, 10), PixelFormat32bppARGB), nullptr);
  EXPECT_EQ(gradient->GetLastStatus(), InvalidParameter);
  EXPECT_EQ(gradient->Clone(Rect(0, 0, 0, 10), PixelFormat32bppARGB), nullptr);
  std::unique_ptr<Image> whole(gradient->Clone());
  EXPECT_EQ(whole->GetHeight(), 100u);
}

TEST_F(Imaging, TextureBrushTilesItsPartFromTheOrigin) {
  Bitmap target(20, 10);
  Graphics g(&target);
  TextureBrush brush(gradient.get(), WrapModeTile, Rect(50, 30, 20, 10));
  ASSERT_EQ(brush.GetLastStatus(), Ok);
  ASSERT_EQ(g.FillRectangle(&brush, Rect(0, 0, 20, 10)), Ok);
  expectGradient(pixel(target, 0, 0), 50, 30);
  // The tile is as large as the target, so its last pixel shows source (50 + 19, 30 + 9).
  expectGradient(pixel(target, 19, 9), 69, 39);
  TextureBrush outside(gradient.get(), WrapModeTile, Rect(190, 0, 20, 10));
  EXPECT_EQ(outside.GetLastStatus(), InvalidParameter);
  // A brush whose construction failed can still be passed on; the fill must refuse it as it
  // refuses null.
  EXPECT_EQ(g.FillRectangle(&outside, Rect(0, 0, 20, 10)), InvalidParameter);
  EXPECT_EQ(g.FillRectangle(nullptr, Rect(0, 0, 20, 10)), InvalidParameter);
}

TEST_F(Imaging, HalfTransparentBlackHalvesTheBrightness) {
  Bitmap target(20, 10);
  Graphics g(&target);
  TextureBrush brush(gradient.get(), WrapModeTile, Rect(100, 40, 20, 10));
  g.FillRectangle(&brush, Rect(0, 0, 20, 10));
  // 0.5 * 255 = 127.5 is cut to alpha 127, so 128/255 of the brightness below remains.
  SolidBrush shade(Color(static_cast<BYTE>((1 - 0.5) * 255), 0, 0, 0));
  g.FillRectangle(&shade, Rect(0, 0, 20, 10));
  const Color c = pixel(target, 5, 5);
  // Target (5, 5) shows source (105, 45), that is red 105, green 90 and blue 128. Red becomes
  // about 105 * 128 / 255 = 52.7 against the expected 52, hence the tolerance of 1.
  EXPECT_LE(std::abs(c.GetR() - 105 / 2), 1);
  EXPECT_LE(std::abs(c.GetG() - 90 / 2), 1);
  EXPECT_LE(std::abs(c.GetB() - 128 / 2), 1);
  EXPECT_EQ(c.GetA(), 255);
}

TEST_F(Imaging, DrawImageStretchesOverTheDestination) {
  Bitmap target(100, 50);
  Graphics g(&target);
  ASSERT_EQ(g.DrawImage(gradient.get(), Rect(0, 0, 100, 50)), Ok);
  const Color c = pixel(target, 50, 25);  // source (100, 50) or a neighbour
  // A neighbouring source pixel differs by 1 in red but by 2 in green, so green gets the wider
  // tolerance.
  EXPECT_NEAR(c.GetR(), 100, 2);
  EXPECT_NEAR(c.GetG(), 100, 3);
  EXPECT_EQ(g.DrawImage(nullptr, Rect(0, 0, 10, 10)), InvalidParameter);
}

TEST_F(Imaging, GraphicsOnAWindowsContextDrawsIntoItsImage) {
  HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  HDC hdc = GetDC(window);
  {
    // The inner block ends the Graphics before its device context is released.
    Graphics g(hdc);
    SolidBrush red(Color(255, 255, 0, 0));
    ASSERT_EQ(g.FillRectangle(&red, 0, 0, 30, 20), Ok);
  }
  // The last pixel of the 30 by 20 window, which shows that the fill reaches the far corner.
  EXPECT_EQ(test::windowPixel(window, 29, 19), 0xFFFF0000u);
  auto calls = test::drawCalls(window);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, test::DrawKind::GdiplusFill);
  EXPECT_EQ(calls[0].argb, 0xFFFF0000u);
  ReleaseDC(window, hdc);
  DestroyWindow(window);
  Graphics none(static_cast<HDC>(nullptr));
  EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
}

TEST_F(Imaging, FontsFromGdiFontsMeasureAsGdiDoes) {
  HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  HDC hdc = GetDC(window);
  LOGFONTW lf{};
  // A negative height asks for the character height in pixels, so the GDI+ font must report a size
  // of 16.
  lf.lfHeight = -16;
  lf.lfWeight = FW_BOLD;
  HFONT hfont = CreateFontIndirectW(&lf);
  Font font(hdc, hfont);
  ASSERT_EQ(font.GetLastStatus(), Ok);
  EXPECT_EQ(font.GetSize(), 16.0f);
  EXPECT_EQ(font.GetUnit(), UnitPixel);
  EXPECT_EQ(font.GetStyle(), FontStyleBold);
  Font points(u"Segoe UI", 12.0f);  // 12 points at 96 dpi: 16 pixels
  EXPECT_EQ(points.pixels(), 16.0f);

  Graphics g(hdc);
  RectF bounds;
  // Length -1 means the text ends at its null. A width of 1000 keeps it on one line, so that it
  // can be compared with GDI's extent.
  ASSERT_EQ(g.MeasureString(u"Content packs", -1, &font, RectF(0, 0, 1000, 20), nullptr, &bounds), Ok);
  HGDIOBJ old = SelectObject(hdc, hfont);
  SIZE extent;
  GetTextExtentPoint32W(hdc, u"Content packs", 13, &extent);
  // The font must be out of the context before DeleteObject below.
  SelectObject(hdc, old);
  EXPECT_NEAR(bounds.Width, extent.cx, 0.5);
  RectF narrow;
  g.MeasureString(u"Content packs", -1, &font, RectF(0, 0, 80, 20), nullptr, &narrow);
  EXPECT_GT(narrow.Height, bounds.Height);  // wrapped onto two lines

  // The injected failure is used up by the next call; the null text after it fails on its own
  // account.
  test::failNextMeasureString(GenericError);
  EXPECT_EQ(g.MeasureString(u"x", -1, &font, RectF(0, 0, 100, 20), nullptr, &bounds), GenericError);
  EXPECT_EQ(g.MeasureString(nullptr, -1, &font, RectF(0, 0, 100, 20), nullptr, &bounds), InvalidParameter);
  Font broken(hdc, static_cast<HFONT>(nullptr));
  EXPECT_EQ(broken.GetLastStatus(), InvalidParameter);
  ReleaseDC(window, hdc);
  DeleteObject(hfont);
  DestroyWindow(window);
}
