/*
 * Finds files through the Win32 find functions and holds the path and text helpers that go with
 * it. findFileInFolders splits its list with splitDelimited and walks each folder's tree by
 * recursion, testing candidates with pathExists. The splitting, trimming and formatting functions
 * keep no state, and other sources use them on their own.
 */
#include "bundler/paths/filesearch.h"

#include <cstdarg>

#include "bundler/paths/pathtext.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/wstring.h"

namespace OvDwgDepends {

bool pathExists(const WCHAR* path) {
  if (path == nullptr || *path == 0) return false;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(path, &data);
  // Nothing was opened in this case, so there is no handle to close.
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

namespace {

// The folder's own file of that name, else the first hit below its
// sub-folders, depth first in the order the folder lists them.
std::u16string findInFolderTree(const std::u16string& folder, const WCHAR* name) {
  std::u16string candidate;
  makeFilePath(candidate, folder.c_str(), name, nullptr);
  // The folder's own file is tested before any listing, so it wins over every file below.
  if (pathExists(candidate.c_str())) return candidate;
  std::u16string pattern;
  makeFilePath(pattern, folder.c_str(), u"*.*", nullptr);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return {};
  std::u16string found;
  do {
    // In this loop continue goes on to the condition, so the next entry is still fetched. The dot
    // test also keeps out "." and "..", which would make the recursion endless.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || data.cFileName[0] == u'.') continue;
    std::u16string sub;
    makeFilePath(sub, folder.c_str(), data.cFileName, nullptr);
    found = findInFolderTree(sub, name);
  } while (found.empty() && FindNextFileW(find, &data));
  // Reached with or without a hit. The handle stays open while sub-folders are searched, one for
  // each level of depth.
  FindClose(find);
  return found;
}

}  // namespace

std::u16string findFileInFolders(const WCHAR* folderList, const WCHAR* name) {
  if (name == nullptr || *name == 0) return {};
  // An absolute name never uses the folder list.
  if (!PathIsRelativeW(name)) return pathExists(name) ? std::u16string(name) : std::u16string();
  std::vector<std::u16string> folders;
  splitDelimited(folderList, u";", folders);
  // One folder's whole tree is searched before the next folder, so a deep hit in the first beats a
  // direct one in the second. An empty or null list leaves nothing to loop over.
  for (const std::u16string& folder : folders) {
    std::u16string found = findInFolderTree(folder, name);
    if (!found.empty()) return found;
  }
  return {};
}

void composePathInFolder(const WCHAR* name, const WCHAR* folder, std::u16string& out) {
  std::u16string drive, dir, base, extension;
  if (!splitPathParts(name, drive, dir, base, extension)) {
    out.clear();
    return;
  }
  makeFilePath(out, folder, (base + extension).c_str(), nullptr);
}

bool splitPathParts(const WCHAR* path, std::u16string& drive, std::u16string& folder, std::u16string& name,
                    std::u16string& extension) {
  if (path == nullptr) return false;
  // The sizes include the terminator: three characters hold "C:" and its null. The results are
  // assigned only after the whole split succeeds, so a failure leaves the caller's strings alone.
  WCHAR driveBuffer[3] = {}, folderBuffer[256] = {}, nameBuffer[256] = {}, extensionBuffer[256] = {};
  if (_wsplitpath_s(path, driveBuffer, folderBuffer, nameBuffer, extensionBuffer) != 0) return false;
  drive = driveBuffer;
  folder = folderBuffer;
  name = nameBuffer;
  extension = extensionBuffer;
  return true;
}

void trimLeadingWhitespace(std::u16string& text) {
  size_t start = 0;
  while (start < text.size() && iswspace(text[start])) ++start;
  text.erase(0, start);
}

void trimWhitespace(std::u16string& text) {
  size_t end = text.size();
  while (end > 0 && iswspace(text[end - 1])) --end;
  // For a text of white space alone end has reached 0, so everything is erased here.
  text.erase(end);
  trimLeadingWhitespace(text);
}

int splitDelimited(const WCHAR* text, const WCHAR* delimiter, std::vector<std::u16string>& out) {
  if (delimiter == nullptr || *delimiter == 0) return -1;
  if (text == nullptr || *text == 0) return 0;
  const std::u16string rest(text);
  const std::u16string separator(delimiter);
  int count = 0;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t at = rest.find(separator, start);
    // The last segment has no delimiter after it, so the end of the text stands in for one.
    if (at == std::u16string::npos) at = rest.size();
    if (at > start) {
      out.push_back(rest.substr(start, at - start));
      ++count;
    }
    // Steps over the whole delimiter. After the last segment this puts start beyond the text and
    // ends the loop: for "a;b" start goes 0, 2, 4 with a length of 3.
    start = at + separator.size();
  }
  return count;
}

std::u16string formatBounded(size_t size, const WCHAR* format, ...) {
  std::u16string buffer(size, u'\0');
  va_list args;
  va_start(args, format);
  // size counts the terminator, so 260 leaves room for 259 characters of text.
  const int written = vswprintf_s(buffer.data(), size, format, args);
  va_end(args);
  if (written < 0) return {};
  buffer.resize(static_cast<size_t>(written));
  return buffer;
}

std::u16string formatText(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  // A va_list can be walked only once, so the measuring pass gets a copy and the original is left
  // for the formatting.
  va_list measure;
  va_copy(measure, args);
  const int length = _vscwprintf(format, measure);
  va_end(measure);
  std::u16string text;
  if (length > 0) {
    // One character more than measured, for the terminator; the resize below cuts it off again.
    text.assign(static_cast<size_t>(length) + 1, u'\0');
    const int written = vswprintf_s(text.data(), text.size(), format, args);
    text.resize(written < 0 ? 0 : static_cast<size_t>(written));
  }
  va_end(args);
  return text;
}

}  // namespace OvDwgDepends
