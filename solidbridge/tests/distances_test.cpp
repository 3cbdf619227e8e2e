// Distances from points, coedges in their faces' parameter planes, and the
// edge-face queries built on them.
#include <cmath>

#include "solidbridge/crvutil.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modldistances.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// Measures points against bodies and edges, and evaluates coedges in the parameter planes of their
// faces. Expected values come from plain geometry of boxes, a sphere and a cylinder, or from
// asking the kernel for the same quantity by another route. Results given as uv are carried back
// to space through the surface evaluators before they are compared, so no test depends on how a
// face is parameterised. The error reporter is installed in SetUp, which lets the tests count the
// failures that are reported as well as the statuses returned.
class Distances : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  // Copies the kernel's list into a vector in list order. Tests that take element 0 use it as an
  // arbitrary edge and read its faces from its coedges.
  static std::vector<EDGE*> edgesOf(ENTITY* e) {
    ENTITY_LIST list;
    api_get_edges(e, list);
    std::vector<EDGE*> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(static_cast<EDGE*>(list[i]));
    return out;
  }
  // The 3D direction of a parameter-plane direction at uv on the face.
  static OvGeVector3d spaceDirection(FACE* f, const OvGePoint2d& uv, const OvGeVector2d& d) {
    OvGePoint3d p;
    OvGeVector3d su, sv;
    EXPECT_EQ(modelerSurfaceEvaluate(f, uv.x, uv.y, p, su, sv), Vorn::eOK);
    // Chain rule: with su = (2, 0, 0), sv = (0, 1, 0) and d = (1, 1) this gives (2, 1, 0). The
    // length depends on the parameterisation, so compare directions after normalising.
    return su * d.x + sv * d.y;
  }
};

TEST_F(Distances, APointIsDMinusRFromASphere) {
  BODY* s = nullptr;
  ASSERT_TRUE(api_make_sphere(2, s).ok());
  keep(s);
  OvGePoint3d p(3, 4, 0), closest;
  double d = 0;
  ASSERT_EQ(modelerGetEntityPointDistance(s, p, closest, d), Vorn::eOK);
  // The point is 5 from the centre (3-4-5 triangle), less the radius 2. The closest point is (3,
  // 4, 0) scaled by 2/5.
  EXPECT_NEAR(d, 5 - 2, 1e-7);
  EXPECT_NEAR(closest.distanceTo(OvGePoint3d(1.2, 1.6, 0)), 0, 1e-7);
}

TEST_F(Distances, ABoxIsMeasuredToItsFaceEdgeOrCorner) {
  BODY* b = box(2, 2, 2);
  // The box spans -1 to 1 on each axis. The rows leave it by (0, 0, 3) from a face, (3, 0, 4) from
  // an edge and (1, 2, 2) from a corner, giving 3, 5 and 3.
  const struct {
    OvGePoint3d point, closest;
    double distance;
  } cases[] = {{OvGePoint3d(0.2, 0.3, 4), OvGePoint3d(0.2, 0.3, 1), 3},
               {OvGePoint3d(4, 0.5, 5), OvGePoint3d(1, 0.5, 1), 5},
               {OvGePoint3d(2, 3, 3), OvGePoint3d(1, 1, 1), 3}};
  for (const auto& c : cases) {
    OvGePoint3d p = c.point, closest;
    double d = 0;
    ASSERT_EQ(modelerGetEntityPointDistance(b, p, closest, d), Vorn::eOK);
    EXPECT_NEAR(d, c.distance, 1e-7);
    EXPECT_NEAR(closest.distanceTo(c.closest), 0, 1e-7);
  }
  // A moved box is measured where it is.
  ASSERT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(10, 0, 0))).ok());
  // The box now spans 9 to 11 in x, so this point is above its top face at z = 1, 3 away.
  OvGePoint3d p(10.2, 0.3, 4), closest;
  double d = 0;
  ASSERT_EQ(modelerGetEntityPointDistance(b, p, closest, d), Vorn::eOK);
  EXPECT_NEAR(d, 3, 1e-7);
  EXPECT_NEAR(closest.x, 10.2, 1e-7);
}

