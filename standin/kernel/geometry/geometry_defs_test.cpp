// Curve and surface definitions: B-splines, a face's own surface, offsets
// and curves on surfaces.
#include <cmath>
#include <vector>

#include "kernel/curves.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelGeometryDefs = KernelTest;

// The code expected for bad arguments, to be compared with what raised() returns.
const int kInvalid = get_kernel_api_errmod().message_code(2);

// Runs f and returns the error number of the acis_exception it throws, or 0 when it throws
// nothing, so a missing error fails the caller's comparison. Other exception types pass through.
template <class F>
int raised(F&& f) {
  try {
    f();
  } catch (const acis_exception& e) {
    return e.error_number();
  }
  return 0;
}

// The top face's surface (z = h/2) of a cuboid.
const surface& top_of(BODY* b) {
  ENTITY_LIST faces;
  EXPECT_TRUE(api_get_faces(b, faces).ok());
  for (int i = 0; i < faces.count(); ++i) {
    // biparallel accepts +z and -z alike, so the root point's height is what rules out the bottom
    // face. The returned reference belongs to the face and is valid only while the body lives.
    SURFACE* s = static_cast<FACE*>(faces[i])->geometry();
    if (is_PLANE(s) && static_cast<PLANE*>(s)->root_point().z() > 0.1 &&
        biparallel(static_cast<PLANE*>(s)->normal(), vector(0, 0, 1)))
      return s->equation();
  }
  throw std::runtime_error("no top face");
}

TEST_F(KernelGeometryDefs, BSplinesEvaluateTheirControlPolygon) {
  // A quadratic Bezier arc, and the rational quarter circle of radius 2.
  const position bezier[] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
  // A clamped curve needs points + degree + 1 knots, here 3 + 2 + 1 = 6. The quarter circle below
  // uses the same knots.
  const double bezier_knots[] = {0, 0, 0, 1, 1, 1};
  bs3_curve b = bs3_curve_from_ctrlpts(2, 3, bezier, nullptr, 6, bezier_knots);
  // At 0.5 the three points weigh 1/4, 1/2 and 1/4, so x = 0.5 + 0.5 = 1 and y = 0.5 * 2 = 1.
  position mid = bs3_curve_position(0.5, b);
  EXPECT_NEAR(mid.x(), 1, 1e-12);
  EXPECT_NEAR(mid.y(), 1, 1e-12);
  EXPECT_EQ(bs3_curve_range(b).start_pt(), 0);
  EXPECT_EQ(bs3_curve_range(b).end_pt(), 1);
  // The delete must also null the caller's pointer, which the next check reads.
  bs3_curve_delete(b);
  EXPECT_EQ(b, nullptr);

  const par_pos quarter[] = {{2, 0}, {2, 2}, {0, 2}};
  // The middle weight is the cosine of 45 degrees, which makes the arc exactly circular. At 0.5
  // both coordinates are 1.2071 / 0.8536 = 1.4142, which gives radius 2, where equal weights would
  // miss the circle.
  const double w[] = {1, std::sqrt(0.5), 1};
  bs2_curve q = bs2_curve_from_ctrlpts(2, 3, quarter, w, 6, bezier_knots);
  for (double t : {0.0, 0.3, 0.5, 0.9}) {
    par_pos p = bs2_curve_position(t, q);
    EXPECT_NEAR(std::hypot(p.u, p.v), 2, 1e-12) << t;
  }
  bs2_curve_delete(q);
}

