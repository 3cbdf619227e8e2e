/*
 * Joins, splits and tidies Windows path texts, and reads an object's handle as text. makeFilePath
 * copies and normalises its parts one by one, joins them, and passes the result through
 * stripFileUrl, because normalizeSeparators leaves URLs alone. folderOfPath goes the other way and
 * keeps the separators it finds. Results are built in local strings before they reach the output,
 * and null texts count as empty or as no match.
 */
#include "bundler/paths/pathtext.h"

#include "host/dbhandle.h"
#include "host/dbobject.h"
#include "win/shlwapi.h"
#include "win/wstring.h"

namespace OvDwgDepends {

namespace {

constexpr size_t kMaxPartLength = 1023;
constexpr size_t kSeparatorScanLength = 1024;

std::u16string boundedPart(const WCHAR* part) {
  if (part == nullptr) return {};
  std::u16string text(part, wcsnlen(part, kMaxPartLength));
  normalizeSeparators(text);
  return text;
}

bool containsAt(const std::u16string& text, const char16_t* needle) {
  return text.find(needle) != std::u16string::npos;
}

}  // namespace

void normalizeSeparators(std::u16string& path) {
  if (path.empty()) return;
  // Only this lowered copy is searched; the path keeps its own case. A URL counts wherever it
  // stands in the scanned text, not just at the start.
  std::u16string lower = path.substr(0, kSeparatorScanLength);
  for (char16_t& c : lower) c = towlower(c);
  if (containsAt(lower, u"file:///") || containsAt(lower, u"http://")) return;
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
}

void stripFileUrl(const std::u16string& path, std::u16string* out) {
  // Working on a copy lets out point to the path itself, as makeFilePath does.
  std::u16string copy = path;
  const size_t at = copy.find(u"file:///");
  if (at != std::u16string::npos) {
    copy.erase(at, 8);
    for (char16_t& c : copy)
      if (c == u'/') c = u'\\';
  }
  if (out != nullptr) *out = std::move(copy);
}

void makeFilePath(std::u16string& out, const WCHAR* folder, const WCHAR* name, const WCHAR* extension) {
  const std::u16string folderPart = boundedPart(folder);
  const std::u16string namePart = boundedPart(name);
  const std::u16string extensionPart = boundedPart(extension);
  std::u16string result;
  if (!folderPart.empty()) {
    result = folderPart;
    if (!namePart.empty()) {
      if (result.back() != u'\\') result += u'\\';
      result += namePart;
    }
  } else {
    result = namePart;
  }
  if (!extensionPart.empty()) {
    if (extensionPart.front() != u'.') result += u'.';
    result += extensionPart;
  }
  stripFileUrl(result, &result);
  // "C:\" keeps its backslash because "C:" alone means the current folder of that drive.
  const bool driveRoot = result.size() == 3 && result[1] == u':' && result[2] == u'\\';
  if (!driveRoot && !result.empty() && result.back() == u'\\') result.pop_back();
  out = std::move(result);
}

bool endsWith(const WCHAR* s, const WCHAR* suffix) {
  if (s == nullptr || suffix == nullptr) return false;
  const size_t length = wcslen(s);
  const size_t suffixLength = wcslen(suffix);
  // The length test also keeps the subtraction below from wrapping.
  if (suffixLength == 0 || suffixLength > length) return false;
  return wcscmp(s + length - suffixLength, suffix) == 0;
}

int folderOfPath(const WCHAR* path, std::u16string* out) {
  std::u16string folder;
  if (path != nullptr && *path != 0) {
    const std::u16string text(path);
    // A path with one of these endings names a folder itself and is returned whole, as "C:\a\" is.
    static const WCHAR* const kOwnFolderEndings[] = {u"\\", u"\\.", u"\\..", u":", u":.", u":.."};
    bool ownFolder = text == u"." || text == u"..";
    for (const WCHAR* ending : kOwnFolderEndings) ownFolder = ownFolder || endsWith(path, ending);
    if (ownFolder) {
      folder = text;
    } else {
      const size_t slash = text.find_last_of(u"\\/");
      // Signed, so that -1 can stand for no separator and compare below any colon position.
      long p = slash == std::u16string::npos ? -1 : static_cast<long>(slash);
      const size_t colon = text.rfind(u':');
      // A colon after the last slash is kept in the cut: "C:a.dwg" has it at 1, p becomes 2, and
      // the "C:" left over gets its backslash below.
      if (colon != std::u16string::npos && static_cast<long>(colon) > p) p = static_cast<long>(colon) + 1;
      if (p >= 0) {
        folder = text.substr(0, static_cast<size_t>(p));
        if (p > 0 && text[static_cast<size_t>(p) - 1] == u':') folder += u'\\';
      }
    }
  }
  // Taken before the move, which leaves folder without a dependable length.
  const int length = static_cast<int>(folder.size());
  if (out != nullptr) *out = std::move(folder);
  return length;
}

std::u16string folderOfPathString(const WCHAR* path) {
  std::u16string folder;
  folderOfPath(path, &folder);
  return folder;
}

std::u16string extensionOf(const WCHAR* path) {
  if (path == nullptr) return {};
  return std::u16string(PathFindExtensionW(path));
}

void handleText(const OvDbObject* object, std::u16string& out) {
  // Cleared first, so a null object or a failed handle query leaves an empty text.
  out.clear();
  if (object == nullptr) return;
  OvDbHandle handle;
  if (object->getOvDbHandle(handle) != Vorn::eOK) return;
  WCHAR buffer[260] = {};
  handle.getIntoAsciiBuffer(buffer, 260);
  out = buffer;
}

}  // namespace OvDwgDepends
