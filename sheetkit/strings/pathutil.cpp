/*
 * Joins, splits, edits and checks Windows paths held in buffers of kPathBufferSize code units. The
 * public functions mostly bring a caller's text in through input, work on local strings and write
 * back through output, so null and overlong text are largely settled in these two places. join and
 * split carry the work: makePath uses the first, the part queries the second, and the replace
 * functions run both through rebuild. pathIsRoot, the lookups and validatePath with flags also ask
 * the file system.
 */
#include "sheetkit/strings/pathutil.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "win/wstring.h"

namespace {

constexpr size_t kMaxPath = kPathBufferSize - 1;

bool isSep(WCHAR c) { return c == u'\\' || c == u'/'; }
bool isAsciiLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A caller's text, or nothing when it is null or longer than a path buffer
// holds (ok is then false for the long text).
std::u16string_view input(const WCHAR* text, bool& ok) {
  ok = true;
  if (text == nullptr) return {};
  // The bound stops the scan after kPathBufferSize units even if no terminator comes. The view
  // returned below points into the caller's memory and goes stale once that buffer is written.
  const size_t length = wcsnlen(text, kPathBufferSize);
  if (length > kMaxPath) {
    ok = false;
    return {};
  }
  return std::u16string_view(text, length);
}

std::u16string_view input(const WCHAR* text) {
  bool ok = true;
  return input(text, ok);
}

// Copies text and its terminator into a path buffer; the length.
int output(std::u16string_view text, WCHAR* destination) {
  // Overlong text is written as an empty one, not cut off. A null destination just asks for the
  // length.
  if (text.size() > kMaxPath) text = {};
  if (destination != nullptr) {
    std::copy(text.begin(), text.end(), destination);
    destination[text.size()] = 0;
  }
  return static_cast<int>(text.size());
}

bool endsWith(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void normalize(std::u16string& path) {
  if (path.empty()) return;
  std::u16string lower(path, 0, std::min<size_t>(path.size(), kPathBufferSize));
  for (auto& c : lower) c = towlower(c);
  if (lower.find(u"file:///") != std::u16string::npos || lower.find(u"http://") != std::u16string::npos) return;
  std::replace(path.begin(), path.end(), u'/', u'\\');
}

void stripUrl(std::u16string& path) {
  const size_t at = path.find(u"file:///");
  if (at == std::u16string::npos) return;
  path.erase(at, 8);
  std::replace(path.begin(), path.end(), u'/', u'\\');
}

// makePath's join; false when a part or the result is longer than 1023 code
// units.
bool join(const WCHAR* folder, const WCHAR* name, const WCHAR* extension, std::u16string& out) {
  bool okFolder, okName, okExtension;
  std::u16string f(input(folder, okFolder)), n(input(name, okName)), e(input(extension, okExtension));
  if (!okFolder || !okName || !okExtension) return false;
  normalize(f);
  normalize(n);
  normalize(e);
  // "C:\a", "b" and "dwg" give "C:\a\b.dwg". Without a folder the name starts the result; without
  // a name the extension goes straight onto the folder.
  out = f.empty() ? n : f;
  if (!f.empty() && !n.empty()) {
    if (out.back() != u'\\') out += u'\\';
    out += n;
  }
  if (!e.empty()) {
    if (e[0] != u'.') out += u'.';
    out += e;
  }
  stripUrl(out);
  // "C:\" keeps its backslash, because "C:" alone means the current directory of that drive.
  const bool driveRoot = out.size() == 3 && out[1] == u':' && out[2] == u'\\';
  if (!driveRoot && !out.empty() && out.back() == u'\\') out.pop_back();
  return out.size() <= kMaxPath;
}

// folder is a copy because split may add a backslash to it; fileName points into the path given to
// split and must not outlive it.
struct Parts {
  std::u16string folder;
  std::u16string_view fileName;
};

Parts split(std::u16string_view path) {
  Parts parts;
  if (path.empty()) return parts;
  // A path with such an ending is a folder as a whole: "C:\a\" and "C:\a\.." have no file name and
  // come back as they are, closing separator included.
  static const std::u16string_view kFolderEndings[] = {u"\\",  u"/", u"\\.", u"/.", u"\\..",
                                                       u"/..", u":", u":.",  u":.."};
  const bool wholeFolder = path == u"." || path == u".." ||
                           std::any_of(std::begin(kFolderEndings), std::end(kFolderEndings),
                                       [&](std::u16string_view ending) { return endsWith(path, ending); });
  if (wholeFolder) {
    parts.folder = path;
    return parts;
  }
  const size_t sep = path.find_last_of(u"\\/");
  const size_t colon = path.rfind(u':');
  size_t nameStart = 0;
  if (colon != std::u16string_view::npos && (sep == std::u16string_view::npos || colon > sep)) {
    parts.folder = path.substr(0, colon + 1);
    nameStart = colon + 1;
  } else if (sep != std::u16string_view::npos) {
    parts.folder = path.substr(0, sep);
    while (!parts.folder.empty() && isSep(parts.folder.back())) parts.folder.pop_back();
    nameStart = sep + 1;
  }
  // "C:\x" has been cut to "C:" by now; the backslash is put back so that the folder means the
  // root of the drive.
  if (!parts.folder.empty() && parts.folder.back() == u':') parts.folder += u'\\';
  while (nameStart < path.size() && path[nameStart] == u'\\') ++nameStart;
  parts.fileName = path.substr(nameStart);
  return parts;
}

std::u16string_view extensionOf(std::u16string_view fileName) {
  const size_t dot = fileName.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot + 1);
}

std::u16string_view baseNameOf(std::u16string_view fileName) {
  const size_t dot = fileName.rfind(u'.');
  return dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot);
}