TEST_F(KernelGeometryDefs, BadBSplineDataRaisesTheInvalidArgumentError) {
  const position pts[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
  const double knots[] = {0, 0, 0, 1, 1, 1};
  const double decreasing[] = {0, 0, 0, 1, 0.5, 1};
  const double too_many_inner[] = {0, 0, 0.5, 0.5, 0.5, 1, 1};  // degree 1: an inner knot of 3
  const double zero_weight[] = {1, 0, 1};
  // Rows are built so that the named rule is what fails. Two points of degree 2 come with the
  // matching 2 + 2 + 1 = 5 knots, so only the point count is short, whereas the knot count row
  // passes 5 knots where 6 are due.
  struct row {
    const char* name;
    int degree, n;
    const position* pts;
    const double* weights;
    int nk;
    const double* knots;
  } rows[] = {
      {"degree 0", 0, 3, pts, nullptr, 4, knots},
      {"too few points", 2, 2, pts, nullptr, 5, knots},
      {"knot count", 2, 3, pts, nullptr, 5, knots},
      {"no points", 2, 3, nullptr, nullptr, 6, knots},
      {"decreasing knots", 2, 3, pts, nullptr, 6, decreasing},
      {"zero weight", 2, 3, pts, zero_weight, 6, knots},
      {"multiplicity above the degree", 1, 5, pts, nullptr, 7, too_many_inner},
  };
  for (const row& r : rows)
    EXPECT_EQ(raised([&] { bs3_curve_from_ctrlpts(r.degree, r.n, r.pts, r.weights, r.nk, r.knots); }), kInvalid)
        << r.name;
  const par_pos uv[] = {{0, 0}, {1, 1}};
  // Two points of degree 1 need four knots, and three are passed.
  EXPECT_EQ(raised([&] { bs2_curve_from_ctrlpts(1, 2, uv, nullptr, 3, knots); }), kInvalid);
  // A null curve must give the same error as bad data, for the 3d and the parameter-space
  // functions alike.
  EXPECT_EQ(raised([] { bs3_curve_position(0, nullptr); }), kInvalid);
  EXPECT_EQ(raised([] { bs2_curve_range(nullptr); }), kInvalid);
}

TEST_F(KernelGeometryDefs, AFacesSurfaceIsItsOwnAndCopiesIndependently) {
  BODY* b = cuboid(2, 2, 2);
  const surface& top = top_of(b);
  surface* copy = top.make_copy();
  // The last pair lies well outside the 2 by 2 face: the surface is the whole plane, not the
  // trimmed face, and the cuboid's top is at z = 1.
  for (const par_pos& uv : {par_pos(0, 0), par_pos(0.3, -0.7), par_pos(5, 2)}) {
    position p = top.eval_position(uv);
    EXPECT_NEAR(p.z(), 1, 1e-12);
    EXPECT_TRUE(same_point(copy->eval_position(uv), p));
  }
  // A plane has no parameter bounds.
  EXPECT_TRUE(top.param_range().u_range().empty());
  EXPECT_TRUE(top.param_range().v_range().empty());
  // From here on top refers to a deleted face's surface, so only the copy may be used. The test
  // owns the copy and deletes it.
  api_del_entity(b);
  EXPECT_NEAR(copy->eval_position(par_pos(1, 1)).z(), 1, 1e-12) << "the copy outlives the face";
  delete copy;
}

TEST_F(KernelGeometryDefs, OffsetsLieAtTheirDistanceWithinTheirBox) {
  BODY* b = cuboid(2, 2, 2);
  BODY* ball = nullptr;
  ASSERT_TRUE(api_make_sphere(3, ball).ok());
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(ball, faces).ok());
  const surface& sphere = static_cast<FACE*>(faces[0])->geometry()->equation();
  const surface& top = top_of(b);

  // Both sample points used below, (0, 0) and (1.5, 0.25), lie inside these limits.
  const par_box limits(interval(-1, 2), interval(0, 0.5));
  off_spl_sur lifted(top, 0.5, &limits);
  EXPECT_EQ(lifted.offset_distance(), 0.5);
  EXPECT_EQ(lifted.param_range().u_range().start_pt(), -1);
  EXPECT_EQ(lifted.param_range().u_range().end_pt(), 2);
  EXPECT_EQ(lifted.param_range().v_range().end_pt(), 0.5);
  for (const par_pos& uv : {par_pos(0, 0), par_pos(1.5, 0.25)}) {
    vector d = lifted.eval_position(uv) - top.eval_position(uv);
    // Only the size of the shift is checked, since its side depends on which way the face's
    // surface normal points.
    EXPECT_NEAR(std::fabs(d.z()), 0.5, 1e-12);
    EXPECT_NEAR(std::hypot(d.x(), d.y()), 0, 1e-12);
  }
  // Unlimited, and limited in one direction only.
  off_spl_sur unlimited(top, 0.5);
  EXPECT_TRUE(unlimited.param_range().u_range().empty());
  // An empty interval stands for no limit in that direction, so the v range must come back empty
  // while u is limited.
  const par_box u_only(interval(0, 1), interval());
  EXPECT_TRUE(off_spl_sur(top, 1, &u_only).param_range().v_range().empty());

  off_spl_sur grown(sphere, 1.0);
  surface* copy = grown.make_copy();
  // Checks that the copy is still an offset surface, not merely a surface of the same shape,
  // before the static_cast relies on it.
  ASSERT_NE(dynamic_cast<off_spl_sur*>(copy), nullptr);
  EXPECT_EQ(static_cast<off_spl_sur*>(copy)->offset_distance(), 1.0);
  for (const par_pos& uv : {par_pos(0.2, 0.1), par_pos(4, -1)}) {
    // Radius 3 plus offset 1 puts every point 4 from the origin, where the sphere is centred.
    EXPECT_NEAR(distance_to_point(grown.eval_position(uv), position()), 4, 1e-9);
    EXPECT_TRUE(same_point(copy->eval_position(uv), grown.eval_position(uv)));
  }
  delete copy;

  // A sphere's latitudes end at its poles: a box beyond them cannot be had.
  const par_box beyond(interval(0, 1), interval(2, 3));
  // Latitudes end at pi/2, about 1.57, so v from 2 to 3 lies wholly outside. This error comes from
  // the geometry error module, unlike kInvalid.
  EXPECT_EQ(raised([&] { off_spl_sur(sphere, 1, &beyond); }), get_kernel_geometry_errmod().message_code(2));
  api_del_entity(ball);
  api_del_entity(b);
}

