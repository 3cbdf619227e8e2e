/*
 * Exercises hatches from loops and patterns through to evaluated lines, and then the helper
 * functions, the gradient colours, the bound on evaluation work and the reading of DWG records.
 * Most geometric tests share a fixture with a square of side 10 and a 45 degree pattern of spacing
 * 1, so that expected line counts and lengths can be worked out by hand. A test changes the loops
 * or the pattern, calls evaluateHatch and then reads the lines back, since changes to the loops
 * drop lines found before. The bound tests lower a line limit that lives outside the hatch and
 * reset it afterwards. The DWG tests write records field by field, to check that bad counts and
 * bad loops give an error status.
 */
#include "host/dbhatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "host/dbextents.h"
#include "host/gecircarc2d.h"
#include "host/gelineseg2d.h"
#include "host/gematrix3d.h"
#include "host/ovdbhatch.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/db/hatch/testing_hatch.h"

namespace {

// Corners run counterclockwise from (low, low) and the first is not repeated, as the loop closes
// itself. The transform test relies on index 1 being (high, low).
OvGePoint2dArray square(double low, double high) {
  OvGePoint2dArray points;
  for (auto [x, y] : {std::pair{low, low}, {high, low}, {high, high}, {low, high}}) points.append(OvGePoint2d(x, y));
  return points;
}

// The margin shrinks the square on each side, so a point lying on the border, give or take
// rounding, does not count as inside.
bool strictlyInside(const OvGePoint2d& p, double low, double high, double margin = 1e-9) {
  return p.x > low + margin && p.x < high - margin && p.y > low + margin && p.y < high - margin;
}

struct Line {
  OvGePoint2d start;
  OvGePoint2d end;
  double length() const { return start.distanceTo(end); }
  // t runs from 0 at the start to 1 at the end, so at(0.5) is the midpoint.
  OvGePoint2d at(double t) const {
    return OvGePoint2d(start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t);
  }
};

std::vector<Line> linesOf(const OvDbHatch& hatch) {
  std::vector<Line> lines;
  for (int i = 0; i < hatch.numHatchLines(); ++i) {
    Line line;
    EXPECT_EQ(hatch.getHatchLineDataAt(i, line.start, line.end), Vorn::eOK);
    lines.push_back(line);
  }
  return lines;
}

double totalLength(const std::vector<Line>& lines) {
  double total = 0;
  for (const Line& line : lines) total += line.length();
  return total;
}

// A user-defined pattern over the square 0..10 (and optionally an island 3..7).
class HostDbHatch : public ::testing::Test {
 protected:
  // The loop is added but not evaluated, so each test decides when the lines are computed and can
  // change the setup before that.
  void SetUp() override {
    hatch.setPatternAngle(M_PI / 4);
    hatch.setPatternSpace(1.0);
    ASSERT_EQ(hatch.setPattern(OvDbHatch::kUserDefined, u"_USER"), Vorn::eOK);
    ASSERT_EQ(hatch.appendLoop(OvDbHatch::kExternal, square(0, 10), OvGeDoubleArray()), Vorn::eOK);
  }
  // A failed ASSERT here leaves only this helper, not the test that called it.
  void addIsland() { ASSERT_EQ(hatch.appendLoop(OvDbHatch::kDefault, square(3, 7), OvGeDoubleArray()), Vorn::eOK); }

