// The sheet-set link of a drawing file over any bytes: a drawing that reads
// has its link read, written twice and removed, after which no link is read;
// nothing stays open and nothing leaks, whatever the link holds (a second
// write may still change records that share one object).
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "host/dbdatabase.h"
#include "sheetkit/database/sheetlink.h"
#include "standin/host/db/files/testing_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::wide(fuzz::writeScratch("input.dwg", data, size));
  OvDbDatabase drawing(false, true);
  if (drawing.readDwgFile(path.c_str()) == Vorn::eOK) {
    OvString file, stored;
    ovsm::readSheetSetLink(&drawing, file, &stored);
    const OvDbHandle handle(0x2A);
    ovsm::writeSheetSetLink(&drawing, u"T:\\Sets\\Fuzz.dst", u"Layout1", &handle);
    ovsm::writeSheetSetLink(&drawing, u"T:\\Sets\\Fuzz.dst", u"Layout1", nullptr);
    ovsm::removeSheetSetLink(&drawing);
    if (ovsm::readSheetSetLink(&drawing, file, nullptr)) std::abort();
  }
  if (standin::host::test::openObjectCount() != 0) std::abort();
  return 0;
}