TEST_F(KernelGeometryDefs, ACurveOnASurfaceFollowsItsParameterCurve) {
  BODY* b = cuboid(2, 2, 2);
  const surface& top = top_of(b);
  // A line of the top plane, in parameters and as its 3d fit.
  const par_pos uv[] = {{-0.5, 0.25}, {0.75, -0.5}};
  // The 3d end points are computed from the parameter ones. As a plane maps parameters linearly,
  // both lines then agree at every t and not just at the ends: t = 0.4 gives (u, v) = (0, -0.05).
  const position xyz[] = {top.eval_position(uv[0]), top.eval_position(uv[1])};
  const double knots[] = {0, 0, 1, 1};
  auto* on_top = new par_int_cur(bs3_curve_from_ctrlpts(1, 2, xyz, nullptr, 4, knots), 1e-4, top,
                                 bs2_curve_from_ctrlpts(1, 2, uv, nullptr, 4, knots), 7);
  api_del_entity(b);  // the curve keeps its own copy of the surface
  EXPECT_EQ(on_top->fitol(), 1e-4);
  EXPECT_EQ(on_top->flag(), 7);
  // cur takes over on_top, which the test therefore does not delete, and the raw pointer is used
  // below only while cur is alive.
  intcurve cur(on_top);
  EXPECT_EQ(cur.type(), intcurve_type);
  EXPECT_EQ(cur.param_range().end_pt(), 1);
  for (double t : {0.0, 0.4, 1.0}) {
    position p = cur.eval_position(t);
    EXPECT_TRUE(same_point(p, on_top->surf().eval_position(on_top->eval_param(t)))) << t;
    EXPECT_NEAR(p.z(), 1, 1e-12);
  }
  // Without fit data there is nothing to evaluate.
  intcurve empty(nullptr);
  EXPECT_EQ(raised([&] { empty.eval_position(0); }), kInvalid);
  // This time there is curve data but no B-spline in it, a different case from the null data
  // above. No intcurve takes it over, so the test deletes it.
  auto* unfitted = new int_cur(nullptr, 1e-3);
  EXPECT_EQ(raised([&] { unfitted->param_range(); }), kInvalid);
  delete unfitted;
}