  OvDbHatch hatch;
};

TEST_F(HostDbHatch, A45DegreePatternGivesLinesInsideTheSquareOnly) {
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  std::vector<Line> lines = linesOf(hatch);
  // The diagonal is about 14.14 long, so lines fit up to 7.07 to either side of the centre one.
  // That gives offsets -7 to 7, which makes 15.
  ASSERT_EQ(lines.size(), 15u);  // perpendicular offsets -7 .. 7 across the diagonal
  for (const Line& line : lines) {
    for (const OvGePoint2d& end : {line.start, line.end}) {
      EXPECT_GE(end.x, -1e-9);
      EXPECT_LE(end.x, 10 + 1e-9);
      EXPECT_GE(end.y, -1e-9);
      EXPECT_LE(end.y, 10 + 1e-9);
      // Each end lies on the boundary.
      bool onBoundary = std::fabs(end.x) < 1e-9 || std::fabs(end.x - 10) < 1e-9 || std::fabs(end.y) < 1e-9 ||
                        std::fabs(end.y - 10) < 1e-9;
      EXPECT_TRUE(onBoundary) << end.x << "," << end.y;
    }
    // Both ends are on the boundary, so the midpoint shows that the line crosses the interior and
    // does not run along an edge.
    EXPECT_TRUE(strictlyInside(line.at(0.5), 0, 10));
    EXPECT_NEAR((line.end.y - line.start.y) / (line.end.x - line.start.x), 1.0, 1e-12);
  }
  // Lines one unit apart cover about area / spacing.
  EXPECT_NEAR(totalLength(lines), 100.0, 1.0);
}

TEST_F(HostDbHatch, AnIslandIsLeftEmpty) {
  addIsland();
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  std::vector<Line> lines = linesOf(hatch);
  ASSERT_FALSE(lines.empty());
  for (const Line& line : lines) {
    // Samples the line in steps of a twentieth. The wider margin lets a line end on the island's
    // border without being taken for one that enters it.
    for (double t = 0.0; t <= 1.0; t += 0.05) EXPECT_FALSE(strictlyInside(line.at(t), 3, 7, 1e-6));
  }
  // The square's 100 less the island's 4 x 4 = 16 leaves 84. The lines only approximate the area,
  // hence the tolerance, while getArea must match closely.
  EXPECT_NEAR(totalLength(lines), 84.0, 1.5);
  double area = 0;
  ASSERT_EQ(hatch.getArea(area), Vorn::eOK);
  EXPECT_NEAR(area, 84.0, 1e-9);
}

TEST_F(HostDbHatch, TheIgnoreStyleFillsAcrossIslands) {
  addIsland();
  ASSERT_EQ(hatch.setHatchStyle(OvDbHatch::kIgnore), Vorn::eOK);
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  // The same 15 lines as without an island: with this style none is split or shortened.
  EXPECT_EQ(hatch.numHatchLines(), 15);
}

TEST_F(HostDbHatch, ADoublePatternCrossesTheFirstFamily) {
  ASSERT_EQ(hatch.setPatternDouble(true), Vorn::eOK);
  EXPECT_EQ(hatch.numPatternDefinitions(), 2);
  double angle, baseX, baseY, offsetX, offsetY;
  OvGeDoubleArray dashes;
  ASSERT_EQ(hatch.getPatternDefinitionAt(1, angle, baseX, baseY, offsetX, offsetY, dashes), Vorn::eOK);
  // The second family is the first turned by 90 degrees, so 45 becomes 135, and its spacing stays
  // 1.
  EXPECT_NEAR(angle, 3 * M_PI / 4, 1e-12);
  EXPECT_NEAR(std::hypot(offsetX, offsetY), 1.0, 1e-12);
  EXPECT_EQ(hatch.getPatternDefinitionAt(2, angle, baseX, baseY, offsetX, offsetY, dashes), Vorn::eInvalidIndex);
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  // 15 lines of the first family; the second family's line through the
  // corner (0, 0) has no length, which leaves 14.
  EXPECT_EQ(hatch.numHatchLines(), 29);
}

TEST_F(HostDbHatch, DashesCutTheLines) {
  // The fixture's 45 degrees are reset so that the lines become horizontal rows that can be told
  // apart by their y alone.
  ASSERT_EQ(hatch.setPatternAngle(0), Vorn::eOK);
  ASSERT_EQ(hatch.setPatternScale(8.0), Vorn::eOK);
  ASSERT_EQ(hatch.setPattern(OvDbHatch::kPreDefined, u"DASH"), Vorn::eOK);  // dash 1, gap 0.5 at scale 8
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  std::vector<Line> lines = linesOf(hatch);
  // The set compares doubles exactly, so all dashes of one row must carry the identical y to count
  // as a single row.
  std::set<double> rows;
  for (const Line& line : lines) {
    EXPECT_LE(line.length(), 1.0 + 1e-9);
    EXPECT_NEAR(line.start.y, line.end.y, 1e-12);
    rows.insert(line.start.y);
  }
  // Rows 0 .. 9 (the top edge, like a corner, is not crossed); two thirds of
  // each row are dashes.
  EXPECT_EQ(rows.size(), 10u);
  // A row of 10 holds six full periods of 1.5 plus a rest of 1, which contains between 0.5 and 1
  // of dash. The share is thus 0.65 to 0.70 wherever the dashes start, which the tolerance covers.
  EXPECT_NEAR(totalLength(lines) / (10.0 * 10), 2.0 / 3.0, 0.05);
}

TEST_F(HostDbHatch, ASolidFillHasNoLines) {
  // The lower-case name must be recognised as the solid pattern. It replaces the fixture's user
  // pattern, and evaluating it succeeds with nothing to draw.
  ASSERT_EQ(hatch.setPattern(OvDbHatch::kPreDefined, u"solid"), Vorn::eOK);
  EXPECT_TRUE(hatch.isSolidFill());
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  EXPECT_EQ(hatch.numHatchLines(), 0);
  EXPECT_EQ(hatch.numPatternDefinitions(), 0);
}

TEST_F(HostDbHatch, ATooDensePatternIsRefused) {
  // At this spacing the 14.14 long diagonal would take some 140 million lines, so the evaluation
  // has to be refused and must leave no partial result behind.
  ASSERT_EQ(hatch.setPatternSpace(1e-7), Vorn::eOK);
  EXPECT_EQ(hatch.evaluateHatch(), Vorn::eHatchTooDense);
  EXPECT_EQ(hatch.numHatchLines(), 0);
}

TEST_F(HostDbHatch, ChangingTheLoopsDropsTheLines) {
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  // Without this the zero expected below would also hold if the evaluation had produced nothing.
  ASSERT_GT(hatch.numHatchLines(), 0);
  ASSERT_EQ(hatch.removeLoopAt(0), Vorn::eOK);
  EXPECT_EQ(hatch.numHatchLines(), 0);
  EXPECT_EQ(hatch.numLoops(), 0);
}

TEST_F(HostDbHatch, AnArcLoopHasItsLinesInsideTheCircle) {
  hatch.removeLoopAt(0);
  // Two half circles that meet at (5, 0) and (-5, 0) close the loop. The fixture's square is
  // removed first so that only the circle bounds the lines.
  OvGeCircArc2d upper(OvGePoint2d(0, 0), 5.0, 0.0, M_PI);
  OvGeCircArc2d lower(OvGePoint2d(0, 0), 5.0, M_PI, 2 * M_PI);
  OvGeVoidPointerArray edges;
  OvGeIntArray types;
  edges.append(&upper);
  edges.append(&lower);
  types.append(OvDbHatch::kCirArc);
  types.append(OvDbHatch::kCirArc);
  ASSERT_EQ(hatch.appendLoop(OvDbHatch::kExternal, edges, types), Vorn::eOK);
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  std::vector<Line> lines = linesOf(hatch);
  // The lines at offsets -5 and 5 would only touch the circle, so they do not count.
  ASSERT_EQ(lines.size(), 9u);  // offsets -4 .. 4 inside radius 5
  for (const Line& line : lines) {
    EXPECT_NEAR(line.start.distanceTo(OvGePoint2d(0, 0)), 5.0, 0.01);
    EXPECT_NEAR(line.end.distanceTo(OvGePoint2d(0, 0)), 5.0, 0.01);
  }
  int32_t type = 0;
  OvGeVoidPointerArray stored;
  OvGeIntArray storedTypes;
  ASSERT_EQ(hatch.getLoopAt(0, type, stored, storedTypes), Vorn::eOK);
  EXPECT_NE(stored[0], &upper);  // the hatch keeps copies
  OvGePoint2dArray vertices;
  OvGeDoubleArray bulges;
  // A loop given as edges cannot be read back as vertices and bulges; the caller gets a status
  // instead of a conversion.
  EXPECT_EQ(hatch.getLoopAt(0, type, vertices, bulges), Vorn::eNotApplicable);
}

TEST_F(HostDbHatch, TransformMovesLoopsPatternAndLines) {
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  OvGeMatrix3d rotate = OvGeMatrix3d::rotation(M_PI / 2, OvGeVector3d::kZAxis);
  ASSERT_EQ(hatch.transformBy(rotate), Vorn::eOK);
  // The quarter turn adds 90 degrees to the pattern's 45.
  EXPECT_NEAR(hatch.patternAngle(), 3 * M_PI / 4, 1e-12);
  int32_t type;
  OvGePoint2dArray vertices;
  OvGeDoubleArray bulges;
  ASSERT_EQ(hatch.getLoopAt(0, type, vertices, bulges), Vorn::eOK);
  // Corner 1 was (10, 0), which the turn takes to (0, 10).
  EXPECT_TRUE(vertices[1].isEqualTo(OvGePoint2d(0, 10)));
  // There is no second evaluateHatch, so these are the earlier lines carried along by the
  // transform, now with slope -1 instead of 1.
  EXPECT_EQ(hatch.numHatchLines(), 15);
  OvGePoint2d start, end;
  hatch.getHatchLineDataAt(0, start, end);
  EXPECT_NEAR((end.y - start.y) / (end.x - start.x), -1.0, 1e-9);
  OvDbExtents extents;
  ASSERT_EQ(hatch.getGeomExtents(extents), Vorn::eOK);
  // Turning the square 0..10 about the origin puts x into -10..0 and leaves y in 0..10.
  EXPECT_TRUE(extents.minPoint().isEqualTo(OvGePoint3d(-10, 0, 0)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OvGePoint3d(0, 10, 0)));
}

TEST_F(HostDbHatch, ArcsRefuseADistortingTransform) {
  OvGePoint2dArray vertices = square(20, 21);
  OvGeDoubleArray bulges;
  // One bulge is needed for each vertex, and only the first is not zero, so a single arc edge is
  // enough to have the transform refused.
  for (int i = 0; i < 4; ++i) bulges.append(i == 0 ? 0.5 : 0.0);
  ASSERT_EQ(hatch.appendLoop(OvDbHatch::kDefault, vertices, bulges), Vorn::eOK);
  OvGeMatrix3d stretch;
  stretch.entry[0][0] = 2.0;
  EXPECT_EQ(hatch.transformBy(stretch), Vorn::eCannotScaleNonUniformly);
  hatch.removeLoopAt(1);
  // With the arc loop gone only straight edges remain, and the same stretch is accepted.
  EXPECT_EQ(hatch.transformBy(stretch), Vorn::eOK);
}

// One row of the table: how many vertices and bulges to pass to appendLoop. The name becomes part
// of the test's name, so it must be unique and made of letters, digits or underscores.
struct BadLoop {
  const char* name;
  int vertices;
  int bulges;
};

class HostDbHatchBadLoop : public ::testing::TestWithParam<BadLoop> {};

TEST_P(HostDbHatchBadLoop, IsRefusedWithInvalidInput) {
  OvDbHatch hatch;
  OvGePoint2dArray vertices;
  OvGeDoubleArray bulges;
  // The points lie on a parabola, so they are distinct and no three are in line. What is refused
  // is therefore the counts, not the shape.
  for (int i = 0; i < GetParam().vertices; ++i) vertices.append(OvGePoint2d(i, i * i));
  for (int i = 0; i < GetParam().bulges; ++i) bulges.append(0.1);
  EXPECT_EQ(hatch.appendLoop(0, vertices, bulges), Vorn::eInvalidInput);
  EXPECT_EQ(hatch.numLoops(), 0);
}

// The first two rows have too few vertices. The other two have bulges whose number differs from
// the vertices; passing no bulges at all is allowed, as the fixture does.
INSTANTIATE_TEST_SUITE_P(Table, HostDbHatchBadLoop,
                         ::testing::Values(BadLoop{"NoVertex", 0, 0}, BadLoop{"OneVertex", 1, 0},
                                           BadLoop{"FewerBulges", 3, 2}, BadLoop{"MoreBulges", 3, 4}),
                         [](const ::testing::TestParamInfo<BadLoop>& info) { return info.param.name; });

TEST(HostDbHatchInput, BadIndicesEdgesAndPatternsGiveStatuses) {
  OvDbHatch hatch;
  OvGePoint2dArray vertices = square(0, 1);
  // The hatch has no loops yet, so index 1 would leave a hole in the list.
  EXPECT_EQ(hatch.insertLoopAt(1, 0, vertices, OvGeDoubleArray()), Vorn::eInvalidIndex);
  EXPECT_EQ(hatch.removeLoopAt(0), Vorn::eInvalidIndex);
  // This getter has no status to return, so an index out of range reads as type 0.
  EXPECT_EQ(hatch.loopTypeAt(5), 0);
  OvGeLineSeg2d line(OvGePoint2d(0, 0), OvGePoint2d(1, 0));
  OvGeVoidPointerArray edges;
  OvGeIntArray types;
  edges.append(&line);
  types.append(OvDbHatch::kCirArc);  // the edge is not an arc
  EXPECT_EQ(hatch.appendLoop(0, edges, types), Vorn::eInvalidInput);
  types[0] = OvDbHatch::kEllArc;
  // The edge is still a line segment, yet the status is not eInvalidInput: the unsupported type is
  // reported ahead of the mismatch.
  EXPECT_EQ(hatch.appendLoop(0, edges, types), Vorn::eNotImplementedYet);
  edges[0] = nullptr;
  types[0] = OvDbHatch::kLine;
  EXPECT_EQ(hatch.appendLoop(0, edges, types), Vorn::eInvalidInput);
  EXPECT_EQ(hatch.setPattern(OvDbHatch::kPreDefined, u"NO-SUCH-PATTERN"), Vorn::eInvalidInput);
  EXPECT_EQ(hatch.setPattern(OvDbHatch::kPreDefined, nullptr), Vorn::eInvalidInput);
  EXPECT_EQ(hatch.setPatternScale(0), Vorn::eInvalidInput);
  EXPECT_EQ(hatch.setPatternSpace(-1), Vorn::eInvalidInput);
  // A count of 2 needs both arrays; null arrays are accepted only with a count of 0, as the
  // gradient test below shows.
  EXPECT_EQ(hatch.setGradientColors(2, nullptr, nullptr), Vorn::eInvalidInput);
  // None of the refused calls may have left a loop behind.
  EXPECT_EQ(hatch.numLoops(), 0);
}

TEST(HostDbHatchHelpers, APatternDescriptorSetsNameDefinitionsAndAngle) {
  std::vector<char> block(sizeof(OvDbHatchPatternHeader) + 2 * sizeof(OvDbHatchPatternLine));
  OvDbHatchPatternHeader header{};
  // Copies 12 units without a terminator, which fills the name as far as ovdbSetHatchPattern keeps
  // it: BRICKWORKS-L.
  std::memcpy(header.name, u"BRICKWORKS-LONG", 12 * sizeof(WCHAR));
  header.flag = 1;
  header.numLines = 2;
  OvDbHatchPatternLine lines[2] = {};
  // The values are angle, base x and y, offset x and y, one more double, the dash count and the
  // dashes. The first line has no dashes, the second a dash and a gap.
  lines[0] = {0.0, 0.0, 0.0, 0.0, 0.25, 0.0, 0, {}};
  lines[1] = {M_PI / 2, 0.0, 0.0, -0.5, 0.25, 0.0, 2, {0.25, -0.25}};
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, lines, sizeof lines);

