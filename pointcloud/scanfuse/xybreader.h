// The built-in reader of binary XYB scans: four text lines, 4 skipped bytes,
// then records of x, y, z (doubles) and a 16-bit reflectance.
#pragma once

#include <cstdint>

#include "pointcloud/scanfuse/reader.h"
#include "pointcloud/scanfuse/recordfile.h"

namespace Orvane::PointCloudEngine {

class XYBReader : public IReader {
 public:
  static constexpr int kRecordSize = 26;
  static constexpr int kMaxLineLength = 63;
  static constexpr int kRecordsPerRead = 1000;

  bool open(const WCHAR* path) override;
  void close() override;
  // Box and count of the records that are not at (0, 0, 0) nor have a
  // coordinate that is not finite; the file is read once, at the first call.
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override;
  bool readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) override;
  bool readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) override;
  double unitFactor() override { return 3.280839895013124; }

 private:
  // Reads the four header lines and the 4 skipped bytes from offset 0; the
  // reader is closed when they are not as expected.
  bool checkHeader();
  // The next record that counts, or null at the end.
  const uint8_t* nextPoint(double& x, double& y, double& z);

  RecordFile file_;
  int64_t headerEnd_ = 0;
  bool described_ = false;
  double min_[3] = {};
  double max_[3] = {};
  uint64_t count_ = 0;
};

}  // namespace Orvane::PointCloudEngine
