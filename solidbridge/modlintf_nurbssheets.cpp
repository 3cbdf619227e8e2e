// Control points of B-spline faces and NURBS sheets from host data. The
// control-point exports report nothing: a kernel error in one of their
// frames rolls it back and gives eGeneralModelingFailure.
#include <memory>
#include <vector>

#include "kernel/api.h"
#include "kernel/spline_surface_makers.h"
#include "kernel/surface_conversion.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlnurbssheets.h"
#include "solidbridge/modlwires.h"

namespace {
// The B-spline data of a spline surface in arrays, freed with the record.
struct SplineArrays {
  int dim = 0, rationalU = 0, rationalV = 0, formU = 0, formV = 0, poleU = 0, poleV = 0, nu = 0, nv = 0;
  int degreeU = 0, knotCountU = 0, degreeV = 0, knotCountV = 0;
  position* points = nullptr;
  double* weights = nullptr;
  double* knotsU = nullptr;
  double* knotsV = nullptr;

  SplineArrays() = default;
  SplineArrays(const SplineArrays&) = delete;
  SplineArrays& operator=(const SplineArrays&) = delete;
  ~SplineArrays() {
    delete[] points;
    delete[] weights;
    delete[] knotsU;
    delete[] knotsV;
  }
  void read(bs3_surface data) {
    bs3_surface_to_array(data, dim, rationalU, rationalV, formU, formV, poleU, poleV, nu, nv, points, weights,
                         degreeU, knotCountU, knotsU, degreeV, knotCountV, knotsV);
  }
};

// The spline of a surface whose kernel type is the spline's; null otherwise.
const spline* asSpline(const surface* s) {
  return s && s->type() == spline_type ? static_cast<const spline*>(s) : nullptr;
}

// Runs a step in a kernel call frame; false when the frame failed.
template <class F>
bool inFrame(F&& step) {
  return kernel_frame(bb_normal, step).ok();
}
}  // namespace

Vorn::ErrorStatus modelerGetSurfaceControlPoints(FACE* face, int& nu, int& nv, OvArray<OvGePoint3d>& points) {
  if (!face) return Vorn::eInvalidInput;
  nu = nv = 0;
  const surface* s = nullptr;
  if (!inFrame([&] {
        SURFACE* g = face->geometry();
        if (g) s = &g->equation();
      }) ||
      !s)
    return Vorn::eGeneralModelingFailure;
  const spline* sp = asSpline(s);
  SplineArrays data;
  bool isSpline = false;
  if (!inFrame([&] {
        if (!sp || !sp->sur()) return;
        isSpline = true;
        data.read(sp->sur());
      }))
    return Vorn::eGeneralModelingFailure;
  if (!isSpline) return Vorn::eInvalidInput;
  nu = data.nu;
  nv = data.nv;
  const int count = nu * nv;
  if (points.physicalLength() < count) points.setPhysicalLength(count);
  points.setLogicalLength(count);
  if (!inFrame([&] {
        for (int k = 0; k < count; ++k) points[k] = crvutil::pointOf(data.points[k]);
      }))
    return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSetSurfaceControlPoints(FACE* face, int nu, int nv, OvArray<OvGePoint3d>& points) {
  if (!face) return Vorn::eInvalidInput;
  // Too few points would be read past the array's end.
  if (nu < 0 || nv < 0 || (nv > 0 && points.length() / nv < nu)) return Vorn::eInvalidInput;
  spline* sp = nullptr;
  bool found = false;
  if (!inFrame([&] {
        SURFACE* g = face->geometry();
        if (!g) return;
        surface& s = g->equation_for_update();
        found = true;
        if (s.type() == spline_type) sp = static_cast<spline*>(&s);
      }) ||
      !found)
    return Vorn::eGeneralModelingFailure;
  if (!sp) return Vorn::eInvalidInput;
  SplineArrays data;
  if (!inFrame([&] {
        if (sp->sur()) data.read(sp->sur());
      }) ||
      !data.points)
    return Vorn::eInvalidInput;
  if (nu != data.nu || nv != data.nv) return Vorn::eGeneralModelingFailure;
  if (!inFrame([&] {
        for (int k = 0; k < nu * nv; ++k) data.points[k] = crvutil::positionOf(points[k]);
      }))
    return Vorn::eGeneralModelingFailure;
  bool made = false;
  if (!inFrame([&] {
        bs3_surface rebuilt = bs3_surface_from_ctrlpts(
            data.degreeU, data.rationalU, data.formU, data.poleU, data.nu, data.degreeV, data.rationalV, data.formV,
            data.poleV, data.nv, data.points, data.weights, 1e-6, data.knotCountU, data.knotsU, data.knotCountV,
            data.knotsV, 1e-10, 0);
        if (!rebuilt) return;
        sp->set_sur(rebuilt, -1.0);
        made = true;
      }) ||
      !made)
    return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerMakeNurbsSurface(const OvArray<OvGePoint3d>& controlPoints, const OvArray<double>& weights,
                                          const OvGeKnotVector* uKnots, const OvGeKnotVector* vKnots, double a,
                                          double b, int nu, int nv, int degreeU, int degreeV, int propertiesU,
                                          int propertiesV, BODY*& sheet) {
  if (!uKnots || !vKnots) return Vorn::eInvalidInput;
  constexpr int kRational = 8;  // the host's rational property bit
  const bool rational = (propertiesU & kRational) != 0 || (propertiesV & kRational) != 0;
  FACE* face = nullptr;
  Vorn::ErrorStatus status =
      modelerNurbsSurfaceCreate(face, degreeU, degreeV, rational, nu, nv, controlPoints, weights, *uKnots, *vKnots, a, b);
  if (status != Vorn::eOK) return status;
  status = modelerFaceToSheet(face, sheet);
  // The face was made for the sheet only: its own one-face body goes.
  modelerDeleteEntity(face);
  return status;
}
