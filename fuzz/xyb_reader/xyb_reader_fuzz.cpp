// The XYB reader over any bytes: open, describe, and the points read; the
// count described is the count read.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "pointcloud/scanfuse/xybreader.h"

using Orvane::PointCloudEngine::XYBReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path = fuzz::wide(fuzz::writeScratch("scan.xyb", data, size));
  XYBReader reader;
  if (!reader.open(path.c_str())) return 0;
  double min[3], max[3];
  uint64_t count = 0;
  int32_t attributes = 0;
  bool described = reader.getInfo(min, max, count, attributes);
  uint64_t read = 0;
  double x, y, z;
  uint8_t r, g, b;
  for (bool more = reader.readFirst(x, y, z, r, g, b); more; more = reader.readNext(x, y, z, r, g, b)) ++read;
  if (described && read != count) __builtin_trap();
  reader.close();
  return 0;
}