  OvDbHatch hatch;
  ASSERT_EQ(ovdbSetHatchPattern(&hatch, block.data(), 0.0), Vorn::eOK);
  EXPECT_EQ(std::u16string(hatch.patternName()), u"BRICKWORKS-L");
  ASSERT_EQ(hatch.numPatternDefinitions(), 2);
  double angle, baseX, baseY, offsetX, offsetY;
  OvGeDoubleArray dashes;
  hatch.getPatternDefinitionAt(1, angle, baseX, baseY, offsetX, offsetY, dashes);
  // Exact comparison works because the pattern angle of 0 leaves the definitions just as they were
  // given.
  EXPECT_EQ(angle, M_PI / 2);
  EXPECT_EQ(offsetX, -0.5);
  ASSERT_EQ(dashes.length(), 2);
  EXPECT_EQ(dashes[1], -0.25);
  // A later angle turns the given definitions.
  ASSERT_EQ(hatch.setPatternAngle(M_PI / 2), Vorn::eOK);
  hatch.getPatternDefinitionAt(0, angle, baseX, baseY, offsetX, offsetY, dashes);
  EXPECT_NEAR(angle, M_PI / 2, 1e-12);
  // The first definition's offset (0, 0.25), turned by 90 degrees, becomes (-0.25, 0).
  EXPECT_NEAR(offsetX, -0.25, 1e-12);
  EXPECT_EQ(ovdbClearPattern(&hatch), Vorn::eOK);
  EXPECT_EQ(hatch.numPatternDefinitions(), 0);
  // The two null arguments give different statuses, so a caller can tell a missing hatch from a
  // missing descriptor.
  EXPECT_EQ(ovdbSetHatchPattern(&hatch, nullptr, 0.0), Vorn::eInvalidInput);
  EXPECT_EQ(ovdbSetHatchPattern(nullptr, block.data(), 0.0), Vorn::eNullObjectPointer);
}

