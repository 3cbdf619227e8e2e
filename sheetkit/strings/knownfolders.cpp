/*
 * Translates paths to and from a form whose leading folder is replaced by a macro: $(NAME) for
 * special folders and the host's roots, %NAME% for environment variables. Each kind has its own
 * process-wide map, filled once by the first conversion that needs it and then searched for the
 * first entry that begins the text. Text that matches no entry comes back unchanged. The host's
 * roots are added at module load, so they normally stand before special folders of equal length.
 */
#include "sheetkit/strings/knownfolders.h"

#include <vector>

#include "com/objbase.h"
#include "host/appservices.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "win/fileapi.h"
#include "win/processenv.h"
#include "win/shlobj.h"
#include "win/wstring.h"

namespace {

// Folders and their macros, longest folder first; equal lengths keep the
// order of registration. Entries are never removed.
class FolderMap {
 public:
  struct Entry {
    OmString folder;
    OmString macro;
  };
  // Goes behind every entry at least as long and before the first shorter one. With C:\Data\Sheets
  // and C:\Data registered, a path below Sheets therefore meets the deeper folder first, whatever
  // the order of registration.
  void add(const OmString& folder, const OmString& macro) {
    auto at = mEntries.begin();
    while (at != mEntries.end() && at->folder.length() >= folder.length()) ++at;
    mEntries.insert(at, Entry{folder, macro});
  }
  const std::vector<Entry>& entries() const { return mEntries; }

 private:
  std::vector<Entry> mEntries;
};

// This constant and the maps must stay above hostRootsRegistered: objects of one source file are
// initialised from top to bottom, and that registration already uses them.
const OmString kBackslash(u"\\");

FolderMap specialFolders;
bool specialFoldersRegistered = false;
FolderMap environmentFolders;
bool environmentFoldersRegistered = false;

struct SpecialFolder {
  const WCHAR* name;
  int csidl;
};

// In registration order.
const SpecialFolder kSpecialFolders[] = {
    {u"CSIDL_ADMINTOOLS", 48},
    {u"CSIDL_COMMON_ADMINTOOLS", 47},
    {u"CSIDL_ALTSTARTUP", 29},
    {u"CSIDL_COMMON_ALTSTARTUP", 30},
    {u"CSIDL_APPDATA", 26},
    {u"CSIDL_COMMON_APPDATA", 35},
    {u"CSIDL_LOCAL_APPDATA", 28},
    {u"CSIDL_CDBURN_AREA", 59},
    {u"CSIDL_COOKIES", 33},
    {u"CSIDL_DESKTOP", 0},
    {u"CSIDL_COMMON_DESKTOPDIRECTORY", 25},
    {u"CSIDL_FAVORITES", 6},
    {u"CSIDL_COMMON_FAVORITES", 31},
    {u"CSIDL_FONTS", 20},
    {u"CSIDL_HISTORY", 34},
    {u"CSIDL_INTERNET_CACHE", 32},
    {u"CSIDL_PERSONAL", 5},
    {u"CSIDL_COMMON_DOCUMENTS", 46},
    {u"CSIDL_MYMUSIC", 13},
    {u"CSIDL_COMMON_MUSIC", 53},
    {u"CSIDL_MYPICTURES", 39},
    {u"CSIDL_COMMON_PICTURES", 54},
    {u"CSIDL_MYVIDEO", 14},
    {u"CSIDL_COMMON_VIDEO", 55},
    {u"CSIDL_NETHOOD", 19},
    {u"CSIDL_PRINTHOOD", 27},
    {u"CSIDL_PROFILE", 40},
    {u"CSIDL_PROGRAM_FILES", 38},
    {u"CSIDL_PROGRAM_FILES_COMMON", 43},
    {u"CSIDL_PROGRAM_FILESX86", 42},
    {u"CSIDL_PROGRAM_FILES_COMMONX86", 44},
    {u"CSIDL_RECENT", 8},
    {u"CSIDL_RESOURCES", 56},
    {u"CSIDL_RESOURCES_LOCALIZED", 57},
    {u"CSIDL_SENDTO", 9},
    {u"CSIDL_STARTMENU", 11},
    {u"CSIDL_PROGRAMS", 2},
    {u"CSIDL_COMMON_STARTMENU", 22},
    {u"CSIDL_COMMON_PROGRAMS", 23},
    {u"CSIDL_STARTUP", 7},
    {u"CSIDL_COMMON_STARTUP", 24},
    {u"CSIDL_SYSTEM", 37},
    {u"CSIDL_SYSTEMX86", 41},
    {u"CSIDL_TEMPLATES", 21},
    {u"CSIDL_COMMON_TEMPLATES", 45},
    {u"CSIDL_WINDOWS", 36},
};

// The host's roots are registered when the module is loaded.
[[maybe_unused]] const bool hostRootsRegistered = [] {
  registerHostRootFolders();
  return true;
}();

// The first entry whose key (from keyOf) begins the work text, without
// regard to case.
template <typename KeyOf>
const FolderMap::Entry* firstMatch(const FolderMap& map, const OmString& work, KeyOf keyOf, OmString& key) {
  for (const auto& entry : map.entries()) {
    // On a match, key keeps the matching text for the caller to cut off. The callers' keys end in
    // a backslash, so C:\Data does not match C:\Database.
    key = keyOf(entry);
    if (work.left(key.length()).collateNoCase(key) == 0) return &entry;
  }
  return nullptr;
}

// One direction of the special-folder form: a leading folder becomes its
// macro (toMacro), or a leading macro its folder.
OmString convertSpecialForm(const OmString& original, OmString work, bool toMacro) {
  // The added backslash lets a path that is exactly the folder match too; it is remembered so that
  // the result can lose it again.
  bool appended = false;
  if (work.right(1).collate(kBackslash) != 0) {
    work.append(kBackslash);
    appended = true;
  }
  OmString key;
  const FolderMap::Entry* entry = firstMatch(
      specialFolders, work,
      [&](const FolderMap::Entry& e) {
        return (toMacro ? e.folder : e.macro).trimRight(kBackslash, false).concat(kBackslash);
      },
      key);
  // Returns the caller's text, not work, which may be the local form of a network path.
  if (entry == nullptr) return original;
  const OmString rest = work.trimLeft(key, true);
  WCHAR joined[kPathBufferSize];
  makePath(joined, (toMacro ? entry->macro : entry->folder).c_str(), rest.c_str(), nullptr);
  // A join too long for a path buffer keeps the text as it was.
  if (joined[0] == 0) return original;
  OmString result(joined);
  return appended ? result.trimRight(kBackslash, false) : result;
}

}  // namespace

