// Unit normals quantised into 12-bit ids: 57 latitude rings of directions,
// id 0 straight up, 4094 straight down, 4095 for "no normal".
#pragma once

#include <cstdint>

namespace Orvane::PointCloudEngine {

constexpr uint16_t kNoNormal = 4095;
constexpr int kNormalRows = 57;

// The id of the ring direction nearest to (nx, ny, nz); 4095 for a vector of
// (nearly) zero length or one that is not finite.
uint16_t normalId(float nx, float ny, float nz);

// The direction an id stands for; false for 4095 and ids out of range.
bool normalOfId(uint16_t id, double& nx, double& ny, double& nz);

// Ring size of latitude row 0 .. 56 and the first id of the row.
int normalRingSize(int row);
int normalRowFirstId(int row);

}  // namespace Orvane::PointCloudEngine