TEST(HostDbHatchHelpers, FieldSettersLeaveTheRestAlone) {
  OvDbHatch hatch;
  hatch.appendLoop(0, square(0, 1), OvGeDoubleArray());
  hatch.appendLoop(0, square(2, 3), OvGeDoubleArray());
  EXPECT_EQ(ovdbSetHatchSolidFill(&hatch, true), Vorn::eOK);
  EXPECT_TRUE(ovdbHatchSolidFill(&hatch));
  EXPECT_FALSE(ovdbHatchSolidFill(nullptr));
  EXPECT_EQ(ovdbSetPatternName(&hatch, u"ANY"), Vorn::eOK);
  EXPECT_EQ(std::u16string(hatch.patternName()), u"ANY");
  EXPECT_EQ(ovdbSetPatternType(&hatch, OvDbHatch::kCustomDefined), Vorn::eOK);
  EXPECT_EQ(hatch.patternType(), OvDbHatch::kCustomDefined);
  // Two loops exist, so 3 is refused: the helper can drop loops but cannot make new ones.
  EXPECT_EQ(ovdbSetNumLoops(&hatch, 3), Vorn::eInvalidInput);
  EXPECT_EQ(ovdbSetNumLoops(&hatch, 1), Vorn::eOK);
  EXPECT_EQ(hatch.numLoops(), 1);
  EXPECT_EQ(ovdbSetNumLoops(&hatch, 0), Vorn::eOK);
  EXPECT_EQ(hatch.numLoops(), 0);
}

