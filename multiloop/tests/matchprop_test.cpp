/*
 * Checks which properties a match-properties copy carries from a source to a polygon under
 * different flag sets. The fixture gives the target pattern colour 3, entity colour 7 and pattern
 * _USER, while the sources use other values, so a kept value and a copied one differ in the
 * comparison. Sources are another polygon, a gradient hatch and null; destinations also include a
 * line and null.
 */
#include "multiloop/matchprop.h"

#include <gtest/gtest.h>

#include <string>

#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/rxclass.h"
#include "multiloop/mpolygon.h"

namespace {

OvCmColor colorIndex(int16_t index) {
  OvCmColor color;
  color.setColorIndex(index);
  return color;
}

class MPolygonMatchPropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest builds a new fixture for each test, so this registration is repeated and has to
    // come before the copy, which works on runtime classes.
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    mTarget.setPatternColor(colorIndex(3));
    mTarget.setColorIndex(7);
    // A fatal failure in SetUp keeps the test body from running on a half-prepared target.
    ASSERT_EQ(mTarget.hatch()->setPattern(OvDbHatch::kUserDefined, u"_USER"), Vorn::eOK);
  }
  MPolygonMatchProp mMatch;
  OvDbMPolygon mTarget;
};

TEST_F(MPolygonMatchPropTest, HatchFlagCopiesPatternColourAndFillFromAPolygon) {
  OvDbMPolygon source;
  source.setPatternColor(colorIndex(5));
  ASSERT_EQ(source.hatch()->setPattern(OvDbHatch::kPreDefined, u"SOLID"), Vorn::eOK);
  source.setColorIndex(1);
  mMatch.copyProperties(&source, &mTarget, OvDbMatchProperties::kHatchFlag);
  EXPECT_EQ(mTarget.patternColor().colorIndex(), 5);
  EXPECT_EQ(std::u16string(mTarget.hatch()->patternName()), u"SOLID");
  EXPECT_EQ(mTarget.color().colorIndex(), 7);  // no colour flag
}

TEST_F(MPolygonMatchPropTest, WithoutHatchFlagOnlyEntityPropertiesAreCopied) {
  OvDbMPolygon source;
  source.setPatternColor(colorIndex(5));
  ASSERT_EQ(source.hatch()->setPattern(OvDbHatch::kPreDefined, u"SOLID"), Vorn::eOK);
  source.setColorIndex(1);
  mMatch.copyProperties(&source, &mTarget, OvDbMatchProperties::kColorFlag);
  EXPECT_EQ(mTarget.patternColor().colorIndex(), 3);
  EXPECT_EQ(std::u16string(mTarget.hatch()->patternName()), u"_USER");
  EXPECT_EQ(mTarget.color().colorIndex(), 1);
}

TEST_F(MPolygonMatchPropTest, GradientHatchGivesItsFirstColourAsPatternColour) {
  OvDbHatch source;
  source.setHatchObjectType(OvDbHatch::kGradientObject);
  source.setGradient(OvDbHatch::kPreDefinedGradient, u"LINEAR");
  // The two stops differ, so the expected 4 shows that the stop at value 0 is taken and not the
  // one at 1.
  OvCmColor colors[2] = {colorIndex(4), colorIndex(6)};
  float values[2] = {0.0f, 1.0f};
  ASSERT_EQ(source.setGradientColors(2, colors, values), Vorn::eOK);
  mMatch.copyProperties(&source, &mTarget, OvDbMatchProperties::kHatchFlag);
  EXPECT_EQ(mTarget.patternColor().colorIndex(), 4);
  EXPECT_TRUE(mTarget.hatch()->isGradient());
}

TEST_F(MPolygonMatchPropTest, DestinationThatIsNoPolygonOrNullSourceChangesNothing) {
  OvDbMPolygon source;
  source.setPatternColor(colorIndex(5));
  OvDbLine line;
  line.setColorIndex(2);
  mMatch.copyProperties(&source, &line, OvDbMatchProperties::kSetAllFlagsOn);
  EXPECT_EQ(line.color().colorIndex(), 2);
  // The check after the two null calls covers both: the target must still hold 3, not the source's
  // 5.
  mMatch.copyProperties(nullptr, &mTarget, OvDbMatchProperties::kSetAllFlagsOn);
  mMatch.copyProperties(&source, nullptr, OvDbMatchProperties::kSetAllFlagsOn);
  EXPECT_EQ(mTarget.patternColor().colorIndex(), 3);
}

}  // namespace
