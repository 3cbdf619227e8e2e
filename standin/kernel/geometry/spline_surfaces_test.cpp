// B-spline data of spline faces: the stored form of a clamped and of a
// periodic direction (checked by rebuilding the surface from it), the edit
// object's truly periodic view and the surfaces that have no data.
#include "kernel/spline_surfaces.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/testing_heap.h"

namespace {
using standin::kernel::test::make_bspline_sheet;
using standin::kernel::test::make_bspline_surface;
using standin::kernel::test::make_u_periodic_bspline_sheet;

// The returned pointer refers to the equation held by the face, so the body must outlive it. That
// is why the tests pass each new body through keep() before asking for its spline.
const spline* face_spline(BODY* b) {
  ENTITY_LIST faces;
  EXPECT_TRUE(api_get_faces(b, faces).ok());
  EXPECT_EQ(faces.count(), 1);
  const surface& s = static_cast<FACE*>(faces[0])->geometry()->equation();
  EXPECT_EQ(s.type(), spline_type);
  return static_cast<const spline*>(&s);
}

// Copies one direction's knots into a vector. The call hands over an array made with new[], which
// must be released here. n starts at -1, so a call that never set the count could not pass for one
// that reported no knots.
std::vector<double> knots_of(bs3_surface sur, bool in_u) {
  int n = -1;
  double* k = nullptr;
  (in_u ? bs3_surface_knots_u : bs3_surface_knots_v)(sur, n, k);
  std::vector<double> out(k, k + n);
  delete[] k;
  return out;
}

// A clamped bicubic patch over [0, 1]^2 with an interior knot 0.5 in u.
BODY* clamped_patch() {
  double poles[5 * 4 * 3];
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) {
      // Rows run along v inside u, so pole (i, j) starts at 3 * (i * 4 + j): pole (2, 3) starts at
      // element 33.
      double* p = poles + 3 * (i * 4 + j);
      p[0] = i, p[1] = j, p[2] = (i * j) % 3;
    }
  // Each knot count is poles + degree + 1: 5 + 3 + 1 = 9 in u and 4 + 3 + 1 = 8 in v.
  const double ku[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, kv[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  return make_bspline_sheet(3, 3, 5, 4, poles, ku, kv);
}

// Cubic round u (7 poles on an uneven ring, knots 0 to 7), linear in v
// between z = 0 and z = 1.
constexpr int kRing = 7;
std::vector<double> ring_poles() {
  std::vector<double> poles;
  for (int i = 0; i < kRing; ++i)
    for (int j = 0; j < 2; ++j) {
      // The radius cycles through 2, 2.3 and 2.6, so pole 4 lies at 2.3 and both pole 6 and pole 0
      // lie at 2.
      const double a = 2 * std::numbers::pi * i / kRing, r = 2 + 0.3 * (i % 3);
      poles.insert(poles.end(), {r * std::cos(a), r * std::sin(a), double(j)});
    }
  return poles;
}
BODY* periodic_ring() {
  const std::vector<double> poles = ring_poles();
  // In the periodic direction the knots are given once round: eight values bound seven spans, one
  // for each pole, and 0 and 7 are the same place on the ring. The clamped v direction needs 2 + 1
  // + 1 = 4.
  const double ku[kRing + 1] = {0, 1, 2, 3, 4, 5, 6, 7}, kv[4] = {0, 0, 1, 1};
  return make_u_periodic_bspline_sheet(3, 1, kRing, 2, poles.data(), ku, kv);
}

class SplineSurfaceData : public KernelTest {
 protected:
  // Gives back its argument, so a body can be registered in the same expression that makes it.
  BODY* keep(BODY* b) {
    bodies_.push_back(b);
    return b;
  }
  // The bodies are deleted while the base fixture is still set up, so its own TearDown must come
  // last.
  void TearDown() override {
    for (BODY* b : bodies_) api_del_entity(b);
    KernelTest::TearDown();
  }
  std::vector<BODY*> bodies_;
};

TEST_F(SplineSurfaceData, ClampedAndPeriodicDirectionsInTheirStoredForm) {
  struct Case {
    const char* name;
    BODY* (*make)();
    int du, dv, ncu, ncv;
    std::vector<double> ku, kv;
    // Zero marks a direction that is not periodic, and the expected periodic flag is derived from
    // it below.
    double period_u;
  };
  // The ring has 7 poles but is stored with 7 + 3 = 10 rows, so its knots number 10 + 3 + 1 = 14.
  // They run on by three beyond each end of the period 0 to 7, from -3 to 10.
  const Case cases[] = {
      {"clamped", clamped_patch, 3, 3, 5, 4, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 0.0},
      {"periodic in u", periodic_ring, 3, 1, 10, 2, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 1, 1}, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bs3_surface sur = face_spline(keep(c.make()))->sur();
    ASSERT_NE(sur, nullptr);
    EXPECT_EQ(bs3_surface_degree_u(sur), c.du);
    EXPECT_EQ(bs3_surface_degree_v(sur), c.dv);
    EXPECT_EQ(bs3_surface_ncu(sur), c.ncu);
    EXPECT_EQ(bs3_surface_ncv(sur), c.ncv);
    // Exact comparison works because these knots are whole numbers or 0.5, which doubles hold
    // without rounding.
    EXPECT_EQ(knots_of(sur, true), c.ku);
    EXPECT_EQ(knots_of(sur, false), c.kv);
    EXPECT_EQ(bs3_surface_period_u(sur), c.period_u);
    EXPECT_EQ(bs3_surface_periodic_u(sur), c.period_u > 0 ? 1 : 0);
    EXPECT_EQ(bs3_surface_period_v(sur), 0.0);
    const bs3_surface_const_xs xs(sur);
    EXPECT_EQ(xs.num_knots_u(), c.ncu + c.du + 1);
    // The knot at the index of the degree is where the parameter range starts. It is 0 in both
    // cases, although the periodic sequence itself begins at -3.
    EXPECT_EQ(xs.knot_u(c.du), c.ku[c.du]);
    EXPECT_FALSE(xs.rational());
    EXPECT_EQ(xs.weight(0, 0), 1.0);
    // knots_u() receives only a pointer, so the buffer must already have room for the full stored
    // sequence.
    std::vector<double> through_edit(c.ku.size());
    QVR_BS3_SURFACE_EDIT(sur).knots_u(through_edit.data());
    EXPECT_EQ(through_edit, c.ku);
  }
}

TEST_F(SplineSurfaceData, APeriodicDirectionRepeatsItsFirstRowsAndRebuildsTheSurface) {
  const spline* s = face_spline(keep(periodic_ring()));
  bs3_surface sur = s->sur();
  const bs3_surface_const_xs xs(sur);
  const std::vector<double> poles = ring_poles();
  for (int i = 0; i < xs.num_control_points_u(); ++i)
    for (int j = 0; j < 2; ++j) {
      // Rows 7, 8 and 9 wrap to poles 0, 1 and 2. For i = 8 and j = 1 the index is 3 * (1 * 2 + 1)
      // = 9.
      const double* p = &poles[3 * ((i % kRing) * 2 + j)];
      EXPECT_NEAR((xs.control_point(i, j) - position(p[0], p[1], p[2])).len(), 0, 1e-12) << i << " " << j;
    }
  // The stored form read as a non-periodic B-spline is the same surface over
  // the period.
  std::vector<double> stored;
  for (int i = 0; i < xs.num_control_points_u(); ++i)
    for (int j = 0; j < 2; ++j) {
      const position p = xs.control_point(i, j);
      stored.insert(stored.end(), {p.x(), p.y(), p.z()});
    }
  const std::vector<double> ku = knots_of(sur, true), kv = knots_of(sur, false);
  // With ten poles of degree 3, the range of a non-periodic direction runs from knot 3 to knot 10
  // of the stored sequence, which is 0 to 7, exactly one period.
  std::unique_ptr<surface> rebuilt(make_bspline_surface(3, 1, 10, 2, stored.data(), ku.data(), kv.data()));
  // Between the ends, steps of 0.35 miss the whole-number knots, so the samples fall inside the
  // spans.
  for (double u = 0; u <= 7; u += 0.35)
    for (double v : {0.0, 0.4, 1.0})
      EXPECT_NEAR((rebuilt->eval_position(par_pos(u, v)) - s->eval_position(par_pos(u, v))).len(), 0, 1e-9)
          << u << " " << v;
}

TEST_F(SplineSurfaceData, TheTrulyPeriodicViewIsTheDatasOwnAndOnlyForPeriodicDirections) {
  bs3_surface sur = face_spline(keep(periodic_ring()))->sur();
  {
    // The first edit object is gone before the next one is made, so the setting that the second
    // one reads must live in the data.
    QVR_BS3_SURFACE_EDIT edit(sur);
    EXPECT_FALSE(edit.get_truly_periodic_u());
    EXPECT_FALSE(edit.set_truly_periodic_v(true));
    EXPECT_FALSE(edit.get_truly_periodic_v());
    EXPECT_TRUE(edit.set_truly_periodic_u(true));
  }
  QVR_BS3_SURFACE_EDIT later(sur);
  EXPECT_TRUE(later.get_truly_periodic_u());
  EXPECT_EQ(bs3_surface_ncu(sur), 10);  // the view changes nothing stored
  EXPECT_TRUE(later.set_truly_periodic_u(false));
  EXPECT_FALSE(later.get_truly_periodic_u());

  standin::kernel::test::record_calls(true);
  // The injected failure is used up by one call: the first attempt returns false and leaves the
  // view off, and the same request then succeeds.
  standin::kernel::test::fail_next_call("QVR_BS3_SURFACE_EDIT::set_truly_periodic_u", 1);
  EXPECT_FALSE(later.set_truly_periodic_u(true));
  EXPECT_FALSE(later.get_truly_periodic_u());
  EXPECT_TRUE(later.set_truly_periodic_u(true));
  // The refused call is recorded as well as the successful one, while the getters between them
  // leave no entry.
  EXPECT_EQ(standin::kernel::test::recorded_calls(),
            (std::vector<std::string>{"QVR_BS3_SURFACE_EDIT::set_truly_periodic_u",
                                      "QVR_BS3_SURFACE_EDIT::set_truly_periodic_u"}));
}

TEST_F(SplineSurfaceData, DataTheHeapRefusesAreNoneUntilTheyCanBeMade) {
  const spline* s = face_spline(keep(clamped_patch()));
  // The refusal is set only after the body exists, so it meets the allocation of the data, which
  // sur() makes on first request.
  standin::kernel::test::refuse_next_allocation();
  EXPECT_EQ(s->sur(), nullptr);
  standin::kernel::test::refuse_next_allocation(false);
  // A refused attempt is not remembered as a result: the next request tries again and finds all
  // five u rows.
  ASSERT_NE(s->sur(), nullptr);
  EXPECT_EQ(bs3_surface_ncu(s->sur()), 5);
}

TEST_F(SplineSurfaceData, SurfacesWithoutBSplineDataAndNullDataReadEmpty) {
  BODY* patch = keep(clamped_patch());
  const spline* s = face_spline(patch);
  EXPECT_EQ(s->sur(), s->sur());  // made once, held by the spline
  std::unique_ptr<surface> copy(s->make_copy());
  ASSERT_EQ(copy->type(), spline_type);
  // A copied spline makes data of its own, so edits through one handle do not reach the other
  // surface.
  EXPECT_NE(static_cast<const spline&>(*copy).sur(), s->sur());
  off_spl_sur offset(*s, 0.1);
  EXPECT_EQ(offset.sur(), nullptr);

  // With a null handle the readers return zeros or nothing, the edit refuses, and deletion is
  // accepted.
  bs3_surface none = nullptr;
  EXPECT_EQ(bs3_surface_degree_u(none), 0);
  EXPECT_EQ(bs3_surface_ncv(none), 0);
  EXPECT_EQ(bs3_surface_period_u(none), 0.0);
  EXPECT_TRUE(knots_of(none, true).empty());
  EXPECT_FALSE(QVR_BS3_SURFACE_EDIT(none).set_truly_periodic_u(true));
  EXPECT_EQ(bs3_surface_const_xs(none).knot_u(0), 0.0);
  bs3_surface_delete(none);
}

}  // namespace