TEST_F(Distances, AnEdgeDistanceGivesTheParameterOfTheClosestPoint) {
  BODY* b = box(2, 2, 2);
  for (EDGE* e : edgesOf(b)) {
    const OvGePoint3d mid = crvutil::pointOf(e->mid_pos());
    // Doubling the midpoint moves straight out from the box's centre: (1, 1, 0) becomes (2, 2, 0),
    // whose nearest point on the edge is the midpoint again.
    const OvGePoint3d off(mid.x * 2, mid.y * 2, mid.z * 2);
    OvGePoint3d closest;
    double t = 0, d = 0;
    ASSERT_EQ(modelerGetEdgePointDistance(e, off, closest, t, d), Vorn::eOK);
    EXPECT_NEAR(closest.distanceTo(mid), 0, 1e-7);
    EXPECT_NEAR(crvutil::pointOf(edge_param_pos(e, t)).distanceTo(closest), 0, 1e-7);
    EXPECT_NEAR(d, mid.distanceTo(off), 1e-7);
  }
  OvGePoint3d closest;
  double t = 0, d = 0;
  EXPECT_EQ(modelerGetEdgePointDistance(nullptr, OvGePoint3d(), closest, t, d), Vorn::eInvalidInput);
  EXPECT_EQ(modelerGetEdgePointDistance(edgesOf(b)[0], OvGePoint3d(std::nan(""), 0, 0), closest, t, d),
            Vorn::eGeneralModelingFailure);
  standin::kernel::test::fail_next_call("api_entity_point_distance", sbtest::code(get_kernel_api_errmod(), 2));
  OvGePoint3d p(5, 5, 5);
  EXPECT_EQ(modelerGetEntityPointDistance(b, p, closest, d), Vorn::eGeneralModelingFailure);
  // Three refusals leave two reports, and the injected failure is the second of them.
  ASSERT_EQ(sbtest::record().reported.size(), 2u);
  EXPECT_EQ(sbtest::record().reported[1].context, u"Cannot compute the distance between entity and point.\n");
}

TEST_F(Distances, CoedgeDirectionsFollowEachCoedgesSense) {
  BODY* b = box(2, 2, 2);
  int checked = 0;
  for (EDGE* e : edgesOf(b)) {
    COEDGE* c1 = e->coedge();
    COEDGE* c2 = c1->partner();
    ASSERT_NE(c2, nullptr);
    const double t = (e->start_param() + e->end_param()) / 2;
    OvGeVector3d dirs[2];
    COEDGE* cs[2] = {c1, c2};
    for (int k = 0; k < 2; ++k) {
      FACE* f = cs[k]->loop()->face();
      OvGePoint2d uv;
      OvGeVector2d d;
      ASSERT_EQ(modelerEvalCoedge(t, e, f, uv, d), Vorn::eOK);
      dirs[k] = spaceDirection(f, uv, d).normal();
      // The way the coedge runs, as the kernel gives it at its parameter.
      const double tc = (e->sense() == REVERSED ? -t : t) * (cs[k]->sense() == REVERSED ? -1 : 1);
      EXPECT_TRUE(dirs[k].isEqualTo(crvutil::vectorOf(coedge_in_dir(cs[k], tc))));
      // The point is the edge's.
      OvGePoint3d p;
      modelerSurfaceEvaluatePoint(f, uv.x, uv.y, p);
      EXPECT_NEAR(p.distanceTo(crvutil::pointOf(e->mid_pos())), 0, 1e-9);
    }
    EXPECT_TRUE(dirs[0].isEqualTo(-dirs[1])) << "partners run opposite ways";
    ++checked;
  }
  // A box has 12 edges; without this count an empty edge list would pass the loop unnoticed.
  EXPECT_EQ(checked, 12);
}

TEST_F(Distances, AnEdgeOffItsFaceAndANullEdgeGiveInvalidInput) {
  BODY* b = box(2, 2, 2);
  EDGE* e = edgesOf(b)[0];
  FACE* f = nullptr;
  // Stops at the first face on which the edge has no coedge. An edge of a box touches two of the
  // six faces, so one is found.
  for (FACE* g = b->lump()->shell()->first_face(); g && !f; g = g->next_face())
    if (!e->coedge(g)) f = g;
  ASSERT_NE(f, nullptr);
  // A marker value, to show that a refused call leaves uv as it was.
  OvGePoint2d uv(7, 7);
  OvGeVector2d d;
  EXPECT_EQ(modelerEvalCoedge(0, e, f, uv, d), Vorn::eInvalidInput);
  EXPECT_EQ(uv, OvGePoint2d(7, 7));
  EXPECT_EQ(modelerEvalCoedge(0, nullptr, f, uv, d), Vorn::eInvalidInput);
  EXPECT_EQ(modelerEvalCoedge(0, e, nullptr, uv, d), Vorn::eInvalidInput);
  OvGePoint3d s, en;
  OvGeVector3d sd, ed;
  bool cu = true, cv = true;
  EXPECT_EQ(modelerGetEdgeEndPoints(e, f, s, en, sd, ed, cv, cu), Vorn::eInvalidInput);
  EXPECT_EQ(modelerGetEdgeEndPoints(nullptr, f, s, en, sd, ed, cv, cu), Vorn::eInvalidInput);
}

