// A polygon's DXF record over any bytes, read as the text filer gives it:
// once in the newer format from a file, once in the older format through a
// bag filer (which reloads a changed pattern by name). A polygon that read
// its record writes it out again.
#include <cstdint>
#include <string>

#include "fuzz/multiloop_reading.h"
#include "multiloop/mpolygon.h"
#include "standin/host/db/testing_db.h"

namespace {

using standin::host::test::DxfTextFiler;

void readOnce(const std::string& text, OvDb::FilerType type, OvDb::OvDbDwgVersion version) {
  DxfTextFiler filer(text, type, version);
  OvString name;
  if (!filer.nextObject(name)) return;
  OvDbMPolygon polygon;
  if (polygon.dxfInFields(&filer) != Vorn::eOK) return;
  DxfTextFiler out(OvDb::kFileFiler, version);
  if (polygon.dxfOutFields(&out) != Vorn::eOK) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startMultiloop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  readOnce(text, OvDb::kFileFiler, OvDb::kDwgVersionCurrent);
  readOnce(text, OvDb::kBagFiler, OvDb::kDwgVersion23);
  return 0;
}
