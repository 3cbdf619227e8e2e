// Fits of bs3 curves through or near points: interpolation (periodic
// included) and approximation within a tolerance, with the points'
// parameters by chord length, uniformly or centripetally.
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Precision.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <cmath>
#include <vector>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curve_edits.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// The parameters of the points (closing on the first again when periodic).
std::vector<double> point_params(const std::vector<position>& pts, int type, bool periodic) {
  // Parameters start at 0 and grow by one step per neighbouring pair, giving n values, or n + 1
  // when periodic, where the last closes the loop.
  std::vector<double> u{0.0};
  const size_t n = pts.size();
  for (size_t i = 1; i < n + (periodic ? 1 : 0); ++i) {
    // The index wraps, so in the periodic case the last step runs from the last point back to the
    // first.
    const double d = (pts[i % n] - pts[i - 1]).len();
    // For successive distances 4 and 9 the parameters are 0, 4, 13 by chord length, 0, 1, 2
    // uniformly and 0, 2, 5 centripetally.
    const double step = type == QVR_BS3_CURVE_FIT::uniform ? 1.0 : type == QVR_BS3_CURVE_FIT::centripetal ? std::sqrt(d) : d;
    if (!(step > 0)) raise_api_error(2);  // coincident neighbours
    u.push_back(u.back() + step);
  }
  return u;
}

// In the periodic case u must hold one more value than pts: the first point is not repeated, and
// the extra parameter fixes the length of the period.
Handle(Geom_BSplineCurve) interpolate(const std::vector<position>& pts, const std::vector<double>& u, bool periodic) {
  const int n = static_cast<int>(pts.size());
  Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
  for (int i = 0; i < n; ++i) points->SetValue(i + 1, to_occ(pts[static_cast<size_t>(i)]));
  Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, static_cast<int>(u.size()));
  for (size_t i = 0; i < u.size(); ++i) params->SetValue(static_cast<int>(i) + 1, u[i]);
  GeomAPI_Interpolate interp(points, params, periodic ? Standard_True : Standard_False, Precision::Confusion());
  interp.Perform();
  if (!interp.IsDone()) raise_geometry_error(0);
  return interp.Curve();
}

// The degree is passed as both minimum and maximum, so the fit cannot pick another. u needs one
// parameter per point, which holds for the open case only.
Handle(Geom_BSplineCurve) approximate(const std::vector<position>& pts, const std::vector<double>& u, int degree,
                                      double tol) {
  const int n = static_cast<int>(pts.size());
  TColgp_Array1OfPnt points(1, n);
  TColStd_Array1OfReal params(1, n);
  for (int i = 0; i < n; ++i) {
    points(i + 1) = to_occ(pts[static_cast<size_t>(i)]);
    params(i + 1) = u[static_cast<size_t>(i)];
  }
  // The continuity asked for stays below the degree: C2 from cubic upwards, C1 for quadratic, C0
  // for linear.
  const GeomAbs_Shape smooth = degree >= 3 ? GeomAbs_C2 : degree == 2 ? GeomAbs_C1 : GeomAbs_C0;
  GeomAPI_PointsToBSpline fit(points, params, degree, degree, smooth, tol);
  if (!fit.IsDone()) raise_geometry_error(0);
  return fit.Curve();
}
}  // namespace

QVR_BS3_CURVE_FIT::~QVR_BS3_CURVE_FIT() {
  delete[] points_;
  bs3_curve_delete(result_);
}

// Keeps its own copy, so the caller's array may go away afterwards. A null array or a count of
// zero or less clears the points, which fit then refuses.
void QVR_BS3_CURVE_FIT::set_point_array(int count, const position* points) {
  delete[] points_;
  points_ = nullptr;
  count_ = points && count > 0 ? count : 0;
  if (count_) {
    points_ = new position[static_cast<size_t>(count_)];
    for (int i = 0; i < count_; ++i) points_[i] = points[i];
  }
}

outcome QVR_BS3_CURVE_FIT::fit() {
  return api_call("QVR_BS3_CURVE_FIT::fit", bb_none, [&] {
    bs3_curve_delete(result_);
    // At least two points are needed, and !(tolerance_ >= 0) refuses NaN as well as negative
    // values.
    if (count_ < 2 || degree_ < 1 || degree_ > Geom_BSplineCurve::MaxDegree() || !(tolerance_ >= 0) ||
        knot_type_ < chord_length || knot_type_ > centripetal)
      raise_api_error(2);
    std::vector<position> pts(points_, points_ + count_);
    for (const position& p : pts)
      if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) raise_api_error(2);
    if (periodic_) {
      // A repeated closing point is dropped because point_params closes the loop itself and would
      // otherwise meet a step of about zero. A square given as five points becomes four points
      // with five parameters.
      if ((pts.back() - pts.front()).len() <= get_resabs()) pts.pop_back();
      // OCCT's periodic interpolation is cubic only.
      if (degree_ != 3 || pts.size() < 3) raise_api_error(2);
    }
    const std::vector<double> u = point_params(pts, knot_type_, periodic_);
    Handle(Geom_BSplineCurve) c = occt_guard([&] {
      // Periodic fits are always interpolated, whatever the tolerance. An open fit passes exactly
      // through the points only for a zero tolerance and degree 3; other degrees with zero
      // tolerance are approximated within get_resabs().
      if (periodic_ || (tolerance_ == 0 && degree_ == 3)) return interpolate(pts, u, periodic_);
      return approximate(pts, u, degree_, tolerance_ > 0 ? tolerance_ : get_resabs());
    });
    result_ = make_bs3_curve(c);
  });
}

// Hands out a copy, so the object keeps its own result and can be asked again. On failure cur is
// null.
outcome QVR_BS3_CURVE_FIT::get_bs3_curve(bs3_curve& cur) const {
  cur = nullptr;
  return api_call("QVR_BS3_CURVE_FIT::get_bs3_curve", bb_none, [&] {
    if (!result_) raise_api_error(2);
    cur = bs3_curve_copy(result_);
  });
}
