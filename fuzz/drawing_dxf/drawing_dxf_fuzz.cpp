// A DXF file over any bytes, read by the host stand-in's dxfIn; what reads
// is written as DXF and read again, and a failed read leaves nothing open.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "host/dbdatabase.h"
#include "standin/host/db/files/testing_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::wide(fuzz::writeScratch("input.dxf", data, size));
  OvDbDatabase db(false, true);
  if (db.dxfIn(path.c_str()) == Vorn::eOK) {
    const std::u16string again = fuzz::wide(fuzz::scratchFolder() + "/again.dxf");
    if (db.dxfOut(again.c_str(), 16, OvDb::kDwgVersion31) != Vorn::eOK) std::abort();
    OvDbDatabase reread(false, true);
    if (reread.dxfIn(again.c_str()) != Vorn::eOK) std::abort();
  }
  if (standin::host::test::openObjectCount() != 0) std::abort();
  return 0;
}
