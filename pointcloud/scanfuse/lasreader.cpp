/*
 * Turns a LAS file into points. open checks the header and works out where records and colours
 * lie, rewind goes back to the first record, and readNextEx decodes one record for all four read
 * methods. A pass has to start with readFirst or readFirstEx, because recordsLeft_ is 0 after open
 * and only rewind sets it to the count.
 */
#include "pointcloud/scanfuse/lasreader.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace Orvane::PointCloudEngine {
namespace {

// Half the largest float: the difference of two coordinates within it is a
// float too.
constexpr double kMaxCoordinate = FLT_MAX / 2;

// Copies the value out because fields lie at odd offsets such as 105, where a direct load could be
// misaligned. The bytes keep their order, so the machine must be little-endian like the file.
template <class T>
T field(const uint8_t* data, size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

}  // namespace

// A format above 10 falls back to 20, so open can accept it, yet readNextEx gives none of its
// points. Format 10 needs 67 bytes, more than kMaxRecordLength, so it never opens.
int LasReader::minimumRecordLength(int format) {
  static constexpr int kMinimum[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  return (format >= 0 && format <= 10) ? kMinimum[format] : kMinimum[0];
}

bool LasReader::open(const WCHAR* path) {
  close();
  if (!file_.open(path)) return false;
  uint8_t header[kHeaderSize];
  bool valid = file_.readAt(0, header, kHeaderSize) == kHeaderSize && std::memcmp(header, "LASF", 4) == 0;
  if (valid) {
    pointOffset_ = field<uint32_t>(header, 96);
    format_ = header[104];
    recordLength_ = field<uint16_t>(header, 105);
    count_ = field<uint32_t>(header, 107);
    for (int axis = 0; axis < 3; ++axis) {
      scale_[axis] = field<double>(header, 131 + 8 * axis);
      offset_[axis] = field<double>(header, 155 + 8 * axis);
      // Each axis stores its maximum before its minimum, 16 bytes a pair: y has them at 195 and
      // 203.
      max_[axis] = field<double>(header, 179 + 16 * axis);
      min_[axis] = field<double>(header, 187 + 16 * axis);
      valid = valid && std::isfinite(scale_[axis]) && std::isfinite(offset_[axis]) && std::isfinite(max_[axis]) &&
              std::isfinite(min_[axis]);
    }
    // The minimum also keeps the later division by recordLength_ away from zero and the fields
    // decoded by readNextEx inside the record.
    valid = valid && recordLength_ <= kMaxRecordLength && recordLength_ >= minimumRecordLength(format_);
    // Point data begins after the header, whose own size field counts too.
    valid = valid && pointOffset_ >= kHeaderSize && pointOffset_ >= field<uint16_t>(header, 94);
    // Every coordinate a record can give, and the header's box, lie where a
    // point's offset from the grid's centre can be stored (a float).
    for (int axis = 0; axis < 3 && valid; ++axis) {
      // A raw coordinate is at most 2^31 in size: scale 0.01 and offset 1000 reach 21475836.48.
      const double reach = std::fabs(scale_[axis]) * 2147483648.0 + std::fabs(offset_[axis]);
      valid = reach <= kMaxCoordinate && std::fabs(min_[axis]) <= kMaxCoordinate &&
              std::fabs(max_[axis]) <= kMaxCoordinate;
    }
  }
  if (valid) {
    // Where the colour lies in a record, -1 for none.
    colourAt_ = -1;
    if (format_ == 2 && recordLength_ > 25) colourAt_ = 20;
    if ((format_ == 3 || format_ == 5) && recordLength_ > 33) colourAt_ = 28;
    int64_t size = file_.size();
    // A file that ends before its point data would give a negative difference, huge once unsigned,
    // so it counts as 0 records.
    uint64_t present = size > int64_t(pointOffset_) ? uint64_t(size - pointOffset_) / uint64_t(recordLength_) : 0;
    if (count_ > present) count_ = present;
  }
  if (!valid) close();
  return valid;
}

void LasReader::close() {
  file_.close();
  recordsLeft_ = 0;
}

bool LasReader::getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) {
  for (int axis = 0; axis < 3; ++axis) {
    min[axis] = min_[axis];
    max[axis] = max_[axis];
  }
  count = count_;
  if (format_ <= 1) {
    attributes = kAttributeIntensity | kAttributeCustom;
  } else if (format_ <= 5) {
    attributes = kAttributeColour | kAttributeIntensity | kAttributeCustom;
  } else {
    attributes = 0;
  }
  return true;
}

// Clearing the flags lets a second pass give the same values as the first. recordsLeft_ stays 0
// until startRecords succeeds, so a failed start leaves nothing to read.
bool LasReader::rewind() {
  wideIntensity_ = wideColour_ = false;
  recordsLeft_ = 0;
  if (!file_.startRecords(pointOffset_, size_t(recordLength_), kRecordsPerRead)) return false;
  recordsLeft_ = count_;
  return true;
}

bool LasReader::readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) {
  return rewind() && readNext(x, y, z, red, green, blue);
}

bool LasReader::readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) {
  uint8_t intensity, custom;
  float nx, ny, nz;
  return readNextEx(x, y, z, red, green, blue, intensity, nx, ny, nz, custom);
}

bool LasReader::readFirstEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue,
                            uint8_t& intensity, float& normalX, float& normalY, float& normalZ, uint8_t& custom) {
  return rewind() && readNextEx(x, y, z, red, green, blue, intensity, normalX, normalY, normalZ, custom);
}

bool LasReader::readNextEx(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue,
                           uint8_t& intensity, float& normalX, float& normalY, float& normalZ, uint8_t& custom) {
  if (format_ > 5 || recordsLeft_ == 0) return false;
  const uint8_t* record = file_.nextRecord();
  if (!record) {
    recordsLeft_ = 0;
    return false;
  }
  --recordsLeft_;
  x = field<int32_t>(record, 0) * scale_[0] + offset_[0];
  y = field<int32_t>(record, 4) * scale_[1] + offset_[1];
  z = field<int32_t>(record, 8) * scale_[2] + offset_[2];
  unsigned rawIntensity = field<uint16_t>(record, 12);
  // Once a value above 255 is seen, the high byte is used to the end of the pass: 100, 0x1234,
  // 0x50 become 100, 0x12, 0.
  if (rawIntensity > 255) wideIntensity_ = true;
  intensity = uint8_t(wideIntensity_ ? rawIntensity >> 8 : rawIntensity);
  custom = record[15] & 0x1f;
  normalX = normalY = normalZ = 0;

  unsigned rgb[3] = {0, 0, 0};
  if (colourAt_ >= 0) {
    // All three components are looked at before one is shifted, so a single wide one switches its
    // whole point: 10, 300, 20 become 0, 1, 0.
    for (int i = 0; i < 3; ++i) {
      rgb[i] = field<uint16_t>(record, size_t(colourAt_ + 2 * i));
      if (rgb[i] > 255) wideColour_ = true;
    }
    for (unsigned& component : rgb) {
      if (wideColour_) component >>= 8;
      if (component > 254) component = 255;
    }
  }
  red = uint8_t(rgb[0]);
  green = uint8_t(rgb[1]);
  blue = uint8_t(rgb[2]);
  return true;
}

}  // namespace Orvane::PointCloudEngine
