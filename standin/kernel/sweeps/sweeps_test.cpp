// Sweeps of planar faces along paths and about axes, wire reversal and the
// relation of points to entities.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Bodies handed to keep() belong to the fixture, so a test neither deletes them itself nor
// registers one twice, since each recorded pointer is deleted once at tear-down.
class Sweeps : public KernelTest {
 protected:
  void TearDown() override {
    // The kept bodies go before the base fixture tears down its own part.
    for (BODY* b : owned_) api_del_entity(b);
    KernelTest::TearDown();
  }
  // Returns its argument, so a helper can record a body and hand it on in one expression.
  BODY* keep(BODY* b) {
    owned_.push_back(b);
    return b;
  }
  std::vector<BODY*> owned_;
  // A one-face sheet: the unit square in z = 0, normal +z.
  BODY* square() {
    // The fifth point repeats the first and so closes the wire, giving the cover a boundary to
    // fill.
    const position p[] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0),
                          position(0, 0, 0)};
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, b).ok());
    ENTITY_LIST faces;
    // Covering works on the wire's own body, so the b returned below is the sheet. The checks here
    // are EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(api_cover_wires(b, plane(position(), unit_vector(0, 0, 1)), faces).ok());
    return keep(b);
  }
};

TEST_F(Sweeps, APointLiesInsideOnTheBoundaryOfOrOutsideASquareSheet) {
  BODY* sheet = square();
  struct Case {
    position at;
    // 0 is inside, 1 on the boundary and 2 outside, as the cases below pair them.
    int relation;
  } cases[] = {{position(0.5, 0.5, 0), 0}, {position(1, 0.5, 0), 1}, {position(0, 0, 0), 1},
               {position(0.5, 0.5, 1), 2}, {position(3, 0.5, 0), 2}};
  for (const Case& c : cases) {
    APOINT* p = new APOINT(c.at);
    point_entity_rel* r = nullptr;
    ASSERT_TRUE(api_ptent_rel(p, sheet, r).ok());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->relation(), c.relation) << c.at.x() << " " << c.at.y() << " " << c.at.z();
    EXPECT_EQ(r->identity(0), POINT_ENTITY_REL_TYPE);
    r->lose();
    // Made directly, moved by a transform: the point is taken off the sheet.
    const transf up = Yvk::translate_transf(vector(0, 0, 2));
    // The points have z = 0 or 1, so a shift by 2 leaves none of them in the sheet's plane and
    // every case must give 2.
    point_entity_rel* moved = new point_entity_rel(p, sheet, nullptr, &up);
    EXPECT_EQ(moved->relation(), 2);
    moved->lose();
    p->lose();
  }
}

TEST_F(Sweeps, APointIsRelatedToSolidsEdgesAndPoints) {
  BODY* b = nullptr;
  // The cuboid is centred on the origin, so its corners lie at plus or minus 1: (0, 0, 0) is
  // inside and (1, 1, 1) on the boundary.
  ASSERT_TRUE(api_make_cuboid(2, 2, 2, b).ok());
  keep(b);
  APOINT* centre = new APOINT(position(0, 0, 0));
  APOINT* corner = new APOINT(position(1, 1, 1));
  EDGE* edge = b->lump()->shell()->first_face()->loop()->start()->edge();
  APOINT* mid = new APOINT(edge->mid_pos());
  struct Case {
    APOINT* point;
    ENTITY* entity;
    // A point within an edge counts as on it and gives 1, whereas a point that coincides with
    // another point gives 0.
    int relation;
  } cases[] = {{centre, b, 0}, {corner, b, 1}, {centre, centre, 0}, {corner, centre, 2}, {centre, edge, 2},
               {mid, edge, 1}};
  for (const Case& c : cases) {
    point_entity_rel* r = new point_entity_rel(c.point, c.entity);
    EXPECT_FALSE(r->error());
    EXPECT_EQ(r->relation(), c.relation);
    r->lose();
  }
  // Built directly, a relation without an entity still yields an object and reports the failure
  // through error(); the API call fails instead and leaves its result null.
  point_entity_rel* none = new point_entity_rel(centre, nullptr);
  EXPECT_TRUE(none->error());
  none->lose();
  point_entity_rel* out = nullptr;
  EXPECT_FALSE(api_ptent_rel(centre, nullptr, out).ok());
  EXPECT_EQ(out, nullptr);
  for (APOINT* p : {centre, corner, mid}) p->lose();
}

