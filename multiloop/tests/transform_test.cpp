/*
 * Checks the operations on a whole polygon: transformation, world extents, recentring of the
 * offset vector and the audit. Most tests use a square held in the hatch plus a crossing square
 * kept outside it, because the two are stored and transformed by different paths. Loops are read
 * with the offset added, before and after, so a moved offset must be balanced by the held
 * vertices. The audit tests spoil stored data directly, audit without fixing, then audit with
 * fixing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/dbaudit.h"
#include "host/dbextents.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "multiloop/loopgeom.h"
#include "multiloop/tests/wholepolygon.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::auditReport;
using standin::host::test::clearDatabaseOutput;

// Compares loop by loop and vertex by vertex, with shift added to a. The length checks come first
// because the indexing below relies on them; a fatal failure leaves this helper but not the
// calling test.
void expectSameLoops(const PolygonLoops& a, const PolygonLoops& b, const OvGeVector2d& shift = OvGeVector2d()) {
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    ASSERT_EQ(a.vertices[i].length(), b.vertices[i].length()) << "loop " << i;
    for (int k = 0; k < a.vertices[i].length(); ++k) {
      EXPECT_NEAR(a.vertices[i][k].x + shift.x, b.vertices[i][k].x, 1e-9) << "loop " << i << " vertex " << k;
      EXPECT_NEAR(a.vertices[i][k].y + shift.y, b.vertices[i][k].y, 1e-9) << "loop " << i << " vertex " << k;
      EXPECT_NEAR(a.bulges[i][k], b.bulges[i][k], 1e-12);
    }
  }
}

TEST(MPolygonTransform, MovingInThePlaneRecentresTheOffsetVector) {
  OvDbMPolygon poly;
  addCrossingPair(poly);
  // At least one loop must lie outside the hatch, or the path that transforms the records' own
  // vertices would not be exercised.
  ASSERT_LT(poly.hatch()->numLoops(), poly.numMPolygonLoops());
  const PolygonLoops before(poly);
  ASSERT_EQ(poly.transformBy(OvGeMatrix3d::translation(OvGeVector3d(5, 5, 0))), Vorn::eOK);
  expectSameLoops(before, PolygonLoops(poly), OvGeVector2d(5, 5));
  // The loops span (5, 5) to (17, 15).
  EXPECT_NEAR(poly.getOffsetVector().x, 11, 1e-12);
  EXPECT_NEAR(poly.getOffsetVector().y, 10, 1e-12);
}

TEST(MPolygonTransform, ChangingOnlyTheElevationLeavesTheLoops) {
  OvDbMPolygon poly;
  addCrossingPair(poly);
  poly.balanceTree();
  const OvGeVector2d offset = poly.getOffsetVector();
  const PolygonLoops before(poly);
  // A lift along the normal leaves the in-plane matrix an identity, so the transform returns
  // before recentring. That is why the offset is compared exactly.
  ASSERT_EQ(poly.transformBy(OvGeMatrix3d::translation(OvGeVector3d(0, 0, 3))), Vorn::eOK);
  EXPECT_EQ(poly.elevation(), 3);
  EXPECT_EQ(poly.getOffsetVector().x, offset.x);
  EXPECT_EQ(poly.getOffsetVector().y, offset.y);
  expectSameLoops(before, PolygonLoops(poly));
}

TEST(MPolygonTransform, MirroringNegatesArcBulgesAndKeepsDirections) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 10), zeros(5), true);
  // An outside loop with an arc edge, crossing the square's right edge.
  poly.appendMPolygonLoop(pts({{8, 2}, {12, 2}, {12, 6}, {8, 6}, {8, 2}}), nums({0.5, 0, 0, 0, 0.5}), false);
  poly.balanceDisplay();
  // The arc loop has to stay out of the hatch, as its bulges are then negated by the polygon's own
  // code and not by the hatch.
  ASSERT_EQ(poly.hatch()->numLoops(), 1);
  OvDbMPolygon::loopDir before[2];
  for (int i = 0; i < 2; ++i) poly.getLoopDirection(i, before[i]);
  // The mirror plane has the X axis as normal, so x becomes -x and the winding of both loops
  // flips.
  const OvGeMatrix3d mirror = OvGeMatrix3d::mirroring(OvGePlane(OvGePoint3d::kOrigin, OvGeVector3d::kXAxis));
  ASSERT_EQ(poly.transformBy(mirror), Vorn::eOK);
  PolygonLoops after(poly);
  for (int i = 0; i < 2; ++i) {
    OvDbMPolygon::loopDir dir;
    poly.getLoopDirection(i, dir);
    EXPECT_EQ(dir, before[i]);
    const bool clockwise = mloop::isClockwiseLoop(after.vertices[i], after.bulges[i]);
    // The direction is kept through the mirroring, so a loop whose winding no longer agrees with
    // it must have been reversed.
    EXPECT_EQ(clockwise, dir == OvDbMPolygon::kClockwiseLoop) << "loop " << i;
  }
  // The arc edge's bulge changed sign (the loop may have been reversed too).
  double largest = 0;
  // Picks the bulge of greatest size with its sign. Mirroring and reversal each negate it, so 0.5
  // may end as either sign and just the size is compared.
  for (double b : after.bulges[1]) largest = std::fabs(b) > std::fabs(largest) ? b : largest;
  EXPECT_NEAR(std::fabs(largest), 0.5, 1e-12);
  double area = 0;
  poly.hatch()->getArea(area);
  // The hatch holds the 10 by 10 square alone, hence 100.
  EXPECT_NEAR(area, 100, 1e-9);
}

TEST(MPolygonTransform, NonUniformScaleIsRefusedAndLeavesEverything) {
  OvDbMPolygon poly;
  addCrossingPair(poly, 3, 4);
  poly.setElevation(2);
  const PolygonLoops before(poly);
  const OvGeVector2d offset = poly.getOffsetVector();
  OvGeMatrix3d stretch;
  // Doubles x and leaves y, so no single scale describes the change in the plane. The hatch is
  // transformed before that is tested, so a refusal there has to put the saved hatch back, normal
  // and elevation included.
  stretch(0, 0) = 2;
  EXPECT_EQ(poly.transformBy(stretch), Vorn::eInvalidInput);
  expectSameLoops(before, PolygonLoops(poly));
  EXPECT_EQ(poly.getOffsetVector().x, offset.x);
  EXPECT_EQ(poly.getOffsetVector().y, offset.y);
  EXPECT_EQ(poly.elevation(), 2);
  EXPECT_TRUE(poly.normal().isEqualTo(OvGeVector3d::kZAxis));
}

TEST(MPolygonExtents, ArcEdgesGiveTheirBoxNotTheChord) {
  OvDbMPolygon poly;
  // Two half circles make up the unit circle. Their chords both lie on y = 0, so a box of the
  // vertices alone would have no height.
  ASSERT_EQ(poly.appendMPolygonLoop(pts({{-1, 0}, {1, 0}, {-1, 0}}), nums({1, 1, 1})), Vorn::eOK);
  OvDbExtents extents;
  ASSERT_EQ(poly.getGeomExtents(extents), Vorn::eOK);
  EXPECT_NEAR(extents.minPoint().x, -1, 1e-9);
  EXPECT_NEAR(extents.minPoint().y, -1, 1e-9);
  EXPECT_NEAR(extents.maxPoint().x, 1, 1e-9);
  EXPECT_NEAR(extents.maxPoint().y, 1, 1e-9);

  OvDbMPolygon empty;
  // With no loops nothing is added, so extents the caller had already filled stay as they were.
  OvDbExtents untouched(OvGePoint3d(1, 2, 3), OvGePoint3d(4, 5, 6));
  EXPECT_EQ(empty.getGeomExtents(untouched), Vorn::eOK);
  EXPECT_EQ(untouched.maxPoint().z, 6);
}

TEST(MPolygonExtents, TiltedPlaneAndElevationReachWorldCoordinates) {
  OvDbMPolygon poly;
  poly.setNormal(OvGeVector3d::kXAxis);
  poly.setElevation(4);
  poly.appendMPolygonLoop(square(0, 0, 2), zeros(5));
  OvDbExtents extents;
  ASSERT_EQ(poly.getGeomExtents(extents), Vorn::eOK);
  // With the X axis as normal the elevation is measured along world X, so the flat loop has x = 4
  // throughout.
  EXPECT_NEAR(extents.minPoint().x, 4, 1e-12);
  EXPECT_NEAR(extents.maxPoint().x, 4, 1e-12);
}

TEST(MPolygonBalanceTree, MovesAFarOffsetVectorToTheLoopsCentre) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(100, 200, 10), zeros(5));
  poly.imp()->setOffset(OvGeVector2d(-5000, 7000));  // as a file might hold it
  poly.balanceTree();
  const PolygonLoops before(poly);
  // The first call has already centred the offset, so this one must move nothing. The 5 is half
  // the square's width.
  ASSERT_EQ(poly.balanceTree(), Vorn::eOK);
  EXPECT_NEAR(poly.getOffsetVector().x, before.vertices[0][0].x + 5, 1e-9);
  expectSameLoops(before, PolygonLoops(poly));

  OvDbMPolygon far;
  far.appendMPolygonLoop(square(100, 200, 10), zeros(5));
  // Sets the offset alone, without adjusting the held vertices, so the loop itself moves by
  // (-5000, 7000).
  far.imp()->setOffset(OvGeVector2d(-5000, 7000));
  const PolygonLoops farBefore(far);
  ASSERT_EQ(far.balanceTree(), Vorn::eOK);
  // The held square spans 100 to 110 in x, with centre 105; with the offset added, the loop's
  // centre is -4895. In y it is 7000 + 205 = 7205.
  EXPECT_NEAR(far.getOffsetVector().x, -5000 + 105, 1e-9);
  EXPECT_NEAR(far.getOffsetVector().y, 7000 + 205, 1e-9);
  expectSameLoops(farBefore, PolygonLoops(far));
}

// Holds the resource library for the length of a test, since the audit skips its value checks
// without it, and empties the report so that line counts start at zero.
class MPolygonAudit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources.loaded());
    clearDatabaseOutput();
  }
  ModuleResources resources;
};

TEST_F(MPolygonAudit, PatternColourOutOfRangeIsRepaired) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 10), zeros(5));
  OvCmColor bad;
  bad.setColor(0xC3000000u | 300);  // an index colour with index 300
  // Stores the colour through the implementation object, so the entity holds an index that the
  // audit is meant to find.
  poly.imp()->putPatternColor(bad);
  ASSERT_EQ(poly.patternColor().colorIndex(), 300);

  OvDbAuditInfo check;
  EXPECT_EQ(poly.audit(&check), Vorn::eLeftErrorsUnfixed);
  EXPECT_EQ(check.numErrors(), 1);
  EXPECT_EQ(poly.patternColor().colorIndex(), 300);
  ASSERT_EQ(auditReport().size(), 1u);
  EXPECT_EQ(auditReport()[0], u"Polygon pattern color index 300 is out of range");

  clearDatabaseOutput();
  OvDbAuditInfo fix;
  fix.setFixErrors(true);
  EXPECT_EQ(poly.audit(&fix), Vorn::eFixedAllErrors);
  EXPECT_EQ(fix.numErrors(), 1);
  EXPECT_EQ(fix.numFixes(), 1);
  EXPECT_EQ(poly.patternColor().colorIndex(), 256);
  // The fixing run reports two lines for the one error, where the checking run gave one.
  EXPECT_EQ(auditReport().size(), 2u);
}

// A balanced polygon with an outside loop whose record the test may spoil.
OvDbMPolygonLoop* balancedWithOutsideLoop(OvDbMPolygon& poly) {
  addCrossingPair(poly);
  poly.balanceTree();
  // The hatch's loops come first in the numbering, so with one loop there, index 1 is the crossing
  // square. The record belongs to the polygon.
  OvDbMPolygonLoop* record = poly.imp()->loops().loopAt(1);
  return record != nullptr && record->vertices ? record : nullptr;
}

TEST_F(MPolygonAudit, HugeAndNotANumberCoordinatesAreCountedAndZeroedWhenFixing) {
  // Covers a value too large, NaN, infinity and a number below the smallest normal double, about
  // 2.2e-308.
  for (double badValue : {1e101, std::nan(""), double(INFINITY), 1e-310}) {
    OvDbMPolygon poly;
    OvDbMPolygonLoop* record = balancedWithOutsideLoop(poly);
    ASSERT_NE(record, nullptr);
    OvDbAuditInfo sound;
    // A clean result first shows that the later findings come from the spoiled value.
    ASSERT_EQ(poly.audit(&sound), Vorn::eOK);
    (*record->vertices)[1].x = badValue;
    clearDatabaseOutput();
    OvDbAuditInfo check;
    EXPECT_EQ(poly.audit(&check), Vorn::eLeftErrorsUnfixed) << badValue;
    SCOPED_TRACE(badValue);
    // The spoiled loop may also count as out of balance (its winding or
    // nesting changed): one finding for the value, the rest for the balance.
    const int unbalanced = poly.imp()->loops().countUnbalanced(false);
    EXPECT_EQ(check.numErrors(), 1 + unbalanced);
    EXPECT_EQ(check.numFixes(), 0);
    ASSERT_FALSE(auditReport().empty());
    EXPECT_EQ(auditReport()[0], u"Polygon has an invalid X coordinate");
    // Also holds for NaN, which compares unequal to every number.
    EXPECT_NE((*record->vertices)[1].x, 0.0);

    OvDbAuditInfo fix;
    fix.setFixErrors(true);
    EXPECT_EQ(poly.audit(&fix), Vorn::eFixedAllErrors);
    EXPECT_EQ((*record->vertices)[1].x, 0.0);
  }
}

TEST_F(MPolygonAudit, BadBulgesAndOffsetVectorAreFoundNegativeZeroIsNot) {
  OvDbMPolygon poly;
  OvDbMPolygonLoop* record = balancedWithOutsideLoop(poly);
  ASSERT_NE(record, nullptr);
  (*record->bulges)[1] = std::nan("");
  (*record->vertices)[1].y = -0.0;
  // Keeps x and spoils y alone, so the offset accounts for one finding.
  poly.imp()->setOffset(OvGeVector2d(poly.getOffsetVector().x, 1e200));
  OvDbAuditInfo fix;
  fix.setFixErrors(true);
  EXPECT_EQ(poly.audit(&fix), Vorn::eFixedAllErrors);
  // The NaN bulge and the offset's y make two; the vertex at -0.0 is not counted.
  EXPECT_EQ(fix.numErrors(), 2);
  EXPECT_EQ(poly.getOffsetVector().y, 0.0);
  EXPECT_EQ((*record->bulges)[1], 0.0);
  // Comparing with 0.0 would also accept -0.0, so the sign bit is tested.
  EXPECT_FALSE(std::signbit((*record->vertices)[1].y));
  const auto lines = auditReport();
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"Polygon has an invalid bulge"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"Polygon has an invalid Y coordinate"), lines.end());
  EXPECT_EQ(poly.audit(nullptr), Vorn::eInvalidInput);
}

TEST_F(MPolygonAudit, UnbalancedLoopsAreCountedAndRebalancedWhenFixing) {
  OvDbMPolygon poly;
  // Balancing the display does not balance the loop tree, so the audit has something to find here.
  addCrossingPair(poly);
  OvDbAuditInfo check;
  EXPECT_EQ(poly.audit(&check), Vorn::eLeftErrorsUnfixed);
  const int found = check.numErrors();
  EXPECT_GT(found, 0);
  EXPECT_EQ(auditReport().back(), u"Polygon loops are out of balance");
  OvDbAuditInfo fix;
  fix.setFixErrors(true);
  EXPECT_EQ(poly.audit(&fix), Vorn::eFixedAllErrors);
  EXPECT_TRUE(fix.regenRequested());
  EXPECT_EQ(auditReport().back(), u"Polygon loops were out of balance and have been rebalanced");
  OvDbAuditInfo again;
  // A second audit without fixing finds nothing, so the rebalancing holds.
  EXPECT_EQ(poly.audit(&again), Vorn::eOK);
}

TEST(MPolygonAuditWithoutResources, SkipsTheValueChecks) {
  OvDbMPolygon poly;
  // The fixture's tests report 1e101 as invalid. Here no resource library is loaded, so the same
  // value passes unreported.
  poly.appendMPolygonLoop(pts({{0, 0}, {4, 0}, {4, 4}, {1e101, 4}, {0, 0}}), zeros(5));
  OvDbAuditInfo info;
  EXPECT_EQ(poly.audit(&info), Vorn::eOK);
}

}  // namespace
