// The host's text utilities for delimited strings and relative paths.
#include <string>
#include <vector>

#include "host/ovut.h"
#include "standin/common/text.h"
#include "standin/host/db/references/refpaths.h"

// Cuts the text at each occurrence of the whole delimiter, appends the pieces to parts without
// clearing it, and returns how many were added. Neighbouring delimiters give empty pieces, so
// "a,,b" cut at "," gives three. An empty delimiter is refused with -1 because the search would
// never move forward.
int OvUt::ParseDelimitedString(const OvString& text, const WCHAR* delimiter, int maxParts, OvArray<OvString>& parts) {
  if (delimiter == nullptr || delimiter[0] == u'\0') return -1;
  if (text.isEmpty()) return 0;
  const std::u16string_view all(text.kwszPtr(), static_cast<size_t>(text.length()));
  const std::u16string_view cut(delimiter);
  int count = 0;
  size_t start = 0;
  for (;;) {
    // The last permitted part takes the rest uncut: with maxParts 2, "a,b,c" gives "a" and "b,c".
    // Zero or a negative maxParts sets no limit.
    const size_t at = (maxParts > 0 && count == maxParts - 1) ? std::u16string_view::npos : all.find(cut, start);
    const std::u16string part(
        all.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
    parts.append(OvString(part.c_str()));
    ++count;
    if (at == std::u16string_view::npos) return count;
    start = at + cut.size();
  }
}

namespace {

// The parts of an absolute path: the root ("C:" or "\\server\share") and
// the folder and file names below it.
bool splitAbsolute(std::u16string_view path, std::u16string& root, std::vector<std::u16string>& names) {
  if (!standin::host::refs::isAbsolutePath(path)) return false;
  std::vector<std::u16string> segments;
  std::u16string segment;
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/') {
      segments.push_back(segment);
      segment.clear();
    } else {
      segment += c;
    }
  }
  // The last segment has no separator after it. A path ending in a separator adds an empty one
  // here, which is skipped below.
  segments.push_back(segment);
  size_t first = 1;
  if (path.size() >= 2 && (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/')) {
    // "\\server\share\x" splits into "", "", "server", "share" and "x", so a network root needs
    // four segments and the names start at index 4.
    if (segments.size() < 4) return false;
    root = u"\\\\" + segments[2] + u"\\" + segments[3];
    first = 4;
  } else {
    root = segments[0];
  }
  for (size_t i = first; i < segments.size(); ++i) {
    if (segments[i].empty() || segments[i] == u".") continue;
    if (segments[i] == u"..") {
      // A ".." at the root has nothing to remove and is dropped.
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(segments[i]);
  }
  return true;
}

}  // namespace

Vorn::ErrorStatus OvUt::AbsoluteToRelativePath(const WCHAR* fromFile, const WCHAR* absolutePath,
                                               OvString& relativePath) {
  if (fromFile == nullptr || absolutePath == nullptr) return Vorn::eInvalidInput;
  std::u16string fromRoot, toRoot;
  std::vector<std::u16string> from, to;
  if (!splitAbsolute(fromFile, fromRoot, from) || !splitAbsolute(absolutePath, toRoot, to)) return Vorn::eInvalidInput;
  // No chain of ".." leads from one drive or share to another, so different roots are an error.
  if (!standin::equalNoCase(fromRoot, toRoot)) return Vorn::eInvalidInput;
  if (!from.empty()) from.pop_back();  // the folder of the file
  // Counts the leading folders both paths share, ignoring case. From C:\a\b\x.dwg to C:\a\c\y.dwg
  // only "a" is shared, which leaves one folder to climb and gives "..\c\y.dwg".
  size_t common = 0;
  while (common < from.size() && common < to.size() && standin::equalNoCase(from[common], to[common])) ++common;
  std::u16string relative;
  for (size_t i = common; i < from.size(); ++i) relative += u"..\\";
  for (size_t i = common; i < to.size(); ++i) {
    relative += to[i];
    if (i + 1 < to.size()) relative += u'\\';
  }
  // The result is empty when the target is the very folder that holds fromFile, and "." stands for
  // that.
  relativePath = relative.empty() ? u"." : relative.c_str();
  return Vorn::eOK;
}
