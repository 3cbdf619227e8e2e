// Results of a body seen through a block-insert transform: the transform
// carries lengths by its scale s, areas by s², volumes and masses by s³ and
// the inertia tensor by s⁵ turned by its rotation.
#pragma once

class OvGeMatrix3d;
struct OvBrMassProps;

namespace topowalk {

// 136 unless the transform is uniformly scaled and orthogonal.
int transformMassProps(const OvGeMatrix3d& t, OvBrMassProps& props);
int transformArea(const OvGeMatrix3d& t, double& area);
// Lengths scale by the transform's scale, whatever its form.
void transformLength(const OvGeMatrix3d& t, double& length);

}  // namespace topowalk
