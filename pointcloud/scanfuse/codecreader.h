// A codec's point reader presented as a reader of the tool. The codec's
// reader is held, not owned.
#pragma once

#include "pointcloud/scanfuse/indexerplugin.h"
#include "pointcloud/scanfuse/reader.h"

namespace Orvane::PointCloudEngine {

class CodecReader : public IReader2 {
 public:
  explicit CodecReader(CodecPointReader* reader) : reader_(reader) {}

  bool open(const WCHAR* path) override;
  void close() override { reader_->close(); }
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override;
  bool readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) override;
  bool readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) override;
  bool readFirstEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& intensity,
                   float& normalX, float& normalY, float& normalZ, uint8_t& custom) override;
  bool readNextEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& intensity,
                  float& normalX, float& normalY, float& normalZ, uint8_t& custom) override;
  double unitFactor() override { return 0; }

  // The intensity byte of a codec's intensity: value x 256, truncated toward
  // zero, low 8 bits.
  static uint8_t intensityByte(float intensity);

 private:
  CodecPointReader* reader_;
};

}  // namespace Orvane::PointCloudEngine
