// The intersection of two surfaces inside a box: lines clipped exactly,
// closed curves cut at the box and joined across their seams.
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kernel/intersections.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// The surface of the body's planar face through p with a normal along n.
const surface& plane_through(BODY* b, const position& p, const vector& n) {
  // The result is a reference into the face's geometry, so the body has to outlive every use of
  // it; the tests delete the body last. The normal may point either way along n, since only the
  // axis is compared.
  ENTITY_LIST faces;
  EXPECT_TRUE(api_get_faces(b, faces).ok());
  for (int i = 0; i < faces.count(); ++i) {
    SURFACE* s = static_cast<FACE*>(faces[i])->geometry();
    if (is_PLANE(s) && static_cast<PLANE*>(s)->equation().test_point(p) &&
        biparallel(static_cast<PLANE*>(s)->normal(), n))
      return s->equation();
  }
  ADD_FAILURE() << "no such face";
  // The return type is a reference, so there is no null to hand back; the throw ends the test once
  // the failure is recorded.
  throw std::runtime_error("no face");
}

// A frustum with equal radii still has a side that is_CONE accepts, which is how the cylinder
// below is found.
const surface& side_of(BODY* b) {
  ENTITY_LIST faces;
  EXPECT_TRUE(api_get_faces(b, faces).ok());
  for (int i = 0; i < faces.count(); ++i)
    if (SURFACE* s = static_cast<FACE*>(faces[i])->geometry(); is_CONE(s)) return s->equation();
  ADD_FAILURE() << "no side face";
  throw std::runtime_error("no face");
}

// The pointers are borrowed from the chain, so they must not be used after free_chain.
std::vector<const surf_surf_int*> records(const surf_surf_int* chain) {
  std::vector<const surf_surf_int*> out;
  for (; chain; chain = chain->next) out.push_back(chain);
  return out;
}

// The exchange reads next and moves chain on before the old record is deleted. A null chain, as
// for an empty box, does nothing.
void free_chain(surf_surf_int* chain) {
  while (chain) delete std::exchange(chain, chain->next);
}

box cube(double lo, double hi) { return box(position(lo, lo, lo), position(hi, hi, hi)); }

using KernelSurfaceIntersection = KernelTest;

// The planes count as unbounded, not as faces: x = 1 and y = 2 meet along z, and the first row
// expects a length of 20 though the cuboid's longest side is 6.
TEST_F(KernelSurfaceIntersection, PlanesMeetInALineClippedToTheBox) {
  BODY* b = cuboid(2, 4, 6);
  const surface& x_face = plane_through(b, position(1, 0, 0), vector(1, 0, 0));
  const surface& y_face = plane_through(b, position(0, 2, 0), vector(0, 1, 0));
  const surface& opposite = plane_through(b, position(-1, 0, 0), vector(1, 0, 0));
  struct row {
    const char* name;
    const surface& first;
    const surface& second;
    box region;
    int count;
    // For the slab, z runs from -1 to 2, which gives 3.
    double z_extent;  // of the piece, along the line
  } rows[] = {
      {"within a cube", x_face, y_face, cube(-10, 10), 1, 20},
      {"within a slab", x_face, y_face, box(position(0, 0, -1), position(3, 3, 2)), 1, 3},
      {"box missing the line", x_face, y_face, cube(5, 6), 0, 0},
      {"parallel planes", x_face, opposite, cube(-10, 10), 0, 0},
      {"empty box", x_face, y_face, box(), 0, 0},
  };
  for (const row& r : rows) {
    surf_surf_int* found = d3_sf_sf_int(r.first, r.second, r.region, get_resfit());
    auto pieces = records(found);
    ASSERT_EQ(static_cast<int>(pieces.size()), r.count) << r.name;
    if (r.count) {
      const surf_surf_int& p = *pieces[0];
      ASSERT_EQ(p.cur->type(), straight_type) << r.name;
      position a = p.cur->eval_position(p.start_param), e = p.cur->eval_position(p.end_param);
      // The line's direction may be +z or -z, so the extent is taken without sign and each end may
      // lie on either z face of the box.
      EXPECT_NEAR(std::fabs(e.z() - a.z()), r.z_extent, 1e-9) << r.name;
      EXPECT_NEAR(p.end_param - p.start_param, r.z_extent, 1e-9) << r.name << ": parameters are lengths";
      for (const position& q : {a, e}) {
        EXPECT_NEAR(q.x(), 1, 1e-9) << r.name;
        EXPECT_NEAR(q.y(), 2, 1e-9) << r.name;
        EXPECT_TRUE(std::fabs(q.z() - r.region.low().z()) < 1e-9 || std::fabs(q.z() - r.region.high().z()) < 1e-9)
            << r.name << ": ends on the box";
      }
    }
    free_chain(found);
  }
  api_del_entity(b);
}

