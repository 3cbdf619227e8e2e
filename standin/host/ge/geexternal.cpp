// External curves and bounded surfaces over the solid kernel's objects:
// kernel curves, parameter-space curves and faces (the last as the face of a
// sheet body of its own).
#include <cmath>

#include "host/geexternalboundedsurface.h"
#include "host/geexternalcurve2d.h"
#include "host/geexternalcurve3d.h"
#include "host/geknotvector.h"
#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve2d.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/curves.h"
#include "kernel/frame.h"
#include "kernel/pcurves.h"
#include "kernel/queries.h"
#include "kernel/topology.h"

namespace {

// Lets host geometry classes stand on objects of the solid kernel, held as untyped pointers and
// cast back through small helpers. A wrapper either borrows the caller's object or owns a copy;
// copying a wrapper makes an owned copy, and changing a borrowed object copies it first.
// Evaluations pass straight to the kernel and convert the result, with default values when no
// object is held. Space curves and faces accept matrices that become a kernel transform, while
// parameter curves are rebuilt from mapped control points. An owned face lives inside a sheet
// body, and that body is what gets transformed and deleted.
bool kernelKind(OvGe::ExternalEntityKind kind) { return kind == OvGe::kSolidKernelEntity; }

// The kernel transform of a matrix that scales uniformly (reflections
// allowed); false for any other matrix.
bool kernelTransf(const OvGeMatrix3d& m, transf& t) {
  // The kernel transform built here holds a rotation, with or without reflection, one scale and a
  // translation. Shear or unequal scaling has no place in it, so such matrices are refused before
  // t is written.
  if (!m.isUniScaledOrtho()) return false;
  const double s = m.scale();
  // Written as a negation so that a NaN scale is refused too, before the division below.
  if (!(s > 0)) return false;
  double rows[9];
  // The kernel multiplies a row vector from the left (p * t), the host a column from the right, so
  // the 3 x 3 part is transposed. For a quarter turn about z scaled by 2, entry[1][0] = 2 becomes
  // rows[1] = 1 and entry[0][1] = -2 becomes rows[3] = -1. The translation is passed unscaled.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[r * 3 + c] = m.entry[c][r] / s;
  t = transf::from_parts(rows, s, vector(m.entry[0][3], m.entry[1][3], m.entry[2][3]));
  return true;
}

// Carries over each end only if the kernel calls it bounded and its value is finite. With one such
// end the result is a half-open range, where true marks a lower bound and false an upper one; an
// empty range gives a default interval.
OvGeInterval hostInterval(const interval& r) {
  if (r.empty()) return OvGeInterval();
  const bool below = r.bounded_below() && std::isfinite(r.start_pt());
  const bool above = r.bounded_above() && std::isfinite(r.end_pt());
  if (below && above) return OvGeInterval(r.start_pt(), r.end_pt());
  if (below) return OvGeInterval(true, r.start_pt());
  if (above) return OvGeInterval(false, r.end_pt());
  return OvGeInterval();
}

const curve* curveOf(const void* p) { return static_cast<const curve*>(p); }
const pcurve* pcurveOf(const void* p) { return static_cast<const pcurve*>(p); }
FACE* faceOf(void* p) { return static_cast<FACE*>(p); }

}  // namespace

// --- OvGeExternalCurve3d -------------------------------------------------------------

OvGeExternalCurve3d::OvGeExternalCurve3d() = default;

// With makeCopy the wrapper owns a kernel copy; otherwise it keeps the caller's pointer, and the
// caller must keep that curve alive as long as the wrapper uses it. A null pointer or another kind
// leaves the wrapper empty.
OvGeExternalCurve3d::OvGeExternalCurve3d(void* curveDef, OvGe::ExternalEntityKind kind, bool makeCopy) {
  if (curveDef == nullptr || !kernelKind(kind)) return;
  mKind = kind;
  mOwns = makeCopy;
  mCurve = makeCopy ? curveOf(curveDef)->make_copy() : curveDef;
}

