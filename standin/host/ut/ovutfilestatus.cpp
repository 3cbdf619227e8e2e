// The utility library's file status over the Windows file API.
#include "host/ovutfilestatus.h"

#include <algorithm>
#include <string>

#include "win/fileapi.h"

namespace {

// Seconds since 1970 of a file time (100-nanosecond steps since 1601).
int64_t secondsOf(const FILETIME& time) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr int64_t kTicksTo1970 = 116444736000000000LL;
  // Times before 1970 come out negative; a file time of zero gives -11644473600.
  return (static_cast<int64_t>(ticks) - kTicksTo1970) / 10000000LL;
}

}  // namespace

bool OvUt::GetFileStatus(const WCHAR* fileName, OvUtFileStatus& status) {
  // The reset comes before any check, so a failed call leaves no values from an earlier file.
  status = OvUtFileStatus();
  if (fileName == nullptr || fileName[0] == u'\0') return false;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(fileName, GetFileExInfoStandard, &data)) return false;
  status.creationTime = secondsOf(data.ftCreationTime);
  status.modificationTime = secondsOf(data.ftLastWriteTime);
  status.accessTime = secondsOf(data.ftLastAccessTime);
  status.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // Only the low eight attribute bits are kept; higher ones, such as the reparse point bit 0x400,
  // are dropped.
  status.attribute = static_cast<uint8_t>(data.dwFileAttributes & 0xFF);
  const DWORD length = GetFullPathNameW(fileName, 260, status.fullName, nullptr);
  // Zero means failure, and 260 or more means the name did not fit. The name as given is then
  // used, cut to 259 units to leave room for the terminator.
  if (length == 0 || length >= 260) {
    const size_t copied = std::min<size_t>(std::char_traits<char16_t>::length(fileName), 259);
    std::copy(fileName, fileName + copied, status.fullName);
    status.fullName[copied] = u'\0';
  }
  return true;
}
