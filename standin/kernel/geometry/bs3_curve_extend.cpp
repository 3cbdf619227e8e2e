// Extension of a bs3 curve at one end: by a parameter or arc length, or
// up to the first crossing with boundary curves, over OCCT's extension to
// a point.
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLib.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <cmath>
#include <gp_Pln.hxx>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curve_edits.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Lengthens one end of a spline by an arc length, by a parameter length, or up to the first
// crossing with a set of boundary curves. Every mode follows one pattern: extend a copy further
// than needed, find the parameter where the result should stop, and cut the surplus away. The
// extension helper also reports where the old end lies on the longer curve, and the stopping
// parameter is measured from there. The caller's spline is replaced only after the new one is
// complete, so a raised error leaves it as it was.
Handle(Geom_BSplineCurve) copy_of(const Handle(Geom_BSplineCurve) & c) {
  return Handle(Geom_BSplineCurve)::DownCast(c->Copy());
}

// The curve extended at one end, along its end tangent, towards the point
// reach beyond the end, with the continuity; the old end's parameter on it.
Handle(Geom_BSplineCurve) extended(const Handle(Geom_BSplineCurve) & c, bool at_end, double reach, int continuity,
                                   double& old_end) {
  // The derivative points along increasing parameter, so it leads out of the curve at the end but
  // into it at the start. That is why reach is negated for the start. A vanishing derivative gives
  // no direction to extend along and is an error.
  const double t = at_end ? c->LastParameter() : c->FirstParameter();
  gp_Pnt p;
  gp_Vec d;
  c->D1(t, p, d);
  if (d.Magnitude() <= gp::Resolution()) raise_geometry_error(0);
  const gp_Vec out = d.Normalized() * (at_end ? reach : -reach);
  // ExtendCurveToPoint replaces the handle it is given, so it works on a copy and the caller's
  // curve stays unchanged.
  Handle(Geom_BoundedCurve) e = copy_of(c);
  GeomLib::ExtendCurveToPoint(e, p.Translated(out), continuity, at_end ? Standard_True : Standard_False);
  Handle(Geom_BSplineCurve) r = Handle(Geom_BSplineCurve)::DownCast(e);
  if (r.IsNull()) raise_geometry_error(0);
  // The old end is located on the new curve by projection rather than by assuming that its
  // parameter is still t.
  GeomAPI_ProjectPointOnCurve on(p, r);
  if (on.NbPoints() == 0) raise_geometry_error(0);
  old_end = on.LowerDistanceParameter();
  return r;
}

// The curve cut at u, keeping the old part and the extension up to u.
void cut(Handle(Geom_BSplineCurve) & c, bool at_end, double u) {
  // Segment changes the spline in place, so c must be a curve of our own, never the one still held
  // by the caller.
  if (at_end)
    c->Segment(c->FirstParameter(), u);
  else
    c->Segment(u, c->LastParameter());
}

// An OCCT curve of a boundary; an unbounded line over a long stretch.
Handle(Geom_Curve) boundary_curve(const curve& b, const gp_Pnt& near) {
  const interval r = b.subset_range();
  Handle(Geom_Curve) g = occ_curve_view(b);
  if (!r.empty()) return new Geom_TrimmedCurve(g, r.start_pt(), r.end_pt());
  // A straight line is centred on the parameter nearest to the end being extended, so the finite
  // stretch covers the region of interest even when the line's own origin is far off. Other
  // unbounded curves are taken around parameter 0.
  const double at = b.type() == straight_type ? static_cast<const straight&>(b).param(from_occ(near)) : 0.0;
  const double span = 1e6;
  return new Geom_TrimmedCurve(g, at - span, at + span);
}
}  // namespace

// Once set, crossings are sought with the extension projected onto this plane. The boundaries
// themselves are not projected.
void QVR_BS3_CURVE_EXTEND::set_boundary_contact_plane(const position& point, const unit_vector& normal) {
  has_plane_ = true;
  plane_point_ = point;
  plane_normal_ = normal;
}