// --- planarity of curves ------------------------------------------------------

// The answer of a curve's planarity query, with the normal it leaves.
struct planarity {
  // 0 for a curve in no plane, 1 for a straight one, 2 for a planar one. Only with 2 do the tests
  // expect a usable normal.
  int answer;
  unit_vector normal;
};
planarity planarity_of(const curve& c, const position& end) {
  // Starts from values no valid answer gives, so a normal that planar() leaves alone can be
  // recognised afterwards.
  planarity p{-1, unit_vector(7, 7, 7)};
  p.answer = c.planar(end, p.normal);
  return p;
}

TEST_F(KernelGeometryDefs, AnalyticCurvesAnswerStraightOrTheirPlane) {
  const straight line(position(1, 2, 3), unit_vector(1, 1, 0));
  planarity p = planarity_of(line, line.eval_position(2));
  EXPECT_EQ(p.answer, 1);
  EXPECT_TRUE(same_point(position() + p.normal, position() + unit_vector(7, 7, 7)));  // untouched

  const unit_vector tilted(0, 1, 1);
  const ellipse e(position(1, 0, 0), tilted, vector(2, 0, 0), 0.5);
  EXPECT_EQ(e.type(), ellipse_type);
  // Points of the ellipse lie in its plane at their radius.
  for (double t : {0.0, 1.0, 2.5}) {
    position q = e.eval_position(t);
    EXPECT_NEAR((q - e.centre()) % tilted, 0, 1e-12) << t;
  }
  // A quarter turn from the major axis reaches the end of the minor axis, at 2 * 0.5 = 1 from the
  // centre.
  EXPECT_NEAR(distance_to_point(e.eval_position(M_PI / 2), e.centre()), 1, 1e-12);
  p = planarity_of(e, e.eval_position(1));
  EXPECT_EQ(p.answer, 2);
  EXPECT_TRUE(biparallel(p.normal, tilted));
}

TEST_F(KernelGeometryDefs, SplinesAnswerFromTheirControlPoints) {
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  const unit_vector n = normalise(vector(1, -2, 0.5));
  // a is perpendicular to n because 2 * 1 + 1 * -2 = 0, and b completes the frame. Sums of a and b
  // therefore stay in the plane through the origin with normal n.
  const vector a = normalise(vector(2, 1, 0)), b = normalise(n * a);
  // The second row is the first with one control point lifted by 1e-4 along n, a hundred times
  // resabs, so that single point must change the answer from 2 to 0.
  struct row {
    const char* name;
    position points[4];
    int answer;
  } rows[] = {
      {"in a tilted plane",
       {position() + a, position() + 2 * b, position() + 3 * a - b, position() + -1 * a + 2 * b},
       2},
      {"off the plane by more than resabs",
       {position() + a, position() + 2 * b, position() + 3 * a - b + 1e-4 * n, position() + -1 * a + 2 * b},
       0},
      {"on one line", {position(0, 0, 0), position(1, 1, 1), position(2, 2, 2), position(5, 5, 5)}, 1},
  };
  for (const row& r : rows) {
    intcurve c(new int_cur(bs3_curve_from_ctrlpts(3, 4, r.points, nullptr, 8, knots), 0));
    planarity p = planarity_of(c, c.eval_position(1));
    EXPECT_EQ(p.answer, r.answer) << r.name;
    if (r.answer == 2) {
      EXPECT_TRUE(biparallel(p.normal, n)) << r.name;
    }
  }
  const intcurve empty(nullptr);
  unit_vector normal;
  EXPECT_EQ(raised([&] { empty.planar(position(), normal); }), kInvalid);
}