// The copy owns its curve even if the other one only borrows, so its lifetime no longer depends on
// the caller's object.
OvGeExternalCurve3d::OvGeExternalCurve3d(const OvGeExternalCurve3d& other) : OvGeCurve3d(other) {
  mKind = other.mKind;
  if (other.mCurve != nullptr) {
    mCurve = curveOf(other.mCurve)->make_copy();
    mOwns = true;
  }
}

OvGeExternalCurve3d& OvGeExternalCurve3d::operator=(const OvGeExternalCurve3d& other) {
  // Without this check clear() would delete the very curve that is about to be copied.
  if (this != &other) {
    clear();
    mKind = other.mKind;
    if (other.mCurve != nullptr) {
      mCurve = curveOf(other.mCurve)->make_copy();
      mOwns = true;
    }
  }
  return *this;
}

OvGeExternalCurve3d::~OvGeExternalCurve3d() { clear(); }

// Deletes the curve only when owned and forgets it either way, so a second call does nothing.
// mKind is left alone; callers that give up the curve reset it themselves.
void OvGeExternalCurve3d::clear() {
  if (mOwns) delete static_cast<curve*>(mCurve);
  mCurve = nullptr;
  mOwns = false;
}

OvGeExternalCurve3d& OvGeExternalCurve3d::transformBy(const OvGeMatrix3d& m) {
  if (mCurve == nullptr) return *this;
  transf t;
  // A matrix the kernel cannot express empties the wrapper instead of keeping the untransformed
  // curve; evaluation then gives default values.
  if (!kernelTransf(m, t)) {
    clear();
    mKind = OvGe::kExternalEntityUndefined;
    return *this;
  }
  // The transform below changes the curve in place, so a borrowed one is copied first and the
  // caller's object stays as it was.
  if (!mOwns) {
    mCurve = curveOf(mCurve)->make_copy();
    mOwns = true;
  }
  *static_cast<curve*>(mCurve) *= t;
  return *this;
}

void OvGeExternalCurve3d::getInterval(OvGeInterval& range) const {
  range = mCurve ? hostInterval(curveOf(mCurve)->subset_range()) : OvGeInterval();
  range.setTolerance(OvGeInterval::kDefaultTolerance);
}

OvGePoint3d OvGeExternalCurve3d::evalPoint(double param) const {
  if (mCurve == nullptr) return OvGePoint3d();
  position p = curveOf(mCurve)->eval_position(param);
  return OvGePoint3d(p.x(), p.y(), p.z());
}

OvGeVector3d OvGeExternalCurve3d::evalDerivative(double param) const {
  if (mCurve == nullptr) return OvGeVector3d();
  position p;
  vector d;
  // The kernel hands back position and first derivative together; the position is needed only as
  // an argument.
  curveOf(mCurve)->eval(param, p, &d);
  return OvGeVector3d(d.x(), d.y(), d.z());
}

bool OvGeExternalCurve3d::isPeriodic(double& period) const {
  // The period is written only together with a true result; otherwise the caller's variable keeps
  // its value.
  if (mCurve == nullptr || !curveOf(mCurve)->periodic()) return false;
  interval r = curveOf(mCurve)->param_range();
  period = r.end_pt() - r.start_pt();
  return true;
}

OvGeCurve3d& OvGeExternalCurve3d::reverseParam() {
  if (mCurve == nullptr) return *this;
  // Negation works in place as well, so it needs an owned curve.
  if (!mOwns) {
    mCurve = curveOf(mCurve)->make_copy();
    mOwns = true;
  }
  // The kernel's negation takes the limits with it.
  static_cast<curve*>(mCurve)->negate();
  return *this;
}

// --- OvGeExternalCurve2d -------------------------------------------------------------

OvGeExternalCurve2d::OvGeExternalCurve2d() = default;

