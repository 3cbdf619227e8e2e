/*
 * Puts a codec's point reader behind the tool's reader interface. Each call goes straight to the
 * codec's reader, and the two Ex reads also turn its float intensity into a byte. The plain reads
 * run through the Ex reads and drop the extra attributes, so both kinds advance the same codec
 * reader.
 */
#include "pointcloud/scanfuse/codecreader.h"

#include <cmath>

namespace Orvane::PointCloudEngine {

uint8_t CodecReader::intensityByte(float intensity) {
  // 0.5 gives 128, 1.5 gives 384 and so 128 again, and -0.25 gives -64, which becomes 192. The
  // wrap is done in double because converting an out-of-range double to an integer is undefined.
  double scaled = std::trunc(double(intensity) * 256);
  if (!std::isfinite(scaled)) return 0;
  double low = std::fmod(scaled, 256.0);
  if (low < 0) low += 256;
  return static_cast<uint8_t>(low);
}

bool CodecReader::open(const WCHAR* path) {
  if (reader_->open(path)) return true;
  // A failed open also closes the codec's reader, so nothing it took before failing stays held.
  reader_->close();
  return false;
}

bool CodecReader::getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) {
  reader_->getInfo(min, max, count, attributes);
  return true;
}

bool CodecReader::readFirstEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue,
                              uint8_t& intensity, float& normalX, float& normalY, float& normalZ, uint8_t& custom) {
  // Starts at 0 so that a read which fails without setting it yields intensity 0, not an
  // indeterminate value.
  float value = 0;
  bool read = reader_->readFirst(x, y, z, red, green, blue, custom, value, normalX, normalY, normalZ);
  intensity = intensityByte(value);
  return read;
}

bool CodecReader::readNextEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue,
                             uint8_t& intensity, float& normalX, float& normalY, float& normalZ, uint8_t& custom) {
  float value = 0;
  bool read = reader_->readNext(x, y, z, red, green, blue, custom, value, normalX, normalY, normalZ);
  intensity = intensityByte(value);
  return read;
}

bool CodecReader::readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) {
  uint8_t intensity, custom;
  float nx, ny, nz;
  return readFirstEx(x, y, z, red, green, blue, intensity, nx, ny, nz, custom);
}

bool CodecReader::readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) {
  uint8_t intensity, custom;
  float nx, ny, nz;
  return readNextEx(x, y, z, red, green, blue, intensity, nx, ny, nz, custom);
}

}  // namespace Orvane::PointCloudEngine