TEST(HostDbHatchGradient, ColoursComeBackInNewArrays) {
  OvDbHatch hatch;
  OvCmColor colors[2];
  colors[0].setColorIndex(1);
  colors[1].setRGB(1, 2, 3);
  float values[2] = {0.0f, 1.0f};
  ASSERT_EQ(hatch.setGradientColors(2, colors, values), Vorn::eOK);
  unsigned int count = 0;
  OvCmColor* gotColors = nullptr;
  float* gotValues = nullptr;
  ASSERT_EQ(hatch.getGradientColors(count, gotColors, gotValues), Vorn::eOK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(gotColors[1], colors[1]);
  EXPECT_EQ(gotValues[1], 1.0f);
  // getGradientColors hands over arrays made with new[], so the caller must free each of them with
  // delete[].
  delete[] gotColors;
  delete[] gotValues;
  ASSERT_EQ(hatch.setGradientColors(0, nullptr, nullptr), Vorn::eOK);
  ASSERT_EQ(hatch.getGradientColors(count, gotColors, gotValues), Vorn::eOK);
  EXPECT_EQ(count, 0u);
  // The pointer still held the freed array, so null here shows that the call sets it even when
  // there are no colours.
  EXPECT_EQ(gotColors, nullptr);
}

}  // namespace

