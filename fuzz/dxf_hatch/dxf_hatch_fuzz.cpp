// A hatch's DXF groups over any bytes: the hatch reads them from the first
// group on, and a hatch that read them writes them out again.
#include <string>

#include "fuzz/dxf_reading.h"
#include "host/dbhatch.h"
#include "standin/host/db/testing_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  standin::host::test::DxfTextFiler filer(std::string(reinterpret_cast<const char*>(data), size));
  OvDbHatch hatch;
  if (hatch.dxfIn(&filer) == Vorn::eOK) fuzz::writeBack(hatch);
  return 0;
}