TEST_F(Sweeps, AFaceRevolvesAboutAnAxisByEitherSense) {
  // A whole turn and a quarter turn each way. A negative angle turns about the opposite axis, so
  // both quarters have the same positive volume, about 2.356. Each pass needs a new sheet because
  // the sweep replaces the body's shape with the solid.
  for (double angle : {2 * kPi, kPi / 2, -kPi / 2}) {
    BODY* sheet = square();
    FACE* f = sheet->lump()->shell()->first_face();
    ASSERT_TRUE(api_sw_face_axis(f, false, position(0, -1, 0), unit_vector(1, 0, 0), angle).ok()) << angle;
    // Pappus: the unit square's centroid is 1.5 from the axis.
    EXPECT_NEAR(volume(sheet), std::fabs(angle) * 1.5, 1e-6) << angle;
  }
  BODY* sheet = square();
  // An angle of zero would sweep out no volume and is refused before the face is looked at.
  EXPECT_FALSE(api_sw_face_axis(sheet->lump()->shell()->first_face(), false, position(), unit_vector(1, 0, 0), 0).ok());
  EXPECT_FALSE(api_sw_face_axis(nullptr, false, position(), unit_vector(1, 0, 0), 1).ok());
}

TEST_F(Sweeps, AFaceSweepsAlongAPathWithOrWithoutADraft) {
  // The path starts at the square's centre and follows its normal for 3.
  const position p[] = {position(0.5, 0.5, 0), position(0.5, 0.5, 3)};
  BODY* path = nullptr;
  ASSERT_TRUE(api_make_wire(nullptr, 2, p, path).ok());
  keep(path);
  // Drafted by 0.1 over 3: the frustum from side 1 to side 1 + 6 tan(0.1).
  BODY* drafted = square();
  ASSERT_TRUE(api_sw_face_wire(drafted->lump()->shell()->first_face(), false, path, 0.1, 0).ok());
  // Each side moves out by 3 tan(0.1), about 0.301, and the square has two facing sides, hence the
  // 6; b is about 1.602.
  const double b = 1 + 6 * std::tan(0.1);
  // A frustum's volume is h / 3 times the sum of both end areas and the root of their product: 1 +
  // 2.566 + 1.602, about 5.168.
  EXPECT_NEAR(volume(drafted), 3.0 / 3 * (1 + b * b + b), 1e-6);
  // Leaning in by 0.3 the square vanishes before the end: the sheet stays.
  BODY* vanishing = square();
  // Over the whole path the sides would move in by 3 tan(0.3), about 0.928, but the square's half
  // width is 0.5, so it is used up after about 1.62.
  EXPECT_FALSE(api_sw_face_wire(vanishing->lump()->shell()->first_face(), false, path, -0.3, 0).ok());
  EXPECT_EQ(vanishing->lump()->shell()->first_face()->next_face(), nullptr);
  BODY* sheet = square();
  FACE* f = sheet->lump()->shell()->first_face();
  ASSERT_TRUE(api_sw_face_wire(f, false, path, 0, 0).ok());
  EXPECT_NEAR(volume(sheet), 3, 1e-6);
  EXPECT_FALSE(api_sw_face_wire(f, false, path, 0, 0).ok());  // the face is no longer in the body
  EXPECT_FALSE(api_sw_face_wire(nullptr, false, path).ok());
}

TEST_F(Sweeps, AReversedWireRunsTheOtherWayWithItsEdgesKept) {
  const position p[] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)};
  BODY* w = nullptr;
  ASSERT_TRUE(api_make_wire(nullptr, 3, p, w).ok());
  keep(w);
  // The edges are noted before the reversal so that the pointers can show afterwards that the same
  // entities were kept rather than replaced.
  COEDGE* first = w->wire()->coedge();
  EDGE* e0 = first->edge();
  EDGE* e1 = first->next()->edge();
  ASSERT_TRUE(api_reverse_wire(w->wire()).ok());
  // The coedges now run from the last edge to the first, each reversed.
  COEDGE* c = w->wire()->coedge();
  ASSERT_TRUE(c && c->next());
  EXPECT_EQ(c->edge(), e1);
  EXPECT_EQ(c->next()->edge(), e0);
  EXPECT_EQ(c->sense(), REVERSED);
  EXPECT_EQ(c->next()->sense(), REVERSED);
  EXPECT_TRUE(same_point(e0->start_pos(), position(0, 0, 0)));  // the edges keep their directions
  EXPECT_FALSE(api_reverse_wire(nullptr).ok());
}

TEST_F(Sweeps, ACopiedBodyIsIndependent) {
  BODY* sheet = square();
  BODY* copy = nullptr;
  ASSERT_TRUE(api_copy_body(sheet, copy).ok());
  keep(copy);
  EXPECT_NE(copy, sheet);
  EXPECT_EQ(standin::kernel::test::count_entities(copy).faces, 1);
  // The call sets copy to null before it checks the body; the earlier copy is still deleted, as
  // keep() has already recorded it.
  EXPECT_FALSE(api_copy_body(nullptr, copy).ok());
}

}  // namespace
