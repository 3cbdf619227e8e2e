// A drawing file over any bytes, read by the host stand-in's readDwgFile;
// what reads saves and reads again, and a failed read leaves nothing open.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "host/dbdatabase.h"
#include "standin/host/testing_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::wide(fuzz::writeScratch("input.dwg", data, size));
  OvDbDatabase db(false, true);
  if (db.readDwgFile(path.c_str()) == Vorn::eOK) {
    const std::u16string again = fuzz::wide(fuzz::scratchFolder() + "/again.dwg");
    if (db.saveAs(again.c_str(), false, OvDb::kDwgVersion31) != Vorn::eOK) std::abort();
    OvDbDatabase reread(false, true);
    if (reread.readDwgFile(again.c_str()) != Vorn::eOK) std::abort();
  }
  if (standin::host::test::openObjectCount() != 0) std::abort();
  return 0;
}
