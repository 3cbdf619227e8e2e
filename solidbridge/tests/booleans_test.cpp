// Booleans of bodies and regions in place, the null-operand rules, wire
// union, imprinting and the two tests of shape identity.
#include <cmath>
#include <numbers>

#include "solidbridge/iswhat.h"
#include "solidbridge/modlBool.h"
#include "solidbridge/modledgedata.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;

constexpr double kPi = std::numbers::pi;

// Most tests follow one ownership rule: a boolean that succeeds takes the first body and leaves
// its result in the second, so the test keeps only what is left afterwards. When a boolean fails,
// both operands still belong to the test.
class Booleans : public StartedModelerTest {
 protected:
  // A body the test may hand to a boolean: not kept, as the boolean takes it.
  static BODY* loose(BODY* b, double dx = 0, double dy = 0, double dz = 0) {
    if (dx || dy || dz) {
      EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(dx, dy, dz))).ok());
    }
    return b;
  }
  static BODY* looseBox(double s, double dx = 0, double dy = 0, double dz = 0) {
    return loose(sbtest::cuboid(s, s, s), dx, dy, dz);
  }
  // A double-sided square region of side s, corner (x, y) in the plane z.
  static BODY* square(double s, double x = 0, double y = 0, double z = 0, bool flipped = false) {
    // The fifth point repeats the first to close the outline. Swapping points 1 and 3 walks the
    // same square the other way round, which turns its normal over. Bulges of zero give straight
    // sides.
    double p[5][3] = {{x, y, z}, {x + s, y, z}, {x + s, y + s, z}, {x, y + s, z}, {x, y, z}};
    if (flipped) std::swap(p[1], p[3]);
    double bulges[5] = {};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, bulges, region), Vorn::eOK);
    return region;
  }
  static double area(BODY* b) {
    double a = 0, achieved = 0;
    EXPECT_TRUE(api_ent_area(b, 1e-9, a, achieved).ok());
    return a;
  }
  // The area of the region, which is double-sided: each face counts once.
  static double regionArea(BODY* b) {
    double total = 0;
    // Walks each shell of each lump, so a region in several pieces is summed as a whole. The
    // centroid and the achieved accuracy are required outputs that are not used.
    for (LUMP* l = b->lump(); l; l = l->next())
      for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) {
          double a = 0, achieved = 0;
          position c;
          EXPECT_TRUE(api_planar_face_pr(f, 1e-9, a, c, achieved).ok());
          total += a;
        }
    return total;
  }
};

