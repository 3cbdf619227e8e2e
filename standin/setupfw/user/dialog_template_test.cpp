// Dialog templates read from their bytes: a whole template makes its dialog;
// one that is cut short, or whose rectangles lie outside the 16-bit range of
// dialog coordinates, is refused with ERROR_INVALID_DATA.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "setupfw/user/winuser.h"
#include "standin/setupfw/test_support.h"
#include "standin/setupfw/user/dialog_template.h"

using standin::setupfw::testing::UiTest;
using standin::setupfw::user::createDialogFromTemplate;
using standin::setupfw::user::readDialogTemplate;

namespace {

// Holds position and size, as the template bytes do, unlike the Windows RECT with its four edges.
struct Rect {
  int32_t x, y, w, h;
};

void put32(std::vector<unsigned char>& out, uint32_t v) {
  // Lowest byte first: 1001 is 0x3E9 and becomes E9 03 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void putRect(std::vector<unsigned char>& out, const Rect& r) {
  // The cast keeps the bit pattern of negative numbers, which the reader turns back into signed
  // values.
  for (int32_t v : {r.x, r.y, r.w, r.h}) put32(out, static_cast<uint32_t>(v));
}
void putText(std::vector<unsigned char>& out, const std::u16string& text) {
  // The length counts UTF-16 units, with no terminating null, and zeros then fill up to a multiple
  // of four. "Heading" takes 4 + 14 bytes and two of padding; "Page" takes 12 and needs none.
  put32(out, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  while (out.size() % 4) out.push_back(0);
}

// A dialog with one static control, laid out as the resource tool lays it out.
std::vector<unsigned char> dialogBytes(const Rect& dialog, const Rect& control) {
  // The order of the fields must follow readDialogTemplate: magic, style, rectangle, caption and
  // control count, then id, style, rectangle, class and text for the control.
  std::vector<unsigned char> out = {'O', 'V', 'D', 'L', 'G', '0', '0', '1'};
  put32(out, WS_POPUP);
  putRect(out, dialog);
  putText(out, u"Page");
  put32(out, 1);
  put32(out, 1001);
  put32(out, WS_VISIBLE);
  putRect(out, control);
  putText(out, u"Static");
  putText(out, u"Heading");
  return out;
}

// Claims only WM_INITDIALOG and leaves every other message to the default handling.
INT_PTR CALLBACK initOnly(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class DialogTemplates : public UiTest {};

TEST_F(DialogTemplates, WholeTemplateMakesItsDialogUpToTheCoordinateLimit) {
  const Rect edge{INT16_MAX, INT16_MIN, INT16_MAX, INT16_MAX};
  const std::vector<unsigned char> bytes = dialogBytes(edge, {INT16_MAX, INT16_MAX, 20, 20});
  const auto t = readDialogTemplate(bytes.data(), bytes.size());
  ASSERT_TRUE(t);
  // The reader turns sizes into edges: right is 32767 + 32767 = 65534 and bottom is -32768 + 32767
  // = -1, both beyond what a 16-bit sum could be relied on to show.
  EXPECT_EQ(t->rect.right, 2 * INT16_MAX);
  EXPECT_EQ(t->rect.bottom, -1);
  ASSERT_EQ(t->controls.size(), 1u);
  EXPECT_EQ(t->controls[0].className, u"Static");

  HWND dialog = createDialogFromTemplate(bytes.data(), bytes.size(), nullptr, nullptr, initOnly, 0);
  ASSERT_NE(dialog, nullptr);
  HWND control = GetDlgItem(dialog, 1001);
  ASSERT_NE(control, nullptr);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(control, &r));
  EXPECT_EQ(r.left, 2 * INT16_MAX);  // the dialog's place plus the control's
  EXPECT_EQ(r.top, INT16_MIN + INT16_MAX);
  DestroyWindow(dialog);
}

TEST_F(DialogTemplates, OutOfRangeOrCutTemplatesAreRefused) {
  // In the far control case the two x values add up to 3021489408, more than a signed 32-bit
  // integer holds, so the template must be refused before any place is computed.
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"dialog x", dialogBytes({INT16_MAX + 1, 0, 10, 10}, {0, 0, 5, 5})},
      {"dialog height", dialogBytes({0, 0, 10, INT16_MIN - 1}, {0, 0, 5, 5})},
      {"control x far from a far dialog", dialogBytes({1343750144, 0, 10, 10}, {1677739264, 0, 5, 5})},
      {"control y", dialogBytes({0, 0, 100, 100}, {0, INT32_MIN, 5, 5})},
      {"control width", dialogBytes({0, 0, 100, 100}, {0, 0, INT32_MAX, 5})},
      {"cut inside the control", [] {
         std::vector<unsigned char> b = dialogBytes({0, 0, 100, 100}, {0, 0, 5, 5});
         // Six bytes are the two of padding and the last two letters of "Heading". Cutting the
         // padding alone would not do, as the reader accepts a last text without it.
         b.resize(b.size() - 6);
         return b;
       }()},
      {"no magic", std::vector<unsigned char>{'O', 'V', 'D', 'L', 'G'}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(readDialogTemplate(c.bytes.data(), c.bytes.size())) << c.what;
    // Cleared so that each case has to set the error itself and cannot pass on the value left by
    // the one before.
    SetLastError(0);
    EXPECT_EQ(createDialogFromTemplate(c.bytes.data(), c.bytes.size(), nullptr, nullptr, initOnly, 0), nullptr)
        << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
  }
  // A refused template must not leave a half-made dialog behind.
  EXPECT_TRUE(standin::setupfw::test::topLevelWindows().empty());
}

}  // namespace
