// Ray tests against vertices and edge curves, rays and lines against boxes,
// and the hit-list helpers. Edge curves are met by closest approach
// (Extrema_ExtCC) over the part of the curve the edge spans.
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_ExtCC.hxx>
#include <Extrema_POnCurv.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "kernel/curves.h"
#include "kernel/queries.h"
#include "standin/kernel/model/occt_util.h"

// Finds where a ray comes within its pick radius of vertices and edge curves, and clips lines and
// rays against boxes. For an edge, edge_hits validates the input, edge_span finds the curve
// parameters the edge covers, and closest_approach returns sorted ray parameters that become a
// linked hit list. slab_range serves both the line clipping and the ray-box test. The list helpers
// merge sorted lists and record the count and last parameter in the ray.
void check_ray(const position& root, const unit_vector& dir, double radius);  // ray_tests.cpp

namespace {

constexpr double kTwoPi = 2 * M_PI;

// The leading :: reaches the three-argument check, which this overload hides from ordinary lookup.
void check_ray(const ray& r) { ::check_ray(r.root_point(), r.direction(), r.radius()); }

// The floor at resabs lets a ray of zero radius still hit within tolerance.
double pick_radius(const ray& r) { return std::max(r.radius(), get_resabs()); }

// The parameter on the curve of the foot of p.
double foot_param(const curve& c, const position& p) {
  position foot;
  unit_vector tangent;
  double t = 0;
  c.point_perp(p, foot, tangent, nullptr, t);
  return t;
}

// Moves t by whole periods into the range from (included) to from + period (excluded). With a
// period of 2 pi, wrap(0.5, 6) gives about 6.78.
double wrap(double t, double from, double period) {
  double d = std::fmod(t - from, period);
  if (d < 0) d += period;
  return from + d;
}

// The parameters of the curve between the edge's ends, running the way the
// curve does; on a closed edge of a periodic curve the whole period.
void edge_span(const curve& c, const EDGE* edge, double& a, double& b) {
  const position p0 = edge_start_pos(edge);
  const position p1 = edge_end_pos(edge);
  if (c.periodic()) {
    const interval full = c.param_range();
    const double period = full.empty() || full.length() <= 0 ? kTwoPi : full.length();
    // Coinciding ends cannot tell a full turn from an empty span; it is taken as the full period.
    if ((p1 - p0).len() <= get_resabs()) {
      a = full.empty() ? 0 : full.start_pt();
      b = a + period;
      return;
    }
    const interval own = edge->param_range();
    // Two ends on a periodic curve bound two arcs, and the edge's middle point tells which is
    // meant. On a circle with ends at 0 and pi/2 and the middle at 5pi/4, the middle lies past t1,
    // so the span becomes pi/2 to 2pi.
    const double tm = foot_param(c, edge_param_pos(edge, own.empty() ? 0 : own.mid_pt()));
    const double t0 = foot_param(c, p0);
    const double t1 = wrap(foot_param(c, p1), t0, period);
    if (wrap(tm, t0, period) <= t1) {
      a = t0, b = t1;
    } else {
      a = foot_param(c, p1);
      b = wrap(t0, a, period);
    }
    return;
  }
  a = foot_param(c, p0);
  b = foot_param(c, p1);
  // An edge running against its curve gives its ends in falling order, while the search needs a
  // rising range.
  if (a > b) std::swap(a, b);
}

// The ray parameters where the ray passes within its radius of the curve
// between a and b, each place once (nearer than twice the radius is one).
std::vector<double> closest_approach(const ray& r, const Handle(Geom_Curve) & c, double a, double b) {
  const double tol = pick_radius(r);
  const gp_Pnt root = to_occ(r.root_point());
  const gp_Dir dir(to_occ(vector(r.direction())));
  Bnd_Box bounds;
  GeomAdaptor_Curve on_curve(c, a, b);
  BndLib_Add3dCurve::Add(on_curve, 0, bounds);
  // The ray is cut to a finite length that reaches past the farthest corner of the curve's
  // bounding box, so no part of the curve lies beyond the searched stretch.
  double reach = 1;
  if (!bounds.IsVoid()) {
    double x0, y0, z0, x1, y1, z1;
    bounds.Get(x0, y0, z0, x1, y1, z1);
    for (double x : {x0, x1})
      for (double y : {y0, y1})
        for (double z : {z0, z1}) reach = std::max(reach, root.Distance(gp_Pnt(x, y, z)));
  }
  reach += 2 * tol;
  Handle(Geom_Line) line = new Geom_Line(root, dir);
  // Starting at -tol keeps places just behind the root, which consider then moves to parameter 0.
  GeomAdaptor_Curve on_ray(line, -tol, reach);
  const gp_Lin lin(root, dir);
  std::vector<double> ts;
  // Takes a point of the curve, projects it on the ray and keeps it if it is within tol of the
  // line and not behind the root. Each candidate point goes through this test.
  auto consider = [&](const gp_Pnt& p) {
    const double t = gp_Vec(root, p).Dot(gp_Vec(dir));
    if (t >= -tol && lin.Distance(p) <= tol) ts.push_back(std::max(t, 0.0));
  };
  Extrema_ExtCC ext(on_ray, on_curve);
  if (ext.IsDone()) {
    if (ext.IsParallel()) {
      // Along the ray: the first place where the two run together.
      const gp_Pnt e0 = c->Value(a), e1 = c->Value(b);
      // Parallel curves keep a constant distance, so testing one end is enough. Ends at -2 and 8
      // give 0, ends at 3 and 8 give 3.
      if (lin.Distance(e0) <= tol) {
        const double t0 = gp_Vec(root, e0).Dot(gp_Vec(dir));
        const double t1 = gp_Vec(root, e1).Dot(gp_Vec(dir));
        if (std::max(t0, t1) >= -tol) ts.push_back(std::max(std::min(t0, t1), 0.0));
      }
    } else {
      for (int i = 1; i <= ext.NbExt(); ++i) {
        if (std::sqrt(ext.SquareDistance(i)) > tol) continue;
        Extrema_POnCurv on_line, on_c;
        ext.Points(i, on_line, on_c);
        consider(on_c.Value());
      }
    }
  }
  // The ends of the curve and the foot of the root, which a search over the
  // open ranges can miss.
  consider(c->Value(a));
  consider(c->Value(b));
  GeomAPI_ProjectPointOnCurve foot(root, c, a, b);
  if (foot.NbPoints() > 0) consider(foot.NearestPoint());
  // Sorting lets the loop below drop near duplicates by looking at the last kept value, and puts
  // the nearest hit first.
  std::sort(ts.begin(), ts.end());
  std::vector<double> out;
  for (double t : ts)
    if (out.empty() || t - out.back() > 2 * tol) out.push_back(t);
  return out;
}

hit* edge_hits(const ray& r, EDGE* edge, const curve& c, int kind) {
  if (!edge) raise_api_error(1);
  // The type check guards against a curve of another kind than the calling wrapper stands for.
  if (!is_EDGE(edge) || c.type() != kind) raise_api_error(2);
  check_ray(r);
  double a = 0, b = 0;
  edge_span(c, edge, a, b);
  std::vector<double> ts = occt_guard([&] { return closest_approach(r, occ_curve_view(c), a, b); });
  // A wanted count of 0 or less means no limit; otherwise the nearest hits survive, as the
  // parameters are sorted.
  if (r.hits_wanted() > 0 && static_cast<int>(ts.size()) > r.hits_wanted()) ts.resize(r.hits_wanted());
  hit* list = nullptr;
  // Each new hit goes in front of the list, so walking backwards leaves the smallest parameter at
  // the head.
  for (auto it = ts.rbegin(); it != ts.rend(); ++it) list = new hit(list, edge, *it, hit_touching);
  return list;
}

// The parameters of the line root + t dir inside the box's slabs; empty
// when it misses.
bool slab_range(const position& root, const vector& dir, const box& b, double& lo, double& hi) {
  if (b.empty()) return false;
  // Starts with the whole line and narrows it axis by axis; the line misses as soon as the range
  // is empty.
  lo = -std::numeric_limits<double>::infinity();
  hi = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 3; ++k) {
    const interval range = b.range(k);
    const double l = range.bounded_below() ? range.start_pt() : -std::numeric_limits<double>::infinity();
    const double h = range.bounded_above() ? range.end_pt() : std::numeric_limits<double>::infinity();
    const double p = root.coordinate(k);
    const double d = dir.component(k);
    // A line parallel to the slab either lies within it throughout or misses; dividing by zero
    // could yield NaN.
    if (std::fabs(d) < 1e-300) {
      if (p < l || p > h) return false;
      continue;
    }
    double t0 = (l - p) / d, t1 = (h - p) / d;
    // A negative direction meets the upper face first: root 10, direction -2 and slab -1 to 1 give
    // 5.5 and 4.5, swapped to 4.5 and 5.5.
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return false;
  }
  return true;
}

}  // namespace

