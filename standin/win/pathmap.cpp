#include "standin/win/pathmap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/foldercache.h"
#include "standin/win/foldernames.h"
#include "standin/win/testing.h"
#include "win/errors.h"

namespace standin::win {
namespace {

struct PathTables {
  std::map<char16_t, std::string> drives;             // upper-case letter -> host folder
  std::map<std::u16string, std::string> shares;       // upper-case "SERVER\SHARE" -> host folder
  std::u16string current;                             // Windows form
  bool currentSet = false;
};

std::recursive_mutex& tablesMutex() {
  static std::recursive_mutex m;
  return m;
}

PathTables& tables() {
  static PathTables t = [] {
    PathTables p;
    p.drives[u'C'] = "/";
    return p;
  }();
  return t;
}

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::string stripTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Splits on either separator, dropping empty components.
std::vector<std::u16string> components(std::u16string_view rest) {
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (char16_t c : rest) {
    if (isSep(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::u16string defaultCurrent() {
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return u"C:\\";
  return toWindowsPath(buf);
}

std::string joinHost(const std::string& dir, const std::string& name) { return (dir == "/" ? "" : dir) + "/" + name; }

// A name that exists as spelled keeps its spelling; otherwise the folder's
// entry that equals it ignoring case, if there is one.
std::string matchComponent(const std::string& dir, const std::string& name) {
  struct stat st;
  if (lstat(joinHost(dir, name).c_str(), &st) == 0) return name;
  return folderEntryNoCase(dir, name);
}

}  // namespace

std::u16string currentDirectory() {
  std::lock_guard lock(tablesMutex());
  auto& t = tables();
  if (!t.currentSet) {
    t.current = defaultCurrent();
    t.currentSet = true;
  }
  return t.current;
}

bool setCurrentDirectory(std::u16string_view path, DWORD& error) {
  std::u16string full;
  if (!canonicalPath(path, full, error)) return false;
  std::string host;
  if (!toHostPath(full, host, error)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = ERROR_DIRECTORY;
    return false;
  }
  while (full.size() > 3 && full.back() == u'\\') full.pop_back();
  std::lock_guard lock(tablesMutex());
  tables().current = full;
  tables().currentSet = true;
  return true;
}

bool toHostPath(std::u16string_view path, std::string& host, DWORD& error) {
  if (path.substr(0, 4) != u"\\\\?\\" && path.size() >= MAX_PATH) {
    error = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  std::u16string full;
  if (!canonicalPath(path, full, error)) return false;
  // "\\?\" and "\\.\" name a drive path, "UNC\server\share..." or a device;
  // this machine has no devices.
  if (full.size() >= 4 && full[0] == u'\\' && full[1] == u'\\' && (full[2] == u'?' || full[2] == u'.') && full[3] == u'\\') {
    std::u16string_view inner = std::u16string_view(full).substr(4);
    std::u16string named;
    if (inner.size() >= 4 && equalNoCase(inner.substr(0, 4), u"UNC\\")) {
      named = u"\\\\" + std::u16string(inner.substr(4));
    } else if (inner.size() >= 2 && isLetter(inner[0]) && inner[1] == u':' && (inner.size() == 2 || isSep(inner[2]))) {
      named = std::u16string(inner.substr(0, 2)) + u"\\" + std::u16string(inner.substr(std::min<size_t>(3, inner.size())));
    } else {
      error = ERROR_FILE_NOT_FOUND;
      return false;
    }
    if (!canonicalPath(named, full, error)) return false;
  }
  std::string base;
  std::vector<std::u16string> parts;
  if (full.size() >= 2 && full[0] == u'\\' && full[1] == u'\\') {
    auto all = components(std::u16string_view(full).substr(2));
    if (all.size() < 2) {
      error = ERROR_BAD_PATHNAME;
      return false;
    }
    base = shareFolder(all[0], all[1]);
    if (base.empty()) {
      error = ERROR_BAD_NETPATH;
      return false;
    }
    parts.assign(all.begin() + 2, all.end());
  } else {
    base = driveFolder(full[0]);
    if (base.empty()) {
      error = ERROR_PATH_NOT_FOUND;
      return false;
    }
    parts = components(std::u16string_view(full).substr(2));
  }
  // Component by component, each matched in the folder that the ones before
  // it name. When the whole path, or the folder holding its last component,
  // exists as spelled, every component before exists as spelled too and
  // keeps its spelling: one look at the whole path, or at that folder's
  // index, answers for them all.
  std::string root = stripTrailingSlash(base);
  std::vector<std::string> names;
  std::string parent = root, spelled = root;
  for (const auto& p : parts) {
    names.push_back(toUtf8(p));
    parent = spelled;
    spelled = joinHost(spelled, names.back());
  }
  struct stat st;
  if (names.empty() || lstat(spelled.c_str(), &st) == 0) {
    host = spelled;
    return true;
  }
  const std::string& last = names.back();
  if (names.size() > 1) {
    // The name is not there as spelled: the folder's index (which finds the
    // folder as spelled) holds any entry it means.
    std::vector<std::string> found;
    if (indexedEntriesNoCase(parent, last, found)) {
      host = joinHost(parent, found.empty() ? last : found.front());
      return true;
    }
    if (lstat(parent.c_str(), &st) == 0) {
      host = joinHost(parent, matchComponent(parent, last));
      return true;
    }
    // A folder whose names were matched without case before.
    std::string folder;
    if (cachedFolder(parent, folder)) {
      host = joinHost(folder, matchComponent(folder, last));
      return true;
    }
  }
  // The walk; each folder in which a name is matched without case is
  // stamped before it is read, so that the cache sees any later change.
  std::string cur = root;
  std::vector<FolderStamp> deciding;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    std::string asSpelled = joinHost(cur, names[i]);
    if (lstat(asSpelled.c_str(), &st) == 0) {
      cur = std::move(asSpelled);
      continue;
    }
    deciding.push_back(stampFolder(cur));
    cur = joinHost(cur, folderEntryNoCase(cur, names[i]));
  }
  if (!deciding.empty()) rememberFolder(parent, cur, deciding);
  host = joinHost(cur, matchComponent(cur, last));
  return true;
}

std::u16string toWindowsPath(std::string_view hostPath) {
  std::string path(hostPath);
  std::lock_guard lock(tablesMutex());
  char16_t best = 0;
  std::string bestFolder;
  for (const auto& [letter, folder] : tables().drives) {
    std::string f = stripTrailingSlash(folder);
    bool prefix = f == "/" || path == f || (path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/');
    if (prefix && (best == 0 || f.size() > bestFolder.size() || (f.size() == bestFolder.size() && f != "/" && bestFolder == "/"))) {
      best = letter;
      bestFolder = f;
    }
  }
  std::string rest;
  if (best == 0) {
    best = u'C';
    rest = path;
  } else if (bestFolder == "/") {
    rest = path;
  } else {
    rest = path.substr(bestFolder.size());
  }
  std::u16string r = std::u16string(1, best) + u":";
  for (char16_t c : fromUtf8(rest)) r += c == u'/' ? u'\\' : c;
  if (r.size() == 2 || r[2] != u'\\') r.insert(2, u"\\");
  while (r.size() > 3 && r.back() == u'\\') r.pop_back();
  return r;
}

std::string driveFolder(char16_t letter) {
  std::lock_guard lock(tablesMutex());
  auto it = tables().drives.find(foldUpper(letter));
  return it == tables().drives.end() ? std::string() : it->second;
}

std::string shareFolder(std::u16string_view server, std::u16string_view share) {
  std::lock_guard lock(tablesMutex());
  auto it = tables().shares.find(upper(server) + u"\\" + upper(share));
  return it == tables().shares.end() ? std::string() : it->second;
}

namespace test {

void mapDrive(char16_t letter, const std::string& hostFolder) {
  std::lock_guard lock(tablesMutex());
  if (hostFolder.empty())
    tables().drives.erase(foldUpper(letter));
  else
    tables().drives[foldUpper(letter)] = hostFolder;
}

void mapShare(std::u16string_view server, std::u16string_view share, const std::string& hostFolder) {
  std::lock_guard lock(tablesMutex());
  auto key = upper(server) + u"\\" + upper(share);
  if (hostFolder.empty())
    tables().shares.erase(key);
  else
    tables().shares[key] = hostFolder;
}

void resetPaths() {
  std::lock_guard lock(tablesMutex());
  auto& t = tables();
  t.drives.clear();
  t.drives[u'C'] = "/";
  t.shares.clear();
  t.currentSet = false;
}

}  // namespace test
}  // namespace standin::win
