/*
 * Makes a uniquely named work file that vanishes with its handle.
 */
#include "pointcloud/scanfuse/tempfile.h"

#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

HANDLE createWorkFile(const WCHAR* prefix) {
  WCHAR folder[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return INVALID_HANDLE_VALUE;
  WCHAR name[MAX_PATH];
  if (GetTempFileNameW(folder, prefix, 0, name) == 0) return INVALID_HANDLE_VALUE;
  // GetTempFileNameW has already created the empty file, hence CREATE_ALWAYS here and the explicit
  // delete when opening fails.
  HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) DeleteFileW(name);
  return file;
}

}  // namespace Orvane::PointCloudEngine
