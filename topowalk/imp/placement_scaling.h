// Results of a body seen through a block-insert transform: the transform
// carries lengths by its scale s, areas by s², volumes and masses by s³ and
// the inertia tensor by s⁵ turned by its rotation.
#pragma once

#include <memory>

class OvGeEntity3d;
class OvGeMatrix3d;
struct OvBrMassProps;

namespace topowalk {

// 136 unless the transform is uniformly scaled and orthogonal.
int transformMassProps(const OvGeMatrix3d& t, OvBrMassProps& props);
int transformArea(const OvGeMatrix3d& t, double& area);
// Lengths scale by the transform's scale, whatever its form.
void transformLength(const OvGeMatrix3d& t, double& length);
// The fit tolerance a NURB form asks of the kernel under the transform: the
// caller's (0 when absent) in the body's own lengths. False for a negative one.
bool bodyFitTolerance(const double* fitTolerance, const OvGeMatrix3d& t, double& requested);
// Host geometry carried into the outermost space: unchanged under the
// identity, 136 (geometry unchanged) unless uniformly scaled and orthogonal.
int transformGeometry(const OvGeMatrix3d& t, OvGeEntity3d& geometry);
// Takes over made (a new curve or surface, null only on failure), carries it
// into the outermost space and hands it to out; out is set only on success.
template <class G>
int handOutPlaced(const OvGeMatrix3d& t, G* made, G*& out) {
  std::unique_ptr<G> owned(made);
  if (owned == nullptr) return 5;
  if (int s = transformGeometry(t, *owned); s != 0) return s;
  out = owned.release();
  return 0;
}

}  // namespace topowalk
