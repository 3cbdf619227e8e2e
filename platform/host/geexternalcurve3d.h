// OvGeExternalCurve3d: a 3D curve defined by a native object of another
// geometry system, here a kernel curve (kind kSolidKernelEntity). Made with
// the copy flag, it holds and frees its own copy, so the object passed in can
// go at once; without it, it reads the caller's object, which must outlive it.
// Its interval is the native curve's limits (unbounded for a line without
// any). A matrix that does not scale uniformly cannot be applied to a kernel
// curve: transformBy then leaves the curve undefined.
#pragma once

#include "host/gecurve3d.h"

class OvGeExternalCurve3d : public OvGeCurve3d {
 public:
  OvGeExternalCurve3d();  // undefined
  OvGeExternalCurve3d(void* curveDef, OvGe::ExternalEntityKind kind, bool makeCopy = true);
  OvGeExternalCurve3d(const OvGeExternalCurve3d& other);  // a copy of its own
  OvGeExternalCurve3d& operator=(const OvGeExternalCurve3d& other);
  ~OvGeExternalCurve3d() override;

  OvGe::EntityId type() const override { return OvGe::kExternalCurve3d; }
  OvGeExternalCurve3d* copy() const override { return new OvGeExternalCurve3d(*this); }
  OvGeExternalCurve3d& transformBy(const OvGeMatrix3d& m) override;

  using OvGeCurve3d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
  OvGePoint3d evalPoint(double param) const override;
  OvGeVector3d evalDerivative(double param) const override;
  bool isPeriodic(double& period) const override;
  OvGeCurve3d& reverseParam() override;

  bool isDefined() const { return mCurve != nullptr; }
  OvGe::ExternalEntityKind externalCurveKind() const { return mKind; }
  bool isOwnerOfCurve() const { return mOwns; }
  // The native curve the object reads (still the object's).
  void getExternalCurve(void*& curveDef) const { curveDef = mCurve; }

 private:
  void clear();
  void* mCurve = nullptr;
  OvGe::ExternalEntityKind mKind = OvGe::kExternalEntityUndefined;
  bool mOwns = false;
};
