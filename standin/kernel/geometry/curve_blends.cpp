// Curves made from curves: Hermite blends between two curves' ends and
// projections onto planes.
#include <GeomConvert.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <gp_Pln.hxx>
#include <vector>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/construct.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// The end of the curve a blend meets: its point, the unit direction of the
// blend there (leaving or entering) and the curvature vector.
struct blend_end {
  position point;
  vector tangent;
  vector curvature;
};

// Evaluates c at one end of its subset range. The derivative follows the curve's own parameter, so
// it is turned round where the blend runs the other way. For a blend leaving from a curve's start,
// both flags are true and the tangent is the negated derivative; leaving from its end keeps the
// sign.
blend_end end_of(const curve& c, bool at_start, bool leaving) {
  const interval r = c.subset_range();
  if (r.empty()) raise_api_error(2);
  const double t = at_start ? r.start_pt() : r.end_pt();
  blend_end e;
  vector d;
  c.eval(t, e.point, &d);
  // A vanishing derivative gives no direction, so this must come before normalise divides by the
  // length.
  if (d.len() <= get_resabs()) raise_geometry_error(0);
  // Leaving at the start, or entering at the end, runs against the curve.
  const bool against = leaving == at_start;
  e.tangent = (against ? -1.0 : 1.0) * normalise(d);
  // The curvature vector points to the centre of curvature whichever way the curve is run, so it
  // takes no sign change.
  e.curvature = c.eval_curvature(t);
  return e;
}

// Two knots, each of multiplicity n, with degree n - 1 make a single Bezier span over [0, 1]: four
// poles give a cubic, six a quintic. The caller owns the new intcurve.
curve* bezier(const std::vector<position>& poles) {
  const int n = static_cast<int>(poles.size());
  TColgp_Array1OfPnt p(1, n);
  for (int i = 0; i < n; ++i) p(i + 1) = to_occ(poles[static_cast<size_t>(i)]);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0, knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = n;
  Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(p, knots, mults, n - 1);
  return new intcurve(new int_cur(make_bs3_curve(c), 0));
}
}  // namespace

outcome QVR_MAKE_CURVE::blend_curve(int continuity, const curve* first, const curve* second, curve*& result,
                                    bool first_at_start, bool second_at_end, double magnitude1, double magnitude2) {
  result = nullptr;
  return api_call("QVR_MAKE_CURVE::blend_curve", bb_none, [&] {
    // Written as !(x > 0), the tests turn away NaN as well as zero and negative magnitudes.
    if (!first || !second || (continuity != 1 && continuity != 2) || !(magnitude1 > 0) || !(magnitude2 > 0) ||
        !std::isfinite(magnitude1) || !std::isfinite(magnitude2))
      raise_api_error(2);
    const blend_end a = end_of(*first, first_at_start, true);
    // end_of asks whether to use the start, so the end flag goes in inverted.
    const blend_end b = end_of(*second, !second_at_end, false);
    // The magnitudes are relative to this distance: at magnitude 1 the blend's end derivative is
    // as long as the chord. Coinciding ends would make both derivatives zero.
    const double chord = (b.point - a.point).len();
    if (chord <= get_resabs()) raise_geometry_error(0);
    const vector ta = magnitude1 * chord * a.tangent, tb = magnitude2 * chord * b.tangent;
    occt_guard([&] {
      if (continuity == 1) {
        result = bezier({a.point, a.point + ta / 3, b.point - tb / 3, b.point});
        return;
      }
      // A quintic with B'(0) = ta, B''(0) = |ta|^2 Ka, B'(1) = tb, B''(1) = |tb|^2 Kb.
      const position p1 = a.point + ta / 5;
      // For a quintic B''(0) = 20 (p2 - 2 p1 + p0), solved here for p2. With |ta| = 5 and no
      // curvature, p1 lies 1 and p2 lies 2 along the tangent.
      const position p2 = p1 + (p1 - a.point) + (ta % ta) / 20 * a.curvature;
      const position p4 = b.point - tb / 5;
      const position p3 = p4 + (p4 - b.point) + (tb % tb) / 20 * b.curvature;
      result = bezier({a.point, p1, p2, p3, p4, b.point});
    });
  });
}

outcome QVR_MAKE_CURVE::projected_curve_to_plane(const curve* c, const position& point, const unit_vector& normal,
                                                 curve*& projected) {
  projected = nullptr;
  return api_call("QVR_MAKE_CURVE::projected_curve_to_plane", bb_none, [&] {
    if (!c || !(normal.len() > 0.5)) raise_api_error(2);
    if (c->type() == straight_type) {
      auto* s = static_cast<const straight*>(c);
      const vector d = s->direction() - (s->direction() % normal) * normal;
      // A line along the normal projects to a single point; projected then stays null and no error
      // is raised.
      if (d.len() <= get_resnor()) return;
      const position root = s->root_point() - ((s->root_point() - point) % normal) * normal;
      projected = new straight(root, normalise(d));
      return;
    }
    const interval r = c->subset_range();
    if (r.empty()) raise_api_error(2);
    occt_guard([&] {
      Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(occ_curve_view(*c), r.start_pt(), r.end_pt());
      const gp_Dir n(to_occ(normal));
      // Projecting along the plane's own normal makes the projection orthogonal, and the last
      // argument asks for the parameters of c to be kept.
      Handle(Geom_Curve) onto = GeomProjLib::ProjectOnPlane(trimmed, new Geom_Plane(gp_Pln(to_occ(point), n)), n,
                                                            Standard_True);
      if (onto.IsNull()) raise_geometry_error(0);
      projected = new intcurve(new int_cur(make_bs3_curve(GeomConvert::CurveToBSplineCurve(onto)), 0));
    });
  });
}
