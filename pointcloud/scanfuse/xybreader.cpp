/*
 * Reads points from a binary scan file: four text lines, four skipped bytes, then fixed-size
 * records of three doubles and a 16-bit reflectance. open validates the header, readFirst returns
 * to the first record and readNext goes on from there. getInfo scans the whole file on its first
 * call and keeps the result until close. All of them share one file position, so that first scan
 * displaces a reading in progress.
 */
#include "pointcloud/scanfuse/xybreader.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Orvane::PointCloudEngine {
namespace {

constexpr const char* kLineStarts[4] = {"# FARO XYZ binary format ", "ScanPosition ", "Rows ", "Cols "};

bool startsWithNoCase(const std::string& line, const char* start) {
  size_t length = std::strlen(start);
  if (line.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(line[i]) != lower(start[i])) return false;
  }
  return true;
}

double doubleAt(const uint8_t* record, size_t offset) {
  double value;
  // Copied bytewise because a record need not be aligned for a double.
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

}  // namespace

bool XYBReader::open(const WCHAR* path) {
  close();
  return file_.open(path) && checkHeader();
}

void XYBReader::close() {
  file_.close();
  described_ = false;
}

bool XYBReader::checkHeader() {
  bool valid = file_.seek(0);
  int64_t position = 0;
  for (int line = 0; valid && line < 4; ++line) {
    std::string text;
    while (true) {
      char c;
      // The length limit stops the search for a line end early in a file that is not of this
      // format.
      if (file_.read(&c, 1) != 1 || int(text.size()) > kMaxLineLength) {
        valid = false;
        break;
      }
      ++position;
      if (c == '\n') break;
      text.push_back(c);
    }
    valid = valid && int(text.size()) <= kMaxLineLength && startsWithNoCase(text, kLineStarts[line]);
  }
  uint8_t skipped[4];
  valid = valid && file_.read(skipped, 4) == 4;
  if (!valid) {
    close();
    return false;
  }
  // position counts the line ends too: four lines of 60 bytes in all put the first record at 64.
  headerEnd_ = position + 4;
  return file_.startRecords(headerEnd_, kRecordSize, kRecordsPerRead);
}

const uint8_t* XYBReader::nextPoint(double& x, double& y, double& z) {
  while (const uint8_t* record = file_.nextRecord()) {
    x = doubleAt(record, 0);
    y = doubleAt(record, 8);
    z = doubleAt(record, 16);
    // Drops points at exactly the origin; a single zero coordinate is kept.
    if (x == 0 && y == 0 && z == 0) continue;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    return record;
  }
  return nullptr;
}

bool XYBReader::getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) {
  if (!described_) {
    if (!file_.isOpen() || !file_.startRecords(headerEnd_, kRecordSize, kRecordsPerRead)) return false;
    for (int axis = 0; axis < 3; ++axis) {
      // Any point inside ±1e30 replaces these start values. Without points, min stays above max
      // and count is 0.
      min_[axis] = 1e30;
      max_[axis] = -1e30;
    }
    count_ = 0;
    double point[3];
    while (nextPoint(point[0], point[1], point[2])) {
      for (int axis = 0; axis < 3; ++axis) {
        if (point[axis] < min_[axis]) min_[axis] = point[axis];
        if (point[axis] > max_[axis]) max_[axis] = point[axis];
      }
      ++count_;
    }
    described_ = true;
  }
  for (int axis = 0; axis < 3; ++axis) {
    min[axis] = min_[axis];
    max[axis] = max_[axis];
  }
  count = count_;
  attributes = kAttributeColour;
  return true;
}

bool XYBReader::readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) {
  // checkHeader seeks to the start again, which makes this a rewind.
  return file_.isOpen() && checkHeader() && readNext(x, y, z, red, green, blue);
}

bool XYBReader::readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue) {
  const uint8_t* record = nextPoint(x, y, z);
  if (!record) return false;
  uint16_t reflectance;
  std::memcpy(&reflectance, record + 24, sizeof reflectance);
  // Reflectance becomes a grey value: 1500 / 7.5 gives 200 for all three channels.
  red = green = blue = uint8_t(static_cast<int>(reflectance / 7.5) & 0xff);
  return true;
}

}  // namespace Orvane::PointCloudEngine
