// Settings of the mesh controls: copies and comparisons.
#include "topowalk/imp/brimpmeshcontrol.h"

#include <new>

// Holds the settings that a mesh control passes to a face meshing, and copies, compares and reads
// them. The getters write the stored value through a reference and return 0 in every case, so a
// setting that was never assigned reads as its zero default, not as an error. The two-dimensional
// control builds on the base comparison and adds its own settings.
OvBrImpMeshControl::~OvBrImpMeshControl() = default;

bool OvBrImpMeshControl::isEqual(const OvBrImpMeshControl* other) const {
  return other != nullptr && maxSubdivisions == other->maxSubdivisions && maxNodeSpacing == other->maxNodeSpacing &&
         angTol == other->angTol && distTol == other->distTol;
}

OvBrImpMeshControl* OvBrImpMeshControl::clone() const { return new (std::nothrow) OvBrImpMeshControl(*this); }

int OvBrImpMeshControl::getMaxSubdivisions(unsigned long& value) const {
  value = maxSubdivisions;
  return 0;
}
int OvBrImpMeshControl::getMaxNodeSpacing(double& value) const {
  value = maxNodeSpacing;
  return 0;
}
int OvBrImpMeshControl::getAngTol(double& value) const {
  value = angTol;
  return 0;
}
int OvBrImpMeshControl::getDistTol(double& value) const {
  value = distTol;
  return 0;
}

bool OvBrImpMesh2dControl::isEqual(const OvBrImpMeshControl* other) const {
  // A null pointer or a control of another class gives null here, so a control without the 2D
  // settings is unequal even if all shared settings match.
  auto* o = dynamic_cast<const OvBrImpMesh2dControl*>(other);
  // With equal shared settings, aspect ratios of 2 and 3 still make the controls unequal.
  return o != nullptr && OvBrImpMeshControl::isEqual(other) && maxAspectRatio == o->maxAspectRatio &&
         elementShape == o->elementShape;
}

// Overridden so that cloning through a base pointer keeps the 2D settings.
OvBrImpMeshControl* OvBrImpMesh2dControl::clone() const { return new (std::nothrow) OvBrImpMesh2dControl(*this); }

int OvBrImpMesh2dControl::getMaxAspectRatio(double& value) const {
  value = maxAspectRatio;
  return 0;
}
int OvBrImpMesh2dControl::getElementShape(OvBr::Element2dShape& value) const {
  value = elementShape;
  return 0;
}
int OvBrImpMesh2dControl::getMinSubdivisionsInU(unsigned long& value) const {
  value = minSubdivisionsInU;
  return 0;
}
int OvBrImpMesh2dControl::getMinSubdivisionsInV(unsigned long& value) const {
  value = minSubdivisionsInV;
  return 0;
}

namespace topowalk {
unsigned long valueOrZero(const unsigned long* value) { return value != nullptr ? *value : 0; }
double valueOrZero(const double* value) { return value != nullptr ? *value : 0; }
OvBr::Element2dShape valueOrZero(const OvBr::Element2dShape* value) {
  return value != nullptr ? *value : OvBr::kDefault;
}
}  // namespace topowalk
