/*
 * Turns a direction into an id and back through one table that holds, by row, the cosine and sine
 * of the polar angle, the ring size and the first id. Encoding finds the row nearest in z by its
 * cosine, then rounds the longitude to a step of that row's ring. Decoding finds the row from the
 * first ids and rebuilds the angle from what remains. The table is filled on first use and
 * read-only afterwards.
 */
#include "pointcloud/scanfuse/normalid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Orvane::PointCloudEngine {
namespace {

// Ring sizes of rows 1 to 55.
constexpr int kRingSizes[55] = {12,  20,  20,  26,  33,  38,  44,  50,  56,  61,  66,  71,  76,  81,
                                85,  89,  93,  96,  100, 102, 105, 107, 109, 111, 112, 113, 113, 116,
                                113, 113, 112, 111, 109, 107, 105, 102, 100, 96,  93,  89,  85,  81,
                                76,  71,  66,  61,  56,  50,  44,  38,  33,  26,  20,  19,  12};

struct Tables {
  double cosine[kNormalRows];
  double sine[kNormalRows];
  int size[kNormalRows];
  int first[kNormalRows];
  Tables() {
    for (int i = 0; i < kNormalRows; ++i) {
      double theta = i * std::numbers::pi / 56;
      cosine[i] = std::cos(theta);
      sine[i] = std::sin(theta);
      size[i] = (i == 0 || i == 56) ? 1 : kRingSizes[i - 1];
    }
    first[0] = 0;
    // Ids run on from ring to ring after the pole's id 0: row 1 starts at 1 with 12 ids, so row 2
    // starts at 13 and, with 20 ids, row 3 at 33.
    for (int i = 1; i < 56; ++i) first[i] = (i == 1 ? 1 : first[i - 1] + size[i - 1]);
    first[56] = 4094;
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}
// Built when the program starts.
[[maybe_unused]] const Tables& startupTables = tables();

}  // namespace

int normalRingSize(int row) { return tables().size[row]; }
int normalRowFirstId(int row) { return tables().first[row]; }

uint16_t normalId(float nx, float ny, float nz) {
  const Tables& t = tables();
  float len = static_cast<float>(std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz));
  if (!std::isfinite(len) || std::fabs(len) < 1e-6f) return kNoNormal;
  double z = nz / len;
  int lo = 0, hi = 56;
  // The cosines fall as the row grows, so a z at or below the middle cosine moves the lower bound
  // up. The search ends with two neighbouring rows around z.
  while (lo + 1 < hi) {
    int mid = (lo + hi) / 2;
    if (z <= t.cosine[mid]) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  int row = (z - t.cosine[hi] <= t.cosine[lo] - z) ? hi : lo;
  if (row == 0 || row == 56) return static_cast<uint16_t>(t.first[row]);
  int n = t.size[row];
  double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
  double c = ring > 0 ? (nx / len) / ring : 1.0;
  double a = std::acos(std::clamp(c, -1.0, 1.0));
  double longitude = (ny / len >= 0) ? a : 2 * std::numbers::pi - a;
  double step = 2 * std::numbers::pi / n;
  // Half a step is added to round to the nearest position. For (0, 2, 0) the ring has 116 steps
  // and a longitude of pi / 2 gives k = 29. Just below a full turn the result is n, which the
  // modulo brings back to 0.
  int k = static_cast<int>(std::floor((longitude + step / 2) / step)) % n;
  return static_cast<uint16_t>(t.first[row] + k);
}

bool normalOfId(uint16_t id, double& nx, double& ny, double& nz) {
  const Tables& t = tables();
  if (id == 0 || id == 4094) {
    nx = ny = 0;
    nz = id == 0 ? 1 : -1;
    return true;
  }
  if (id >= 4094) return false;
  // Finds the last ring that starts at or before the id: id 20 lies in row 2, which starts at 13,
  // so k is 7 of 20 steps.
  int row = 1;
  while (row < 55 && id >= t.first[row + 1]) ++row;
  int k = id - t.first[row];
  double angle = 2 * std::numbers::pi * k / t.size[row];
  nx = t.sine[row] * std::cos(angle);
  ny = t.sine[row] * std::sin(angle);
  nz = t.cosine[row];
  return true;
}

}  // namespace Orvane::PointCloudEngine