// The line runs both ways, so negative parameters are valid here.
interval straight::param_range(const box& region) const {
  double lo = 0, hi = 0;
  if (!slab_range(root_, vector(dir_), region, lo, hi)) return interval();
  return interval(lo, hi);
}

hit* raytest_vertex(const ray& r, VERTEX* vertex) {
  api_entry("raytest_vertex");
  if (!vertex) raise_api_error(1);
  if (!is_VERTEX(vertex) || !vertex->geometry()) raise_api_error(2);
  check_ray(r);
  position p = vertex->geometry()->coords();
  // A vertex in a body is moved into model space, where the ray is given; one without a body is
  // used as it stands.
  if (BODY* body = vertex->owning_body()) p = model_position(body, p);
  const vector to = p - r.root_point();
  const double t = to % vector(r.direction());
  const double tol = pick_radius(r);
  // Removing the part along the ray leaves the perpendicular offset, which is compared with the
  // radius.
  if (t < -tol || (to - t * vector(r.direction())).len() > tol) return nullptr;
  return new hit(nullptr, vertex, std::max(t, 0.0), hit_touching);
}

hit* ray_straight_edge(const ray& r, EDGE* edge, const straight& c) { return edge_hits(r, edge, c, straight_type); }
hit* ray_ellipse_edge(const ray& r, EDGE* edge, const ellipse& c) { return edge_hits(r, edge, c, ellipse_type); }
hit* ray_intcurve_edge(const ray& r, EDGE* edge, const intcurve& c) { return edge_hits(r, edge, c, intcurve_type); }

