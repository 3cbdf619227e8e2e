// Hidden-line views of real bodies: which edges are visible and hidden from
// a view point, outlines of curved faces, profiles in anonymous blocks on
// their layers, and flattened views of placed instances.
#include <cmath>
#include <map>
#include <memory>

#include "host/dbblkref.h"
#include "host/dbcircle.h"
#include "host/dbcurve.h"
#include "host/dbdatabase.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/dbsymtb.h"
#include "host/rxclass.h"
#include "host/geplane.h"
#include "solidbridge/hiddenline_views.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// Takes the distance at the end parameter as the whole length. Anything that is not a curve, or
// has no parameter range, counts as 0 and so shows up as a total that is too small.
double lengthOf(const OvDbEntity* e) {
  const OvDbCurve* c = OvDbCurve::cast(e);
  double s = 0, t = 0, d = 0;
  if (!c || c->getStartParam(s) != Vorn::eOK || c->getEndParam(t) != Vorn::eOK) return 0;
  c->getDistAtParam(t, d);
  return d;
}

double totalLength(const OvArray<OvDbEntity*>& entities) {
  double sum = 0;
  for (const OvDbEntity* e : entities) sum += lengthOf(e);
  return sum;
}

// Owns the entities of both arrays and deletes them at the end of the scope, also when a failed
// assertion leaves the test early. It is handed on by reference, since a copy would delete the
// same entities a second time.
struct Owned {
  OvArray<OvDbEntity*> visible, hidden;
  ~Owned() {
    for (OvDbEntity* e : visible) delete e;
    for (OvDbEntity* e : hidden) delete e;
  }
};

class HiddenLineViews : public KernelBodiesTest {
 protected:
  // The view vector points from the bodies towards the eye: seen with (1, 1, 1), the corner on the
  // negative side is the hidden one. The plane matters to the tests only when projecting, so most
  // leave it at its default.
  Vorn::ErrorStatus flatten(std::initializer_list<BODY*> list, OvGeVector3d view, bool project, Owned& out,
                            OvGePlane plane = OvGePlane(), bool dropTangential = false) {
    OvArray<void*> bodies;
    for (BODY* b : list) bodies.append(b);
    OvArray<int> unused;
    return modelerFlattenAhl(nullptr, bodies, view, false, project, dropTangential, plane, out.visible, out.hidden,
                             unused);
  }
};

TEST_F(HiddenLineViews, BoxSeenFromACornerShowsNineEdgesAndHidesThree) {
  Owned lines;
  ASSERT_EQ(flatten({box()}, OvGeVector3d(1, 1, 1), false, lines), Vorn::eOK);
  EXPECT_EQ(lines.visible.length(), 9);
  EXPECT_EQ(lines.hidden.length(), 3);
  // The edges have length 1, so the totals repeat the counts. Together they show that no edge was
  // cut short or given twice.
  EXPECT_NEAR(totalLength(lines.visible), 9, 1e-9);
  EXPECT_NEAR(totalLength(lines.hidden), 3, 1e-9);
  // The hidden edges meet at the corner away from the eye.
  for (const OvDbEntity* e : lines.hidden) {
    const OvDbLine* line = OvDbLine::cast(e);
    ASSERT_NE(line, nullptr);
    // The end with the smaller product with the view vector is the one farther from the eye. For
    // all three hidden edges it has to be the corner (-0.5, -0.5, -0.5), whose coordinates add up
    // to -1.5.
    const OvGePoint3d far = line->startPoint().asVector().dotProduct(OvGeVector3d(1, 1, 1)) <
                                    line->endPoint().asVector().dotProduct(OvGeVector3d(1, 1, 1))
                                ? line->startPoint()
                                : line->endPoint();
    EXPECT_NEAR(far.x + far.y + far.z, -1.5, 1e-9);
  }

  Owned flat;
  const OvGePlane normalToView(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 1, 1));
  ASSERT_EQ(flatten({box()}, OvGeVector3d(1, 1, 1), true, flat, normalToView), Vorn::eOK);
  ASSERT_EQ(flat.visible.length() + flat.hidden.length(), 12);
  // Each edge makes the same angle with (1, 1, 1) and has 1/sqrt(3) of its length along it. What
  // is left in the plane is sqrt(1 - 1/3), about 0.816.
  for (const auto* set : {&flat.visible, &flat.hidden})
    for (const OvDbEntity* e : *set) EXPECT_NEAR(lengthOf(e), std::sqrt(2.0 / 3.0), 1e-9);
}

TEST_F(HiddenLineViews, CylinderFromAboveItsSideShowsTwoOutlinesAndHidesTheBackOfItsBottomRim) {
  Owned lines;
  ASSERT_EQ(flatten({cylinder()}, OvGeVector3d(5, 0, 3), false, lines), Vorn::eOK);
  int outlineLines = 0;
  for (const OvDbEntity* e : lines.visible)
    if (OvDbLine::cast(e)) {
      // The rims are curved, so a line can only be an outline of the side, and it is as long as
      // the cylinder is high.
      ++outlineLines;
      EXPECT_NEAR(lengthOf(e), 2, 1e-6);
    }
  EXPECT_EQ(outlineLines, 2);
  const double pi = 3.141592653589793;
  // The two outlines give 4, the top rim is seen whole and gives 2 pi, and the near half of the
  // bottom rim gives pi. The far half of the bottom rim is the hidden pi.
  EXPECT_NEAR(totalLength(lines.visible), 4 + 2 * pi + pi, 1e-6);
  EXPECT_NEAR(totalLength(lines.hidden), pi, 1e-6);
}

