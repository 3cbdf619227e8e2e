// Face surfaces as external bounded surfaces and as B-spline faces, and the
// sheet's parameter curves before conversion.
#include <cmath>
#include <memory>

#include "host/geexternalboundedsurface.h"
#include "host/genurbsurface.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/pcurves.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

namespace {

OvGePoint3d host(const position& p) { return OvGePoint3d(p.x(), p.y(), p.z()); }

// A point inside the face: its vertices' centre, or for a face without
// vertices a point of its surface.
position insidePoint(FACE* face) {
  // Averaging the vertices suits flat convex faces: a box side's four corners give its centre.
  // With fewer than three vertices the average would fall on the rim or be undefined, so a fixed
  // parameter point is used, which must lie inside each such face tested here.
  ENTITY_LIST edges, vertices;
  face_edge_vert(face, edges, vertices);
  if (vertices.count() < 3) return face->geometry()->equation().eval_position(par_pos(0.3, 0.4));
  double x = 0, y = 0, z = 0;
  for (int i = 0; i < vertices.count(); ++i) {
    position p = static_cast<VERTEX*>(vertices[i])->geometry()->coords();
    x += p.x(), y += p.y(), z += p.z();
  }
  // Held as a double for the divisions below; count() is at least 3 here, so it cannot be zero.
  const double n = vertices.count();
  return position(x / n, y / n, z / n);
}

// The caller owns both the array and the surfaces in it, so each surface is deleted before the
// array.
void deleteSurfaces(unsigned count, OvGeExternalBoundedSurface** surfaces) {
  for (unsigned i = 0; i < count; ++i) delete surfaces[i];
  delete[] surfaces;
}

}  // namespace

TEST_F(WalkTest, FaceSurfaceIsACopyBoundedByTheFace) {
  BODY* b = nullptr;
  ASSERT_TRUE(api_make_cuboid(10, 20, 30, b).ok());
  FACE* face = b->lump()->shell()->first_face();
  // Taken while the body still exists. After api_del_entity the face pointer is dead, and only the
  // surface may be asked.
  const position inside = insidePoint(face);
  OvGeSurface* surface = nullptr;
  ASSERT_EQ(acisFaceSurface(face, surface), 0);
  std::unique_ptr<OvGeSurface> own(surface);
  api_del_entity(b);  // the surface holds its own copy

  ASSERT_EQ(surface->type(), OvGe::kExternalBoundedSurface);
  EXPECT_TRUE(surface->isOn(host(inside)));
  // On the face's plane, outside its boundary.
  const position far = inside + 100 * (face->geometry()->equation().eval_position(par_pos(1, 0)) -
                                       face->geometry()->equation().eval_position(par_pos(0, 0)));
  EXPECT_FALSE(static_cast<OvGeExternalBoundedSurface*>(surface)->isOn(host(far)));
  // Goes from the point to its parameters and back, which fails if the copy's parametrization and
  // evaluation disagree.
  EXPECT_LT(surface->evalPoint(surface->paramOf(host(inside))).distanceTo(host(inside)), 1e-9);

  OvGeSurface* none = nullptr;
  // The kernel makes no copy of the face.
  standin::kernel::test::fail_next_call("api_sheet_from_ff", 1);
  // The forced failure must come back as code 5, distinct from the kNoFirstElement given for an
  // argument that is no face.
  EXPECT_EQ(acisFaceSurface(box()->lump()->shell()->first_face(), none), 5);
  EXPECT_EQ(acisFaceSurface(nullptr, none), kNoFirstElement);
  // A body is passed under a face's type, so the function has to check the entity's kind at run
  // time and cannot rely on the pointer type.
  EXPECT_EQ(acisFaceSurface(reinterpret_cast<FACE*>(box()), none), kNoFirstElement);
  EXPECT_EQ(none, nullptr);
}

