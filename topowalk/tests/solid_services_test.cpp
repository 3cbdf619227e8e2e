// Solid services: separating a solid's lumps into new solids (and what a
// failure part-way leaves), rounds on its edges measured against the
// analytic volume, the statuses in their order, and kernel failures.
#include <cmath>
#include <string>

#include "host/ovut.h"
#include "kernel/attrib.h"
#include "kernel/blends.h"
#include "kernel/massprops.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/solids/testing_solid.h"
#include "topowalk/public/brsolidservices.h"
#include "topowalk/tests/host_fixture.h"

namespace {

// Checks the solid services against real kernel bodies: a test gives a solid a body, calls
// spi_OvDb3dSolid_getSeparate or spi_OvDb3dSolid_fillet, and then measures volume, lumps and faces
// to see what the call did or left alone. Kernel and host failures are injected through test hooks
// after the set-up and just before the service call, so that they hit the service and not the
// set-up. Solids made by a separation are collected in the fixture's list and live until its
// TearDown. Statuses are compared exactly, since the order of the checks is part of what is
// tested.
double volumeOf(BODY* body) {
  mass_props mp;
  EXPECT_TRUE(api_body_mass_pr(body, mp, 1e-6).ok());
  return mp.volume;
}

int lumpsOf(const BODY* body) { return standin::kernel::test::count_entities(body).lumps; }
int facesOf(const BODY* body) { return standin::kernel::test::count_entities(body).faces; }

// Pairs body() with bodyDone() so that a solid can be measured inside an expression. Callers only
// read the result, and fetch it anew once a service has run.
BODY* bodyOf(OvDb3dSolid* solid) {
  BODY* b = solid->body();
  solid->bodyDone();
  return b;
}

}  // namespace

class SolidServices : public HostTest {
 protected:
  // The pieces are in no database, so the fixture deletes them. They are held as void pointers and
  // must be cast back first, or no destructor would run.
  void TearDown() override {
    for (int i = 0; i < made_.length(); ++i) delete static_cast<OvDb3dSolid*>(made_[i]);
    standin::host::test::clearPrintedText();
    HostTest::TearDown();
  }
  // A solid (not database-resident) over three disjoint boxes of volumes
  // 8, 27 and 64.
  OvDb3dSolid* threeBoxes() {
    BODY* body = cuboid(2, 2, 2);
    // Box centres lie at x = 0, 10 and 20 with sides 2, 3 and 4, so the boxes span -1 to 1, 8.5 to
    // 11.5 and 18 to 22 and never touch.
    double x = 10;
    for (double side : {3.0, 4.0}) {
      BODY* other = cuboid(side, side, side);
      EXPECT_TRUE(api_apply_transf(other, Yvk::translate_transf(vector(x, 0, 0))).ok());
      EXPECT_TRUE(api_combine_body(other, body).ok());
      x += 10;
    }
    solid_.assignBody(body);
    return &solid_;
  }
  OvDb3dSolid solid_;
  OvArray<void*> made_;
};

TEST_F(SolidServices, ThreeDisjointBoxesGiveTwoNewSolids) {
  OvDb3dSolid* solid = threeBoxes();
  ASSERT_EQ(spi_OvDb3dSolid_getSeparate(solid, made_), Vorn::eOK);
  ASSERT_EQ(made_.length(), 2);
  // The solid keeps one lump, the box of volume 8, and the others move out, which is why three
  // lumps give two new solids.
  EXPECT_EQ(lumpsOf(bodyOf(solid)), 1);
  double sum = volumeOf(bodyOf(solid));
  EXPECT_NEAR(sum, 8, 1e-6);
  for (int i = 0; i < made_.length(); ++i) {
    OvDb3dSolid* piece = OvDb3dSolid::cast(static_cast<OvRxObject*>(made_[i]));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(lumpsOf(bodyOf(piece)), 1);
    sum += volumeOf(bodyOf(piece));
  }
  EXPECT_NEAR(sum, 8 + 27 + 64, 1e-6);
  // A solid of one lump stays as it is.
  OvArray<void*> none;
  EXPECT_EQ(spi_OvDb3dSolid_getSeparate(solid, none), Vorn::eOK);
  EXPECT_EQ(none.length(), 0);
}

