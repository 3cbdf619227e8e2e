// The point readers the indexer reads scans through.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace Orvane::PointCloudEngine {

// Attributes a point source carries (getInfo) or a run asks for.
enum AttributeBits : uint32_t {
  kAttributeColour = 1,
  kAttributeIntensity = 2,
  kAttributeNormal = 4,
  kAttributeCustom = 8,
};

class IReader {
 public:
  virtual ~IReader() = default;
  virtual bool open(const WCHAR* path) = 0;
  virtual void close() = 0;
  // The box of the points, their number and the attributes the source carries.
  virtual bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) = 0;
  // Rewinds and reads the first point; false when there is none.
  virtual bool readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) = 0;
  // The following point; false at the end.
  virtual bool readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) = 0;
  virtual double unitFactor() = 0;
};

class IReader2 : public IReader {
 public:
  virtual bool readFirstEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue,
                           uint8_t& intensity, float& normalX, float& normalY, float& normalZ, uint8_t& custom) = 0;
  virtual bool readNextEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue,
                          uint8_t& intensity, float& normalX, float& normalY, float& normalZ, uint8_t& custom) = 0;
};

}  // namespace Orvane::PointCloudEngine
