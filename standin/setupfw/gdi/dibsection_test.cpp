/*
 * Checks memory DIB sections through the public GDI calls: create one, read its description back,
 * delete it. The header function builds a valid uncompressed header, and the tests vary it. The
 * live count belongs to the whole process, so it is compared with its value at the start of the
 * test.
 */
#include <gtest/gtest.h>

#include "setupfw/gdi/wingdi.h"
#include "standin/setupfw/testing_gdi.h"

namespace {

BITMAPINFO header(LONG width, LONG height, WORD bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits;
  return info;
}

TEST(DibSection, HasZeroedBitsInFourByteLinesAndDescribesItself) {
  const int live = standin::setupfw::test::liveDibSections();
  // A negative height asks for top-down lines. The BITMAP reports 3 lines while the header keeps
  // -3.
  BITMAPINFO info = header(5, -3, 24);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(standin::setupfw::test::liveDibSections(), live + 1);
  DIBSECTION d{};
  ASSERT_EQ(GetObjectW(dib, sizeof d, &d), static_cast<int>(sizeof d));
  EXPECT_EQ(d.dsBm.bmWidth, 5);
  EXPECT_EQ(d.dsBm.bmHeight, 3);
  EXPECT_EQ(d.dsBm.bmWidthBytes, 16);  // 15 bytes rounded up
  EXPECT_EQ(d.dsBm.bmBits, bits);
  EXPECT_EQ(d.dsBmih.biHeight, -3);
  // 3 lines of 16 bytes make 48, padding included.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(static_cast<uint8_t*>(bits)[i], 0);
  BITMAP b{};
  EXPECT_EQ(GetObjectW(dib, sizeof b, &b), static_cast<int>(sizeof b));
  EXPECT_TRUE(DeleteObject(dib));
  EXPECT_EQ(standin::setupfw::test::liveDibSections(), live);
}

TEST(DibSection, RefusesHeadersItCannotTakeAndFailsOnDemand) {
  // Starts out non-null, so the checks below show that a refused call clears it.
  void* bits = reinterpret_cast<void*>(1);
  // These are a zero width, a zero height and a bit depth that does not exist. The fourth is valid
  // until its compression is changed below.
  BITMAPINFO cases[] = {header(0, 1, 8), header(1, 0, 8), header(1, 1, 7), header(4, 4, 24)};
  cases[3].bmiHeader.biCompression = 1;  // run-length
  for (BITMAPINFO& info : cases) {
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
  BITMAPINFO good = header(2, 2, 8);
  // Just one failure is armed, so the first call fails and the same header succeeds on the second.
  standin::setupfw::test::failNextDibSections(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &good, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  HBITMAP dib = CreateDIBSection(nullptr, &good, DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_NE(dib, nullptr);
  DeleteObject(dib);
}

}  // namespace
