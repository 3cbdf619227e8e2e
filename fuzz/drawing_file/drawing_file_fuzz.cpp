// A drawing file over any bytes, read by the host stand-in's readDwgFile;
// what reads saves and reads again, a failed read leaves nothing open, and
// the preview read alone agrees with the thumbnail of a whole read.
#include <cstdlib>
#include <cstring>

#include "host/dballoc.h"
#include "win/wingdi.h"

#include "fuzz/fuzz_support.h"
#include "host/dbdatabase.h"
#include "standin/host/db/files/testing_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::wide(fuzz::writeScratch("input.dwg", data, size));
  OvDbDatabase db(false, true);
  BITMAPINFO* preview = nullptr;
  const Vorn::ErrorStatus previewStatus = ovdbGetPreviewBitmap(path.c_str(), preview);
  if ((previewStatus == Vorn::eOK) != (preview != nullptr)) std::abort();
  if (db.readDwgFile(path.c_str()) == Vorn::eOK) {
    const void* thumbnail = db.thumbnailBitmap();
    if ((thumbnail != nullptr) != (previewStatus == Vorn::eOK)) std::abort();
    if (thumbnail != nullptr && std::memcmp(thumbnail, preview, sizeof(BITMAPINFOHEADER)) != 0) std::abort();
    const std::u16string again = fuzz::wide(fuzz::scratchFolder() + "/again.dwg");
    if (db.saveAs(again.c_str(), false, OvDb::kDwgVersion31) != Vorn::eOK) std::abort();
    OvDbDatabase reread(false, true);
    if (reread.readDwgFile(again.c_str()) != Vorn::eOK) std::abort();
  }
  ovdbFree(preview);
  if (standin::host::test::openObjectCount() != 0) std::abort();
  return 0;
}