TEST_F(Distances, EdgeEndPointsAndTheConstantParameterOfAnIsoLine) {
  // The cylinder's side face is parameterised by angle u and height v; its
  // circles are lines of constant v.
  BODY* c = cylinder();
  FACE* side = nullptr;
  // The kernel holds a cylinder's side as a cone surface, so this test picks the side and passes
  // over the flat caps.
  for (FACE* g = c->lump()->shell()->first_face(); g; g = g->next_face())
    if (is_CONE(g->geometry())) side = g;
  ASSERT_NE(side, nullptr);
  EDGE* rim = side->loop()->start()->edge();
  OvGePoint3d s, e;
  OvGeVector3d sd, ed;
  bool cu = false, cv = false;
  // The flags are passed as cv, then cu. Both are bool, so swapping them would compile and
  // exchange the answers.
  ASSERT_EQ(modelerGetEdgeEndPoints(rim, side, s, e, sd, ed, cv, cu), Vorn::eOK);
  EXPECT_TRUE(cv);
  EXPECT_FALSE(cu);
  EXPECT_NEAR(s.distanceTo(e), 0, 1e-9) << "a closed circle";
  EXPECT_NEAR(sd.length(), 1, 1e-9);
  EXPECT_NEAR(sd.z, 0, 1e-9);
  // A box edge along z on its face: one parameter of the plane constant.
  BODY* b = box(2, 2, 2);
  for (EDGE* edge : edgesOf(b)) {
    FACE* f = edge->coedge()->loop()->face();
    ASSERT_EQ(modelerGetEdgeEndPoints(edge, f, s, e, sd, ed, cv, cu), Vorn::eOK);
    // Exactly one flag may be set: an edge of the box runs along one parameter direction of its
    // plane and holds the other constant.
    EXPECT_NE(cu, cv);
    EXPECT_TRUE(sd.isEqualTo((e - s).normal()));
    EXPECT_TRUE(ed.isEqualTo(sd));
  }
}

TEST_F(Distances, AdjacentFacesParametersAndOrientation) {
  BODY* b = box(2, 2, 2);
  EDGE* e = edgesOf(b)[0];
  FACE* f1 = e->coedge()->loop()->face();
  FACE* f2 = e->coedge()->partner()->loop()->face();
  const double t = (e->start_param() + e->end_param()) / 2;
  const OvGePoint3d mid = crvutil::pointOf(e->mid_pos());
  double u = 0, v = 0;
  bool same = false;
  ASSERT_EQ(modelerGetParamOnAdjSurf(t, mid, e, f1, e, f2, u, v, same), Vorn::eOK);
  OvGePoint3d back;
  modelerSurfaceEvaluatePoint(f2, u, v, back);
  // The parameters belong to f2, so evaluating f2 there must give back the point that was passed
  // in for f1.
  EXPECT_NEAR(back.distanceTo(mid), 0, 1e-9);
  EXPECT_EQ(modelerIsSameSurfaceOrientation(e, f1, e, f2), same);
  EXPECT_EQ(modelerGetParamOnAdjSurf(t, mid, e, f1, e, f1, u, v, same), Vorn::eInvalidInput);
  EXPECT_EQ(modelerGetParamOnAdjSurf(t, mid, nullptr, f1, e, f2, u, v, same), Vorn::eInvalidInput);
  // The same face twice answers true without evaluating anything.
  standin::kernel::test::record_calls(true);
  EXPECT_TRUE(modelerIsSameSurfaceOrientation(e, f1, e, f1));
  // A null edge also answers true, before the kernel is asked anything.
  EXPECT_TRUE(modelerIsSameSurfaceOrientation(nullptr, f1, e, f2));
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  standin::kernel::test::record_calls(false);
}

TEST_F(Distances, CoedgesOfAFaceOrTheFirstAndExternalLoops) {
  BODY* b = box(4, 4, 2);
  BODY* tool = nullptr;
  // The tool is 4 high and the box 2, so the hole goes right through and leaves a loop on both top
  // and bottom.
  ASSERT_TRUE(api_make_frustum(4, 1, 1, 1, tool).ok());
  ASSERT_TRUE(api_subtract(tool, b).ok());
  int outer = 0, inner = 0;
  for (FACE* f = b->lump()->shell()->first_face(); f; f = f->next_face())
    for (LOOP* l = f->loop(); l; l = l->next()) (modelerIsLoopExternal(l) ? outer : inner)++;
  // Six outer loops and the two loops round the hole on top and bottom; the
  // hole's side is a band, both of its loops external.
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(outer, 8);
  EXPECT_FALSE(modelerIsLoopExternal(nullptr));
  EDGE* e = edgesOf(b)[0];
  // A non-null junk pointer, compared but not followed, so a call that failed to write its result
  // would be noticed.
  void* c = reinterpret_cast<void*>(1);
  // Without a face the edge's first coedge is returned; with one, the coedge lying on that face.
  ASSERT_EQ(modelerGetCoedge(e, nullptr, c), Vorn::eOK);
  EXPECT_EQ(c, e->coedge());
  FACE* other = e->coedge()->partner()->loop()->face();
  ASSERT_EQ(modelerGetCoedge(e, other, c), Vorn::eOK);
  EXPECT_EQ(c, e->coedge()->partner());
  EXPECT_EQ(modelerGetCoedge(nullptr, other, c), Vorn::eInvalidInput);
}

}  // namespace
