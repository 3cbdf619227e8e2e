// The searches that ask the host or the system: fonts, the profile's search
// paths, and the quiet resolve of external references.
#include "bundler/paths/filesearch.h"
#include "bundler/paths/pathtext.h"
#include "host/appservices.h"
#include "host/dbxref.h"
#include "win/fileapi.h"
#include "win/registry.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

namespace {

// Size in characters of the buffer findFontFile has the host fill.
constexpr int kFontSearchLength = 260;

// The extension comes with its dot and the wanted text without, so ".TTF" matches "ttf" whatever
// the case. An empty extension matches nothing.
bool extensionIs(const std::u16string& extension, const WCHAR* wanted) {
  return !extension.empty() && extension[0] == u'.' && lstrcmpiW(extension.c_str() + 1, wanted) == 0;
}

// A text value of an open key (any type read as text); empty when missing.
std::u16string readTextValue(HKEY key, const WCHAR* valueName) {
  DWORD type = 0;
  DWORD bytes = 0;
  // The first call passes no buffer and only learns the size in bytes; a missing or zero-length
  // value ends here.
  if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || bytes == 0) return {};
  // The extra character leaves room for an odd byte count: 5 bytes give 2 + 1 characters, which
  // hold 6 bytes.
  std::u16string text(bytes / sizeof(WCHAR) + 1, u'\0');
  if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &bytes) != ERROR_SUCCESS)
    return {};
  // A stored string may or may not carry its terminator, so trailing nulls are cut: "Mine" stored
  // in 10 bytes is 5 characters here and 4 after the loop.
  text.resize(bytes / sizeof(WCHAR));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

const WCHAR* profileValueName(int kind) {
  switch (kind) {
    case 22:
      return u"DAVEZOV";
    case 23:
      return u"IESWEB";
    default:
      return nullptr;  // the key's default value
  }
}

}  // namespace

// Clears the output first, so it stays empty on every failure. A .ttf name is looked up in the
// Windows fonts folder alone; other names, even one that could not be split, go to the host.
FontSearchResult findFontFile(const WCHAR* name, std::u16string& out) {
  out.clear();
  if (name == nullptr || *name == 0) return kFontNotFound;
  std::u16string drive, folder, base, extension;
  const bool split = splitPathParts(name, drive, folder, base, extension);
  if (split && extensionIs(extension, u"ttf")) {
    WCHAR windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // A length of MAX_PATH or more is the size the call would have needed, so the buffer holds no
    // usable path.
    if (length == 0 || length >= MAX_PATH) return kFontNotFound;
    std::u16string fonts = std::u16string(windows) + u"\\FONTS";
    std::u16string path;
    // The caller's folder is dropped: "D:\old\arial.ttf" is looked for as "arial.ttf" in the fonts
    // folder.
    makeFilePath(path, fonts.c_str(), (base + extension).c_str(), nullptr);
    if (!PathFileExistsW(path.c_str())) return kFontNotFound;
    out = path;
    return kTrueTypeFontFound;
  }
  if (!findWithHost(name, nullptr, OvDbHostApplicationServices::kDefault, kFontSearchLength, out)) return kFontNotFound;
  return split && extensionIs(extension, u"shx") ? kShapeFontFound : kOtherFontFound;
}

// Writes the output only on success, so a caller that needs it empty on failure clears it first.
// The length must be at least 1, as the first character is read after the call.
bool findWithHost(const WCHAR* name, OvDbDatabase* database, int hint, int length, std::u16string& out) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services == nullptr || name == nullptr) return false;
  std::vector<WCHAR> found(static_cast<size_t>(length), u'\0');
  // Success with an empty buffer also counts as not found.
  if (services->findFile(found.data(), length, name, database,
                         static_cast<OvDbHostApplicationServices::FindFileHint>(hint)) != Vorn::eOK ||
      found[0] == 0)
    return false;
  out = found.data();
  return true;
}

// Goes through the registry in two steps: the default value of the Profiles key names the current
// profile, and that profile's General subkey holds the folder list for the kind. An empty list is
// reported as false, like a missing one.
bool profileSearchPath(int kind, std::u16string& out) {
  out.clear();
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services == nullptr) return false;
  const WCHAR* root = services->getUserRegistryProductRootKey();
  if (root == nullptr || *root == 0) return false;
  const std::u16string profilesKey = std::u16string(root) + u"\\Profiles";
  HKEY profiles = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, profilesKey.c_str(), 0, 0x2001F, &profiles) != ERROR_SUCCESS) return false;
  const std::u16string profile = readTextValue(profiles, nullptr);
  HKEY general = nullptr;
  const std::u16string generalKey = profile + u"\\General";
  if (RegOpenKeyExW(profiles, generalKey.c_str(), 0, KEY_READ, &general) == ERROR_SUCCESS) {
    out = readTextValue(general, profileValueName(kind));
    RegCloseKey(general);
  }
  // The outer key is closed whether or not General opened.
  RegCloseKey(profiles);
  return !out.empty();
}

// Tries the name as given before any folder, so a full path or a file in the current directory
// wins. Then the profile's folders are tried in list order and the first hit is returned.
std::u16string findInProfileSearchPath(const WCHAR* name, int kind) {
  if (name == nullptr || *name == 0) return {};
  if (PathFileExistsW(name)) return name;
  std::u16string folders;
  if (!profileSearchPath(kind, folders)) return {};
  std::vector<std::u16string> list;
  splitDelimited(folders.c_str(), u";", list);
  for (const std::u16string& folder : list) {
    std::u16string candidate = folder;
    // back() needs a non-empty folder, so splitDelimited has to leave out empty entries such as
    // the one before a leading semicolon.
    if (candidate.back() != u'\\') candidate += u'\\';
    candidate += name;
    if (PathFileExistsW(candidate.c_str())) return candidate;
  }
  return {};
}

void resolveXrefsQuietly(OvDbDatabase* database) {
  if (database == nullptr) return;
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // The host's notices of unresolved references are off while it resolves,
  // then as they were.
  const int saved = services != nullptr ? services->xrefNotification() : 0;
  if (services != nullptr) services->setXrefNotification(0);
  ovdbResolveCurrentXRefs(database, true, false);
  // The setting belongs to the host's services and not to this database, so leaving it at 0 would
  // silence later resolves of other drawings too.
  if (services != nullptr) services->setXrefNotification(saved);
}

}  // namespace OvDwgDepends
