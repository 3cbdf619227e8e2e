// The layout of the PCG file (version 4, little-endian): a header with the
// grid and three tables over the cells in file order (x outermost, z
// innermost), then the point records of each cell in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvane::PointCloudEngine {

constexpr int32_t kPcgVersion = 4;
constexpr uint64_t kPcgFixedHeaderSize = 135;

// attributeMask bits of the file.
enum PcgAttributeBits : uint32_t {
  kPcgColour = 1,
  kPcgIntensity = 2,
  kPcgNormal = 4,
  kPcgCustom = 0x10,
};

struct PcgHeader {
  uint64_t fileId = 0;
  double min[3] = {};
  double max[3] = {};
  double centre[3] = {};
  int32_t cells[3] = {};
  double cellSize = 0;
  std::vector<int32_t> counts;  // one entry per cell in file order
  std::vector<int64_t> offsets;
  std::vector<float> densities;
  double unitFactor = 0;
  uint32_t attributeMask = 0;
};

// 135 + 16 n bytes for n cells.
inline uint64_t pcgHeaderSize(uint64_t cells) { return kPcgFixedHeaderSize + 16 * cells; }

// The file's attributeMask for the attributes that count (custom 8 is stored as 0x10).
uint32_t pcgAttributeMask(uint32_t attributes);

// The header's bytes; the tables must have one entry per cell.
std::vector<uint8_t> encodePcgHeader(const PcgHeader& header);

}  // namespace Orvane::PointCloudEngine
