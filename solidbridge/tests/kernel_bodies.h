// Bodies and helpers for the tests of the topology, display and copy code,
// on the modeler test fixture; the bodies made here are deleted at the end
// of each test.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "modeler_fixture.h"
#include "solidbridge/darray.h"
#include "standin/kernel/model/testing.h"

class KernelBodiesTest : public sbtest::ModelerTest {
 protected:
  void TearDown() override {
    for (ENTITY* e : owned_) api_del_entity(e);
    owned_.clear();
    sbtest::ModelerTest::TearDown();
  }

  // Every body made here is deleted at the end of the test; box and polyline
  // are the shared makers' (see modeler_fixture.h).
  BODY* keep(BODY* b) {
    if (b) owned_.push_back(b);
    return b;
  }
  BODY* box(double x = 1, double y = 1, double z = 1) { return keep(ModelerTest::box(x, y, z)); }
  BODY* cylinder() {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(2, 1, 1, 1, b).ok());
    return keep(b);
  }
  BODY* cone() {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(2, 1, 1, 0, b).ok());
    return keep(b);
  }
  BODY* sphere() {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_sphere(1, b).ok());
    return keep(b);
  }
  BODY* polyline(std::initializer_list<position> points) { return keep(sbtest::polyline(points)); }
  // A full circle of radius 1 about the z axis: one edge on one vertex.
  EDGE* circle() {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 6.283185307179586, e).ok());
    if (e) keep(e->owning_body());
    return e;
  }
  // A sheet of one bicubic B-spline face over [0, 1]^2 with the interior
  // u and v knots given (each once), its poles a gently curved grid.
  BODY* splinePatch(std::vector<double> innerU = {}, std::vector<double> innerV = {}) {
    std::vector<double> ku{0, 0, 0, 0}, kv{0, 0, 0, 0};
    ku.insert(ku.end(), innerU.begin(), innerU.end());
    kv.insert(kv.end(), innerV.begin(), innerV.end());
    for (int k = 0; k < 4; ++k) ku.push_back(1), kv.push_back(1);
    const int nu = static_cast<int>(ku.size()) - 4, nv = static_cast<int>(kv.size()) - 4;
    std::vector<double> poles;
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j)
        poles.insert(poles.end(), {double(i) / (nu - 1), double(j) / (nv - 1), 0.1 * ((i + j) % 2)});
    return keep(standin::kernel::test::make_bspline_sheet(3, 3, nu, nv, poles.data(), ku.data(), kv.data()));
  }
  // A sheet of one B-spline face periodic in u: a cubic ring of 7 poles round
  // z (10 stored u control points, 14 u knots: -3 to 10, a period of 7),
  // linear in v from z = 0 to z = 1.
  BODY* splineRing() {
    std::vector<double> poles;
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 2; ++j) {
        const double a = 6.283185307179586 * i / 7, r = 2 + 0.3 * (i % 3);
        poles.insert(poles.end(), {r * std::cos(a), r * std::sin(a), double(j)});
      }
    const double ku[8] = {0, 1, 2, 3, 4, 5, 6, 7}, kv[4] = {0, 0, 1, 1};
    return keep(standin::kernel::test::make_u_periodic_bspline_sheet(3, 1, 7, 2, poles.data(), ku, kv));
  }
  // A cylinder swept from a disk: its side face keeps a seam edge.
  BODY* sweptCylinder() {
    EDGE* rim = circle();
    BODY* b = rim->owning_body();
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(b, faces).ok());
    EXPECT_TRUE(api_sw_face_norm(static_cast<FACE*>(faces[0]), true, 2).ok());
    return b;
  }
  // Two unit boxes united with their centres apart along x: two lumps by
  // default; side by side (1 apart) one lump whose long edges are cut in two
  // where the boxes meet.
  BODY* twoBoxes(double apart = 5) {
    BODY* b = box();
    BODY* other = ModelerTest::box(1, 1, 1);  // taken into b
    EXPECT_TRUE(api_apply_transf(other, Yvk::translate_transf(vector(apart, 0, 0))).ok());
    EXPECT_TRUE(api_unite(other, b).ok());
    return b;
  }
  // A unit box and, apart from it, a free open wire of two edges.
  BODY* boxWithWire() {
    BODY* b = box();
    BODY* w = sbtest::polyline({position(3, 0, 0), position(4, 0, 0), position(4, 1, 0)});  // taken into b
    EXPECT_TRUE(api_combine_body(w, b).ok());
    return b;
  }

  template <class T>
  static std::vector<T*> entries(const Darray& a) {
    std::vector<T*> out;
    for (int i = 0; i < a.count(); ++i) out.push_back(static_cast<T*>(a[i]));
    return out;
  }
  static FACE* firstFace(const BODY* b) { return b->lump()->shell()->first_face(); }
  // The first planar face whose outward normal is the direction.
  static FACE* faceFacing(const BODY* b, const vector& direction) {
    for (FACE* f = firstFace(b); f; f = f->next_face()) {
      SURFACE* g = f->geometry();
      if (!g || !is_PLANE(g)) continue;
      vector n = static_cast<PLANE*>(g)->normal();
      if (f->sense() == REVERSED) n = -n;
      if ((n - direction).len() < 1e-9) return f;
    }
    return nullptr;
  }
  // The edge of the body whose middle is at the point.
  static EDGE* edgeWithMid(BODY* b, const position& mid) {
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    for (int i = 0; i < edges.count(); ++i)
      if ((static_cast<EDGE*>(edges[i])->mid_pos() - mid).len() < 1e-9) return static_cast<EDGE*>(edges[i]);
    return nullptr;
  }
  // The face whose surface is not a plane.
  static FACE* curvedFace(const BODY* b) {
    for (FACE* f = firstFace(b); f; f = f->next_face())
      if (f->geometry() && !is_PLANE(f->geometry())) return f;
    return nullptr;
  }

 private:
  std::vector<ENTITY*> owned_;
};

// The same, with the modeler started and its reports going to the test's
// error function.
class StartedModelerTest : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    startModeler();
    ASSERT_TRUE(modlintf::session().initialised);
    modelerSetErrFunc(sbtest::reportError);
  }
};