// The bound on lines holds for a whole evaluation: it is counted over every
// family before any is cut, and over the dash periods of each line, so a
// pattern that would draw little (gaps, degenerate loops) still ends at once.
class HostDbHatchLineBound : public HostDbHatch {
 protected:
  void SetUp() override {
    HostDbHatch::SetUp();
    // The limit is not part of the hatch, so it would outlast this test. TearDown sets it back to
    // 0 to keep the 100 away from other tests.
    standin::host::test::setHatchLineLimit(100);
  }
  void TearDown() override { standin::host::test::setHatchLineLimit(0); }

  // Families at a right angle to each other over the square 0..10, n lines
  // each, with the given dashes.
  void setFamilies(int families, int n, std::vector<double> dashes = {}) {
    // The block is laid out as ovdbSetHatchPattern reads it, with the header first and the line
    // records directly behind it.
    std::vector<char> block(sizeof(OvDbHatchPatternHeader) + families * sizeof(OvDbHatchPatternLine));
    OvDbHatchPatternHeader header{};
    header.flag = 1;
    header.numLines = static_cast<int16_t>(families);
    std::memcpy(block.data(), &header, sizeof header);
    for (int i = 0; i < families; ++i) {
      OvDbHatchPatternLine line{};
      line.angle = (i % 2) * M_PI / 2;
      // n lines over 10 units are 10 / (n - 1) apart, so 60 lines give about 0.17. Odd families
      // run vertically and step along x, even ones run horizontally and step along y.
      line.offsetX = (i % 2) ? -10.0 / (n - 1) : 0.0;
      line.offsetY = (i % 2) ? 0.0 : 10.0 / (n - 1);
      line.numDashes = static_cast<int16_t>(dashes.size());
      for (size_t k = 0; k < dashes.size(); ++k) line.dashes[k] = dashes[k];
      std::memcpy(block.data() + sizeof header + i * sizeof line, &line, sizeof line);
    }
    ASSERT_EQ(ovdbSetHatchPattern(&hatch, block.data(), 0.0), Vorn::eOK);
  }
};

TEST_F(HostDbHatchLineBound, CountsTheLinesOfAllFamiliesBeforeCuttingAny) {
  // 60 lines stay below the limit of 100, so this evaluation has to go through.
  setFamilies(1, 60);
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  EXPECT_GE(hatch.numHatchLines(), 58);  // a line on an edge of the square may only touch it
  EXPECT_LE(hatch.numHatchLines(), 60);
  // Gaps only would draw nothing, but the two families cross the square 120
  // times: refused before any is cut.
  setFamilies(2, 60, {-0.5});
  EXPECT_EQ(hatch.evaluateHatch(), Vorn::eHatchTooDense);
  EXPECT_EQ(hatch.numHatchLines(), 0);
}

