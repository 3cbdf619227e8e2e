// Reading a hatch's DXF groups: values outside the hatch's enumerations are
// refused with the filer's error status and leave the hatch as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "host/dbhatch.h"
#include "standin/common/text.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfTextFiler;

OvGePoint2dArray square(double low, double high) {
  OvGePoint2dArray points;
  for (auto [x, y] : {std::pair{low, low}, {high, low}, {high, high}, {low, high}}) points.append(OvGePoint2d(x, y));
  return points;
}

// A gradient hatch over a square: its groups carry a style, a pattern type
// and a gradient type.
std::string gradientHatchGroups() {
  OvDbHatch hatch;
  EXPECT_EQ(hatch.setPattern(OvDbHatch::kPreDefined, u"SOLID"), Vorn::eOK);
  EXPECT_EQ(hatch.appendLoop(OvDbHatch::kExternal, square(0, 4), OvGeDoubleArray()), Vorn::eOK);
  EXPECT_EQ(hatch.setHatchObjectType(OvDbHatch::kGradientObject), Vorn::eOK);
  EXPECT_EQ(hatch.setGradient(OvDbHatch::kUserDefinedGradient, u"LINEAR"), Vorn::eOK);
  DxfTextFiler filer;
  EXPECT_EQ(hatch.dxfOut(&filer), Vorn::eOK);
  return filer.text();
}

// The text with the value of the first group of that code replaced.
std::string withValue(std::string text, const std::string& code, const std::string& value) {
  size_t at = text.find("\n" + code + "\n");
  EXPECT_NE(at, std::string::npos) << code;
  size_t start = at + code.size() + 2;
  return text.replace(start, text.find('\n', start) - start, value);
}

// A hatch with a state of its own, unlike the one read.
class HostDbHatchDxfIn : public ::testing::Test {
 protected:
  void SetUp() override {
    target.setPatternSpace(2.0);
    ASSERT_EQ(target.setPattern(OvDbHatch::kUserDefined, u"_USER"), Vorn::eOK);
    ASSERT_EQ(target.appendLoop(OvDbHatch::kExternal, square(10, 20), OvGeDoubleArray()), Vorn::eOK);
    ASSERT_EQ(target.setHatchStyle(OvDbHatch::kOuter), Vorn::eOK);
    ASSERT_EQ(target.setLayer(u"KEEP"), Vorn::eOK);
    ASSERT_EQ(target.setColorIndex(3), Vorn::eOK);
    ASSERT_EQ(target.evaluateHatch(), Vorn::eOK);
    before = groupsOf(target);
  }
  static std::string groupsOf(const OvDbHatch& hatch) {
    DxfTextFiler filer;
    EXPECT_EQ(hatch.dxfOut(&filer), Vorn::eOK);
    return filer.text();
  }
  // Reads a whole object's text (from its group 0) into the target.
  Vorn::ErrorStatus read(const std::string& text, DxfTextFiler& filer) {
    OvString name;
    EXPECT_TRUE(filer.nextObject(name)) << text;
    return target.dxfIn(&filer);
  }

  OvDbHatch target;
  std::string before;
};

TEST_F(HostDbHatchDxfIn, TheGradientHatchItselfIsRead) {
  DxfTextFiler filer(gradientHatchGroups());
  OvString name;
  ASSERT_TRUE(filer.nextObject(name));
  OvDbHatch fresh;
  EXPECT_EQ(fresh.dxfIn(&filer), Vorn::eOK) << standin::toUtf8(filer.errorMessage());
  EXPECT_EQ(groupsOf(fresh), gradientHatchGroups());
}

TEST_F(HostDbHatchDxfIn, ValuesOutsideTheEnumerationsAreRefused) {
  struct Case {
    const char* code;
    const char* value;
    const char* message;
  } cases[] = {
      {" 75", "3", "Invalid hatch style 3"},          {" 75", "-1", "Invalid hatch style -1"},
      {" 75", "10", "Invalid hatch style 10"},        {" 76", "3", "Invalid hatch pattern type 3"},
      {" 76", "-2", "Invalid hatch pattern type -2"}, {" 76", "98", "Invalid hatch pattern type 98"},
      {"451", "2", "Invalid hatch gradient type 2"},  {"451", "-1", "Invalid hatch gradient type -1"},
      {" 10", "nan", "DXF group 10 of a hatch is not a finite number"},
      {" 20", "1e999", "DXF group 10 of a hatch is not a finite number"},
      {"460", "-inf", "DXF group 460 of a hatch is not a finite number"},
  };
  for (const Case& c : cases) {
    std::string text = withValue(gradientHatchGroups(), c.code, c.value);
    DxfTextFiler filer(text);
    EXPECT_EQ(read(text, filer), Vorn::eInvalidInput) << c.code << " " << c.value;
    EXPECT_EQ(filer.filerStatus(), Vorn::eInvalidInput);
    EXPECT_EQ(standin::toUtf8(filer.errorMessage()), c.message);
    EXPECT_EQ(groupsOf(target), before) << "nothing half-read is kept: " << c.code << " " << c.value;
  }
}

// Inputs the DXF fuzz targets found: a solid hatch without loops whose
// pattern type is out of range was taken, and writing it out read the bad
// value; an arc edge's start angle of 4E800 made its span not a number.
TEST_F(HostDbHatchDxfIn, FoundInputsAreRefused) {
  const std::string folder = std::string(std::getenv("HF_SOURCE_DIR")) + "/standin/host/testdata/";
  for (const char* name : {"hatch_groups_pattern_type_4.txt", "hatch_object_pattern_type_8.dxf",
                           "hatch_arc_angle_overflow.txt"}) {
    std::ifstream in(folder + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DxfTextFiler filer(text);
    OvString objectName;
    if (text.rfind("0\n", 0) == 0) {
      ASSERT_TRUE(filer.nextObject(objectName));  // a whole object, from its group 0
    }
    EXPECT_EQ(target.dxfIn(&filer), Vorn::eInvalidInput) << name;
    EXPECT_EQ(groupsOf(target), before) << name;
  }
}

}  // namespace
