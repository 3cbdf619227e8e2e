// The implementation behind the public mesh controls: the settings a face
// meshing reads, all 0 after construction.
#pragma once

#include <cstdint>

#include "topowalk/public/brgbl.h"

class OvBrImpMeshControl {
 public:
  OvBrImpMeshControl() = default;
  OvBrImpMeshControl(const OvBrImpMeshControl&) = default;
  OvBrImpMeshControl& operator=(const OvBrImpMeshControl&) = delete;
  virtual ~OvBrImpMeshControl();
  // Equal when other exists and the shared settings compare equal (exactly:
  // a NaN is equal to nothing).
  virtual bool isEqual(const OvBrImpMeshControl* other) const;
  // A copy of every setting; null when memory runs out.
  virtual OvBrImpMeshControl* clone() const;

  int getMaxSubdivisions(unsigned long& value) const;
  int getMaxNodeSpacing(double& value) const;
  int getAngTol(double& value) const;
  int getDistTol(double& value) const;

  uint32_t maxSubdivisions = 0;
  double maxNodeSpacing = 0;
  double angTol = 0;
  double distTol = 0;
};

class OvBrImpMesh2dControl : public OvBrImpMeshControl {
 public:
  OvBrImpMesh2dControl() = default;
  OvBrImpMesh2dControl(const OvBrImpMesh2dControl&) = default;
  // Also the aspect ratio and the element shape; the minimum subdivisions
  // are not compared.
  bool isEqual(const OvBrImpMeshControl* other) const override;
  OvBrImpMeshControl* clone() const override;

  int getMaxAspectRatio(double& value) const;
  int getElementShape(OvBr::Element2dShape& value) const;
  int getMinSubdivisionsInU(unsigned long& value) const;
  int getMinSubdivisionsInV(unsigned long& value) const;

  double maxAspectRatio = 0;
  OvBr::Element2dShape elementShape = OvBr::kDefault;
  uint32_t minSubdivisionsInU = 0;
  uint32_t minSubdivisionsInV = 0;
};

namespace topowalk {
// The referenced value, or 0 when the reference is bound to no object.
// Kept out of line so that the test is not assumed away.
unsigned long valueOrZero(const unsigned long* value);
double valueOrZero(const double* value);
OvBr::Element2dShape valueOrZero(const OvBr::Element2dShape* value);
}  // namespace topowalk
