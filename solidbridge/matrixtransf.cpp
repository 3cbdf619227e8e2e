// Host matrix to kernel transform and back.
#include "solidbridge/matrixtransf.h"

#include <cmath>

#include "host/gematrix3d.h"

// Builds the frame from the matrix columns first, then measures their lengths and puts scale and
// mirror in front of it. The two functions are inverses up to tolerance. The frame is set before
// the checks, so a refusal still leaves it in out.
Vorn::ErrorStatus matrixToTransf(const OvGeMatrix3d& m, transf& out) {
  const vector x(m(0, 0), m(1, 0), m(2, 0)), y(m(0, 1), m(1, 1), m(2, 1)), z(m(0, 2), m(1, 2), m(2, 2));
  const position origin(m(0, 3), m(1, 3), m(2, 3));
  out = Yvk::coordinate_transf(origin, Yvk::normalise(x), Yvk::normalise(y));

  const double lx = x.len(), ly = y.len(), lz = z.len();
  const double mean = (ly + lx + lz) / 3;
  if (mean <= 9.999999999999999e-11) return Vorn::eCannotScaleNonUniformly;
  // Sum of the relative deviations: lengths 1, 1 and 1.0000003 give about 4e-7 and are refused.
  const double spread = std::fabs(mean - ly) / mean + std::fabs(mean - lx) / mean + std::fabs(mean - lz) / mean;
  if (spread > 1e-7) return Vorn::eCannotScaleNonUniformly;

  // Scaling, then a mirror, apply before the frame transform.
  if (std::fabs(mean - 1) > 1e-7) out = Yvk::scale_transf(mean) * out;
  const double det = x % (y * z);
  // The frame is right-handed by construction, so a negative triple product needs the z flip.
  if (det < 0) out = Yvk::reflect_transf(vector(0, 0, 1)) * out;
  return Vorn::eOK;
}

OvGeMatrix3d transfToMatrix(const transf& t) {
  OvGeMatrix3d m;
  const vector axes[3] = {vector(1, 0, 0) * t, vector(0, 1, 0) * t, vector(0, 0, 1) * t};
  const position origin = position(0, 0, 0) * t;
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) m(row, column) = axes[column].component(row);
  for (int row = 0; row < 3; ++row) m(row, 3) = origin.coordinate(row);
  return m;
}
