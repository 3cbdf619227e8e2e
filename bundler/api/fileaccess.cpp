// The accessors of a dependency record that ask the file system (existence,
// time, size), and a drawing record's dependents.
#include <ctime>

#include "bundler/api/dwgdependsimp.h"
#include "bundler/depends/fileimp.h"
#include "bundler/dwgdepends.h"
#include "com/comerror.h"
#include "win/fileapi.h"
#include "win/system.h"

namespace OvDwgDepends {

namespace {

// Opens the file without access rights, as a query of its times and size.
HANDLE openForQuery(const std::u16string& name) {
  if (name.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool File::fileExists() const { return mImp && GetFileAttributesW(mImp->fileName.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool File::lastModifiedTime(int64_t& time) const {
  if (!mImp) return false;
  HANDLE file = openForQuery(mImp->fileName);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME written{};
  const BOOL read = GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  if (!read) return false;
  FILETIME local{};
  SYSTEMTIME fields{};
  if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &fields)) {
    _com_issue_error(E_INVALIDARG);
  }
  if (fields.wYear < 1900) {
    time = 0;
    return true;
  }
  std::tm calendar{};
  calendar.tm_year = fields.wYear - 1900;
  calendar.tm_mon = fields.wMonth - 1;
  calendar.tm_mday = fields.wDay;
  calendar.tm_hour = fields.wHour;
  calendar.tm_min = fields.wMinute;
  calendar.tm_sec = fields.wSecond;
  calendar.tm_isdst = -1;  // daylight saving left to the runtime
  time = _mktime64(&calendar);
  return true;
}

int32_t File::fileSize() const {
  if (!mImp) return 0;
  HANDLE file = openForQuery(mImp->fileName);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  CloseHandle(file);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  // A size that a signed 32-bit value cannot hold is reported as its largest
  // value, never as its wrapped low bits.
  if (high != 0 || low > 0x7FFFFFFFu) return 0x7FFFFFFF;
  return static_cast<int32_t>(low);
}

bool DwgFile::getDependents(std::vector<File*>& out, bool recursive) const {
  if (!mImp) return false;
  collectDependents(*this, out, recursive);
  return true;
}

}  // namespace OvDwgDepends