// Follows the 3D constructor's ownership rules; the copy is made with the pcurve copy constructor.
OvGeExternalCurve2d::OvGeExternalCurve2d(void* curveDef, OvGe::ExternalEntityKind kind, bool makeCopy) {
  if (curveDef == nullptr || !kernelKind(kind)) return;
  mKind = kind;
  mOwns = makeCopy;
  mCurve = makeCopy ? new pcurve(*pcurveOf(curveDef)) : curveDef;
}

OvGeExternalCurve2d::OvGeExternalCurve2d(const OvGeExternalCurve2d& other) : OvGeCurve2d(other) {
  mKind = other.mKind;
  if (other.mCurve != nullptr) {
    mCurve = new pcurve(*pcurveOf(other.mCurve));
    mOwns = true;
  }
}

// Releases the held pcurve and then takes an owned copy of the other's, borrowed or not. If the
// other is empty, this one ends up empty with the other's kind.
OvGeExternalCurve2d& OvGeExternalCurve2d::operator=(const OvGeExternalCurve2d& other) {
  if (this != &other) {
    clear();
    mKind = other.mKind;
    if (other.mCurve != nullptr) {
      mCurve = new pcurve(*pcurveOf(other.mCurve));
      mOwns = true;
    }
  }
  return *this;
}

OvGeExternalCurve2d::~OvGeExternalCurve2d() { clear(); }

void OvGeExternalCurve2d::clear() {
  if (mOwns) delete static_cast<pcurve*>(mCurve);
  mCurve = nullptr;
  mOwns = false;
}

namespace {
// The B-spline of a pcurve as it runs: negation and offset applied, the
// control points mapped by m when given. New[] arrays, the caller's.
struct Spline2d {
  // The counts and null pointers are valid as they stand, so the destructor can run even if
  // nothing was filled in. The struct has no copy of its own making: copying it would free the
  // arrays twice, so it is passed by reference.
  int degree = 0, rational = 0, count = 0, knotCount = 0;
  par_pos* points = nullptr;
  double* weights = nullptr;
  double* knots = nullptr;
  bool periodic = false;
  ~Spline2d() {
    delete[] points;
    delete[] weights;
    delete[] knots;
  }
};

void splineOf(const pcurve& p, Spline2d& s) {
  int dim = 0;
  bs2_curve_to_array(p.cur(), dim, s.degree, s.rational, s.count, s.points, s.weights, s.knotCount, s.knots);
  s.periodic = bs2_curve_periodic(p.cur());
  // The offset moves every control point by the same amount, which shifts the whole curve; it does
  // not depend on direction, so it can be applied before the reversal.
  for (int i = 0; i < s.count; ++i) s.points[i] = par_pos(s.points[i].u + p.offset().du, s.points[i].v + p.offset().dv);
  if (!p.reversed()) return;
  // Reversed: point at -t; knots negated in reverse order, points and weights
  // in reverse order.
  for (int i = 0, j = s.count - 1; i < j; ++i, --j) {
    // Weights travel with their points; swapping one without the other would change the shape of a
    // rational curve.
    std::swap(s.points[i], s.points[j]);
    if (s.weights) std::swap(s.weights[i], s.weights[j]);
  }
  // The loop includes i == j, unlike the one above, because a middle knot keeps its place but
  // still has to change sign. Knots 0, 0, 1, 3 become -3, -1, 0, 0, again in ascending order.
  for (int i = 0, j = s.knotCount - 1; i <= j; ++i, --j) {
    const double a = s.knots[i], b = s.knots[j];
    s.knots[i] = -b;
    s.knots[j] = -a;
  }
}
}  // namespace

