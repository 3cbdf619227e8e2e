// Mesh controls: the tolerances, node spacing, subdivision limits, element
// shape and aspect ratio with which a face mesh is generated. Every setter
// and getter answers 123 without implementation; the double setters refuse
// negative values with 151 and keep what they held.
#pragma once

#include "topowalk/public/brgbl.h"
#include "topowalk/public/brrxmembers.h"

class OvBrImpMeshControl;
class OvBrImpMesh2dControl;

class OvBrMeshControl : public OvRxObject {
  OVBR_DECLARE_MEMBERS(OvBrMeshControl);
  ~OvBrMeshControl() override;

  OvBr::ErrorStatus setMaxSubdivisions(const unsigned long& value);
  OvBr::ErrorStatus getMaxSubdivisions(unsigned long& value) const;
  OvBr::ErrorStatus setMaxNodeSpacing(const double& value);
  OvBr::ErrorStatus getMaxNodeSpacing(double& value) const;
  OvBr::ErrorStatus setAngTol(const double& value);
  OvBr::ErrorStatus getAngTol(double& value) const;
  OvBr::ErrorStatus setDistTol(const double& value);
  OvBr::ErrorStatus getDistTol(double& value) const;
  // False unless other is a mesh control with settings equal to these.
  bool isEqualTo(const OvRxObject* other) const override;

  // The implementation (null only when memory ran out).
  OvBrImpMeshControl* imp() const { return mImp; }

 protected:
  explicit OvBrMeshControl(OvBrImpMeshControl* imp);
  OvBrMeshControl(const OvBrMeshControl& source);
  OvBrMeshControl& operator=(const OvBrMeshControl& source);

  OvBrImpMeshControl* mImp = nullptr;
};

class OvBrMesh2dControl : public OvBrMeshControl {
  OVBR_DECLARE_MEMBERS(OvBrMesh2dControl);
  OvBrMesh2dControl();
  OvBrMesh2dControl(const OvBrMesh2dControl& source);
  ~OvBrMesh2dControl() override;
  OvBrMesh2dControl& operator=(const OvBrMesh2dControl& source);

  OvBr::ErrorStatus setMaxAspectRatio(const double& value);
  OvBr::ErrorStatus getMaxAspectRatio(double& value) const;
  OvBr::ErrorStatus setElementShape(const OvBr::Element2dShape& shape);
  OvBr::ErrorStatus getElementShape(OvBr::Element2dShape& shape) const;
  OvBr::ErrorStatus setMinSubdivisionsInU(const unsigned long& value);
  OvBr::ErrorStatus getMinSubdivisionsInU(unsigned long& value) const;
  OvBr::ErrorStatus setMinSubdivisionsInV(const unsigned long& value);
  OvBr::ErrorStatus getMinSubdivisionsInV(unsigned long& value) const;

 private:
  OvBrImpMesh2dControl* imp2d() const;
};
