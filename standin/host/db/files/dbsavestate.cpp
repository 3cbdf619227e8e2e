// What a database keeps about its file beyond its objects: the thumbnail
// that saves write as the file's preview, the header values of field
// evaluation and save fidelity, and the count of changes since the drawing
// was read or saved.
#include <cstring>
#include <vector>

#include "host/dballoc.h"
#include "host/dbdatabase.h"
#include "standin/host/db/files/dbfileformat.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/app/drawingstate.h"
#include "win/fileapi.h"
#include "win/wingdi.h"

namespace standin::host::db {

// Measures and keeps the bitmap a database carries, hands out previews straight from files, and
// holds the counters and header values beside them. The size worked out here is both the test of a
// bitmap, with 0 for a refused one, and the number of bytes setThumbnailBitmap copies. countChange
// and setFieldEvaluationFlags raise the one count that modificationState returns.
size_t bitmapSize(const void* bitmap) {
  if (bitmap == nullptr) return 0;
  BITMAPINFOHEADER header;
  // Copied because the pointer may be unaligned. No length is passed, so the caller must supply a
  // complete bitmap.
  std::memcpy(&header, bitmap, sizeof header);
  if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biPlanes != 1 || header.biWidth > 4096 || header.biHeight > 4096 || header.biHeight < -4096)
    return 0;
  // A negative height marks rows stored from the top down; -3 counts as 3 rows.
  const uint64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  uint64_t colours = header.biClrUsed;
  switch (header.biBitCount) {
    case 1:
    case 4:
    case 8:
      // Zero means a full palette: 8 bits give 256 entries of four bytes.
      if (colours == 0) colours = uint64_t{1} << header.biBitCount;
      if (colours > (uint64_t{1} << header.biBitCount)) return 0;
      break;
    case 16:
    case 24:
    case 32:
      if (colours > 256) return 0;
      break;
    default:
      return 0;
  }
  if (header.biCompression != BI_RGB) return 0;
  // Rows are padded to four bytes.
  const uint64_t row = (static_cast<uint64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  const uint64_t pixels = row * height;
  if (header.biSizeImage != 0 && header.biSizeImage != pixels) return 0;
  return static_cast<size_t>(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + pixels);
}

void countChange(const OvDbObject* object) {
  OvDbStub* stub = OvDbObjectAccess::stub(object);
  if (stub != nullptr && stub->database != nullptr && stub->database->impl() != nullptr)
    ++stub->database->impl()->modifications;
}

}  // namespace standin::host::db

Vorn::ErrorStatus OvDbDatabase::setThumbnailBitmap(void* bitmap) {
  if (bitmap == nullptr) {
    mImpl->thumbnail.clear();
    return Vorn::eOK;
  }
  const size_t size = standin::host::db::bitmapSize(bitmap);
  // A refused bitmap leaves the earlier thumbnail in place.
  if (size == 0) return Vorn::eInvalidInput;
  const auto* bytes = static_cast<const uint8_t*>(bitmap);
  mImpl->thumbnail.assign(bytes, bytes + size);
  return Vorn::eOK;
}

// The pointer leads into the database's own vector: callers must not free it, and setting another
// thumbnail can invalidate it.
void* OvDbDatabase::thumbnailBitmap() const { return mImpl->thumbnail.empty() ? nullptr : mImpl->thumbnail.data(); }

bool OvDbDatabase::retainOriginalThumbnailBitmap() const { return mImpl->retainThumbnail; }
void OvDbDatabase::setRetainOriginalThumbnailBitmap(bool retain) { mImpl->retainThumbnail = retain; }

uint8_t OvDbDatabase::fieldEvaluationFlags() const { return mImpl->fieldEvaluation; }

Vorn::ErrorStatus OvDbDatabase::setFieldEvaluationFlags(uint8_t flags) {
  // Setting the value already held is no change.
  if (flags != mImpl->fieldEvaluation) ++mImpl->modifications;
  mImpl->fieldEvaluation = flags;
  return Vorn::eOK;
}

int OvDbDatabase::modificationState() const { return mImpl->modifications; }
int16_t OvDbDatabase::storedSaveFidelity() const { return mImpl->saveFidelity; }

Vorn::ErrorStatus ovdbGetPreviewBitmap(const WCHAR* fileName, BITMAPINFO*& preview) {
  // Cleared first, so that each failure below returns null. On success the caller owns the block
  // and releases it with ovdbFree.
  preview = nullptr;
  if (fileName == nullptr || fileName[0] == u'\0') return Vorn::eInvalidInput;
  std::vector<uint8_t> bytes;
  Vorn::ErrorStatus status =
      standin::host::db::readWholeFile(fileName, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, bytes);
  if (status != Vorn::eOK) return status;
  std::vector<uint8_t> bitmap;
  status = standin::host::db::readPreviewBytes(bytes, bitmap);
  if (status != Vorn::eOK) return status;
  void* block = ovdbAlloc(bitmap.size());
  if (block == nullptr) return Vorn::eOutOfMemory;
  std::memcpy(block, bitmap.data(), bitmap.size());
  preview = static_cast<BITMAPINFO*>(block);
  return Vorn::eOK;
}

Vorn::ErrorStatus ovdbiForceUndo(OvDbDatabase* database) {
  if (database == nullptr) return Vorn::eNullObjectPointer;
  standin::host::db::recordForcedUndo(database->impl()->runtimeId);
  return Vorn::eOK;
}
