/*
 * Keeps one temporary file name together with an ownership flag, and deletes the file only while
 * isValid accepts both. assign and create fill the name, release drops it without touching the
 * disk, and remove does the deletion, also when the destructor calls it.
 */
#include "sheetkit/strings/tempname.h"

#include "sheetkit/strings/knownfolders.h"
#include "win/fileapi.h"

TempFileName::~TempFileName() { remove(); }

bool TempFileName::isValid() const { return mOwned && mName[0] != 0 && validatePath(mName, 0) == 0; }

bool TempFileName::assign(const WCHAR* path) {
  release();
  // isValid tests mOwned too, so the flag must be set before the check.
  mOwned = true;
  makePath(mName, path, nullptr, nullptr);
  if (isValid()) return true;
  release();
  return false;
}

void TempFileName::release() {
  mOwned = false;
  mName[0] = 0;
}

bool TempFileName::remove() {
  if (!isValid()) return false;
  // DeleteFileW refuses a read-only file, so the attribute is cleared first.
  SetFileAttributesW(mName, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(mName);
  return GetFileAttributesW(mName) == INVALID_FILE_ATTRIBUTES;
}

bool TempFileName::create(const WCHAR* folder, const WCHAR* prefix, unsigned unique) {
  mName[0] = 0;
  OmString where(folder);
  if (where.isEmpty()) where = tempFolderPath();
  if (where.isEmpty()) where = u".";
  WCHAR name[kPathBufferSize] = {};
  if (GetTempFileNameW(where.c_str(), prefix, unique, name) != 0) makePath(mName, name, nullptr, nullptr);
  mOwned = mName[0] != 0;
  return mOwned;
}
