// Splitting a path into drive, folder, name and extension, as the Windows C
// runtime's _wsplitpath_s does. No part of it touches the file system.
#include <cstring>

#include "win/wstring.h"

namespace {

struct Field {
  WCHAR* buffer;
  size_t size;
};

void clear(const Field (&fields)[4]) {
  for (const Field& p : fields) {
    if (p.buffer && p.size > 0) p.buffer[0] = 0;
  }
}

}  // namespace

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize, WCHAR* name,
                      size_t nameSize, WCHAR* ext, size_t extSize) {
  const Field fields[4] = {{drive, driveSize}, {dir, dirSize}, {name, nameSize}, {ext, extSize}};
  bool valid = path != nullptr;
  for (const Field& p : fields) valid = valid && (p.buffer == nullptr) == (p.size == 0);
  if (!valid) {
    clear(fields);
    errno = EINVAL;
    return EINVAL;
  }
  // Where each field starts in the path; the last entry is its end.
  const WCHAR* starts[5];
  starts[0] = path;
  starts[1] = path[0] && path[1] == u':' ? path + 2 : path;
  const WCHAR* afterSlash = nullptr;
  const WCHAR* dot = nullptr;
  const WCHAR* p = starts[1];
  for (; *p; ++p) {
    if (*p == u'\\' || *p == u'/') {
      afterSlash = p + 1;
    } else if (*p == u'.') {
      dot = p;
    }
  }
  starts[2] = afterSlash ? afterSlash : starts[1];
  starts[3] = dot && dot >= starts[2] ? dot : p;
  starts[4] = p;
  for (int i = 0; i < 4; ++i) {
    size_t length = static_cast<size_t>(starts[i + 1] - starts[i]);
    if (fields[i].buffer && length >= fields[i].size) {
      clear(fields);
      errno = ERANGE;
      return ERANGE;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (!fields[i].buffer) continue;
    size_t length = static_cast<size_t>(starts[i + 1] - starts[i]);
    std::memcpy(fields[i].buffer, starts[i], length * sizeof(WCHAR));
    fields[i].buffer[length] = 0;
  }
  return 0;
}

void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* name, WCHAR* ext) {
  _wsplitpath_s(path, drive, drive ? _MAX_DRIVE : 0, dir, dir ? _MAX_DIR : 0, name, name ? _MAX_FNAME : 0, ext,
                ext ? _MAX_EXT : 0);
}