TEST_F(WalkTest, TrimmedNurbsOfAFaceAreSplineFacesOverIt) {
  struct Case {
    BODY* body;
    const char* what;
  };
  const Case cases[] = {{box(), "box"}, {frustum(10, 3, 3), "cylinder"}, {sphere(4), "sphere"}, {torus(8, 2), "torus"}};
  for (const Case& c : cases) {
    AcisBrepFaceTraverser faces;
    faces.setRoot(c.body);
    for (; !faces.done(); faces.next()) {
      FACE* face = static_cast<FACE*>(faces.current());
      unsigned count = 0;
      OvGeExternalBoundedSurface** surfaces = nullptr;
      ASSERT_EQ(acisFaceTrimmedNurbs(face, count, surfaces), 0) << c.what;
      ASSERT_EQ(count, 1u) << c.what;
      ASSERT_NE(surfaces[0], nullptr);
      // The host surface gives back the kernel object it wraps as an untyped pointer, here a FACE.
      // This shows that the face itself was converted, and not only that its points fit.
      void* held = nullptr;
      surfaces[0]->getExternalSurface(held);
      FACE* spline = static_cast<FACE*>(held);
      ASSERT_NE(spline, nullptr);
      EXPECT_EQ(spline->geometry()->identity(2), SPLINE_TYPE) << c.what;
      // The tolerance is wider than the default because a spline may only approximate the original
      // surface.
      EXPECT_TRUE(surfaces[0]->isOn(host(insidePoint(face)), OvGeTol(1e-6, 1e-6))) << c.what;
      deleteSurfaces(count, surfaces);
    }
  }
  // Starts at 7 so that the 0 expected afterwards must have been written by the call.
  unsigned count = 7;
  OvGeExternalBoundedSurface** surfaces = nullptr;
  EXPECT_EQ(acisFaceTrimmedNurbs(nullptr, count, surfaces), kNoFirstElement);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(surfaces, nullptr);
}

TEST_F(WalkTest, TrimmedNurbsFailWhenTheKernelMakesNoSheetOrSpline) {
  FACE* face = box()->lump()->shell()->first_face();
  // The logging state is noted before the calls and compared after each failure, so an early
  // return may not leave it changed.
  const int logging = application_logging_on();
  // The first step fails before there is a sheet, the second when the sheet exists but is not
  // converted. Both must give the same code and empty outputs.
  for (const char* step : {"api_sheet_from_ff", "api_convert_to_spline"}) {
    standin::kernel::test::fail_next_call(step, 1);
    unsigned count = 3;
    OvGeExternalBoundedSurface** surfaces = nullptr;
    EXPECT_EQ(acisFaceTrimmedNurbs(face, count, surfaces), 5) << step;
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(surfaces, nullptr);
    EXPECT_EQ(application_logging_on(), logging);
  }
}

// Only spline parameter curves on spline faces stay on a sheet's coedges.
TEST_F(WalkTest, SheetKeepsOnlySplineParamCurvesOnSplineFaces) {
  // The four poles are (0,0,0), (0,10,1), (10,0,1) and (10,10,0). With degree 1 both ways they
  // form a twisted patch, with z = 0.5 at its middle, which no plane can represent.
  const double poles[] = {0, 0, 0, 0, 10, 1, 10, 0, 1, 10, 10, 0};
  const double knots[] = {0, 0, 1, 1};
  BODY* spline = keep(standin::kernel::test::make_bspline_sheet(1, 1, 2, 2, poles, knots, knots));
  FACE* boxFace = box()->lump()->shell()->first_face();
  BODY* plane = nullptr;
  ASSERT_TRUE(api_sheet_from_ff(1, &boxFace, plane).ok());
  keep(plane);
  struct Case {
    BODY* sheet;
    bool kept;
  };
  for (const Case& c : {Case{spline, true}, Case{plane, false}}) {
    COEDGE* first = c.sheet->lump()->shell()->first_face()->loop()->start();
    int coedges = 0;
    COEDGE* x = first;
    do {
      // Puts a parameter curve on each coedge, on the plane sheet too. The ASSERT that follows
      // ensures that a null found later is the work of acisPrepareSheetPcurves.
      sg_add_pcurve_to_coedge(x);
      ASSERT_NE(x->geometry(), nullptr);
      ++coedges;
      x = x->next();
    } while (x != first);
    acisPrepareSheetPcurves(c.sheet);
    x = first;
    // The coedges form a ring, so the walk ends on return to the first one. A test for null would
    // never stop it.
    do {
      EXPECT_EQ(x->geometry() != nullptr, c.kept);
      x = x->next();
    } while (x != first);
    EXPECT_EQ(coedges, 4);
  }
}

