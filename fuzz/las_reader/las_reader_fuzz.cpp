// The LAS reader over any bytes: open, describe, and every point read twice
// (the second pass must give the same points).
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pointcloud/scanfuse/lasreader.h"

using Orvane::PointCloudEngine::LasReader;

namespace {
// The normals are read but have no field here, so the comparison of the two passes does not cover
// them.
struct Point {
  double x, y, z;
  uint8_t r, g, b, intensity, custom;
  bool operator==(const Point&) const = default;
};

std::vector<Point> readAll(LasReader& reader) {
  std::vector<Point> points;
  // Zeroed once and reused for every point: a field the reader does not set holds zero or the
  // previous point's value, never an indeterminate one.
  Point p{};
  float nx, ny, nz;
  for (bool more = reader.readFirstEx(p.x, p.y, p.z, p.r, p.g, p.b, p.intensity, nx, ny, nz, p.custom); more;
       more = reader.readNextEx(p.x, p.y, p.z, p.r, p.g, p.b, p.intensity, nx, ny, nz, p.custom))
    points.push_back(p);
  return points;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path = fuzz::wide(fuzz::writeScratch("scan.las", data, size));
  LasReader reader;
  if (!reader.open(path.c_str())) return 0;
  double min[3], max[3];
  uint64_t count = 0;
  int32_t attributes = 0;
  if (!reader.getInfo(min, max, count, attributes)) __builtin_trap();
  std::vector<Point> first = readAll(reader);
  // The described count is an upper bound: with a count of 5, 3 points pass and 6 trap.
  if (first.size() > count) __builtin_trap();
  // The reader stays open between passes, so readFirstEx has to start over from the first point.
  if (readAll(reader) != first) __builtin_trap();
  reader.close();
  return 0;
}
