// One point as spill files and the PCG file store it: 20 bytes, little-endian.
#pragma once

#include <bit>
#include <cstdint>

namespace Orvane::PointCloudEngine {

struct CellPoint {
  float x;  // minus the grid centre
  float y;
  float z;
  uint32_t colour;  // blue bits 0-7, green 8-15, red 16-23, intensity 24-31
  uint16_t normal;  // normal id, 4095 for none
  uint8_t custom;
  uint8_t padding;  // always 0
};
static_assert(sizeof(CellPoint) == 20, "CellPoint is the 20-byte record of the file formats");
static_assert(std::endian::native == std::endian::little, "records are stored as they lie in memory");

constexpr uint32_t packColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t intensity) {
  return uint32_t{blue} | uint32_t{green} << 8 | uint32_t{red} << 16 | uint32_t{intensity} << 24;
}

}  // namespace Orvane::PointCloudEngine