std::u16string rootOf(std::u16string_view path) {
  // "C:\a" gives "C:", "\\srv\share\x" gives "\\srv\share", and "\\srv" is its own root; "a\b" has
  // none.
  if (path.size() < 2) return u"";
  if (isAsciiLetter(path[0]) && path[1] == u':') return std::u16string(path.substr(0, 2));
  if (path[0] != u'\\' || path[1] != u'\\' || path.size() == 2) return u"";
  const size_t first = path.find(u'\\', 2);
  if (first == std::u16string_view::npos) return std::u16string(path);
  const size_t second = path.find(u'\\', first + 1);
  return std::u16string(second == std::u16string_view::npos ? path : path.substr(0, second));
}

// Rebuilds a path in place from its folder part and a new file name.
void rebuild(WCHAR* path, const std::u16string& baseName, const std::u16string& extension) {
  bool ok = true;
  std::u16string_view text = input(path, ok);
  // An overlong path leaves the buffer as it was, and so does a result that join refuses.
  if (!ok) return;
  const std::u16string folder = split(text).folder;
  std::u16string joined;
  if (join(folder.c_str(), baseName.c_str(), extension.c_str(), joined)) output(joined, path);
}

}  // namespace

WCHAR* makePath(WCHAR* destination, const WCHAR* folder, const WCHAR* name, const WCHAR* extension) {
  if (destination == nullptr) return nullptr;
  std::u16string joined;
  // join may leave an overlong text in joined when it fails, hence the clearing. It copies the
  // parts before output runs, so destination may also be one of them.
  if (!join(folder, name, extension, joined)) joined.clear();
  output(joined, destination);
  return destination;
}

int splitFolder(const WCHAR* path, WCHAR* destination) { return output(split(input(path)).folder, destination); }

int splitFileName(const WCHAR* path, WCHAR* destination) { return output(split(input(path)).fileName, destination); }

OmString pathFolder(const WCHAR* path) { return OmString(split(input(path)).folder.c_str()); }

OmString pathExtension(const WCHAR* path) {
  return OmString(std::u16string(extensionOf(split(input(path)).fileName)).c_str());
}

OmString pathBaseName(const WCHAR* path) {
  return OmString(std::u16string(baseNameOf(split(input(path)).fileName)).c_str());
}

void replaceExtension(WCHAR* path, const WCHAR* extension) {
  const std::u16string base(baseNameOf(split(input(path)).fileName));
  rebuild(path, base, std::u16string(input(extension)));
}

void replaceFileName(WCHAR* path, const WCHAR* baseName) {
  const std::u16string extension(extensionOf(split(input(path)).fileName));
  rebuild(path, std::u16string(input(baseName)), extension);
}

void normalizeSlashes(WCHAR* path) {
  bool ok = true;
  std::u16string text(input(path, ok));
  if (!ok) return;
  normalize(text);
  output(text, path);
}

int stripFileUrl(const WCHAR* path, WCHAR* destination) {
  std::u16string text(input(path));
  stripUrl(text);
  return output(text, destination);
}