TEST_F(WalkTest, FaceSurfaceNurbsLieOnTheAnalyticSurface) {
  struct Case {
    BODY* body;
    int id;                                 // of the face tested
    // A plain function pointer, so the lambdas capture nothing and repeat the body's dimensions as
    // numbers. Changing a body below means changing its lambda too.
    double (*error)(const OvGePoint3d& p);  // distance from the analytic surface
    bool closedU;
    int polesV;
  };
  // The formulas assume bodies centred on the origin. For the cone the radius is 3 at z = -5 and 3
  // - 10 * 0.2 = 1 at z = 5. For the torus, (10, 0, 0) is 2 from the ring of radius 8, which gives
  // error 0.
  const Case cases[] = {
      {frustum(10, 3, 3), kGeCylinder, [](const OvGePoint3d& p) { return std::fabs(std::hypot(p.x, p.y) - 3); }, true,
       OvGeNurbSurface::kNoPoles},
      {frustum(10, 3, 1), kGeCone,
       [](const OvGePoint3d& p) { return std::fabs(std::hypot(p.x, p.y) - (3 - (p.z + 5) * 0.2)); }, true,
       OvGeNurbSurface::kNoPoles},
      {sphere(4), kGeSphere,
       [](const OvGePoint3d& p) { return std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 4); }, true,
       OvGeNurbSurface::kPoleAtBoth},
      {torus(8, 2), kGeTorus,
       [](const OvGePoint3d& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 8, p.z) - 2); }, true,
       OvGeNurbSurface::kNoPoles},
      {box(), kGePlane, [](const OvGePoint3d& p) { return std::fabs(std::fabs(p.z) - 15); }, false,
       OvGeNurbSurface::kNoPoles},
  };
  for (const Case& c : cases) {
    AcisBrepFaceTraverser faces;
    faces.setRoot(c.body);
    FACE* face = nullptr;
    for (; !faces.done() && face == nullptr; faces.next()) {
      int id = 0;
      acisSurfaceType(static_cast<FACE*>(faces.current()), id);
      FACE* f = static_cast<FACE*>(faces.current());
      // The surface type alone picks out the curved face and passes over the flat caps. For the
      // box it does not suffice: the error formula only measures z, so the face must be one at z =
      // 15 or -15, not a side centred at z = 0.
      if (id == c.id && (c.id != kGePlane || std::fabs(std::fabs(insidePoint(f).z()) - 15) < 1e-9)) face = f;
    }
    ASSERT_NE(face, nullptr) << c.id;
    OvGeNurbSurface nurb;
    double achieved = -1;
    ASSERT_EQ(acisFaceSurfaceAsNurb(face, nurb, 1e-4, achieved), 0) << c.id;
    EXPECT_GE(achieved, 0);
    ASSERT_FALSE(nurb.isEmpty());
    OvGeInterval u, v;
    nurb.getEnvelope(u, v);
    // Seven steps each way include both ends of the envelope, so seams and poles are tested along
    // with the interior.
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 6; ++j) {
        const OvGePoint3d p =
            nurb.evalPoint(OvGePoint2d(u.lowerBound() + i * u.length() / 6, v.lowerBound() + j * v.length() / 6));
        // The function's own reported error is the limit, with 1e-7 for rounding. Reporting less
        // than the true deviation would fail here.
        EXPECT_LE(c.error(p), achieved + 1e-7) << c.id << " at " << i << "," << j;
      }
    // The face lies within the NURB surface.
    EXPECT_TRUE(nurb.isOn(host(insidePoint(face)), OvGeTol(1e-6, 1e-6))) << c.id;
    // Closed is read as the absence of the kOpen bit, so a periodic surface counts as closed too.
    EXPECT_EQ((nurb.propertiesInU() & OvGeNurbSurface::kOpen) == 0, c.closedU) << c.id;
    // The properties are bit flags, so only the expected pole flag is tested. The sphere must have
    // poles at both ends of V.
    EXPECT_NE(nurb.propertiesInV() & c.polesV, 0) << c.id;
  }
  // A refused call must leave the caller's surface empty.
  OvGeNurbSurface untouched;
  double achieved = 0;
  EXPECT_EQ(acisFaceSurfaceAsNurb(nullptr, untouched, 1e-4, achieved), kNoFirstElement);
  EXPECT_TRUE(untouched.isEmpty());
}