TEST_F(HiddenLineViews, SphereShowsOneOutlineCircle) {
  Owned lines;
  ASSERT_EQ(flatten({sphere()}, OvGeVector3d(2, -1, 3), false, lines), Vorn::eOK);
  ASSERT_EQ(lines.visible.length(), 1);
  EXPECT_NE(OvDbCircle::cast(lines.visible[0]), nullptr);
  // In a parallel view the outline of a sphere is a great circle, so its radius is that of the
  // sphere from any direction.
  EXPECT_NEAR(OvDbCircle::cast(lines.visible[0])->radius(), 1, 1e-6);
  EXPECT_EQ(lines.hidden.length(), 0);
}

TEST_F(HiddenLineViews, ABoxBehindAnotherIsHiddenWhereCovered) {
  BODY* front = box();
  BODY* back = box();
  // Puts the back box at x from -3.5 to -2.5 and y from 0 to 1, while the front box reaches from
  // -0.5 to 0.5 in y. They overlap for y from 0 to 0.5, seen along x.
  ASSERT_TRUE(api_apply_transf(back, Yvk::translate_transf(vector(-3, 0.5, 0))).ok());
  Owned alone, both;
  // The back box by itself gives the length that it hides on its own, which has to be taken off
  // before counting what the front box covers.
  ASSERT_EQ(flatten({back}, OvGeVector3d(1, 0, 0), false, alone), Vorn::eOK);
  ASSERT_EQ(flatten({front, back}, OvGeVector3d(1, 0, 0), false, both), Vorn::eOK);
  // Seen along x, the front box covers the half y < 0.5 of the back box's
  // front face: 2 of that face's edge length (half of two edges, all of
  // one) is hidden that was not.
  double hiddenOfBack = 0;
  for (const OvDbEntity* e : both.hidden) {
    OvDbExtents box;
    e->getGeomExtents(box);
    // Tells the boxes apart by place: the back box ends at x = -2.5 and the front one begins at x
    // = -0.5.
    if (box.maxPoint().x < -1) hiddenOfBack += lengthOf(e);
  }
  EXPECT_GE(hiddenOfBack, totalLength(alone.hidden) + 2 - 1e-6);
  EXPECT_LT(totalLength(both.visible), totalLength(alone.visible) * 2 + 1e-6);
}

// A box whose side faces meet a cylinder tangentially (a half stadium): the
// two lines where they meet are smooth, and they are all the tangential
// edges give.
TEST_F(HiddenLineViews, TangentEdgesAreSmoothAndAllTheTangentialViewKeeps) {
  BODY* stadium = cylinder();
  BODY* block = ModelerTest::box(2, 2, 1);
  // The block then spans x from -1 to 1 and y from 0 to 2. Its sides x = ±1 touch the cylinder of
  // radius 1 along y = 0, where both surfaces have the same normal.
  ASSERT_TRUE(api_apply_transf(block, Yvk::translate_transf(vector(0, 1, 0))).ok());
  ASSERT_TRUE(api_unite(block, stadium).ok());
  OvArray<void*> bodies;
  bodies.append(stadium);
  OvArray<OvDbEntity*> tangential;
  OvArray<int> unused;
  OvGePlane plane;
  OvGeVector3d view(1, -4, 2);
  ASSERT_EQ(modelerTangentialEdgesAhl(nullptr, bodies, view, false, false, plane, tangential, unused), Vorn::eOK);
  // The block is 1 high and the cylinder 2, so the sides meet only over the height of the block:
  // two lines of length 1.
  EXPECT_NEAR(totalLength(tangential), 2, 1e-6);
  for (const OvDbEntity* e : tangential) {
    OvDbExtents ex;
    e->getGeomExtents(ex);
    const std::u16string cls = e->isA()->name();
    // Adds the class, length and extents of the entity to a failure message, since the position in
    // the array alone would not tell which edge went wrong.
    SCOPED_TRACE(testing::Message() << std::string(cls.begin(), cls.end()) << " " << lengthOf(e) << " from " << ex.minPoint().x << ","
                                    << ex.minPoint().y << "," << ex.minPoint().z << " to " << ex.maxPoint().x << ","
                                    << ex.maxPoint().y << "," << ex.maxPoint().z);
    const OvDbLine* line = OvDbLine::cast(e);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(std::fabs(line->startPoint().x), 1, 1e-9);
    EXPECT_NEAR(line->startPoint().y, 0, 1e-9);
    EXPECT_NEAR(line->endPoint().x, line->startPoint().x, 1e-9);
    // This array has no Owned around it, so each entity is deleted once it has been checked.
    delete e;
  }
  // Dropped from the flattened view, kept (as smooth) in neither array.
  Owned lines, kept;
  ASSERT_EQ(flatten({stadium}, view, false, lines, OvGePlane(), true), Vorn::eOK);
  for (const auto* set : {&lines.visible, &lines.hidden})
    for (const OvDbEntity* e : *set)
      if (const OvDbLine* line = OvDbLine::cast(e)) {
        // A tangent line has x = ±1 and both ends at y = 0. All three are tested together, because
        // other lines of the body may start at such a point and run off along y.
        EXPECT_FALSE(std::fabs(std::fabs(line->startPoint().x) - 1) < 1e-9 && std::fabs(line->startPoint().y) < 1e-9 &&
                     std::fabs(line->endPoint().y) < 1e-9);
      }
}

}  // namespace
