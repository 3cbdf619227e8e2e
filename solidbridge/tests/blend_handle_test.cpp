// Edge blend grip data: unit directions in each face's tangent plane, at
// right angles to the edge and into the face; refusals with the point set.
#include <cmath>

#include "solidbridge/blend.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// Asks for the blend grip point and directions of edges on real kernel bodies and compares them
// with geometry read from the same edges. A box supplies the accepted case, while a one-face
// sheet, a wire, a null edge and the smooth joins of a stadium supply the refusals. Each test
// takes its edges from edgesOf in the kernel's list order, and bodies made by direct kernel calls
// are handed to keep.
class BlendHandles : public KernelBodiesTest {
 protected:
  static std::vector<EDGE*> edgesOf(ENTITY* e) {
    ENTITY_LIST list;
    api_get_edges(e, list);
    std::vector<EDGE*> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(static_cast<EDGE*>(list[i]));
    return out;
  }
};

TEST_F(BlendHandles, AConvexBoxEdgeGivesDirectionsIntoItsFaces) {
  BODY* b = box(2, 2, 2);
  int checked = 0;
  for (EDGE* e : edgesOf(b)) {
    // f1 is the face of the edge's own coedge and f2 that of its partner. With no face named, d1
    // belongs to f1 and d2 to f2, which the checks below rely on.
    FACE* f1 = e->coedge()->loop()->face();
    FACE* f2 = e->coedge()->partner()->loop()->face();
    OvGePoint3d p;
    OvGeVector3d d1, d2;
    ASSERT_EQ(modelerGetEdgeBlendHandleData(e, nullptr, p, d1, d2), Vorn::eOK);
    const OvGePoint3d mid = crvutil::pointOf(e->mid_pos());
    EXPECT_NEAR(p.distanceTo(mid), 0, 1e-12);
    const OvGeVector3d along = crvutil::vectorOf(e->end_pos() - e->start_pos()).normal();
    // The box is centred on the origin, so a direction into it has a negative product with the
    // mid-point: at (0, 1, 1), the direction (0, -1, 0) gives -1.
    for (const OvGeVector3d& d : {d1, d2}) {
      EXPECT_NEAR(d.length(), 1, 1e-12);
      EXPECT_NEAR(d.dotProduct(along), 0, 1e-12);
      // Into the box: towards its centre.
      EXPECT_LT(d.dotProduct(OvGeVector3d(mid.x, mid.y, mid.z)), 0);
    }
    // d1 lies in the first face, d2 in the second: each stays on its plane.
    auto onFace = [](FACE* f, const OvGePoint3d& q) {
      // The cast holds because every face of a box is planar.
      auto* pl = static_cast<PLANE*>(f->geometry());
      return std::fabs(pl->equation().distance(crvutil::positionOf(q))) < 1e-9;
    };
    // p already lies on both planes, so p + d1 stays on f1's plane only if d1 is parallel to it.
    EXPECT_TRUE(onFace(f1, p + d1));
    EXPECT_TRUE(onFace(f2, p + d2));
    OvGeVector3d s1, s2;
    ASSERT_EQ(modelerGetEdgeBlendHandleData(e, f2, p, s1, s2), Vorn::eOK);
    EXPECT_TRUE(s1.isEqualTo(d2) && s2.isEqualTo(d1)) << "the second face's direction first";
    ASSERT_EQ(modelerGetEdgeBlendHandleData(e, f1, p, s1, s2), Vorn::eOK);
    EXPECT_TRUE(s1.isEqualTo(d1) && s2.isEqualTo(d2));
    ++checked;
  }
  // The count keeps the test from passing on an empty edge list.
  EXPECT_EQ(checked, 12);
}

TEST_F(BlendHandles, EdgesWithoutTwoFacesAreRefusedWithThePointSet) {
  BODY* b = box(2, 2, 2);
  FACE* top = b->lump()->shell()->first_face();
  FACE* faces[] = {top};
  BODY* sheet = nullptr;
  ASSERT_TRUE(api_sheet_from_ff(1, faces, sheet).ok());
  keep(sheet);
  BODY* wire = polyline({position(0, 0, 0), position(2, 0, 0)});
  // The sheet's edges border a single face and the wire's edge borders none, so neither has two
  // faces to blend.
  for (EDGE* e : {edgesOf(sheet)[0], edgesOf(wire)[0]}) {
    // The 9s and 7s are start values that show what was written: a refusal still moves p to the
    // edge's middle but leaves d1 alone.
    OvGePoint3d p(9, 9, 9);
    OvGeVector3d d1(7, 7, 7), d2(7, 7, 7);
    EXPECT_EQ(modelerGetEdgeBlendHandleData(e, nullptr, p, d1, d2), Vorn::eInvalidInput);
    EXPECT_NEAR(p.distanceTo(crvutil::pointOf(e->mid_pos())), 0, 1e-12);
    EXPECT_EQ(d1, OvGeVector3d(7, 7, 7));
  }
  OvGePoint3d p;
  OvGeVector3d d1, d2;
  EXPECT_EQ(modelerGetEdgeBlendHandleData(nullptr, nullptr, p, d1, d2), Vorn::eInvalidInput);
}

TEST_F(BlendHandles, ATangentEdgeBetweenAPlaneAndACylinderIsRefused) {
  // A stadium: straight sides joined by half circles, swept up.
  const position pts[] = {position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0),
                          position(0, 0, 0)};
  // Each bulge shapes the segment that starts at its point, and 1 makes a half circle. The second
  // and fourth segments, at x = 2 and x = 0, are therefore the round ends.
  const double bulges[] = {0, 1, 0, 1, 0};
  BODY* w = nullptr;
  ASSERT_TRUE(api_make_kwire(nullptr, unit_vector(0, 0, 1), 5, pts, bulges, w).ok());
  keep(w);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_cover_wires(w, faces).ok());
  ASSERT_TRUE(api_sw_face_norm(static_cast<FACE*>(faces[0]), true, 1).ok());
  int tangent = 0;
  for (EDGE* e : edgesOf(w)) {
    // The sweep is 1 high, so a vertical edge spans 1 in z and an outline edge 0; 0.5 tells them
    // apart.
    if (std::fabs(e->end_pos().z() - e->start_pos().z()) < 0.5) continue;  // the vertical edges only
    OvGePoint3d p;
    OvGeVector3d d1, d2;
    // Flat side and half cylinder share one tangent plane here, so there is no corner between them
    // to round.
    EXPECT_EQ(modelerGetEdgeBlendHandleData(e, nullptr, p, d1, d2), Vorn::eInvalidInput);
    ++tangent;
  }
  EXPECT_EQ(tangent, 4);
}

}  // namespace
