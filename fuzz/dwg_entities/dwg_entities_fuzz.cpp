// A drawing object's DWG record over any bytes: the first byte picks the
// object's class (lines, circles, arcs, ellipses, polylines, hatches...), the
// rest is read through the memory filer, which refuses a value of another
// type than the one asked for and reads past the end. An object that read
// its record writes it out again.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/dxf_reading.h"
#include "host/dbobject.h"
#include "host/rxclass.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/db/hatch/testing_hatch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  standin::host::test::setHatchLineLimit(10000);  // a dense pattern is refused sooner
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<OvRxClass*>& classes = fuzz::entityClasses();
  std::unique_ptr<OvDbObject> object(OvDbObject::cast(classes[data[0] % classes.size()]->create()));
  if (object == nullptr) __builtin_trap();
  standin::host::test::MemoryDwgFiler filer(std::vector<uint8_t>(data + 1, data + size), OvDb::kFileFiler);
  if (object->dwgInFields(&filer) != Vorn::eOK) return 0;
  standin::host::test::MemoryDwgFiler out;
  if (object->dwgOutFields(&out) != Vorn::eOK) __builtin_trap();
  return 0;
}
