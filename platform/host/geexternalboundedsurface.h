// OvGeExternalBoundedSurface: a surface bounded by the trimming of a native
// object of another geometry system, here a kernel face (kind
// kSolidKernelEntity). Made with the copy flag, it holds a copy of its own
// (the face of a new sheet body), so the face passed in can go at once.
// Points are on it when they lie on the face within its boundary. A matrix
// that does not scale uniformly leaves it undefined, as for external curves.
#pragma once

#include "host/gesurface.h"

class OvGeExternalBoundedSurface : public OvGeSurface {
 public:
  OvGeExternalBoundedSurface();  // undefined
  OvGeExternalBoundedSurface(void* surfaceDef, OvGe::ExternalEntityKind kind, bool makeCopy = true);
  OvGeExternalBoundedSurface(const OvGeExternalBoundedSurface& other);
  OvGeExternalBoundedSurface& operator=(const OvGeExternalBoundedSurface& other);
  ~OvGeExternalBoundedSurface() override;

  OvGe::EntityId type() const override { return OvGe::kExternalBoundedSurface; }
  OvGeExternalBoundedSurface* copy() const override { return new OvGeExternalBoundedSurface(*this); }
  OvGeExternalBoundedSurface& transformBy(const OvGeMatrix3d& m) override;
  bool isOn(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;

  OvGePoint3d evalPoint(const OvGePoint2d& param) const override;
  OvGePoint2d paramOf(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  // The face's parameter box.
  void getEnvelope(OvGeInterval& u, OvGeInterval& v) const override;

  bool isDefined() const { return mFace != nullptr; }
  OvGe::ExternalEntityKind externalSurfaceKind() const { return mKind; }
  bool isOwnerOfSurface() const { return mOwns; }
  // The native face the object reads (still the object's).
  void getExternalSurface(void*& surfaceDef) const { surfaceDef = mFace; }

 private:
  void clear();
  void* mFace = nullptr;
  void* mSheet = nullptr;  // the body of the own copy
  OvGe::ExternalEntityKind mKind = OvGe::kExternalEntityUndefined;
  bool mOwns = false;
};
