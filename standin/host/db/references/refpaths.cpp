/*
 * Splits, joins and resolves Windows paths. The splitting and joining work on the text alone,
 * while fullPathOf and fileExists ask Windows and so depend on the current directory when given a
 * relative path.
 */
#include "standin/host/db/references/refpaths.h"

#include <vector>

#include "win/fileapi.h"

namespace standin::host::refs {

namespace {
bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
}  // namespace

bool isAbsolutePath(std::u16string_view path) {
  // The separator after the colon is required: "C:a.dwg" is relative to the current directory of
  // drive C and gives false.
  if (path.size() >= 3 && path[1] == u':' && isSeparator(path[2])) return true;
  return !path.empty() && isSeparator(path[0]);
}

std::u16string folderOf(std::u16string_view path) {
  const size_t last = path.find_last_of(u"\\/");
  if (last == std::u16string_view::npos) return u"";
  // The backslash is kept because "X:" alone would mean the current directory of that drive, not
  // its root.
  if (last == 2 && path[1] == u':') return std::u16string(path.substr(0, 3));
  return std::u16string(path.substr(0, last));
}

std::u16string fileNameOf(std::u16string_view path) {
  const size_t last = path.find_last_of(u"\\/:");
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return std::u16string(name);
  std::u16string joined(folder);
  if (!isSeparator(joined.back())) joined += u'\\';
  joined += name;
  return joined;
}

std::u16string fullPathOf(std::u16string_view path) {
  const std::u16string text(path);
  // With no buffer the call returns the size needed, including the ending zero; the second call
  // returns the length without it.
  const DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
  if (size == 0) return text;
  std::vector<WCHAR> buffer(size + 1);
  const DWORD length = GetFullPathNameW(text.c_str(), size + 1, buffer.data(), nullptr);
  // A length above size means the path grew between the two calls, for instance because the
  // current directory changed, so the buffer does not hold it.
  return length == 0 || length > size ? text : std::u16string(buffer.data(), length);
}

bool fileExists(std::u16string_view path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(std::u16string(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace standin::host::refs