bool registerFolderMacro(const OmString& name, const OmString& folder) {
  const OmString trimmed = folder.trimRight(kBackslash, false);
  // An empty folder is refused, which is how special folders that the system cannot name drop out
  // of the map.
  if (name.isEmpty() || trimmed.isEmpty()) return false;
  OmString macro;
  macro.format(u"$(%s)", name.c_str());
  if (macro.isEmpty()) return false;
  specialFolders.add(trimmed, macro);
  return true;
}

void registerHostRootFolders() {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // Without host services nothing is registered and nothing is reported.
  if (services == nullptr) return;
  const WCHAR* folder = nullptr;
  if (services->getLocalRootFolder(folder) == Vorn::eOK) registerFolderMacro(u"SPECIAL_FOLDERS_LOCALROOT", folder);
  // Cleared so that the first root cannot be taken for the answer of the second call.
  folder = nullptr;
  if (services->getRoamableRootFolder(folder) == Vorn::eOK)
    registerFolderMacro(u"SPECIAL_FOLDERS_ROAMABLEROOT", folder);
}

void registerSpecialFolders() {
  // The table is gone through once; a folder that could not be found then is not tried again.
  if (specialFoldersRegistered) return;
  for (const SpecialFolder& folder : kSpecialFolders) registerFolderMacro(folder.name, specialFolderPath(folder.csidl));
  registerFolderMacro(u"SPECIAL_FOLDERS_TEMP", tempFolderPath());
  specialFoldersRegistered = true;
}

OmString specialFolderPath(int csidl) {
  // COM is balanced only when this call initialised it: a thread already in
  // another apartment model keeps its own initialisation.
  const HRESULT initialised = CoInitialize(nullptr);
  OmString result;
  PIDLIST_ABSOLUTE list = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) && list != nullptr) {
    WCHAR path[MAX_PATH] = {};
    // Fails for a folder that has no place in the file system; the result then stays empty.
    if (SHGetPathFromIDListW(list, path)) result = path;
    // The shell allocated the list, and the caller has to free it.
    ILFree(list);
  }
  // S_FALSE, given when the thread was already initialised in the same model, is a success as well
  // and needs its own CoUninitialize.
  if (SUCCEEDED(initialised)) CoUninitialize();
  return result;
}