TEST_F(Booleans, NullOperandsFollowTheTableWithoutAKernelBoolean) {
  // A missing operand acts as an empty shape. Uniting with only a first body hands that body over
  // as the second; intersecting with nothing leaves nothing; subtracting from nothing deletes the
  // first, and subtracting nothing keeps the second. Operation 7 is not handled and leaves its
  // operand alone, still with eOK.
  struct Case {
    int op;
    bool first, second;
    bool firstAfter, secondAfter;  // references non-null afterwards
    bool secondIsOldFirst;
  } cases[] = {
      {0, true, false, false, true, true},    {0, false, true, false, true, false},
      {0, false, false, false, false, false}, {1, true, false, false, false, false},
      {1, false, true, false, false, false},  {2, true, false, false, false, false},
      {2, false, true, false, true, false},   {7, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    BODY* first = c.first ? looseBox(1) : nullptr;
    BODY* second = c.second ? looseBox(2) : nullptr;
    // The call changes both pointers through references, so the old address is saved to show that
    // the body was handed over and not copied.
    BODY* oldFirst = first;
    standin::kernel::test::record_calls(true);
    EXPECT_EQ(modelerBoolOperBodies(static_cast<OvDb::BoolOperType>(c.op), first, second), Vorn::eOK) << c.op;
    for (const std::string& call : standin::kernel::test::recorded_calls())
      EXPECT_TRUE(call.rfind("api_", 0) != 0 || call == "api_del_entity") << call;
    EXPECT_EQ(first != nullptr, c.firstAfter) << c.op;
    EXPECT_EQ(second != nullptr, c.secondAfter) << c.op;
    if (c.secondIsOldFirst) {
      EXPECT_EQ(second, oldFirst);
    }
    keep(first);
    keep(second);
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(Booleans, BodiesCombineIntoTheSecondWithAnalyticVolumes) {
  // Each case holds a function that makes the tool, not the tool itself, because the boolean
  // consumes it. The boxes overlap in 2 x 2 x 4 = 16, which gives 112, 16 and 48. Of the
  // cylinder's height of 6 only 4 lies inside the box, hence 4 pi.
  struct Case {
    int op;
    BODY* (*tool)();
    double volume;
  } cases[] = {
      // A unit sphere inside a box of side 4.
      {0, [] { BODY* s = nullptr; EXPECT_TRUE(api_make_sphere(1, s).ok()); return s; }, 64},
      {1, [] { BODY* s = nullptr; EXPECT_TRUE(api_make_sphere(1, s).ok()); return s; }, 4 * kPi / 3},
      {2, [] { BODY* s = nullptr; EXPECT_TRUE(api_make_sphere(1, s).ok()); return s; }, 64 - 4 * kPi / 3},
      // A cylinder of radius 1 and height 6 through the box.
      {2, [] { BODY* c = nullptr; EXPECT_TRUE(api_make_frustum(6, 1, 1, 1, c).ok()); return c; }, 64 - 4 * kPi},
      {1, [] { BODY* c = nullptr; EXPECT_TRUE(api_make_frustum(6, 1, 1, 1, c).ok()); return c; }, 4 * kPi},
      // A box of side 4 moved by 2 along x and y.
      {0, [] { return looseBox(4, 2, 2, 0); }, 64 + 64 - 16},
      {1, [] { return looseBox(4, 2, 2, 0); }, 16},
      {2, [] { return looseBox(4, 2, 2, 0); }, 48},
  };
  for (const Case& c : cases) {
    BODY* first = c.tool();
    BODY* second = looseBox(4);
    ASSERT_EQ(modelerBoolOperBodies(static_cast<OvDb::BoolOperType>(c.op), first, second), Vorn::eOK) << c.op;
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second, nullptr);
    keep(second);
    EXPECT_NEAR(sbtest::volume(second), c.volume, 1e-6) << c.op << " " << c.volume;
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(Booleans, ABodyMinusItsOwnShapeIsDeletedAndItsReferenceNulled) {
  BODY* second = looseBox(2);
  ENTITY* copy = nullptr;
  // A copy gives the same shape as a separate body, which the boolean may consume. Nothing is left
  // after the subtraction, and an empty result is a success with both references null, so callers
  // must check the second before using it.
  ASSERT_TRUE(api_copy_entity(second, copy).ok());
  BODY* first = static_cast<BODY*>(copy);
  EXPECT_EQ(modelerBoolOperBodies(OvDb::kBoolSubtract, first, second), Vorn::eOK);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

TEST_F(Booleans, AFailedBooleanIsReportedOnceWithItsContext) {
  struct Case {
    const char* function;
    bool regions;
    unsigned context;
  } cases[] = {{"api_subtract", false, modlmsg::kBooleanFailed}, {"api_unite", true, modlmsg::kRegionBooleanFailed}};
  for (const Case& c : cases) {
    // The record is emptied for each case, so the size of 1 below counts this failure alone.
    sbtest::record().reported.clear();
    BODY* first = c.regions ? square(1) : looseBox(1);
    BODY* second = keep(c.regions ? square(1, 0.5) : looseBox(2));
    fail_next_call(c.function, sbtest::code(get_kernel_api_errmod(), 2));
    // The operation has to match the kernel function that was set to fail. With another operation
    // the forced failure would stay pending and the boolean would go through.
    const OvDb::BoolOperType op = c.regions ? OvDb::kBoolUnite : OvDb::kBoolSubtract;
    Vorn::ErrorStatus status = c.regions ? modelerBoolOperRegions(op, first, second)
                                         : modelerBoolOperBodies(op, first, second);
    EXPECT_EQ(status, Vorn::eGeneralModelingFailure);
    // A failed boolean does not take the first body, so the test must keep it or it would leak.
    EXPECT_NE(first, nullptr);
    keep(first);
    ASSERT_EQ(sbtest::record().reported.size(), 1u) << c.function;
    const sbtest::Reported& r = sbtest::record().reported[0];
    EXPECT_EQ(r.context, modelerMessageText(c.context));
    EXPECT_FALSE(r.context.empty());
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.file, u"modlBool.cpp");
  }
}

TEST_F(Booleans, AUserBreakDuringALongBooleanGivesUserBreak) {
  int queries = 0;
  // The break function is a plain function pointer, so its lambda cannot capture. It reaches the
  // local counter through this static pointer, answers no on the first query and asks for a break
  // from the second on.
  static int* counter = nullptr;
  counter = &queries;
  modelerRegisterQusrbrkFunc([]() -> int { return ++*counter > 1 ? 1 : 0; });
  BODY* first = nullptr;
  // A radius of 2.5 passes the box's faces at distance 2 but not its corners at about 3.46, so the
  // surfaces really cut each other and the boolean has work to do.
  ASSERT_TRUE(api_make_sphere(2.5, first).ok());
  BODY* second = keep(looseBox(4));
  EXPECT_EQ(modelerBoolOperBodies(OvDb::kBoolSubtract, first, second), Vorn::eUserBreak);
  keep(first);
  EXPECT_GE(queries, 2);
  EXPECT_TRUE(sbtest::record().reported.empty());
  // The box still has its volume of 4 cubed, so a break leaves the second operand as it was. It is
  // also not reported as an error.
  EXPECT_NEAR(sbtest::volume(second), 64, 1e-9);
}

TEST_F(Booleans, ARegionBooleanRefusesASolid) {
  BODY* region = keep(square(1));
  BODY* solid = box(1);
  // The operands are passed by reference, so separate pointers are handed in and compared with the
  // originals afterwards. The refusal must neither consume nor change either body.
  BODY* first = solid;
  BODY* second = region;
  EXPECT_EQ(modelerBoolOperRegions(OvDb::kBoolUnite, first, second), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(first, solid);
  EXPECT_EQ(second, region);
  EXPECT_NEAR(sbtest::volume(solid), 1, 1e-9);
}

TEST_F(Booleans, CoplanarRegionsCombineAndOppositeNormalsAreReversedFirst) {
  struct Case {
    int op;
    bool flipped;
    double area;
  } cases[] = {{0, false, 1.5}, {1, false, 0.5}, {2, false, 0.5}, {0, true, 1.5}, {1, true, 0.5}};
  for (const Case& c : cases) {
    BODY* first = square(1, 0.5, 0, 0, c.flipped);
    BODY* second = square(1);
    ASSERT_EQ(modelerBoolOperRegions(static_cast<OvDb::BoolOperType>(c.op), first, second), Vorn::eOK) << c.op;
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second, nullptr);
    keep(second);
    EXPECT_TRUE(isRegion(second)) << c.op << " " << c.flipped;
    EXPECT_EQ(standin::kernel::test::count_entities(second).faces, 1);  // one face, as a region has
    EXPECT_EQ(coplanarRegions(second, keep(square(1))), 1);             // facing as the second did
    EXPECT_NEAR(regionArea(second), c.area, 1e-9) << c.op << " " << c.flipped;
  }
}

TEST_F(Booleans, RegionsOnParallelPlanesGiveNonCoplanarGeometry) {
  // Both regions are kept before the call because this refusal takes neither. Their planes are z =
  // 1 and z = 0: parallel normals are not enough, the planes must coincide.
  BODY* first = keep(square(1, 0, 0, 1));
  BODY* second = keep(square(1));
  BODY* before = first;
  EXPECT_EQ(modelerBoolOperRegions(OvDb::kBoolUnite, first, second), Vorn::eNonCoplanarGeometry);
  EXPECT_EQ(first, before);
}

TEST_F(Booleans, RegionsWhollyApartIntersectToNothing) {
  // The first square spans x from 5 to 6 and the second from 0 to 1. Neither is kept, as the empty
  // result consumes both and still gives eOK.
  BODY* first = square(1, 5);
  BODY* second = square(1);
  EXPECT_EQ(modelerBoolOperRegions(OvDb::kBoolIntersect, first, second), Vorn::eOK);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

TEST_F(Booleans, ImprintedEdgesAreMarkedSoThatACleanUpKeepsThem) {
  // The small box straddles the big box's top face: the kernel imprints
  // where the two meet on the small box's sides.
  BODY* first = box(1, 1, 1);
  BODY* second = box(2, 2, 2);
  // The small box now runs from z = 0.5 to 1.5 and crosses the big box's top at z = 1. The cut
  // runs once round its four sides, which gives the four marked edges.
  ASSERT_TRUE(api_apply_transf(first, Yvk::translate_transf(vector(0, 0, 1))).ok());
  const int before = standin::kernel::test::count_entities(first).edges;
  ASSERT_EQ(modelerImprintBody(first, second), Vorn::eOK);
  ENTITY_LIST edges;
  ASSERT_TRUE(api_get_edges(first, edges).ok());
  int marked = 0;
  for (int i = 0; i < edges.count(); ++i) marked += find_NO_MERGE_ATTRIB(edges[i]) != nullptr;
  EXPECT_EQ(marked, 4);
  // The new edges split flat faces, just what a clean-up would merge away. With the marks, the
  // count stays at 12 + 4 new edges + 4 more from the upright edges cut in two = 20.
  ASSERT_TRUE(api_clean_body(first).ok());
  EXPECT_EQ(standin::kernel::test::count_entities(first).edges, before + 8);  // the sides are cut where they meet the square
  EXPECT_NEAR(sbtest::volume(second), 8, 1e-9);  // the second body is kept
  EXPECT_EQ(standin::kernel::test::count_entities(second).edges, 12);

  fail_next_call("do_imprint", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerImprintBody(first, second), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].contextPointer, nullptr);
}

TEST_F(Booleans, WiresUniteIntoTheSecondAndAFailureIsReportedInline) {
  // The first wire is made without being kept, since the union takes it. The two lines cross at
  // the origin and each is cut there, so the second ends up with four edges.
  BODY* first = sbtest::polyline({position(0, -1, 0), position(0, 1, 0)});
  BODY* second = polyline({position(-1, 0, 0), position(1, 0, 0)});
  ASSERT_EQ(modelerUniteWires(first, second), Vorn::eOK);
  EXPECT_EQ(standin::kernel::test::count_entities(second).edges, 4);
  BODY* solid = box(1);
  // A solid is not a wire, so the union is refused. Here the first body is one the fixture already
  // keeps, which is right because a refusal does not take it.
  EXPECT_EQ(modelerUniteWires(solid, second), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].contextPointer, nullptr);
  EXPECT_FALSE(sbtest::record().reported[0].flag);
}

TEST_F(Booleans, IdentityHoldsForTheSameShapeByCopiesAndByChecksum) {
  BODY* a = box(2, 2, 2);
  BODY* moved = box(2, 2, 2);
  ASSERT_TRUE(api_apply_transf(moved, Yvk::translate_transf(vector(0.5, 0, 0))).ok());
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(a, copy).ok());
  BODY* same = keep(static_cast<BODY*>(copy));
  BODY* bigger = box(3, 3, 3);
  // Both ways of comparing must agree on each pair. The shifted box has the same size and volume
  // as the first, so position has to count too.
  for (bool byChecksum : {false, true}) {
    EXPECT_TRUE(modelerAreBodiesIdentical(a, a, byChecksum));
    EXPECT_FALSE(modelerAreBodiesIdentical(a, nullptr, byChecksum));
    EXPECT_FALSE(modelerAreBodiesIdentical(nullptr, a, byChecksum));
    EXPECT_TRUE(modelerAreBodiesIdentical(a, same, byChecksum)) << byChecksum;
    EXPECT_FALSE(modelerAreBodiesIdentical(a, moved, byChecksum)) << byChecksum;
    // A inside the bigger box: one difference is empty, the other is not.
    EXPECT_FALSE(modelerAreBodiesIdentical(a, bigger, byChecksum)) << byChecksum;
    // The same pair in the other order: the small box minus the big one is empty, while the big
    // one minus the small leaves 27 - 8 = 19. Looking at one difference alone would give a wrong
    // yes for one of the two orders.
    EXPECT_FALSE(modelerAreBodiesIdentical(bigger, a, byChecksum)) << byChecksum;
  }
  EXPECT_NEAR(sbtest::volume(a), 8, 1e-9);  // copies were used
  EXPECT_NEAR(sbtest::volume(same), 8, 1e-9);
}

}  // namespace