// An affine map of a B-spline is the B-spline of the mapped control points with the same knots and
// weights, so, unlike in 3D, shear and unequal scaling are accepted. The new pcurve is built from
// the spline as it runs, so offset and reversal are already part of its points and knots.
OvGeExternalCurve2d& OvGeExternalCurve2d::transformBy(const OvGeMatrix2d& m) {
  if (mCurve == nullptr) return *this;
  const pcurve& old = *pcurveOf(mCurve);
  Spline2d s;
  splineOf(old, s);
  for (int i = 0; i < s.count; ++i) {
    const par_pos p = s.points[i];
    s.points[i] = par_pos(m.entry[0][0] * p.u + m.entry[0][1] * p.v + m.entry[0][2],
                          m.entry[1][0] * p.u + m.entry[1][1] * p.v + m.entry[1][2]);
  }
  bs2_curve spline = bs2_curve_from_ctrlpts(s.degree, s.count, s.points, s.weights, s.knotCount, s.knots);
  pcurve* moved = new pcurve(spline, old.fitol(), old.surf());
  // The spline is a local object that is released once the pcurve has been made from it.
  bs2_curve_delete(spline);
  // Must come after the new pcurve is built: old refers to the held curve, and its tolerance and
  // surface are read for the construction. What was held is deleted only if owned.
  clear();
  mCurve = moved;
  mOwns = true;
  return *this;
}

void OvGeExternalCurve2d::getInterval(OvGeInterval& range) const {
  range = mCurve ? hostInterval(pcurveOf(mCurve)->param_range()) : OvGeInterval();
}

OvGePoint2d OvGeExternalCurve2d::evalPoint(double param) const {
  if (mCurve == nullptr) return OvGePoint2d();
  par_pos p = pcurveOf(mCurve)->eval_position(param);
  return OvGePoint2d(p.u, p.v);
}

OvGeVector2d OvGeExternalCurve2d::evalDerivative(double param) const {
  if (mCurve == nullptr) return OvGeVector2d();
  par_vec d = pcurveOf(mCurve)->eval_deriv(param);
  return OvGeVector2d(d.du, d.dv);
}

bool OvGeExternalCurve2d::isPeriodic(double& period) const {
  // Periodicity is asked of the underlying spline, while the period is the length of the pcurve's
  // own parameter range.
  if (mCurve == nullptr || !bs2_curve_periodic(pcurveOf(mCurve)->cur())) return false;
  period = pcurveOf(mCurve)->param_range().length();
  return true;
}

OvGeCurve2d& OvGeExternalCurve2d::reverseParam() {
  if (mCurve == nullptr) return *this;
  if (!mOwns) {
    mCurve = new pcurve(*pcurveOf(mCurve));
    mOwns = true;
  }
  static_cast<pcurve*>(mCurve)->negate();
  return *this;
}

// Gives the curve as a host NURBS with offset and reversal worked in. With no curve held it
// returns false and leaves nurb as it was.
bool OvGeExternalCurve2d::isNurbCurve(OvGeNurbCurve2d& nurb) const {
  if (mCurve == nullptr) return false;
  Spline2d s;
  splineOf(*pcurveOf(mCurve), s);
  // The count serves as capacity, since the points are appended afterwards; the array must end
  // with exactly s.count entries to match the knots.
  OvArray<OvGePoint2d> points(s.count);
  for (int i = 0; i < s.count; ++i) points.append(OvGePoint2d(s.points[i].u, s.points[i].v));
  OvGeKnotVector knots(s.knotCount, s.knots, OvGeKnotVector::globalKnotTolerance);
  // Weights are passed on only for a rational spline that actually has them; otherwise the
  // constructor without weights is used.
  if (s.rational != 0 && s.weights != nullptr) {
    OvArray<double> w(s.count);
    for (int i = 0; i < s.count; ++i) w.append(s.weights[i]);
    nurb = OvGeNurbCurve2d(s.degree, knots, points, w, s.periodic);
  } else {
    nurb = OvGeNurbCurve2d(s.degree, knots, points, s.periodic);
  }
  return true;
}

