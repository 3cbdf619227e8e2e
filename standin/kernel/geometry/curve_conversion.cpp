// B-splines of curves: exact conversion of analytic curves, approximation of
// the others.
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>

#include <cmath>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curve_conversion.h"
#include "kernel/curves.h"

// Converts the stretch from start to end. Lines, circles, ellipses and existing B-splines take the
// exact route and leave actual_tol at 0; other curves are approximated and report the error
// reached. Bad ranges and OCCT failures come back as null, not as exceptions.
bs3_curve bs3_curve_make_cur(const curve& cur, double start, double end, double tol, double& actual_tol) {
  actual_tol = 0;
  if (!std::isfinite(start) || !std::isfinite(end) || !(end - start > Precision::PConfusion())) return nullptr;
  try {
    Handle(Geom_Curve) c = occ_curve_view(cur);
    if (c.IsNull()) return nullptr;
    Handle(Geom_BSplineCurve) whole = Handle(Geom_BSplineCurve)::DownCast(c);
    Handle(Geom_TrimmedCurve) part = new Geom_TrimmedCurve(c, start, end);
    if (c->IsKind(STANDARD_TYPE(Geom_Line)) || c->IsKind(STANDARD_TYPE(Geom_Circle)) ||
        c->IsKind(STANDARD_TYPE(Geom_Ellipse)) || !whole.IsNull())
      return make_bs3_curve(GeomConvert::CurveToBSplineCurve(part, Convert_TgtThetaOver2));
    // A tol of zero or less falls back to 1e-6. HasResult can also be true for a result outside
    // the tolerance, so actual_tol may exceed tol.
    GeomConvert_ApproxCurve approx(part, tol > 0 ? tol : 1e-6, GeomAbs_C2, 100, 12);
    if (!approx.HasResult()) return nullptr;
    actual_tol = approx.MaxError();
    return make_bs3_curve(approx.Curve());
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// Compares the end points alone, so a spline that meets itself at an angle counts as closed.
bool bs3_curve_closed(bs3_curve cur) {
  if (!cur) return false;
  const Handle(Geom_BSplineCurve)& c = cur->rep().c;
  return !c.IsNull() && c->StartPoint().Distance(c->EndPoint()) <= Precision::Confusion();
}
