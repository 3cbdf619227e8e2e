// OvGeExternalCurve2d: a 2D curve defined by a native object of another
// geometry system, here a kernel parameter-space curve (kind
// kSolidKernelEntity), with the copy rules of OvGeExternalCurve3d.
#pragma once

#include "host/gecurve2d.h"

class OvGeNurbCurve2d;

class OvGeExternalCurve2d : public OvGeCurve2d {
 public:
  OvGeExternalCurve2d();  // undefined
  OvGeExternalCurve2d(void* curveDef, OvGe::ExternalEntityKind kind, bool makeCopy = true);
  OvGeExternalCurve2d(const OvGeExternalCurve2d& other);
  OvGeExternalCurve2d& operator=(const OvGeExternalCurve2d& other);
  ~OvGeExternalCurve2d() override;

  OvGe::EntityId type() const override { return OvGe::kExternalCurve2d; }
  OvGeExternalCurve2d* copy() const override { return new OvGeExternalCurve2d(*this); }
  // Affine matrices: the native curve's control points follow the matrix.
  OvGeExternalCurve2d& transformBy(const OvGeMatrix2d& m) override;

  using OvGeCurve2d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
  OvGePoint2d evalPoint(double param) const override;
  OvGeVector2d evalDerivative(double param) const override;
  bool isPeriodic(double& period) const override;
  OvGeCurve2d& reverseParam() override;

  // The curve as the NURB curve it is defined by, with the same parameters;
  // false, nurb untouched, for an undefined curve.
  bool isNurbCurve(OvGeNurbCurve2d& nurb) const;

  bool isDefined() const { return mCurve != nullptr; }
  OvGe::ExternalEntityKind externalCurveKind() const { return mKind; }
  bool isOwnerOfCurve() const { return mOwns; }
  void getExternalCurve(void*& curveDef) const { curveDef = mCurve; }

 private:
  void clear();
  void* mCurve = nullptr;
  OvGe::ExternalEntityKind mKind = OvGe::kExternalEntityUndefined;
  bool mOwns = false;
};