// --- OvGeSurface ---------------------------------------------------------------------

bool OvGeSurface::isOn(const OvGePoint3d& point, const OvGeTol& tol) const {
  // Measures to the point that paramOf and evalPoint yield together, so its accuracy is that of
  // the derived class's paramOf.
  return closestPointTo(point, tol).distanceTo(point) <= tol.equalPoint();
}

OvGePoint3d OvGeSurface::closestPointTo(const OvGePoint3d& point, const OvGeTol& tol) const {
  return evalPoint(paramOf(point, tol));
}

// --- OvGeExternalBoundedSurface ------------------------------------------------------

namespace {
// A sheet body holding a copy of the face (model coordinates); null when the
// kernel makes none.
BODY* sheetOf(FACE* face) {
  // The call runs inside a kernel frame, and its outcome decides: on failure the pointer is not
  // used, whatever the kernel left in it.
  BODY* sheet = nullptr;
  FACE* faces[] = {face};
  outcome r = kernel_frame(bb_normal, [&] { return api_sheet_from_ff(1, faces, sheet); });
  if (!r.ok()) return nullptr;
  return sheet;
}

// Steps from body to lump to shell to face and gives null as soon as one level is missing,
// including for a null body.
FACE* firstFace(BODY* sheet) {
  LUMP* l = sheet ? sheet->lump() : nullptr;
  SHELL* s = l ? l->shell() : nullptr;
  return s ? s->first_face() : nullptr;
}

// Null means that the face's geometry is already in model coordinates, because there is no owning
// body or the body has no transform.
const transf* bodyTransf(const FACE* face) {
  BODY* b = face->owning_body();
  return b && b->transform() ? &b->transform()->transform() : nullptr;
}
}  // namespace

OvGeExternalBoundedSurface::OvGeExternalBoundedSurface() = default;

// Borrowing stores the face and leaves mSheet null. Copying stores the new sheet body and points
// mFace at the face inside it, so that pointer is valid only while the sheet lives.
OvGeExternalBoundedSurface::OvGeExternalBoundedSurface(void* surfaceDef, OvGe::ExternalEntityKind kind, bool makeCopy) {
  if (surfaceDef == nullptr || !kernelKind(kind) || !is_FACE(static_cast<ENTITY*>(surfaceDef))) return;
  mKind = kind;
  if (!makeCopy) {
    mFace = surfaceDef;
    return;
  }
  BODY* sheet = sheetOf(faceOf(surfaceDef));
  // A body without a face is of no use here, so it is deleted before the constructor gives up;
  // nothing else would hold a pointer to it.
  if (sheet == nullptr || firstFace(sheet) == nullptr) {
    if (sheet) kernel_frame(bb_normal, [&] { return api_del_entity(sheet); });
    mKind = OvGe::kExternalEntityUndefined;
    return;
  }
  mSheet = sheet;
  mFace = firstFace(sheet);
  mOwns = true;
}

// Always asks for a copy, so the result owns its sheet. If the other is empty or the kernel makes
// no sheet, the result is empty.
OvGeExternalBoundedSurface::OvGeExternalBoundedSurface(const OvGeExternalBoundedSurface& other)
    : OvGeExternalBoundedSurface(other.mFace, other.mKind, true) {}

OvGeExternalBoundedSurface& OvGeExternalBoundedSurface::operator=(const OvGeExternalBoundedSurface& other) {
  if (this != &other) {
    // The copy is made first and then swapped in; the old sheet leaves with the temporary, whose
    // destructor deletes it if it was owned.
    OvGeExternalBoundedSurface copied(other);
    std::swap(mFace, copied.mFace);
    std::swap(mSheet, copied.mSheet);
    std::swap(mKind, copied.mKind);
    std::swap(mOwns, copied.mOwns);
  }
  return *this;
}

OvGeExternalBoundedSurface::~OvGeExternalBoundedSurface() { clear(); }

