/*
 * Tests the host's printing utilities together with round trip sections and gradient bytes.
 * Printing is checked through caller buffers and through the shared record, which has to be
 * cleared before its text is compared. Sections are stored on an object and taken back in a buffer
 * that the test releases with ovutDelBuffer(). The gradient test writes one hatch to bytes, reads
 * them into fresh hatches and compares the properties.
 */
#include "host/ovut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/dballoc.h"
#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/dbxrecroundtrip.h"
#include "host/ovdbhatch.h"
#include "standin/host/rx/testing.h"

namespace {

// Formats one double. A failure is reported without stopping the test, and the text returned is
// then empty.
std::u16string sprint(const WCHAR* format, double value) {
  WCHAR buffer[128];
  EXPECT_GE(ovutSPrintf(buffer, 128, format, value), 0);
  return buffer;
}

TEST(HostUtilityPrinting, DistanceAndAngleConversions) {
  EXPECT_EQ(sprint(u"%.16q0", 12.5), u"12.5000");
  EXPECT_EQ(sprint(u"%9.16q0", 2.0), u"   2.0000");
  // Precision 20 is over the limit, so the angle gets its default of no decimals: a quarter of pi
  // becomes "45", padded to six places.
  EXPECT_EQ(sprint(u"%6.20q2", M_PI / 4), u"    45");
  // The double nearest to 1.005 lies slightly below it, so it rounds down.
  EXPECT_EQ(sprint(u"%.2q0", 1.005), u"1.00");
  EXPECT_EQ(sprint(u"%.1q2", M_PI), u"180.0");
  EXPECT_EQ(sprint(u"%.16q0", -1e-9), u"0.0000");
}

TEST(HostUtilityPrinting, WindowsRulesStarWidthsAndTheRecord) {
  WCHAR buffer[64];
  // The count is 8 for the padded "Area", 2 for ": ", 1 for "7" and 4 for " (x)", 15 in all,
  // without the terminator.
  EXPECT_EQ(ovutSPrintf(buffer, 64, u"%*s: %d (%s)", 8, u"Area", 7, u"x"), 15);
  EXPECT_EQ(std::u16string(buffer), u"    Area: 7 (x)");
  EXPECT_EQ(ovutSPrintf(buffer, 4, u"%s", u"too long"), -1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(ovutSPrintf(buffer, 64, u"%q", 1.0), -1);

  // The record is shared by the whole process, so text printed earlier has to go first.
  standin::host::test::clearPrintedText();
  // "Length " is 7 units, "3.0000" is 6 and the newline is 1, which makes 14.
  EXPECT_EQ(ovutPrintf(u"%s %.16q0\n", u"Length", 3.0), 14);
  EXPECT_EQ(standin::host::test::printedText(), u"Length 3.0000\n");
}

TEST(HostUtilityPrinting, UpperCaseAndBuffers) {
  EXPECT_EQ(ovutToUpper(u'a'), u'A');
  EXPECT_EQ(ovutToUpper(u'\u00e9'), u'\u00c9');
  EXPECT_EQ(ovutToUpper(u'_'), u'_');
  // The buffer comes from ovdbAlloc() because ovutDelBuffer() hands it to ovdbFree().
  ovutDelBuffer(ovdbAlloc(16));
  ovutDelBuffer(nullptr);
}

TEST(HostRoundTripSections, AreTakenOnceAndGoWithTheirObject) {
  OvDbLine line;
  const unsigned char data[3] = {1, 2, 3};
  ASSERT_EQ(OvXrecRoundTrip::putSectionBinary(&line, u"A", data, 3), Vorn::eOK);
  EXPECT_EQ(OvXrecRoundTrip::putSectionBinary(&line, nullptr, data, 3), Vorn::eInvalidInput);
  // Null data is refused when the size says there are bytes to read.
  EXPECT_EQ(OvXrecRoundTrip::putSectionBinary(&line, u"B", nullptr, 2), Vorn::eInvalidInput);
  void* out = nullptr;
  int size = 0;
  ASSERT_EQ(OvXrecRoundTrip::yankSectionBinary(&line, u"A", out, size), Vorn::eOK);
  ASSERT_EQ(size, 3);
  EXPECT_EQ(static_cast<unsigned char*>(out)[2], 3);
  ovutDelBuffer(out);
  // The first yank removed the section. The failed second one must also clear out, which still
  // holds the address of the freed buffer.
  EXPECT_EQ(OvXrecRoundTrip::yankSectionBinary(&line, u"A", out, size), Vorn::eKeyNotFound);
  EXPECT_EQ(out, nullptr);
  {
    // The inner scope ends this object while its section is still stored, and the section has to
    // disappear with it.
    OvDbLine gone;
    OvXrecRoundTrip::putSectionBinary(&gone, u"A", data, 3);
  }
  OvDbLine other;  // may reuse the address of the one that went away
  EXPECT_EQ(OvXrecRoundTrip::yankSectionBinary(&other, u"A", out, size), Vorn::eKeyNotFound);
}

TEST(HostGradientBytes, WholeAndSplitFormsRestoreTheGradient) {
  OvDbHatch source;
  source.setHatchObjectType(OvDbHatch::kGradientObject);
  source.setGradient(OvDbHatch::kUserDefinedGradient, u"SPHERICAL");
  source.setGradientAngle(1.25);
  source.setGradientShift(0.5f);
  source.setGradientOneColorMode(true);
  source.setShadeTintValue(0.3f);
  OvCmColor colors[2];
  colors[0].setRGB(1, 2, 3);
  colors[1].setColorIndex(4);
  const float values[2] = {0.0f, 1.0f};
  source.setGradientColors(2, colors, values);

  // Follows the size protocol: a null buffer asks for the size, one byte less is refused, and the
  // exact size succeeds. The short size has its own variable, so size keeps the full length for
  // the last call. ASSERT macros cannot be used here because the lambda returns a value.
  auto bytes = [&source](int mode) {
    int size = 0;
    EXPECT_EQ(ovdbSerializeOutGradient(&source, nullptr, size, mode, OvDb::kDwgVersion23), Vorn::eOK);
    std::vector<unsigned char> out(static_cast<size_t>(size));
    int small = size - 1;
    EXPECT_EQ(ovdbSerializeOutGradient(&source, out.data(), small, mode, OvDb::kDwgVersion23), Vorn::eBufferTooSmall);
    EXPECT_EQ(ovdbSerializeOutGradient(&source, out.data(), size, mode, OvDb::kDwgVersion23), Vorn::eOK);
    return out;
  };
  auto expectGradient = [&](const OvDbHatch& h) {
    EXPECT_TRUE(h.isGradient());
    EXPECT_EQ(std::u16string(h.gradientName()), u"SPHERICAL");
    EXPECT_EQ(h.gradientType(), OvDbHatch::kUserDefinedGradient);
    EXPECT_EQ(h.gradientAngle(), 1.25);
    EXPECT_EQ(h.getShadeTintValue(), 0.3f);
    unsigned int n = 0;
    OvCmColor* c = nullptr;
    float* v = nullptr;
    h.getGradientColors(n, c, v);
    // A mismatch here leaves only this lambda, before the arrays are indexed.
    ASSERT_EQ(n, 2u);
    EXPECT_TRUE(c[0] == colors[0]);
    EXPECT_EQ(v[1], 1.0f);
    // The caller owns both arrays and releases them with delete[].
    delete[] c;
    delete[] v;
  };
  OvDbHatch whole;
  const auto form2 = bytes(2);
  ASSERT_EQ(ovdbSerializeInGradient(&whole, form2.data(), static_cast<int>(form2.size())), Vorn::eOK);
  expectGradient(whole);
  OvDbHatch split;
  const auto form3 = bytes(3), form4 = bytes(4);
  // The two split forms together are one byte longer than the whole form.
  EXPECT_EQ(form3.size() + form4.size(), form2.size() + 1);
  // Both halves go into the same hatch, form 3 first, and the gradient is checked only after the
  // second.
  ASSERT_EQ(ovdbSerializeInGradient(&split, form3.data(), static_cast<int>(form3.size())), Vorn::eOK);
  ASSERT_EQ(ovdbSerializeInGradient(&split, form4.data(), static_cast<int>(form4.size())), Vorn::eOK);
  expectGradient(split);

  // Cut or padded sections change nothing.
  OvDbHatch untouched;
  // Tries every length from one byte up to one short of the whole. A refused read must not leave a
  // half-set gradient behind.
  for (size_t cut = 1; cut < form2.size(); ++cut) {
    EXPECT_EQ(ovdbSerializeInGradient(&untouched, form2.data(), static_cast<int>(cut)), Vorn::eInvalidInput) << cut;
  }
  EXPECT_FALSE(untouched.isGradient());
  int size = 0;
  // An unknown mode is refused even when only the size is asked for.
  EXPECT_EQ(ovdbSerializeOutGradient(&source, nullptr, size, 5, OvDb::kDwgVersion23), Vorn::eInvalidInput);
}

}  // namespace
