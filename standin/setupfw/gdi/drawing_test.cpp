/*
 * Draws on a small window through the public GDI calls, then checks two things: the record of
 * drawing calls and the pixels of the window's image. The fixture makes the window and a context
 * for each test. Later tests register window classes of their own to follow painting through
 * WM_PAINT and WM_CTLCOLORSTATIC. A pixel of 0 means nothing was drawn there, and a selected
 * object must be swapped out before it can be deleted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "setupfw/gdi/wingdi.h"
#include "setupfw/user/winuser.h"
#include "standin/setupfw/test_support.h"

namespace test = standin::setupfw::test;
using standin::setupfw::testing::UiTest;
using test::DrawKind;

namespace {

// Turns a COLORREF, with red in its low byte, into the layout of windowPixel, with alpha on top
// and blue lowest. RGB(255, 0, 0) is 0x000000FF and becomes 0xFFFF0000.
uint32_t opaque(COLORREF c) { return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// The window is 100 by 40 pixels. Its context comes from GetDC, so the tests draw on it directly
// without a paint message.
class Drawing : public UiTest {
 protected:
  // The base class is set up first and torn down last, so the window and context exist only within
  // its lifetime.
  void SetUp() override {
    UiTest::SetUp();
    window = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 40, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    hdc = GetDC(window);
  }
  void TearDown() override {
    ReleaseDC(window, hdc);
    UiTest::TearDown();
  }
  // The caller deletes the font, after selecting another one in its place.
  HFONT font(LONG height, LONG weight = FW_NORMAL) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::memcpy(lf.lfFaceName, u"Segoe UI", sizeof(u"Segoe UI"));
    return CreateFontIndirectW(&lf);
  }
  HWND window = nullptr;
  HDC hdc = nullptr;
};

}  // namespace

TEST_F(Drawing, FontsGoInAndComeOutAsLogfonts) {
  HFONT f = font(-16, FW_BOLD);
  LOGFONTW out{};
  EXPECT_EQ(GetObjectW(f, sizeof out, &out), static_cast<int>(sizeof out));
  EXPECT_EQ(out.lfHeight, -16);
  EXPECT_EQ(out.lfWeight, FW_BOLD);
  EXPECT_EQ(std::u16string(out.lfFaceName), u"Segoe UI");
  EXPECT_EQ(GetObjectW(f, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 96);
  // The previous font is kept because putting it back is what allows the deletion to succeed.
  HGDIOBJ old = SelectObject(hdc, f);
  EXPECT_FALSE(DeleteObject(f));  // still selected
  SelectObject(hdc, old);
  EXPECT_TRUE(DeleteObject(f));
  // A deleted handle is no longer found, so nothing is copied.
  EXPECT_EQ(GetObjectW(f, sizeof out, &out), 0);
  EXPECT_EQ(test::liveGdiObjects(), 0u);
}

TEST_F(Drawing, LinesCoverStartToBeforeTheEndInThePenColour) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x9E, 0x9E, 0x9E));
  HGDIOBJ old = SelectObject(hdc, pen);
  // The line runs from row 10 to row 30 in column 50. It paints rows 10 to 29; row 30 and column
  // 49 stay at 0.
  MoveToEx(hdc, 50, 10, nullptr);
  LineTo(hdc, 50, 30);
  SelectObject(hdc, old);
  DeleteObject(pen);
  EXPECT_EQ(test::windowPixel(window, 50, 10), opaque(0x9E9E9E));
  EXPECT_EQ(test::windowPixel(window, 50, 29), opaque(0x9E9E9E));
  EXPECT_EQ(test::windowPixel(window, 50, 30), 0u);
  EXPECT_EQ(test::windowPixel(window, 49, 20), 0u);
  auto calls = test::drawCalls(window);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DrawKind::Line);
  // The record keeps the end point as given, 30, although the last painted row is 29.
  EXPECT_EQ(calls[0].rect.top, 10);
  EXPECT_EQ(calls[0].rect.bottom, 30);
  EXPECT_EQ(calls[0].color, 0x9E9E9Eu);
}

TEST_F(Drawing, FillsWithSolidSystemAndNullBrushes) {
  RECT r{0, 0, 10, 10};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(hdc, &r, red);
  // FillRect takes the brush as an argument and never selects it, so it can be deleted at once.
  DeleteObject(red);
  EXPECT_EQ(test::windowPixel(window, 5, 5), opaque(RGB(255, 0, 0)));
  RECT r2{20, 0, 30, 10};
  FillRect(hdc, &r2, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(test::windowPixel(window, 25, 5), 0u);
  // The system colour form: the index plus one, cast to a brush, with no object behind it.
  FillRect(hdc, &r2, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(test::windowPixel(window, 25, 5), opaque(0xFFFFFF));
  auto calls = test::drawCalls(window);
  // The null brush painted nothing but was still recorded, as the second of the three calls.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[1].hollow);
  EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), 0x006D6D6Du);
}

TEST_F(Drawing, TextIsMeasuredTheSameWayItIsDrawn) {
  HFONT regular = font(-12), bold = font(-12, FW_BOLD);
  SelectObject(hdc, regular);
  SIZE plain{}, heavy{};
  // The same text is measured in both weights: bold must be wider and equally high.
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, u"Content packs", 13, &plain));
  SelectObject(hdc, bold);
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, u"Content packs", 13, &heavy));
  EXPECT_GT(plain.cx, 50);
  EXPECT_GT(heavy.cx, plain.cx);
  EXPECT_EQ(plain.cy, heavy.cy);

  SelectObject(hdc, regular);
  // The width of 60 is the limit for wrapping. The bottom may start at 0, since only the size is
  // being worked out.
  RECT calc{0, 0, 60, 0};
  const int height = DrawTextW(hdc, u"one two three four", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(height, plain.cy);  // wrapped onto more than one line
  EXPECT_LE(calc.right, 60);
  EXPECT_TRUE(test::drawCalls(window).empty());  // measuring draws nothing

  SetTextColor(hdc, RGB(0, 0, 255));
  SetBkMode(hdc, TRANSPARENT);
  RECT r{0, 0, 100, 40};
  // Without DT_NOPREFIX the ampersand marks the next letter and is not shown, so the record holds
  // "Next".
  DrawTextW(hdc, u"&Next", -1, &r, DT_LEFT);
  auto calls = test::drawCalls(window);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, u"Next");
  // RGB(0, 0, 255) as a number is 0xFF0000, since blue is the highest byte of a COLORREF.
  EXPECT_EQ(calls[0].color, 0xFF0000u);
  EXPECT_EQ(calls[0].bkMode, TRANSPARENT);
  // Looks for one clearly blue pixel instead of an exact one, since the shape and smoothing of
  // letters depend on the font. Blue is the low byte of a window pixel, and undrawn pixels are 0.
  bool blue = false;
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 16; ++y) blue = blue || (test::windowPixel(window, x, y) & 0xFF) > 0x80;
  EXPECT_TRUE(blue);
  // The regular font is still selected at this point; the stock font takes its place so that
  // DeleteObject does not refuse.
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  DeleteObject(regular);
  DeleteObject(bold);
}

TEST_F(Drawing, BadHandlesDrawNothing) {
  RECT r{0, 0, 10, 10};
  // Far below 0x60000, where context handles start, so it can never match one.
  HDC bogus = reinterpret_cast<HDC>(0x1234);
  EXPECT_EQ(FillRect(bogus, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_FALSE(LineTo(bogus, 1, 1));
  EXPECT_FALSE(DrawFocusRect(hdc, nullptr));
  EXPECT_EQ(DrawTextW(hdc, nullptr, -1, &r, 0), 0);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x99)), nullptr);
  // Asks for the calls of all windows, so a stray drawing on any of them would fail the test.
  EXPECT_TRUE(test::drawCalls().empty());
}

TEST_F(Drawing, BeginPaintErasesThenValidates) {
  // Static because the window procedure captures nothing and so cannot reach a local variable. It
  // is set to 0 again in case the test runs more than once in a process.
  static int erases = 0;
  erases = 0;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = u"Painted";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_ERASEBKGND) {
      ++erases;
      // Non-zero reports the background as erased.
      return 1;
    }
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      // Drawing the update rectangle puts it in the record, where its right edge of 20 shows that
      // the whole window was due for painting.
      DrawFocusRect(dc, &ps.rcPaint);
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  };
  RegisterClassExW(&wc);
  HWND painted = CreateWindowExW(0, u"Painted", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                                 nullptr);
  // Sends WM_PAINT straight to the window procedure, so the results can be checked on the next
  // line.
  UpdateWindow(painted);
  EXPECT_EQ(erases, 1);
  auto calls = test::drawCalls(painted);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DrawKind::FocusRect);
  EXPECT_EQ(calls[0].rect.right, 20);
  RECT update;
  // BeginPaint validated the window, so no update area is left.
  EXPECT_FALSE(GetUpdateRect(painted, &update, FALSE));
  DestroyWindow(painted);
}

// A text static asks its parent for its colours and brush, fills its
// background with that brush (none for the null brush) and draws its text.
TEST_F(Drawing, TextStaticsPaintInTheirParentsColours) {
  // The brush the parent answers with. It is static so that the window procedure can read it while
  // the loop changes it.
  static HBRUSH answer = nullptr;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = u"ColourParent";
  wc.lpfnWndProc = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_CTLCOLORSTATIC) return DefWindowProcW(hWnd, message, wParam, lParam);
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 200));
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    return reinterpret_cast<LRESULT>(answer);
  };
  RegisterClassExW(&wc);
  HWND parent = CreateWindowExW(0, u"ColourParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND text = CreateWindowExW(0, u"Static", u"Hello", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 100, 20, parent,
                              nullptr, nullptr, nullptr);
  for (HBRUSH brush : {CreateSolidBrush(RGB(10, 20, 30)), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))}) {
    answer = brush;
    // Drops the calls of earlier paints, so the count below belongs to a single repaint.
    test::clearDrawCalls();
    InvalidateRect(text, nullptr, TRUE);
    UpdateWindow(text);
    auto calls = test::drawCalls(text);
    const bool solid = brush != GetStockObject(NULL_BRUSH);
    // A solid brush gives a fill and then the text. With the null brush there is one call only:
    // FillRect records hollow fills too, so this shows that the static does not call it at all.
    ASSERT_EQ(calls.size(), solid ? 2u : 1u);
    if (solid) {
      EXPECT_EQ(calls[0].kind, DrawKind::Fill);
      EXPECT_EQ(calls[0].color, RGB(10, 20, 30));
    }
    EXPECT_EQ(calls.back().kind, DrawKind::Text);
    EXPECT_EQ(calls.back().text, u"Hello");
    EXPECT_EQ(calls.back().color, RGB(0, 0, 200));
    EXPECT_EQ(calls.back().bkMode, TRANSPARENT);
    // The solid brush was created for this loop; the stock one is left alone.
    if (solid) DeleteObject(brush);
  }
  // Destroying the parent takes the text static with it. It comes first because a class cannot be
  // unregistered while it still has windows.
  DestroyWindow(parent);
  UnregisterClassW(u"ColourParent", nullptr);
}