bool endsWithText(const WCHAR* text, const WCHAR* suffix) {
  if (text == nullptr || suffix == nullptr || suffix[0] == 0) return false;
  return endsWith(text, suffix);
}

int pathRoot(const WCHAR* path, WCHAR* destination) { return output(rootOf(input(path)), destination); }

OmString pathRootString(const WCHAR* path) { return OmString(rootOf(input(path)).c_str()); }

bool pathIsRoot(const WCHAR* path) {
  WCHAR normal[kPathBufferSize];
  makePath(normal, path, nullptr, nullptr);
  WCHAR full[kPathBufferSize];
  const DWORD length = GetFullPathNameW(normal, kPathBufferSize, full, nullptr);
  // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small; in
  // both cases the normalized path is compared instead.
  std::u16string absolute = length > 0 && length < kPathBufferSize ? std::u16string(full) : std::u16string(normal);
  std::u16string trimmed = absolute;
  while (!trimmed.empty() && trimmed.back() == u'\\') trimmed.pop_back();
  // An empty path has an empty root too, so without this test the comparison would call it a root.
  if (trimmed.empty()) return false;
  return _wcsicmp(trimmed.c_str(), rootOf(absolute).c_str()) == 0;
}

bool pathExists(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return false;
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool findFileData(const WCHAR* path, WIN32_FIND_DATAW& data) {
  // FindFirstFileW can't look up a root directory, so for one the attributes are read directly and
  // the other fields stay zero.
  if (pathIsRoot(path)) {
    std::memset(&data, 0, sizeof data);
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &attributes)) return false;
    data.dwFileAttributes = attributes.dwFileAttributes;
    return true;
  }
  if (path == nullptr) return false;
  HANDLE find = FindFirstFileW(path, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

int validatePath(const WCHAR* path, unsigned flags) {
  const std::u16string_view text =
      path != nullptr ? std::u16string_view(path, wcsnlen(path, MAX_PATH)) : std::u16string_view();
  if (text.size() >= MAX_PATH) return 4;
  if (text.find_first_of(u"*?<>|\"") != std::u16string_view::npos) return 2;
  // One colon is allowed, and that at index 1, as in "C:\a". The test for doubled backslashes also
  // starts at 1, so that the leading pair of a UNC path passes.
  const size_t colon = text.find(u':');
  if (colon != std::u16string_view::npos && (colon != 1 || text.find(u':', colon + 1) != std::u16string_view::npos))
    return 3;
  if (text.size() > 1 && text.find(u"\\\\", 1) != std::u16string_view::npos) return 3;
  if (flags == 0) return 0;
  if ((flags & kRefuseUnc) && text.substr(0, 2) == u"\\\\") return 10;
  if (flags & kRequireExistingParent) {
    WCHAR folder[kPathBufferSize];
    splitFolder(path, folder);
    if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) return 5;
  }
  const unsigned existenceFlags = kRefuseExistingFile | kRefuseExistingFolder | kRequireExistence | kRefuseExistence;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  // Read once and just when a flag needs it. An empty path skips the query and counts as missing,
  // so kRequireExistence answers 6 for it.
  if ((flags & existenceFlags) && !text.empty()) attributes = GetFileAttributesW(path);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  const bool folder = exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  // The codes for a file or folder come before the general one: an existing file refused by both
  // kRefuseExistingFile and kRefuseExistence gives 8, not 7.
  if ((flags & kRefuseExistingFile) && exists && !folder) return 8;
  if ((flags & kRefuseExistingFolder) && folder) return 9;
  if ((flags & kRefuseExistence) && exists) return 7;
  if ((flags & kRequireExistence) && !exists) return 6;
  return 0;
}

WCHAR* copyIfValidPath(WCHAR* destination, const WCHAR* path, int size) {
  if (destination == nullptr || path == nullptr || size < 1 || size > kPathBufferSize) return destination;
  bool ok = true;
  const std::u16string_view text = input(path, ok);
  if (!ok) return destination;
  WCHAR normal[kPathBufferSize];
  // The normalized form is checked, but the caller's own text is copied, so "C:/a" keeps its
  // slash. validatePath accepts an empty path when no flags are set, hence the separate test.
  // After a refusal destination keeps its content.
  makePath(normal, path, nullptr, nullptr);
  if (normal[0] != 0 && validatePath(normal, 0) == 0) output(text, destination);
  return destination;
}
