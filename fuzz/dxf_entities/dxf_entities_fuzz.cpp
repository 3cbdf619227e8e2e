// DXF text over any bytes, read object by object by the drawing entities it
// names (lines, circles, arcs, ellipses, polylines, hatches, inserts...).
#include "fuzz/dxf_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::readDxfObjects(data, size);
  return 0;
}