TEST_F(SolidServices, ASeparationFailingOnTheSecondSolidLosesNothing) {
  OvDb3dSolid* solid = threeBoxes();
  // Armed only after threeBoxes() has given the solid its body. The argument 1 lets one assignment
  // through and fails the next, so one piece is complete when the error comes.
  standin::host::test::failBodyAssignment(1, Vorn::eOutOfMemory);
  EXPECT_EQ(spi_OvDb3dSolid_getSeparate(solid, made_), Vorn::eOutOfMemory);
  // The first new solid stays with the caller; the lump the second did not
  // take is back in the solid, beside the solid's own.
  ASSERT_EQ(made_.length(), 1);
  BODY* kept = bodyOf(solid);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(lumpsOf(kept), 2);
  const double first = volumeOf(bodyOf(static_cast<OvDb3dSolid*>(made_[0])));
  EXPECT_NEAR(first, 27, 1e-6);
  // The piece took 27, so the solid must still hold 8 + 64 = 72 in its two lumps.
  EXPECT_NEAR(volumeOf(kept) + first, 8 + 27 + 64, 1e-6);
}

TEST_F(SolidServices, AKernelSeparationFailurePrintsItsMessage) {
  OvDb3dSolid* solid = threeBoxes();
  standin::kernel::test::fail_next_call("api_separate_body", 5);
  EXPECT_EQ(spi_OvDb3dSolid_getSeparate(solid, made_), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(made_.length(), 0);
  EXPECT_EQ(lumpsOf(bodyOf(solid)), 3);
  EXPECT_EQ(standin::host::test::printedText().substr(0, 1), u"\n");
  EXPECT_GT(standin::host::test::printedText().size(), 1u);
}

TEST_F(SolidServices, FilletingOneEdgeRemovesTheAnalyticVolume) {
  solid_.assignBody(cuboid(10, 20, 30));
  const OvDbSubentId id(OvDb::kEdgeSubentType, 1);
  EDGE* edge = static_cast<EDGE*>(solid_.entityOf(id));
  ASSERT_NE(edge, nullptr);
  // Edge 1 may run along a side of 10, 20 or 30, so its length is read from the edge itself,
  // before the fillet reshapes the body.
  const double length = (edge_end_pos(edge) - edge_start_pos(edge)).len();
  const double r = 1.5;
  const double before = volumeOf(bodyOf(&solid_));
  OvDbSubentId edges[] = {id};
  ASSERT_EQ(spi_OvDb3dSolid_fillet(&solid_, 1, edges, r), Vorn::eOK);
  // Rounding a right-angled edge removes a square of side r less a quarter disc, along the whole
  // edge. With r = 1.5 that is 0.2146 * 2.25 = 0.483 per unit length, or about 4.83 for an edge of
  // 10.
  EXPECT_NEAR(before - volumeOf(bodyOf(&solid_)), (1 - M_PI / 4) * r * r * length, 1e-4);
  // The six sides of the box and the new round.
  EXPECT_EQ(facesOf(bodyOf(&solid_)), 7);
}

TEST_F(SolidServices, StatusesComeInTheirOrder) {
  OvDbRegion region;
  OvDb3dSolid empty;
  solid_.assignBody(cuboid(10, 20, 30));
  OvDbSubentId face[] = {OvDbSubentId(OvDb::kFaceSubentType, 1)};
  OvDbSubentId missing[] = {OvDbSubentId(OvDb::kEdgeSubentType, 99)};
  OvDbSubentId edge[] = {OvDbSubentId(OvDb::kEdgeSubentType, 1)};
  // A region posing as a solid. The service has to ask for the runtime class before it uses the
  // object as a solid.
  auto* notSolid = reinterpret_cast<OvDb3dSolid*>(static_cast<OvRxObject*>(&region));
  struct Case {
    OvDb3dSolid* solid;
    int count;
    OvDbSubentId* edges;
    double radius;
    Vorn::ErrorStatus expected;
  };
  // A row may break several rules at once; the status expected is that of the rule checked first.
  // The third row has a zero radius, a zero count and no body, and must report the radius.
  const Case cases[] = {
      {nullptr, 0, nullptr, 0, Vorn::eNullObjectPointer},  // 15 before anything else
      {notSolid, 0, nullptr, 0, Vorn::eWrongObjectType},   // 34
      {&empty, 0, nullptr, 0, Vorn::eNegativeValueNotAllowed},  // 29 before the count and body
      {&empty, 0, nullptr, -1, Vorn::eNegativeValueNotAllowed},
      {&empty, 0, nullptr, 1, Vorn::eInvalidIndex},  // 24 before the body
      {&empty, 1, edge, 1, Vorn::eNullEntityPointer},  // 20 no body
      {&solid_, 1, face, 1, Vorn::eWrongSubentityType},  // 230
      {&solid_, 1, nullptr, 1, Vorn::eWrongSubentityType},
      {&solid_, 1, missing, 1, Vorn::eNullEntityPointer},  // 20 no such edge
  };
  const double before = volumeOf(bodyOf(&solid_));
  for (const Case& c : cases)
    EXPECT_EQ(spi_OvDb3dSolid_fillet(c.solid, c.count, c.edges, c.radius), c.expected) << c.expected;
  EXPECT_NEAR(volumeOf(bodyOf(&solid_)), before, 1e-9);
  EXPECT_EQ(facesOf(bodyOf(&solid_)), 6);
  OvArray<void*> out;
  EXPECT_EQ(spi_OvDb3dSolid_getSeparate(nullptr, out), Vorn::eNullObjectPointer);
  EXPECT_EQ(spi_OvDb3dSolid_getSeparate(notSolid, out), Vorn::eWrongObjectType);
  EXPECT_EQ(spi_OvDb3dSolid_getSeparate(&empty, out), Vorn::eNullEntityPointer);
}

TEST_F(SolidServices, AnInjectedBlendFailurePrintsOnceAndLeavesTheBody) {
  solid_.assignBody(cuboid(10, 20, 30));
  OvDbSubentId edges[] = {OvDbSubentId(OvDb::kEdgeSubentType, 1)};
  const double before = volumeOf(bodyOf(&solid_));
  // With earlier output cleared, the comparison below covers this call's text alone, so a message
  // printed twice would fail it.
  standin::host::test::clearPrintedText();
  standin::kernel::test::fail_next_call("api_fix_blends", 1);
  EXPECT_EQ(spi_OvDb3dSolid_fillet(&solid_, 1, edges, 1.5), Vorn::eGeneralModelingFailure);
  const std::u16string printed = standin::host::test::printedText();
  std::string expected = "\n";
  expected += find_err_mess(1);
  EXPECT_EQ(printed, std::u16string(expected.begin(), expected.end()));
  EXPECT_NEAR(volumeOf(bodyOf(&solid_)), before, 1e-9);
  EDGE* edge = static_cast<EDGE*>(solid_.entityOf(edges[0]));
  ASSERT_NE(edge, nullptr);
  // The failure comes at the step that carries out the blend, so a blend attribute put on the edge
  // before it must be gone again.
  EXPECT_EQ(find_attrib(edge, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE), nullptr);
}

TEST_F(SolidServices, ASolidNotOpenForWriteIsLeftUnchanged) {
  const OvDbObjectId id = add(cuboid(10, 20, 30));
  OvDb3dSolid* solid = nullptr;
  ASSERT_EQ(ovdbOpenObject(solid, id, OvDb::kForRead), Vorn::eOK);
  // The change counter shows that both calls refuse before they record a modification, not merely
  // that the shape survives.
  const uint32_t changes = solid->numChanges();
  OvDbSubentId edges[] = {OvDbSubentId(OvDb::kEdgeSubentType, 1)};
  EXPECT_EQ(spi_OvDb3dSolid_fillet(solid, 1, edges, 1.5), Vorn::eNotOpenForWrite);
  EXPECT_EQ(spi_OvDb3dSolid_getSeparate(solid, made_), Vorn::eNotOpenForWrite);
  EXPECT_EQ(solid->numChanges(), changes);
  EXPECT_EQ(facesOf(bodyOf(solid)), 6);
  solid->close();
}