// The side and the top meet in a circle of radius 1 at z = 1. Cut at x = 0.5 it leaves the arc
// within 60 degrees of +x, which holds the seam; unless clip_curve joined the parts on either side
// of it, two records would come back and the count of one would fail.
TEST_F(KernelSurfaceIntersection, ClosedCurvesAreCutAtTheBoxAndJoinedAcrossTheirSeam) {
  BODY* cyl = nullptr;
  ASSERT_TRUE(api_make_frustum(2, 1, 1, 1, cyl).ok());
  const surface& side = side_of(cyl);
  const surface& top = plane_through(cyl, position(0, 0, 1), vector(0, 0, 1));
  struct row {
    const char* name;
    box region;
    double end_x;  // x of both ends; NAN for the whole circle
    double mid_x;
  } rows[] = {
      {"whole circle", cube(-5, 5), NAN, NAN},
      {"plus x side, across the seam", box(position(0.5, -5, -5), position(5, 5, 5)), 0.5, 1},
      {"minus x side", box(position(-5, -5, -5), position(-0.5, 5, 5)), -0.5, -1},
  };
  for (const row& r : rows) {
    surf_surf_int* found = d3_sf_sf_int(side, top, r.region, get_resfit());
    auto pieces = records(found);
    ASSERT_EQ(pieces.size(), 1u) << r.name;
    const surf_surf_int& p = *pieces[0];
    ASSERT_EQ(p.cur->type(), intcurve_type) << r.name;
    interval range = p.cur->param_range();
    EXPECT_NEAR(range.start_pt(), p.start_param, 1e-12) << r.name;
    EXPECT_NEAR(range.end_pt(), p.end_param, 1e-12) << r.name;
    for (int k = 0; k <= 8; ++k) {
      position q = p.cur->eval_position(p.start_param + k * (p.end_param - p.start_param) / 8);
      EXPECT_NEAR(std::hypot(q.x(), q.y()), 1, 1e-7) << r.name << " at " << k;
      EXPECT_NEAR(q.z(), 1, 1e-7) << r.name << " at " << k;
      // Only x needs checking against the box, as the circle stays well inside the y and z limits
      // of 5 in each row.
      EXPECT_GE(q.x(), r.region.low().x() - 1e-7) << r.name << " at " << k;
      EXPECT_LE(q.x(), r.region.high().x() + 1e-7) << r.name << " at " << k;
    }
    position a = p.cur->eval_position(p.start_param), e = p.cur->eval_position(p.end_param);
    if (std::isnan(r.end_x)) {
      EXPECT_TRUE(same_point(a, e)) << r.name << ": closed";
    } else {
      EXPECT_NEAR(a.x(), r.end_x, 1e-7) << r.name;
      EXPECT_NEAR(e.x(), r.end_x, 1e-7) << r.name;
      // The ends alone can't tell an arc from the rest of the circle, which shares them. The
      // middle can: x is 1 on the plus side and -1 on the minus side.
      EXPECT_NEAR(p.cur->eval_position(0.5 * (p.start_param + p.end_param)).x(), r.mid_x, 1e-7) << r.name;
    }
    free_chain(found);
  }
  api_del_entity(cyl);
}

TEST_F(KernelSurfaceIntersection, AnInjectedFaultRaisesTheKernelError) {
  BODY* b = cuboid(2, 2, 2);
  const surface& x_face = plane_through(b, position(1, 0, 0), vector(1, 0, 0));
  const surface& y_face = plane_through(b, position(0, 1, 0), vector(0, 1, 0));
  const int error = get_kernel_geometry_errmod().message_code(0);
  // The name must match the one d3_sf_sf_int gives to api_entry.
  standin::kernel::test::fail_next_call("d3_sf_sf_int", error);
  try {
    d3_sf_sf_int(x_face, y_face, cube(-5, 5), get_resfit());
    // Reached only when the call returns; the error is expected as an exception, not as an
    // outcome.
    ADD_FAILURE() << "no error raised";
  } catch (const acis_exception& e) {
    EXPECT_EQ(e.error_number(), error);
  }
  api_del_entity(b);
}

}  // namespace
