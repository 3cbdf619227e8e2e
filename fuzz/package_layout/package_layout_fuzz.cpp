// The package layout over any reference path a drawing may hold (UTF-16
// text, the first byte choosing the layout and the kind): no package folder
// climbs out of the package ("." and ".." never appear as a component, and
// none is absolute), a canonical source below a drive has no "." or ".."
// component, and no target outside the destination, either separator, is
// let through: neither the layout's folder nor the text itself taken as a
// client's target path.
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "bundler/module/classobjects.h"
#include "bundler/objects/transmittalfile.h"
#include "bundler/package/package.h"
#include "bundler/paths/packagelayout.h"
#include "bundler/transmittal.h"

namespace {

bool hasDotComponent(const std::u16string& path, bool allowLeadingDot) {
  size_t start = 0;
  bool first = true;
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = path.size();
    std::u16string part = path.substr(start, end - start);
    if (part == u".." || (part == u"." && !(first && allowLeadingDot))) return true;
    first = false;
    start = end + 1;
  }
  return false;
}

// The path with "/" as "\" and a "\\?\" or "\\.\" before a drive taken off.
std::u16string plainForm(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  if (path.size() >= 6 && path.compare(0, 2, u"\\\\") == 0 && (path[2] == u'?' || path[2] == u'.') && path[3] == u'\\' &&
      path[5] == u':')
    path.erase(0, 4);
  return path;
}

// Whether a target the package accepts stays below the destination when its
// components are resolved ("." skipped, ".." climbing) with either
// separator.
bool staysInside(const std::u16string& destination, const std::u16string& target) {
  const std::u16string plain = plainForm(target);
  if (plain.size() < destination.size()) return false;
  for (size_t i = 0; i < destination.size(); ++i)
    if (std::towupper(plain[i]) != std::towupper(destination[i])) return false;
  int depth = 0;
  size_t start = destination.size();
  while (start <= plain.size()) {
    size_t end = plain.find(u'\\', start);
    if (end == std::u16string::npos) end = plain.size();
    const std::u16string part = plain.substr(start, end - start);
    if (part == u"..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != u".") {
      ++depth;
    }
    start = end + 1;
  }
  return depth > 0;
}

void checkTarget(const std::u16string& folder, const std::u16string& source) {
  static const std::u16string destination = u"C:\\pkg\\dest\\";
  const std::u16string combined = OvDwgDepends::packageTargetPath(destination, folder, source);
  const std::u16string target = OvDwgDepends::fileLayerPath(combined);
  if (!target.empty() && bundler::targetInsideRoot(destination, target) && !staysInside(destination, combined))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::u16string source;
  for (size_t i = 1; i + 1 < size; i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    source += c;
  }
  const std::u16string canonical = OvDwgDepends::canonicalSource(source);
  // Below a drive or the root of the current drive (a share's own name is
  // the share's; only folders below it are resolved).
  const bool driveOrRooted = canonical.size() >= 2 && (canonical[1] == u':' || (canonical[0] == u'\\' && canonical[1] != u'\\'));
  if (driveOrRooted && hasDotComponent(canonical, false)) std::abort();

  static ITransmittalInfo* settings = [] {
    ITransmittalInfo* created = nullptr;
    if (FAILED(bundler::createModuleObject(CLSID_TransmittalInfo, iid_of<ITransmittalInfo>(),
                                           reinterpret_cast<void**>(&created))))
      std::abort();
    return created;
  }();
  settings->put_KeepFullPaths(mode & 1);
  settings->put_KeepFolderStructure((mode >> 1) & 1);
  const int kind = (mode >> 2) % 28;
  bundler::CTransmittalFile* parent = nullptr;
  if (FAILED(bundler::CTransmittalFile::create(&parent))) std::abort();
  parent->AddRef();
  parent->name = u"C:\\p\\a.dwg";
  std::u16string folder;
  if (OvDwgDepends::targetSubFolder(settings, source, kind, (mode & 0x80) ? parent : nullptr, folder)) {
    if (hasDotComponent(folder, true)) std::abort();
    if (!folder.empty() && (folder[0] == u'\\' || (folder.size() > 1 && folder[1] == u':'))) std::abort();
    checkTarget(folder, source);
  }
  checkTarget(source, u"C:\\src\\a.dwg");
  parent->Release();
  return 0;
}