OmString tempFolderPath() {
  WCHAR folder[kPathBufferSize];
  const DWORD length = GetTempPathW(kPathBufferSize, folder);
  // Zero means failure. The empty result, here as for an overlong path, keeps the temp macro from
  // being registered.
  if (length < 1 || length > 1022) return OmString();
  WCHAR normal[kPathBufferSize];
  makePath(normal, folder, nullptr, nullptr);
  WCHAR longForm[kPathBufferSize];
  // The temp path may contain short names such as PROGRA~1, which would never match a path written
  // with long names. If the long form cannot be had or does not fit, the path is used as it came.
  const DWORD longLength = GetLongPathNameW(normal, longForm, kPathBufferSize - 1);
  if (longLength >= 1 && longLength < kPathBufferSize - 1) return OmString(longForm);
  return OmString(normal);
}

void registerEnvironmentFolders() {
  if (environmentFoldersRegistered) return;
  // Set before the work, so a failure to get the block is not retried, and variables changed later
  // are not noticed.
  environmentFoldersRegistered = true;
  LPWCH block = GetEnvironmentStringsW();
  if (block == nullptr) return;
  // The block is a run of zero-terminated NAME=value strings, ended by an empty one.
  for (const WCHAR* entry = block; *entry != 0; entry += wcslen(entry) + 1) {
    OmString value(entry);
    const OmString name = value.splitFirst(u"=");
    // Windows also keeps entries that begin with "=", such as "=C:=C:\Data"; their name is empty
    // and they are skipped.
    if (name.isEmpty() || value.isEmpty()) continue;
    WCHAR folder[kPathBufferSize];
    makePath(folder, value.c_str(), nullptr, nullptr);
    if (folder[0] == 0 || validatePath(folder, 0) != 0) continue;
    const DWORD attributes = GetFileAttributesW(folder);
    // Only a value that names an existing folder at this moment becomes a macro.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    OmString macro;
    macro.format(u"%%%s%%", name.c_str());
    if (!macro.isEmpty()) environmentFolders.add(folder, macro);
  }
  FreeEnvironmentStringsW(block);
}

OmString pathToSpecialFolderForm(const OmString& path) {
  registerSpecialFolders();
  OmString local;
  // A network path that leads to a local folder is searched in its local form, since the
  // registered folders are local paths as a rule.
  const OmString work = uncToLocalPath(path, local) == kPathConverted ? local : path;
  return convertSpecialForm(path, work, true);
}

OmString specialFolderFormToPath(const OmString& text) {
  registerSpecialFolders();
  return convertSpecialForm(text, text, false);
}

OmString pathToEnvironmentForm(const OmString& path) {
  registerEnvironmentFolders();
  OmString key;
  const FolderMap::Entry* entry = firstMatch(
      environmentFolders, path.concat(kBackslash),
      [](const FolderMap::Entry& e) { return e.folder.concat(kBackslash); }, key);
  // The backslash added above serves only the search; the folder is cut from the path itself. With
  // WORK=C:\Work, C:\Work\a.txt leaves \a.txt and becomes %WORK%\a.txt, and C:\Work alone becomes
  // %WORK%.
  return entry == nullptr ? path : entry->macro.concat(path.trimLeft(entry->folder, true));
}

// The reverse: %WORK%\a.txt becomes C:\Work\a.txt. The macro must be followed by a backslash or
// the end of the text, so %WORK%x stays as it is. Where several variables name one folder, each of
// their macros is understood here, though pathToEnvironmentForm writes only the first registered.
OmString environmentFormToPath(const OmString& text) {
  registerEnvironmentFolders();
  OmString key;
  const FolderMap::Entry* entry = firstMatch(
      environmentFolders, text.concat(kBackslash), [](const FolderMap::Entry& e) { return e.macro.concat(kBackslash); },
      key);
  return entry == nullptr ? text : entry->folder.concat(text.trimLeft(entry->macro, true));
}
