/*
 * Supplies the fallback answers of the curve interface: neither closed nor periodic, and
 * eNotApplicable for each geometric query, so that a derived curve such as OvDbCircle overrides
 * what it can answer. Callers must check the status before using an output, because the numeric
 * and point arguments are left unset.
 */
#include "host/dbcurve.h"

#include "standin/host/db/dbclass.h"

STANDIN_DB_NO_CONS_MEMBERS(OvDbCurve, OvDbEntity)

OvDbCurve::OvDbCurve() = default;
OvDbCurve::~OvDbCurve() = default;

bool OvDbCurve::isClosed() const { return false; }
bool OvDbCurve::isPeriodic() const { return false; }
Vorn::ErrorStatus OvDbCurve::getStartParam(double&) const { return Vorn::eNotApplicable; }
Vorn::ErrorStatus OvDbCurve::getEndParam(double&) const { return Vorn::eNotApplicable; }
Vorn::ErrorStatus OvDbCurve::getStartPoint(OvGePoint3d&) const { return Vorn::eNotApplicable; }
Vorn::ErrorStatus OvDbCurve::getEndPoint(OvGePoint3d&) const { return Vorn::eNotApplicable; }
Vorn::ErrorStatus OvDbCurve::getPointAtParam(double, OvGePoint3d&) const { return Vorn::eNotApplicable; }
Vorn::ErrorStatus OvDbCurve::getParamAtPoint(const OvGePoint3d&, double&) const { return Vorn::eNotApplicable; }
Vorn::ErrorStatus OvDbCurve::getDistAtParam(double, double&) const { return Vorn::eNotApplicable; }
Vorn::ErrorStatus OvDbCurve::getArea(double&) const { return Vorn::eNotApplicable; }
// Unlike the other queries this one clears its output, so a caller never holds a stray pointer.
Vorn::ErrorStatus OvDbCurve::getSpline(OvDbSpline*& spline) const {
  spline = nullptr;
  return Vorn::eNotApplicable;
}
