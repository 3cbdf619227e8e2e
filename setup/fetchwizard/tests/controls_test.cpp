/*
 * Checks the separator, link and background controls and their helpers by reading back the draw
 * calls and pixels they leave. The Controls fixture has a page with one static control and a
 * gradient image; the Links fixture has a page that counts commands and a static control with a
 * tagged label. A typical test sets up a control object, attaches it to the static control with
 * SubclassWindow and forces a paint. The expected positions, widths and colours follow from the
 * window sizes chosen in the fixtures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "setup/fetchwizard/bkgroundimage.h"
#include "setup/fetchwizard/hyperlink.h"
#include "setup/fetchwizard/separator.h"
#include "setup/fetchwizard/utilities.h"
#include "standin/setupfw/testing_gdi.h"
#include "standin/setupfw/testing_user.h"
#include "standin/win/kernel32/paths/pathmap.h"

namespace test = standin::setupfw::test;

namespace {

// Looks for the image below HF_SOURCE_DIR, or below the current folder when that variable is not
// set.
std::u16string gradientPath() {
  const char* source = std::getenv("HF_SOURCE_DIR");
  return standin::win::toWindowsPath(std::string(source ? source : ".") + "/standin/setupfw/testdata/gradient.png");
}

// Red, green and blue of a window pixel.
struct Rgb {
  int r, g, b;
};
// The pixel is laid out as alpha, red, green, blue from the top byte down, so 0xFFC8CACC gives
// 200, 202 and 204. The parts are signed, so that tests can take differences of them.
Rgb rgbAt(HWND w, int x, int y) {
  const uint32_t p = test::windowPixel(w, x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// A page of 200 x 100 (the size of the test image, so the image maps 1:1)
// with one static control on it.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetWindows();
    test::resetGdi();
    page = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 300, 200, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
    // The control is 20 wide and 40 high at 50, 30 of the page, which puts it at 350, 230 on the
    // screen. The positions and colours expected in the tests are worked out from these numbers.
    control = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 50, 30, 20, 40, page,
                              reinterpret_cast<HMENU>(1288), nullptr, nullptr);
    image.reset(Gdiplus::Bitmap::FromFile(gradientPath().c_str()));
    // An image that did not load ends the setup here, before a test can read colours from it.
    ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
  }
  void TearDown() override {
    // Destroying the page takes its child control with it.
    if (IsWindow(page)) DestroyWindow(page);
    test::resetWindows();
    test::resetGdi();
  }
  HWND page = nullptr, control = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> image;
};

}  // namespace

TEST_F(Controls, SeparatorOfHalfLengthDrawsTheMiddleHalf) {
  CSeparatorStatic separator;
  // Half of the 40 pixels of height is 20, and (40 - 20) / 2 leaves 10 free at each end, so the
  // line runs from 10 to 30.
  separator.m_fLength = 0.5f;
  ASSERT_TRUE(separator.SubclassWindow(control));
  UpdateWindow(control);
  auto calls = test::drawCalls(control);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, test::DrawKind::Line);
  EXPECT_EQ(calls[0].rect.left, 10);  // centred in 20 pixels
  EXPECT_EQ(calls[0].rect.top, 10);
  EXPECT_EQ(calls[0].rect.bottom, 30);
  EXPECT_EQ(calls[0].color, 0x009E9E9Eu);
  EXPECT_EQ(calls[0].penWidth, 1);
  EXPECT_EQ(test::windowPixel(control, 10, 10), 0xFF9E9E9Eu);
  // The row just above the line's start stays unpainted, which reads as 0.
  EXPECT_EQ(test::windowPixel(control, 10, 9), 0u);
}

TEST_F(Controls, SeparatorAlignmentsAndHorizontalLines) {
  CSeparatorStatic separator;
  // 3 sets both line bits, so a vertical line is drawn first and a horizontal one after it.
  separator.m_dwLineFlags = 3;
  separator.m_dwAlignment = 0x43;  // right edge, bottom
  separator.m_dwPenWidth = 2;
  ASSERT_TRUE(separator.SubclassWindow(control));
  UpdateWindow(control);
  auto calls = test::drawCalls(control);
  ASSERT_EQ(calls.size(), 2u);
  // In a control of 20 x 40 the right edge is column 19 and the bottom is row 39. The pen width of
  // 2 does not shift either line inwards.
  EXPECT_EQ(calls[0].rect.left, 19);
  EXPECT_EQ(calls[1].rect.top, 39);
  EXPECT_EQ(calls[1].rect.left, 0);
  EXPECT_EQ(calls[1].rect.right, 20);
  EXPECT_EQ(calls[1].penWidth, 2);
}

TEST_F(Controls, EmptySeparatorDrawsNothing) {
  MoveWindow(control, 50, 30, 0, 0, FALSE);
  CSeparatorStatic separator;
  separator.m_pBkImage = image.get();
  ASSERT_TRUE(separator.SubclassWindow(control));
  // The message is sent directly, because a window without area has nothing to update and
  // UpdateWindow would not send it.
  SendMessageW(control, WM_PAINT, 0, 0);
  EXPECT_TRUE(test::drawCalls().empty());
}

TEST_F(Controls, BackgroundIsThePartOfTheImageUnderTheControl) {
  CSeparatorStatic separator;
  // No line is drawn, so nothing covers the background pixels that are compared.
  separator.m_dwLineFlags = 0;
  separator.m_pBkImage = image.get();
  ASSERT_TRUE(separator.SubclassWindow(control));
  UpdateWindow(control);
  // In the image red equals x, green is twice y and blue stays at 128. Control pixel 7, 21 lies
  // over image pixel 57, 51 and so must be 57, 102, 128. The other two points are opposite corners
  // of the control.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{19, 39}, std::pair{7, 21}}) {
    const Rgb c = rgbAt(control, x, y);
    EXPECT_EQ(c.r, 50 + x);
    EXPECT_EQ(c.g, 2 * (30 + y));
    EXPECT_EQ(c.b, 128);
  }
  // Half opacity halves each part, for example green from 102 to 51. Red would be 28.5, so the
  // checks allow a difference of 1 for rounding.
  separator.m_fOpacity = 0.5f;
  InvalidateRect(control, nullptr, TRUE);
  UpdateWindow(control);
  const Rgb dark = rgbAt(control, 7, 21);
  EXPECT_LE(std::abs(dark.r - 57 / 2), 1);
  EXPECT_LE(std::abs(dark.g - 102 / 2), 1);
  EXPECT_LE(std::abs(dark.b - 128 / 2), 1);
}

TEST_F(Controls, BackgroundImageCutsTheControlsPart) {
  CBkgroundImage<CTransparentStatic> heading;
  ASSERT_TRUE(heading.SubclassWindow(control));
  // The rectangle is in screen coordinates and starts at the page's corner. The control's part
  // therefore begins at 350 - 300 = 50 and 230 - 200 = 30, where the image has red 50 and green
  // 60.
  RECT where{300, 200, 310, 210};  // narrower than the image: widened to it first
  heading.SetBkImage(image.get(), where);
  ASSERT_NE(heading.GetBackgroundImage(), nullptr);
  Gdiplus::Color c;
  auto* part = heading.GetBackgroundImage();
  EXPECT_EQ(part->GetWidth(), 20u);
  EXPECT_EQ(part->GetHeight(), 40u);
  part->GetPixel(0, 0, &c);
  EXPECT_EQ(c.GetR(), 50);
  EXPECT_EQ(c.GetG(), 60);
  UpdateWindow(control);  // the control paints its part
  EXPECT_EQ(rgbAt(control, 3, 4).r, 53);

  Gdiplus::Bitmap* before = heading.GetBackgroundImage();
  // The rectangle reaches to x = 210 in an image 200 wide, so Clone fails and returns null, which
  // delete accepts. The failure stays in the image's status until GetLastStatus is called, and
  // that call resets it.
  delete image->Clone(Gdiplus::Rect(190, 0, 20, 10), PixelFormatDontCare);  // leaves an error pending
  heading.SetBkImage(image.get(), where);
  EXPECT_EQ(heading.GetBackgroundImage(), before);  // nothing done
  EXPECT_EQ(image->GetLastStatus(), Gdiplus::Ok);    // and the error was read
  // A null image does not clear the part that was cut before.
  heading.SetBkImage(nullptr, where);
  EXPECT_EQ(heading.GetBackgroundImage(), before);
}

namespace {

// A window procedure has no object of its own, so the count and the last command are static.
struct Parent {
  static inline int commands = 0;
  static inline WPARAM last = 0;
  static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) {
      ++commands;
      last = w;
    }
    return DefWindowProcW(h, m, w, l);
  }
};

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetWindows();
    test::resetGdi();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = u"LinkPage";
    wc.lpfnWndProc = Parent::proc;
    RegisterClassExW(&wc);
    // The count outlives a test and has to start at zero for each one.
    Parent::commands = 0;
    page = CreateWindowExW(0, u"LinkPage", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr, nullptr,
                           nullptr);
    // The tags split the label into the prefix "Get ", the link "content packs" and the suffix "
    // now", which the control draws as separate texts.
    control = CreateWindowExW(0, u"Static", u"Get <A>content packs</A> now", WS_CHILD | WS_VISIBLE, 20, 30, 300, 20,
                              page, reinterpret_cast<HMENU>(1003), nullptr, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    font = CreateFontIndirectW(&lf);
    // The font is in place before a test attaches its link object to the control.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  void TearDown() override {
    // The page goes first, because its control still uses the font that is deleted next.
    if (IsWindow(page)) DestroyWindow(page);
    DeleteObject(font);
    test::resetWindows();
    test::resetGdi();
  }
  // The colour the link part was last drawn in.
  COLORREF linkColour() {
    // Drops earlier calls, so the colour found comes from the repaint forced here.
    test::clearDrawCalls();
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    for (const auto& c : test::drawCalls(control))
      if (c.kind == test::DrawKind::Text && c.text == u"content packs") return c.color;
    ADD_FAILURE() << "link part not drawn";
    // A value that is no real colour makes the caller's comparison fail as well.
    return CLR_INVALID;
  }
  HWND page = nullptr, control = nullptr;
  HFONT font = nullptr;
};

}  // namespace

TEST_F(Links, ColoursFollowEnabledAndVisitedState) {
  CCustomizeHyperLink link;
  link.SetHyperLinkExtendedStyle(117);
  ASSERT_TRUE(link.SubclassWindow(control));
  EXPECT_EQ(linkColour(), 0x00898A8Au);
  // The member is read at the next paint, so assigning it is enough. The disabled state and, after
  // Navigate, the visited state each take precedence over it.
  link.m_clrLinkText = 0x00FF0000;
  EXPECT_EQ(linkColour(), 0x00FF0000u);
  EnableWindow(control, FALSE);
  EXPECT_EQ(linkColour(), GetSysColor(COLOR_GRAYTEXT));
  EnableWindow(control, TRUE);
  link.Navigate();
  EXPECT_EQ(linkColour(), 0x00C0C0C0u);
  // The parts: the prefix from the left edge, the suffix after the link.
  bool prefix = false, suffix = false;
  // These are the calls of the last repaint made by linkColour(), so no further paint is needed.
  for (const auto& c : test::drawCalls(control)) {
    prefix = prefix || (c.text == u"Get " && c.rect.left == 0);
    suffix = suffix || (c.text == u" now" && c.rect.left == link.m_rcLink.right);
  }
  EXPECT_TRUE(prefix);
  EXPECT_TRUE(suffix);
}

TEST_F(Links, ClickReachesTheParentAsItsCommand) {
  CCustomizeHyperLink link;
  link.SetHyperLinkExtendedStyle(117);
  ASSERT_TRUE(link.SubclassWindow(control));
  // The point is worked out when the step runs, from the link rectangle known by then: its middle
  // across and 5 pixels down. The messages are posted, so they pass through the loop below.
  test::script([&] {
    const LPARAM at = MAKELPARAM((link.m_rcLink.left + link.m_rcLink.right) / 2, 5);
    PostMessageW(control, WM_LBUTTONDOWN, 1, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  EXPECT_EQ(Parent::commands, 1);
  // The low word of the command is the control's id.
  EXPECT_EQ(LOWORD(Parent::last), 1003);
  EXPECT_TRUE(link.IsVisited());
  // The focus rectangle goes around the link once it has the focus.
  test::clearDrawCalls();
  InvalidateRect(control, nullptr, TRUE);
  UpdateWindow(control);
  bool focus = false;
  for (const auto& c : test::drawCalls(control)) focus = focus || c.kind == test::DrawKind::FocusRect;
  EXPECT_TRUE(focus);
}

TEST_F(Links, FitToLabelTakesTheMeasuredWidths) {
  CCustomizeHyperLink link;
  link.SetHyperLinkExtendedStyle(117);
  ASSERT_TRUE(link.SubclassWindow(control));
  HDC hdc = GetDC(page);
  RECT fitted{};
  ASSERT_TRUE(FitLinkToLabel(link, hdc, 400, &fitted));
  // The expected width: link part bold, prefix and suffix regular.
  Gdiplus::Graphics g(hdc);
  Gdiplus::Font bold(hdc, link.m_hFontLink), regular(hdc, link.m_hFontNormal);
  Gdiplus::RectF a, b;
  g.MeasureString(u"content packs", -1, &bold, Gdiplus::RectF(20, 30, 380, 20), nullptr, &a);
  g.MeasureString(u"Get  now", -1, &regular, Gdiplus::RectF(20, 30, 380, 20), nullptr, &b);
  RECT now;
  GetWindowRect(control, &now);
  EXPECT_EQ(now.right - now.left, std::lround(a.Width + b.Width));
  // Only the width is fitted; the height and the left edge stay. The page lies at 0, 0, so the
  // left edge in screen coordinates is the control's own 20.
  EXPECT_EQ(now.bottom - now.top, 20);
  EXPECT_TRUE(EqualRect(&now, &fitted));
  EXPECT_EQ(now.left, 20);

  test::failNextMeasureString(Gdiplus::GenericError);
  // The control gets its old width back, so that a change made despite the failed measurement
  // would show. Both the window and the caller's rectangle must stay as they were.
  MoveWindow(control, 20, 30, 300, 20, FALSE);
  RECT untouched{1, 2, 3, 4};
  EXPECT_FALSE(FitLinkToLabel(link, hdc, 400, &untouched));
  GetWindowRect(control, &now);
  EXPECT_EQ(now.right - now.left, 300);
  EXPECT_EQ(untouched.right, 3);
  EXPECT_FALSE(FitLinkToLabel(link, hdc, 0, &untouched));
  ReleaseDC(page, hdc);
}

TEST_F(Links, LinkWithoutPrefixOrSuffixEndsAtItsLinkRectangle) {
  SetWindowTextW(control, u"<A>Docs</A>");
  CCustomizeHyperLink link;
  link.SetHyperLinkExtendedStyle(117);
  ASSERT_TRUE(link.SubclassWindow(control));
  HDC hdc = GetDC(page);
  RECT fitted{};
  ASSERT_TRUE(FitLinkToLabel(link, hdc, 400, &fitted));
  // With no text outside the link, the fitted width is that of the link rectangle alone.
  EXPECT_EQ(fitted.right - fitted.left, link.m_rcLink.right - link.m_rcLink.left);
  CCustomizeHyperLink plain;  // no tags style: not fitted
  HWND other = CreateWindowExW(0, u"Static", u"x", WS_CHILD, 0, 0, 10, 10, page, nullptr, nullptr, nullptr);
  plain.SubclassWindow(other);
  EXPECT_FALSE(FitLinkToLabel(plain, hdc, 400, &fitted));
  ReleaseDC(page, hdc);
}

TEST_F(Links, BackgroundCopyIsOwnedAndDrawnUnderTheLabel) {
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(gradientPath().c_str()));
  CCustomizeHyperLink link;
  link.SetBkImage(nullptr);
  EXPECT_EQ(link.m_pBkImage, nullptr);
  link.SetBkImage(image.get());
  ASSERT_NE(link.m_pBkImage, nullptr);
  EXPECT_NE(link.m_pBkImage, image.get());
  // The original is deleted before the first paint, so the drawing has to come from the link's
  // copy.
  image.reset();  // the copy outlives the original
  link.SetHyperLinkExtendedStyle(117);
  ASSERT_TRUE(link.SubclassWindow(control));
  UpdateWindow(control);
  // The page is 400 x 100 and the image 200 x 100: half scale across.
  bool textured = false;
  for (const auto& c : test::drawCalls(control)) textured = textured || c.kind == test::DrawKind::GdiplusImage;
  EXPECT_TRUE(textured);
}

TEST_F(Controls, BadInputDrawsNothingAndKeepsState) {
  HDC hdc = GetDC(control);
  // Each call leaves out one of the window, the device context and the image; none of them may
  // draw.
  DrawControlBackground(nullptr, hdc, image.get(), 1.0f);
  DrawControlBackground(control, hdc, nullptr, 1.0f);
  DrawControlBackground(control, nullptr, image.get(), 1.0f);
  ReleaseDC(control, hdc);
  EXPECT_TRUE(test::drawCalls().empty());

  CBkgroundImage<COwnerDrawButton> unattached;  // no window yet
  // The part is cut at the control's place on the page, so without a window there is nothing to
  // cut and the image stays null.
  unattached.SetBkImage(image.get(), RECT{0, 0, 200, 100});
  EXPECT_EQ(unattached.GetBackgroundImage(), nullptr);

  CCustomizeHyperLink windowless;
  windowless.SetHyperLinkExtendedStyle(117);
  RECT r{};
  EXPECT_FALSE(FitLinkToLabel(windowless, nullptr, 100, &r));

  ApplyPageFont(nullptr, nullptr);
  // 0x77 is a made-up handle with no window behind it. The call has no result to compare, so the
  // test only shows that it returns.
  ApplyPageFont(reinterpret_cast<HWND>(0x77), nullptr);
  HFONT owned = nullptr;
  Gdiplus::Font* twin = nullptr;
  // The font and its twin are handed back through the last two arguments; on failure the font must
  // still be null.
  EXPECT_FALSE(SetStaticFontWeight(reinterpret_cast<HWND>(0x77), FW_BOLD, owned, twin));
  EXPECT_EQ(owned, nullptr);
}
