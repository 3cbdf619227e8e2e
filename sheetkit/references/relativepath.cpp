/*
 * Relates paths to a base folder and classifies them, working on the text and asking the system
 * for full, long and current-directory forms. makeRelativePath first completes a partial path from
 * the base, then lets PathRelativePathToW find the steps between the two. relativePathStaysInRoot
 * relies on isRelativePath to pass plain absolute paths and counts folder depth for the rest.
 * Functions that rewrite a path do so in the caller's buffer, which must hold kPathBufferSize
 * units.
 */
#include "sheetkit/references/relativepath.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "sheetkit/strings/pathutil.h"
#include "win/crtfile.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/wstring.h"

namespace {

constexpr size_t kMaxPath = kPathBufferSize - 1;

// Copies text into a path buffer when it fits.
bool store(const std::u16string& text, WCHAR* buffer) {
  // Text that does not fit leaves the buffer untouched, so the caller's path is never cut short.
  if (text.size() > kMaxPath) return false;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return true;
}

std::u16string fullPath(const std::u16string& path) {
  WCHAR full[kPathBufferSize];
  const DWORD length = GetFullPathNameW(path.c_str(), kPathBufferSize, full, nullptr);
  return length > 0 && length < kPathBufferSize ? std::u16string(full) : std::u16string();
}

// The base folder: normalised, absolute and long; the current directory when
// none is given. Empty when there is none.
std::u16string baseFor(const WCHAR* baseFolder) {
  WCHAR normal[kPathBufferSize];
  makePath(normal, baseFolder, nullptr, nullptr);
  std::u16string base = normal;
  if (!base.empty()) {
    const std::u16string full = fullPath(base);
    if (!full.empty()) base = full;
  }
  if (!base.empty()) {
    WCHAR longForm[kPathBufferSize];
    const DWORD length = GetLongPathNameW(base.c_str(), longForm, kPathBufferSize - 1);
    // GetLongPathNameW returns 0 for a folder that does not exist; the base then stays in its full
    // form.
    if (length >= 1 && length < kPathBufferSize - 1) base = longForm;
    return base;
  }
  WCHAR current[kPathBufferSize];
  if (_wgetcwd(current, kPathBufferSize) == nullptr) return u"";
  makePath(normal, current, nullptr, nullptr);
  return normal;
}

}  // namespace

WCHAR* makeRelativePath(WCHAR* path, const WCHAR* baseFolder) {
  if (path == nullptr) return path;
  const size_t length = wcsnlen(path, kPathBufferSize);
  // A length above kMaxPath means that no terminator was found within the buffer, so the text is
  // left alone.
  if (length == 0 || length > kMaxPath) return path;
  const std::u16string base = baseFor(baseFolder);
  if (base.empty()) return path;

  std::u16string work(path, length);
  // This test comes before the one for a single backslash, which a UNC path would also meet.
  if (startsWithText(path, u"\\\\")) {
    // A UNC path is related as it is.
  } else if (work[0] == u'\\') {
    // A path from the root takes the base's root: \Proj\A1.dwg with base D:\Proj is a file on D:
    // and gives .\A1.dwg.
    WCHAR root[kPathBufferSize];
    pathRoot(base.c_str(), root);
    work = root + work;
  } else if (startsWithText(path, u".\\") || startsWithText(path, u"..\\") || splitFolder(path, nullptr) == 0) {
    // Bare names and dotted forms start at the base: ..\x.dwg from D:\Proj\Sub is completed to
    // D:\Proj\x.dwg and comes back as ..\x.dwg.
    std::u16string joined = base;
    if (joined.back() != u'\\') joined += u'\\';
    joined += work;
    const std::u16string full = fullPath(joined);
    work = full.empty() ? joined : full;
  }
  WCHAR relative[MAX_PATH];
  // PathRelativePathToW works with paths of at most MAX_PATH units, hence the size tests. The
  // directory flag on the base keeps its last part from being taken for a file name. If relating
  // fails, the buffer receives work, which may already be completed from the base.
  if (base.size() < MAX_PATH && work.size() < MAX_PATH &&
      PathRelativePathToW(relative, base.c_str(), FILE_ATTRIBUTE_DIRECTORY, work.c_str(), FILE_ATTRIBUTE_DIRECTORY)) {
    store(relative, path);
  } else {
    store(work, path);
  }
  return path;
}

bool isRelativePath(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return false;
  const std::u16string_view text(path);
  if (text == u"." || text == u"..") return true;
  // A .. step inside makes even a path with a drive count as relative, so that
  // relativePathStaysInRoot goes on to check D:\a\..\b.
  if (text.find(u"\\..\\") != std::u16string_view::npos) return true;
  if (text.find(u'\\') == std::u16string_view::npos) return true;
  if (text.size() >= 3 && text.substr(text.size() - 3) == u"\\..") return true;
  if (startsWithText(path, u".\\") || startsWithText(path, u"..\\")) return true;
  if (text[0] != u'\\') return false;
  return text.size() < 2 || text[1] != u'\\';
}

bool relativePathStaysInRoot(const WCHAR* path) {
  if (path == nullptr || path[0] == 0 || !isRelativePath(path)) return true;
  if (wcsnlen(path, kPathBufferSize) > kMaxPath) return false;
  WCHAR root[kPathBufferSize];
  std::u16string work = path;
  if (pathRoot(path, root) == 0) {
    WCHAR current[kPathBufferSize];
    const DWORD length = GetCurrentDirectoryW(kPathBufferSize, current);
    if (length == 0 || length >= kPathBufferSize) return false;
    WCHAR completed[kPathBufferSize];
    if (path[0] != u'\\') {
      makePath(completed, current, path, nullptr);
    } else {
      WCHAR currentRoot[kPathBufferSize];
      pathRoot(current, currentRoot);
      makePath(completed, currentRoot, path, nullptr);
    }
    if (pathRoot(completed, root) == 0) return false;
    work = completed;
  }
  // Steps are counted from behind the root, and backslashes left there are skipped, so the root
  // may end with one or not.
  std::u16string_view rest = std::u16string_view(work).substr(wcslen(root));
  while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
  if (rest.empty()) return true;
  // Depth is the number of folders below the root. For D:\Proj\..\..\x.dwg it goes to 1, back to
  // 0, and the second .. fails. The check is made at each step, so later folders cannot make up
  // for a climb.
  int depth = 0;
  for (;;) {
    const size_t sep = rest.find(u'\\');
    const std::u16string step(rest.substr(0, sep));
    if (_wcsicmp(step.c_str(), u"..") == 0) {
      if (depth == 0) return false;
      --depth;
    } else if (step != u".") {
      ++depth;
    }
    if (sep == std::u16string_view::npos) return true;
    rest.remove_prefix(sep + 1);
  }
}

bool startsWithText(const WCHAR* text, const WCHAR* prefix) {
  if (text == nullptr || prefix == nullptr || prefix[0] == 0) return false;
  const size_t length = wcslen(prefix);
  // wcsnlen stops at the prefix length, so a long text is not scanned to its end and a shorter one
  // fails.
  return wcsnlen(text, length) == length && wcsncmp(text, prefix, length) == 0;
}

WCHAR* makeLongPath(WCHAR* path) {
  if (path == nullptr || path[0] == 0) return path;
  WCHAR longForm[kPathBufferSize];
  const DWORD length = GetLongPathNameW(path, longForm, kPathBufferSize - 1);
  if (length >= 1 && length < kPathBufferSize - 1) store(longForm, path);
  return path;
}