TEST_F(HostDbHatchLineBound, GapsOnlyDrawNothingAtOnceAndDashPeriodsCount) {
  // Walking the gaps one by one would take far too long, so a pattern without a dash has to be
  // recognised and skipped.
  setFamilies(1, 3, {-1e-9});  // ten billion periods of a gap on each line
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  EXPECT_EQ(hatch.numHatchLines(), 0);
  // One real dash makes the periods count: at 2e-9 each, a line of 10 has five billion of them,
  // far over the limit.
  setFamilies(1, 3, {1e-9, -1e-9});
  EXPECT_EQ(hatch.evaluateHatch(), Vorn::eHatchTooDense);
  EXPECT_EQ(hatch.numHatchLines(), 0);
}

// A loop folded back on itself n times along the square's left side: every
// line that meets it crosses each of its edges at one point, drawing nothing.
OvGePoint2dArray foldedLoop(int edges) {
  // The vertices alternate between (0, 0) and (0, 10), and the closing edge brings the number of
  // edges up to that of the vertices.
  OvGePoint2dArray vertices;
  for (int i = 0; i < edges; ++i) vertices.append(OvGePoint2d(0, i % 2 ? 10 : 0));
  return vertices;
}

TEST_F(HostDbHatchLineBound, EachLineTestsOnlyTheEdgesItMeetsAndTheTotalWorkIsBounded) {
  // Taken before the extra loops are added, as the reference for the comparison below.
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  const std::vector<Line> plain = linesOf(hatch);
  ASSERT_EQ(plain.size(), 15u);
  // Far-off loops of many edges that no line meets cost the lines nothing.
  for (int k = 0; k < 50; ++k) {
    OvGePoint2dArray far;
    for (int i = 0; i < 200; ++i) {
      const double a = 2 * M_PI * i / 200;
      // Along the lines, between two of them.
      const double c = 1000 + 10 * k, half = 0.5 / std::sqrt(2.0);
      // The centre has y - x = 1 / sqrt(2), which is a perpendicular offset of 0.5. With a radius
      // of 0.1 the loop covers offsets 0.4 to 0.6 and stays clear of the lines at 0 and 1.
      far.append(OvGePoint2d(c - half + 0.1 * std::cos(a), c + half + 0.1 * std::sin(a)));
    }
    ASSERT_EQ(hatch.appendLoop(OvDbHatch::kDefault, far, OvGeDoubleArray()), Vorn::eOK);
  }
  // A fold of 100 edges draws nothing and leaves the lines as they were.
  ASSERT_EQ(hatch.appendLoop(OvDbHatch::kDefault, foldedLoop(100), OvGeDoubleArray()), Vorn::eOK);
  // The 50 far loops hold 10,000 edges, so testing each line against all of them would far exceed
  // a limit of 100 lines. The fold adds only about 8 x 100 crossings.
  ASSERT_EQ(hatch.evaluateHatch(), Vorn::eOK);
  const std::vector<Line> folded = linesOf(hatch);
  // The crossings of the fold fall on one point for each line and cancel out, so no line is split
  // or lost.
  ASSERT_EQ(folded.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(folded[i].start.x, plain[i].start.x, 1e-12);
    EXPECT_NEAR(folded[i].end.y, plain[i].end.y, 1e-12);
  }
  // One of 2,000 edges is crossed by eight lines 2,000 times each: more
  // work than the bound allows for a hundred lines, refused.
  ASSERT_EQ(hatch.appendLoop(OvDbHatch::kDefault, foldedLoop(2000), OvGeDoubleArray()), Vorn::eOK);
  // Eight lines with 2,000 crossings each come to 16,000, twenty times the work of the fold with
  // 100 edges.
  EXPECT_EQ(hatch.evaluateHatch(), Vorn::eHatchTooDense);
  EXPECT_EQ(hatch.numHatchLines(), 0);
}

// A DWG record whose counts reach far past its end fails where its values
// end: no count sizes anything by itself, and the hatch keeps what it had.
// A hatch's DWG record written field by field, up to its pattern's
// definitions.
void startHatchRecord(standin::host::test::MemoryDwgFiler& filer) {
  // The entity's own fields come first, taken from a default hatch. dwgInFields reads in this same
  // order, so a write that is added, dropped or moved here shifts the meaning of everything behind
  // it.
  OvDbHatch().OvDbEntity::dwgOutFields(&filer);
  filer.writeDouble(0);
  filer.writeVector3d(OvGeVector3d::kZAxis);
  filer.writeBool(false);
  for (int16_t value : {0, 0, 1}) filer.writeInt16(value);  // style, object type, pattern type
  filer.writeString(u"LINE");
  filer.writeBool(false);
  for (double value : {0.0, 1.0, 1.0}) filer.writeDouble(value);
  filer.writeBool(false);
}

