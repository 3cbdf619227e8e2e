// The built-in reader of LAS files (public header of 227 bytes, point data
// formats 0 to 5, little-endian).
#pragma once

#include <cstdint>

#include "pointcloud/scanfuse/reader.h"
#include "pointcloud/scanfuse/recordfile.h"

namespace Orvane::PointCloudEngine {

class LasReader : public IReader2 {
 public:
  static constexpr int kHeaderSize = 227;
  static constexpr int kMaxRecordLength = 64;
  static constexpr int kRecordsPerRead = 1000;

  // Opens only a file that starts with "LASF", whose record length is at
  // least its point format's minimum and at most 64, whose point data starts
  // after the header, and whose scale factors, offsets and bounds are finite
  // and give coordinates within half the float range.
  bool open(const WCHAR* path) override;
  void close() override;
  // The header's box; the header's count of point records, limited to the
  // whole records the file holds.
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override;
  bool readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) override;
  bool readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) override;
  bool readFirstEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& intensity,
                   float& normalX, float& normalY, float& normalZ, uint8_t& custom) override;
  bool readNextEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& intensity,
                  float& normalX, float& normalY, float& normalZ, uint8_t& custom) override;
  double unitFactor() override { return 0; }

  // Smallest record length of a point data format.
  static int minimumRecordLength(int format);

 private:
  bool rewind();

  RecordFile file_;
  uint32_t pointOffset_ = 0;
  int format_ = 0;
  int recordLength_ = 0;
  int colourAt_ = -1;
  uint64_t count_ = 0;
  double scale_[3] = {};
  double offset_[3] = {};
  double min_[3] = {};
  double max_[3] = {};
  uint64_t recordsLeft_ = 0;
  bool wideIntensity_ = false;
  bool wideColour_ = false;
};

}  // namespace Orvane::PointCloudEngine