// A positive arc length takes precedence over everything else, then boundaries, then the parameter
// length. With boundaries present the parameter length is therefore not used.
outcome QVR_BS3_CURVE_EXTEND::extend(bool at_end) {
  return api_call(at_end ? "QVR_BS3_CURVE_EXTEND::extend_at_end" : "QVR_BS3_CURVE_EXTEND::extend_at_start",
                  bb_normal, [&] {
                    if (!cur_ || type_ < 0 || type_ > 3) raise_api_error(2);
                    // Type 0 stands for continuity 2; types 1 to 3 are passed on as the continuity
                    // itself.
                    const int continuity = type_ == 0 ? 2 : type_;
                    const Handle(Geom_BSplineCurve) c = cur_->rep().c;
                    // A periodic curve has no free end to extend.
                    if (c->IsPeriodic()) raise_api_error(2);
                    const bool to_boundaries = boundaries_ && boundaries_->size() > 0;
                    // Written as !(x > 0) so that NaN is refused along with zero and negative
                    // lengths.
                    if (!to_boundaries && !(param_length_ > 0) && !(arc_length_ > 0)) raise_api_error(2);
                    Handle(Geom_BSplineCurve) r = occt_guard([&] {
                      const gp_Pnt end = at_end ? c->EndPoint() : c->StartPoint();
                      double u0 = 0;
                      if (arc_length_ > 0) {
                        // Twice the wanted length is added so that the point sought by arc length
                        // lies inside the extended curve, even if the extension bends.
                        Handle(Geom_BSplineCurve) e = extended(c, at_end, 2 * arc_length_, continuity, u0);
                        GeomAdaptor_Curve a(e);
                        // The length is measured from the old end; a negative value walks towards
                        // smaller parameters, which is outwards at the start.
                        GCPnts_AbscissaPoint along(a, at_end ? arc_length_ : -arc_length_, u0);
                        if (!along.IsDone()) raise_geometry_error(0);
                        cut(e, at_end, along.Parameter());
                        return e;
                      }
                      if (!to_boundaries) {
                        gp_Pnt p;
                        gp_Vec d;
                        // The speed at the end turns the parameter length into a distance. With a
                        // length of 3 and a speed of 5 the extension should cover about 15, and
                        // the reach is doubled to 30.
                        c->D1(at_end ? c->LastParameter() : c->FirstParameter(), p, d);
                        Handle(Geom_BSplineCurve) e =
                            extended(c, at_end, 2 * param_length_ * d.Magnitude(), continuity, u0);
                        // The target is clamped to the extended curve, since the added span need
                        // not be as long in parameter as requested. With u0 = 10, a length of 3
                        // and a last parameter of 12.5, the cut falls at 12.5.
                        const double u = at_end ? std::min(u0 + param_length_, e->LastParameter())
                                                : std::max(u0 - param_length_, e->FirstParameter());
                        cut(e, at_end, u);
                        return e;
                      }
                      // Far enough to pass every boundary, then cut at the first crossing.
                      double reach = 1;
                      for (int i = 0; i < boundaries_->size(); ++i) {
                        const curve* b = (*boundaries_)[i];
                        if (!b) continue;
                        GeomAPI_ProjectPointOnCurve near(end, boundary_curve(*b, end));
                        // The farthest boundary sets the reach: a distance of 5 gives 21, and
                        // further attempts would use 84, 336 and 1344. A boundary on which the
                        // projection finds no point leaves the reach alone.
                        if (near.NbPoints() > 0) reach = std::max(reach, 4 * near.LowerDistance() + 1);
                      }
                      for (int attempt = 0; attempt < 4; ++attempt, reach *= 4) {
                        Handle(Geom_BSplineCurve) e = extended(c, at_end, reach, continuity, u0);
                        // Only the added piece is tested, so crossings with the old part of the
                        // curve cannot be chosen.
                        Handle(Geom_Curve) piece = at_end ? new Geom_TrimmedCurve(e, u0, e->LastParameter())
                                                          : new Geom_TrimmedCurve(e, e->FirstParameter(), u0);
                        Handle(Geom_Curve) test = piece;
                        if (has_plane_) {
                          const gp_Dir n(to_occ(plane_normal_));
                          // The last argument keeps the parametrization, so a parameter found on
                          // the projected curve can be used directly to cut the curve in space.
                          test = GeomProjLib::ProjectOnPlane(
                              piece, new Geom_Plane(gp_Pln(to_occ(plane_point_), n)), n, Standard_True);
                        }
                        bool found = false;
                        double best = 0;
                        for (int i = 0; i < boundaries_->size(); ++i) {
                          const curve* b = (*boundaries_)[i];
                          if (!b) continue;
                          GeomAPI_ExtremaCurveCurve x(test, boundary_curve(*b, end));
                          for (int k = 1; k <= x.NbExtrema(); ++k) {
                            // Extrema are places of locally extreme distance, not necessarily
                            // contacts; only those where the curves practically touch count as
                            // crossings.
                            if (x.Distance(k) > 10 * get_resabs()) continue;
                            double u = 0, v = 0;
                            x.Parameters(k, u, v);
                            const double away = std::fabs(u - u0);
                            // Contact at the old end itself is passed over, as cutting there would
                            // add nothing.
                            if (away <= 1e-9) continue;
                            // Keeps the crossing nearest to the old end in parameter, over all
                            // boundaries. With u0 = 10 and crossings at 14 and 12, best ends as
                            // 12.
                            if (!found || away < std::fabs(best - u0)) best = u, found = true;
                          }
                        }
                        if (found) {
                          cut(e, at_end, best);
                          return e;
                        }
                      }
                      // Reached when even the longest of the four extensions met no boundary.
                      raise_geometry_error(0);
                    });
                    // The new spline goes into the existing curve object, and spline_changed
                    // follows so that it is told after the replacement.
                    cur_->rep().c = r;
                    spline_changed(cur_);
                  });
}