TEST(HostDbHatchDwg, CountsPastTheRecordsEndFailAtTheEnd) {
  // The largest int32 is not negative, so a sign check alone would let it pass; only running out
  // of data can stop the reading.
  constexpr int32_t kFar = 0x7FFFFFFF;
  enum Where { kDashes, kVertices, kKnots, kColors };
  // Each case writes a valid record up to one count, puts kFar there, adds a single value and
  // stops. Sections before that count are given as empty where possible.
  for (Where where : {kDashes, kVertices, kKnots, kColors}) {
    standin::host::test::MemoryDwgFiler filer;
    startHatchRecord(filer);
    filer.writeInt32(where == kDashes ? 1 : 0);  // base definitions
    if (where == kDashes) {
      for (int i = 0; i < 5; ++i) filer.writeDouble(0.5);
      filer.writeInt32(kFar);
      filer.writeDouble(0.25);
    } else {
      filer.writeInt32(0);  // definitions
      filer.writeInt32(where == kColors ? 0 : 1);  // loops
      if (where == kVertices) {
        filer.writeInt32(OvDbHatch::kExternal);
        filer.writeBool(true);
        filer.writeInt32(kFar);
        filer.writePoint2d(OvGePoint2d(1, 2));
      } else if (where == kKnots) {
        filer.writeInt32(OvDbHatch::kExternal);
        filer.writeBool(false);
        filer.writeInt32(1);  // edges
        filer.writeInt32(OvDbHatch::kSpline);
        filer.writeInt32(3);
        filer.writeBool(false);
        filer.writeInt32(kFar);
        filer.writeDouble(0);
      } else {
        filer.writeInt16(0);
        filer.writeString(u"");
        for (double value : {0.0, 0.0}) filer.writeDouble(value);
        filer.writeBool(false);
        filer.writeDouble(0);
        filer.writeInt32(kFar);
        filer.writeDouble(0);
      }
    }
    // The reader has to start from the first field written, not from where the writing ended.
    filer.rewind();
    OvDbHatch hatch;
    // This loop stands for what the hatch had before; it must still be there after the failed
    // read.
    ASSERT_EQ(hatch.appendLoop(OvDbHatch::kExternal, square(0, 1), OvGeDoubleArray()), Vorn::eOK);
    EXPECT_EQ(hatch.dwgInFields(&filer), Vorn::eEndOfFile) << where;
    EXPECT_EQ(hatch.numLoops(), 1) << where;
  }
}

// A polyline loop that appendLoop refuses is refused in a DWG record too:
// its polygon would read past its bulges or be no polygon.
TEST(HostDbHatchDwg, APolylineLoopAppendLoopRefusesIsRefused) {
  const double kNan = std::nan("");
  // Each bad case breaks a single rule, and the square, with one arc among its edges, shows that a
  // record built this way is otherwise accepted.
  const struct {
    const char* what;
    std::vector<OvGePoint2d> vertices;
    std::vector<double> bulges;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0.5, 0, 0}, Vorn::eOK},
      {"bulge not a number", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, kNan, 0, 0}, Vorn::eInvalidInput},
      {"fewer bulges than vertices", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.5}, Vorn::eInvalidInput},
      {"vertex not a number", {{0, 0}, {1, kNan}, {1, 1}}, {}, Vorn::eInvalidInput},
      {"one vertex", {{0, 0}}, {}, Vorn::eInvalidInput},
  };
  for (const auto& c : cases) {
    standin::host::test::MemoryDwgFiler filer;
    startHatchRecord(filer);
    filer.writeInt32(0);  // base definitions
    filer.writeInt32(0);  // definitions
    filer.writeInt32(1);  // loops
    filer.writeInt32(OvDbHatch::kExternal);
    filer.writeBool(true);
    filer.writeInt32(static_cast<int32_t>(c.vertices.size()));
    for (const OvGePoint2d& p : c.vertices) filer.writePoint2d(p);
    filer.writeInt32(static_cast<int32_t>(c.bulges.size()));
    for (double b : c.bulges) filer.writeDouble(b);
    // The gradient fields follow so that the record is complete. A bad loop must then give
    // eInvalidInput and cannot be confused with data that ends too early.
    filer.writeInt16(0);
    filer.writeString(u"");
    for (double value : {0.0, 0.0}) filer.writeDouble(value);
    filer.writeBool(false);
    filer.writeDouble(0);
    filer.writeInt32(0);  // gradient colours
    filer.writeBool(true);  // evaluated
    filer.rewind();
    OvDbHatch hatch;
    EXPECT_EQ(hatch.dwgInFields(&filer), c.status) << c.what;
    // The hatch starts empty, so a refused record must leave it without loops.
    EXPECT_EQ(hatch.numLoops(), c.status == Vorn::eOK ? 1 : 0) << c.what;
  }
}
