// Mass properties, areas and lengths under a placement transform.
#include "topowalk/imp/placement_scaling.h"

#include <cmath>

#include "host/geentity3d.h"
#include "host/gematrix3d.h"
#include "topowalk/public/brgbl.h"
#include "topowalk/public/brmassprops.h"

namespace topowalk {

namespace {

using Mat = double[3][3];

// rot · a · rotᵀ
void turn(const Mat& rot, const Mat& a, Mat& out) {
  // The first pass builds rot · a in tmp, the second multiplies by the transpose, which is why rot
  // is read as [j][k] there.
  Mat tmp{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) tmp[i][j] += rot[i][k] * a[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      out[i][j] = 0;
      for (int k = 0; k < 3; ++k) out[i][j] += tmp[i][k] * rot[j][k];
    }
}

}  // namespace

int transformMassProps(const OvGeMatrix3d& t, OvBrMassProps& p) {
  // Tested before anything is written, so a rejected transform leaves the properties as they were.
  if (!t.isUniScaledOrtho()) return OvBr::eUnsuitableTransform;
  const double s = t.scale();
  // At a scale of 2, volume and mass grow 8 times and the inertia values 32 times.
  const double s3 = s * s * s, s5 = s3 * s * s;
  Mat rot;
  // Dividing the scale out leaves only the turning part; the scale comes back once, as s5, after
  // the tensor is turned.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rot[i][j] = t(i, j) / s;
  // The tensor as the products are read from it: (0,1), (1,2), (2,0).
  Mat tensor = {{p.momInertia[0], p.prodInertia[0], p.prodInertia[2]},
                {p.prodInertia[0], p.momInertia[1], p.prodInertia[1]},
                {p.prodInertia[2], p.prodInertia[1], p.momInertia[2]}};
  Mat turned;
  turn(rot, tensor, turned);
  p.volume *= s3;
  p.mass *= s3;
  p.centroid.transformBy(t);
  for (int i = 0; i < 3; ++i) {
    p.momInertia[i] = turned[i][i] * s5;
    p.prinMoments[i] *= s5;
    // Needs the volume already scaled above: at scale 2 the inertia is 32 times and the volume 8
    // times as large, so the radius doubles, as a length must. A zero volume gives 0 instead of a
    // division.
    p.radiiGyration[i] = p.volume > 0 ? std::sqrt(p.momInertia[i] / p.volume) : 0;
    OvGeVector3d axis = p.prinAxes[i];
    // The transform also stretches the axis, so it is brought back to unit length; a zero axis is
    // kept as it is.
    axis.transformBy(t);
    double len = axis.length();
    p.prinAxes[i] = len > 0 ? axis / len : axis;
  }
  p.prodInertia[0] = turned[0][1] * s5;
  p.prodInertia[1] = turned[1][2] * s5;
  p.prodInertia[2] = turned[2][0] * s5;
  return OvBr::eOk;
}

int transformArea(const OvGeMatrix3d& t, double& area) {
  if (!t.isUniScaledOrtho()) return OvBr::eUnsuitableTransform;
  area *= t.scale() * t.scale();
  return OvBr::eOk;
}

void transformLength(const OvGeMatrix3d& t, double& length) { length *= t.scale(); }

bool bodyFitTolerance(const double* fitTolerance, const OvGeMatrix3d& t, double& requested) {
  // A negative tolerance is refused before requested is written.
  if (fitTolerance != nullptr && *fitTolerance < 0) return false;
  requested = fitTolerance != nullptr ? *fitTolerance : 0.0;
  // The inverse scale turns an outer length into a body length: at scale 2, a tolerance of 0.1
  // becomes 0.05, while 0 stays 0.
  if (!t.isEqualTo(OvGeMatrix3d::kIdentity)) requested *= t.inverse().scale();
  return true;
}

int transformGeometry(const OvGeMatrix3d& t, OvGeEntity3d& geometry) {
  if (t.isEqualTo(OvGeMatrix3d::kIdentity)) return OvBr::eOk;
  if (!t.isUniScaledOrtho()) return OvBr::eUnsuitableTransform;
  geometry.transformBy(t);
  return OvBr::eOk;
}

}  // namespace topowalk