bool rayxbox(const ray& r, const box& b) {
  if (b.empty()) return false;
  const double tol = pick_radius(r);
  const vector grow(tol, tol, tol);
  box wide = b;
  // Growing each side by the radius is generous at corners, so a ray somewhat farther off than the
  // radius may pass there.
  wide |= b.low() - grow;
  wide |= b.high() + grow;
  double lo = 0, hi = 0;
  // The line's range must reach the root or beyond; a box wholly behind the ray is a miss, while a
  // root inside the box is a hit.
  return slab_range(r.root_point(), vector(r.direction()), wide, lo, hi) && hi >= -tol;
}

// Relinks the nodes of two lists sorted by parameter without copying, so neither input may be used
// or deleted on its own afterwards. On equal parameters the node from list comes first.
hit* merge_hits(hit* list, hit* more) {
  hit head(nullptr, nullptr, 0, hit_crossing);
  hit* tail = &head;
  while (list && more) {
    // A reference to the chosen list pointer, so that advancing it below moves that list on.
    hit*& from = more->ray_param < list->ray_param ? more : list;
    tail->next = from;
    tail = from;
    from = from->next;
  }
  tail->next = list ? list : more;
  return head.next;
}

void enquire_hit_list(hit* list, ray& r) {
  int count = 0;
  double last = 0;
  for (hit* h = list; h; h = h->next) ++count, last = h->ray_param;
  // An empty list records a count of 0 and a last parameter of 0.
  r.set_found(count, last);
}

// The caller owns the returned copy; the original curve is not changed.
curve* trans_curve(const curve& c, const transf* t, bool negate) {
  curve* copy = c.make_copy(t);
  if (copy && negate) copy->negate();
  return copy;
}