TEST_F(KernelGeometryDefs, EdgesGiveTheirCurvesEquation) {
  // A box edge is straight, a cylinder's circle lies in z = const, a tilted
  // elliptical edge in its own plane.
  BODY* box = cuboid(1, 2, 3);
  const CURVE* line = box->lump()->shell()->first_face()->loop()->start()->edge()->geometry();
  ASSERT_TRUE(is_STRAIGHT(line));
  unit_vector normal;
  EXPECT_EQ(line->equation().planar(position(), normal), 1);
  EXPECT_EQ(line->equation().type(), straight_type);

  BODY* cylinder = nullptr;
  // Equal radii at the base and the top make the frustum a cylinder, so its edges are expected to
  // be circles, which are held as ellipses.
  ASSERT_TRUE(api_make_frustum(2, 1, 1, 1, cylinder).ok());
  ENTITY_LIST edges;
  ASSERT_TRUE(api_get_edges(cylinder, edges).ok());
  ASSERT_GT(edges.count(), 0);
  for (int i = 0; i < edges.count(); ++i) {
    const CURVE* c = static_cast<EDGE*>(edges[i])->geometry();
    ASSERT_TRUE(is_ELLIPSE(c));
    planarity p = planarity_of(c->equation(), static_cast<EDGE*>(edges[i])->end_pos());
    EXPECT_EQ(p.answer, 2);
    EXPECT_TRUE(biparallel(p.normal, vector(0, 0, 1)));
  }

  EDGE* tilted = nullptr;
  const unit_vector n(1, 0, 1);
  ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 1), n, vector(0, 3, 0), 0.5, 0, 2, tilted).ok());
  planarity p = planarity_of(tilted->geometry()->equation(), tilted->end_pos());
  EXPECT_EQ(p.answer, 2);
  EXPECT_TRUE(biparallel(p.normal, n));
  const auto& e = static_cast<const ellipse&>(tilted->geometry()->equation());
  // Ties the edge to its curve: evaluating the equation at the edge's end parameter must give the
  // end position.
  EXPECT_TRUE(same_point(e.eval_position(tilted->end_param()), tilted->end_pos(), 1e-9));

  // Two cylinders of different radii crossing at right angles meet in
  // curves that lie in no plane.
  BODY* other = nullptr;
  ASSERT_TRUE(api_make_frustum(4, 0.6, 0.6, 0.6, other).ok());
  ASSERT_TRUE(api_apply_transf(other, Yvk::rotate_transf(M_PI / 2, vector(1, 0, 0))).ok());
  ASSERT_TRUE(api_unite(other, cylinder).ok());
  // The list still holds the edges from before the union, so it is emptied before being filled
  // from the united body.
  edges.clear();
  ASSERT_TRUE(api_get_edges(cylinder, edges).ok());
  int splines = 0;
  for (int i = 0; i < edges.count(); ++i) {
    auto* edge = static_cast<EDGE*>(edges[i]);
    // The union keeps circular edges too, and only the intersection curves are of interest here.
    if (!is_INTCURVE(edge->geometry())) continue;
    ++splines;
    const curve& c = edge->geometry()->equation();
    EXPECT_TRUE(same_point(c.eval_position(edge->start_param()), edge->start_pos(), 1e-6));
    EXPECT_EQ(planarity_of(c, edge->end_pos()).answer, 0);
  }
  // Without this count the loop would pass even if the union had produced no intersection curve.
  EXPECT_GT(splines, 0);
  // The union leaves its result in cylinder, which is why other is not deleted on its own.
  for (BODY* b : {box, cylinder}) api_del_entity(b);
  api_del_entity(tilted);
}

}  // namespace
