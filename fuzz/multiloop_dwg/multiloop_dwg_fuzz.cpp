// A polygon's DWG record over any bytes, read through the memory filer (which
// refuses a value of another type than the one asked for, and reads past the
// end): once in the newer format, once in the older one, which also takes
// the gradient back from the round-trip sections. A polygon that read its
// record writes it out again.
#include <cstdint>
#include <vector>

#include "fuzz/multiloop_reading.h"
#include "multiloop/mpolygon.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::MemoryDwgFiler;

void readOnce(const std::vector<uint8_t>& bytes, OvDb::OvDbDwgVersion version) {
  MemoryDwgFiler filer(bytes, OvDb::kFileFiler, version);
  OvDbMPolygon polygon;
  if (polygon.dwgInFields(&filer) != Vorn::eOK) return;
  MemoryDwgFiler out(OvDb::kFileFiler, version);
  if (polygon.dwgOutFields(&out) != Vorn::eOK) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startMultiloop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  readOnce(bytes, OvDb::kDwgVersionCurrent);
  readOnce(bytes, OvDb::kDwgVersion23);
  return 0;
}
