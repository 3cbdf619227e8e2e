// The thumbnail refresh before a save in an older release.
#include "bundler/package/preview.h"

#include "host/dballoc.h"
#include "host/dbdatabase.h"
#include "win/wingdi.h"

namespace bundler {

int refreshPreview(OvDbDatabase* database) {
  if (database == nullptr) return Vorn::eNullObjectPointer;
  const WCHAR* fileName = nullptr;
  if (const Vorn::ErrorStatus named = database->getFilename(fileName); named != Vorn::eOK) return named;
  BITMAPINFO* preview = nullptr;
  // The preview is looked up by file name, not taken from the open database; a failed read returns
  // here, before the database's current thumbnail is touched.
  const Vorn::ErrorStatus read = ovdbGetPreviewBitmap(fileName, preview);
  if (read != Vorn::eOK) return read;
  const Vorn::ErrorStatus set = database->setThumbnailBitmap(preview);
  // Freed whether or not the set succeeded, so its status is kept first and returned afterwards.
  ovdbFree(preview);
  return set;
}

}  // namespace bundler
