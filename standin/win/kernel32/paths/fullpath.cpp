// How a Windows path becomes a full one, by the platform's rules: the kind of
// path decides what is put in front of it (the current directory, its drive
// or nothing) and where its root ends; "." and ".." are resolved after the
// root and never climb above it; a segment that ends in one dot loses it; the
// last segment loses its trailing dots and spaces unless a separator follows
// it; a reserved device name becomes "\\.\NAME"; "\\?\" paths stay as given.
#include <vector>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/errors.h"

namespace standin::win {
namespace {

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

enum class Kind {
  Relative,       // "foo"
  Rooted,         // "\foo"
  DriveRelative,  // "c:foo"
  DriveAbsolute,  // "c:\foo"
  Unc,            // "\\server\share", "\\server", "\\", "\/foo"
  Device,         // "\\.\foo", "//?/foo"
  DeviceRoot,     // "\\.", "\\?"
  Verbatim,       // "\\?\foo", exactly so
};

Kind kindOf(std::u16string_view p) {
  if (isSep(p[0])) {
    if (p.size() < 2 || !isSep(p[1])) return Kind::Rooted;
    if (p.substr(0, 4) == u"\\\\?\\") return Kind::Verbatim;
    if (p.size() < 3 || (p[2] != u'.' && p[2] != u'?')) return Kind::Unc;
    if (p.size() == 3) return Kind::DeviceRoot;
    return isSep(p[3]) ? Kind::Device : Kind::Unc;
  }
  if (p.size() >= 2 && isLetter(p[0]) && p[1] == u':')
    return p.size() >= 3 && isSep(p[2]) ? Kind::DriveAbsolute : Kind::DriveRelative;
  return Kind::Relative;
}

// The reserved device name a path's last segment holds (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9 and both with a superscript 1, 2 or 3, before any extension or ":" and trailing spaces), as
// spelled, or empty. UNC and device paths name no such device.
std::u16string_view deviceName(std::u16string_view path, Kind kind) {
  if (kind == Kind::Unc || kind == Kind::Device || kind == Kind::DeviceRoot || kind == Kind::Verbatim) return {};
  size_t start = kind == Kind::DriveRelative || kind == Kind::DriveAbsolute ? 2 : 0;
  size_t lastSep = path.find_last_of(u"\\/");
  if (lastSep != std::u16string_view::npos && lastSep >= start) start = lastSep + 1;
  std::u16string_view name = path.substr(start);
  name = name.substr(0, name.find_first_of(u".:"));
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  if (name.size() == 3) {
    for (std::u16string_view device : {u"AUX", u"CON", u"NUL", u"PRN"})
      if (equalNoCase(name, device)) return name;
  } else if (name.size() == 4 && ((name[3] >= u'1' && name[3] <= u'9') || name[3] == u'\u00B9' || name[3] == u'\u00B2' ||
                                   name[3] == u'\u00B3')) {
    std::u16string_view stem = name.substr(0, 3);
    if (equalNoCase(stem, u"COM") || equalNoCase(stem, u"LPT")) return name;
  }
  return {};
}

// End of "\\server\share\" (with the separators after each), the part ".."
// never climbs above.
size_t uncRootEnd(std::u16string_view p) {
  size_t i = 2;
  for (int part = 0; part < 2; ++part) {
    while (i < p.size() && !isSep(p[i])) ++i;
    while (i < p.size() && isSep(p[i])) ++i;
  }
  return i;
}

// Where the root of a full drive or UNC path ends.
size_t rootEnd(std::u16string_view full) { return full.size() >= 2 && full[1] == u':' ? 3 : uncRootEnd(full); }

std::u16string withSeparator(std::u16string folder) {
  if (folder.empty() || !isSep(folder.back())) folder += u'\\';
  return folder;
}

// Separators become "\" and runs of them one; "." and ".." are resolved after
// `mark`; dots and spaces are trimmed as the platform trims them.
std::u16string collapse(std::u16string_view path, size_t mark) {
  std::u16string out(path.substr(0, mark));
  for (char16_t& c : out)
    if (c == u'/') c = u'\\';
  std::u16string_view rest = path.substr(mark);
  std::vector<std::u16string_view> segments;
  std::vector<bool> lostDot;
  size_t i = 0;
  while (i < rest.size()) {
    if (isSep(rest[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < rest.size() && !isSep(rest[end])) ++end;
    std::u16string_view segment = rest.substr(i, end - i);
    bool followed = end < rest.size();
    i = end;
    if (segment == u".") continue;
    if (segment == u"..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    // One trailing dot goes; two or more stay ("..." is a name).
    if (followed && segment.size() >= 2 && segment.back() == u'.' && segment[segment.size() - 2] != u'.')
      segment.remove_suffix(1);
    segments.push_back(segment);
  }
  bool endsInSeparator = !rest.empty() && isSep(rest.back());
  if (!endsInSeparator && !segments.empty()) {
    std::u16string_view& last = segments.back();
    while (!last.empty() && (last.back() == u'.' || last.back() == u' ')) last.remove_suffix(1);
    if (last.empty()) {
      segments.pop_back();
      endsInSeparator = true;
    }
  }
  for (size_t k = 0; k < segments.size(); ++k) {
    if (k > 0) out += u'\\';
    out += segments[k];
  }
  if (endsInSeparator && !segments.empty()) out += u'\\';
  return out;
}

size_t filePartOf(std::u16string_view full) {
  size_t slash = full.rfind(u'\\');
  if (slash == std::u16string_view::npos || slash < 2 || slash + 1 >= full.size()) return FullPath::npos;
  return slash + 1;
}

}  // namespace

bool fullPath(std::u16string_view path, FullPath& out, DWORD& error) {
  if (path.empty()) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  Kind kind = kindOf(path);
  if (kind == Kind::Verbatim) {
    out.text = std::u16string(path);
    out.filePart = filePartOf(out.text);
    return true;
  }
  if (std::u16string_view device = deviceName(path, kind); !device.empty()) {
    out.text = u"\\\\.\\" + std::u16string(device);
    out.filePart = FullPath::npos;
    return true;
  }
  std::u16string buffer;
  size_t mark = 0;
  switch (kind) {
    case Kind::Unc:
      buffer = path;
      mark = uncRootEnd(buffer);
      break;
    case Kind::Device:
      buffer = path;
      mark = 4;
      break;
    case Kind::DeviceRoot:
      buffer = std::u16string(path) + u"\\";
      mark = 4;
      break;
    case Kind::DriveAbsolute:
      buffer = path;
      mark = 3;
      break;
    case Kind::DriveRelative: {
      // Against the current directory when it is on that drive, else the
      // drive's root.
      std::u16string cur = currentDirectory();
      if (cur.size() >= 2 && cur[1] == u':' && foldUpper(cur[0]) == foldUpper(path[0]))
        buffer = withSeparator(cur) + std::u16string(path.substr(2));
      else
        buffer = std::u16string{foldUpper(path[0]), u':', u'\\'} + std::u16string(path.substr(2));
      mark = 3;
      break;
    }
    case Kind::Relative: {
      std::u16string cur = currentDirectory();
      buffer = withSeparator(cur) + std::u16string(path);
      mark = rootEnd(buffer);
      break;
    }
    case Kind::Rooted: {
      // Against the root of the current directory: its drive, or its share.
      std::u16string cur = currentDirectory();
      std::u16string root = cur.substr(0, cur.size() >= 2 && cur[1] == u':' ? 2 : uncRootEnd(cur));
      while (root.size() > 2 && isSep(root.back())) root.pop_back();
      buffer = root + std::u16string(path);
      mark = rootEnd(buffer);
      break;
    }
    case Kind::Verbatim:
      break;
  }
  out.text = collapse(buffer, mark);
  out.filePart = filePartOf(out.text);
  return true;
}

bool canonicalPath(std::u16string_view path, std::u16string& full, DWORD& error) {
  FullPath result;
  if (!fullPath(path, result, error)) return false;
  full = std::move(result.text);
  return true;
}

}  // namespace standin::win