void OvGeExternalBoundedSurface::clear() {
  // Only the sheet is deleted, since an owned face is part of it. A borrowed face has no sheet
  // here and is merely forgotten.
  if (mOwns && mSheet != nullptr) {
    BODY* sheet = static_cast<BODY*>(mSheet);
    kernel_frame(bb_normal, [&] { return api_del_entity(sheet); });
  }
  mSheet = nullptr;
  mFace = nullptr;
  mOwns = false;
}

OvGeExternalBoundedSurface& OvGeExternalBoundedSurface::transformBy(const OvGeMatrix3d& m) {
  if (mFace == nullptr) return *this;
  transf t;
  if (!kernelTransf(m, t)) {
    clear();
    mKind = OvGe::kExternalEntityUndefined;
    return *this;
  }
  // The transform applies to a whole body. A borrowed face has no sheet in mSheet, and its own
  // body belongs to the caller, so an owned sheet is made first.
  if (!mOwns) {
    OvGeExternalBoundedSurface own(mFace, mKind, true);
    *this = own;
  }
  BODY* sheet = static_cast<BODY*>(mSheet);
  outcome r = kernel_frame(bb_normal, [&] { return api_apply_transf(sheet, t); });
  // After a failed transform the state of the sheet is not relied on: the surface is dropped and
  // its kind reset.
  if (!r.ok()) {
    clear();
    mKind = OvGe::kExternalEntityUndefined;
  }
  return *this;
}

OvGePoint3d OvGeExternalBoundedSurface::evalPoint(const OvGePoint2d& param) const {
  const FACE* face = faceOf(mFace);
  const SURFACE* g = face ? face->geometry() : nullptr;
  if (g == nullptr) return OvGePoint3d();
  position p = g->equation().eval_position(par_pos(param.x, param.y));
  // The surface equation works in the body's own space, so the point is moved to model space
  // afterwards. With a body shifted by 5 in z, (1, 2, 0) on the surface comes out as (1, 2, 5).
  if (const transf* t = bodyTransf(face)) p = p * *t;
  return OvGePoint3d(p.x(), p.y(), p.z());
}

OvGePoint2d OvGeExternalBoundedSurface::paramOf(const OvGePoint3d& point, const OvGeTol&) const {
  const FACE* face = faceOf(mFace);
  const SURFACE* g = face ? face->geometry() : nullptr;
  if (g == nullptr) return OvGePoint2d();
  position p(point.x, point.y, point.z);
  // The reverse of evalPoint: the model point goes back into the body's space before the surface
  // is asked for its parameters, (1, 2, 5) to (1, 2, 0) in that example.
  if (const transf* t = bodyTransf(face)) p = p * t->inverse();
  par_pos uv = g->equation().param(p);
  return OvGePoint2d(uv.u, uv.v);
}

void OvGeExternalBoundedSurface::getEnvelope(OvGeInterval& u, OvGeInterval& v) const {
  // Both ranges are reset first, so an empty wrapper or a failed query leaves default intervals
  // and not the caller's old values.
  u = OvGeInterval();
  v = OvGeInterval();
  if (mFace == nullptr) return;
  par_box range;
  if (!QVR_QUERY::param_range(faceOf(mFace), range).ok()) return;
  u = hostInterval(range.u_range());
  v = hostInterval(range.v_range());
}

// Replaces the base class test, which measures to the point at paramOf on the underlying surface.
// Here the kernel measures to the face entity itself, so its boundary counts. A failed query
// counts as not on the face.
bool OvGeExternalBoundedSurface::isOn(const OvGePoint3d& point, const OvGeTol& tol) const {
  if (mFace == nullptr) return false;
  position closest;
  double distance = 0;
  outcome r = api_entity_point_distance(faceOf(mFace), position(point.x, point.y, point.z), closest, distance);
  return r.ok() && distance <= tol.equalPoint();
}
