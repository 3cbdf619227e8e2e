// The shares this computer publishes, the network drives and the pending
// faults of the network functions.
#include "standin/win/mpr/wnet_tables.h"

#include <map>
#include <mutex>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/system.h"

namespace standin::win::network {
namespace {

// What mapNetworkDrive recorded for a letter. The folder is kept so that networkDriveShare can
// tell whether the letter still leads to the share.
struct NetworkDrive {
  std::u16string share;    // "\\server\share" as given
  std::string hostFolder;  // the folder the letter was mapped to
};

// A failure waiting for one kind of call: the code to give and how many more calls receive it.
struct Fault {
  DWORD error = 0;
  int count = 0;
};

struct Tables {
  std::vector<PublishedShare> shares;
  std::map<char16_t, NetworkDrive> drives;  // upper-case letter
  std::map<test::NetworkCall, Fault> faults;
};

// Guards everything in tables(). It is not recursive, so code holding it must not call a function
// here that locks it again, such as sharesOf or takeFault.
std::mutex tablesMutex;

Tables& tables() {
  static Tables t;
  return t;
}

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool isPlainName(std::u16string_view name) {
  // Refuses separators, colons and wildcards as well as the empty name, so a name that passes is a
  // single path component.
  return !name.empty() && name.find_first_of(u"\\/:*?\"<>|") == std::u16string_view::npos;
}

std::u16string thisComputer() {
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // An empty result stands for failure; publishShare refuses to publish in that case.
  if (!GetComputerNameW(name, &size)) return u"";
  return std::u16string(name, size);
}

// Splits "\\server\share" (either separator, an optional trailing one).
bool splitShare(std::u16string_view unc, std::u16string& server, std::u16string& share) {
  // The shortest valid form is five characters, such as \\a\b.
  if (unc.size() < 5 || !isSep(unc[0]) || !isSep(unc[1])) return false;
  std::u16string_view rest = unc.substr(2);
  if (!rest.empty() && isSep(rest.back())) rest.remove_suffix(1);
  // Splits at the first separator after the server. In \\OTHER\pub\x the share part becomes
  // "pub\x", which isPlainName then refuses. The output strings may already be changed when the
  // result is false.
  size_t sep = rest.find_first_of(u"\\/");
  if (sep == std::u16string_view::npos) return false;
  server = rest.substr(0, sep);
  share = rest.substr(sep + 1);
  return isPlainName(server) && isPlainName(share);
}

}  // namespace

std::u16string networkDriveShare(char16_t letter) {
  std::lock_guard lock(tablesMutex);
  auto it = tables().drives.find(foldUpper(letter));
  if (it == tables().drives.end()) return u"";
  // A letter mapped elsewhere since then is no longer that network drive.
  if (driveFolder(letter) != it->second.hostFolder) return u"";
  return it->second.share;
}

std::vector<PublishedShare> sharesOf(std::u16string_view server) {
  // Matches are copied out under the lock, so callers can use the result without it.
  std::lock_guard lock(tablesMutex);
  std::vector<PublishedShare> result;
  for (const auto& share : tables().shares) {
    if (equalNoCase(share.server, server)) result.push_back(share);
  }
  return result;
}

bool takeFault(test::NetworkCall call, DWORD& error) {
  std::lock_guard lock(tablesMutex);
  auto it = tables().faults.find(call);
  if (it == tables().faults.end()) return false;
  error = it->second.error;
  // The last counted call removes the entry: with a count of 2, two calls fail and the third finds
  // nothing. Without a fault the caller's error variable is left alone.
  if (--it->second.count <= 0) tables().faults.erase(it);
  return true;
}

}  // namespace standin::win::network

namespace standin::win::test {

using standin::win::network::PublishedShare;
using standin::win::network::tables;
using standin::win::network::tablesMutex;

bool publishShare(std::u16string_view share, std::u16string_view localFolder) {
  if (!standin::win::network::isPlainName(share)) return false;
  const std::u16string server = standin::win::network::thisComputer();
  if (server.empty()) return false;
  // An empty folder withdraws the share, and succeeds even if it was not published. The path
  // mapping goes first, then the table entry.
  if (localFolder.empty()) {
    mapShare(server, share, "");
    std::lock_guard lock(tablesMutex);
    std::erase_if(tables().shares,
                  [&](const PublishedShare& s) { return equalNoCase(s.server, server) && equalNoCase(s.name, share); });
    return true;
  }
  std::u16string full;
  std::string host;
  DWORD error = 0;
  if (!canonicalPath(localFolder, full, error) || !toHostPath(full, host, error)) return false;
  // The folder must exist at the time of publishing, and a plain file is refused.
  DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  while (full.size() > 3 && full.back() == u'\\') full.pop_back();
  // Mapping makes \\server\share paths reach the folder; the table entry added below is what
  // enumeration and share information read. Both are needed for a complete share.
  mapShare(server, share, host);
  std::lock_guard lock(tablesMutex);
  auto& shares = tables().shares;
  // Publishing a known name again replaces its folder in place. The entry keeps its position and
  // first spelling: "DATA" after "Data" is still listed as "Data".
  for (auto& s : shares) {
    if (equalNoCase(s.server, server) && equalNoCase(s.name, share)) {
      s.localFolder = full;
      return true;
    }
  }
  shares.push_back({server, std::u16string(share), full});
  return true;
}

bool mapNetworkDrive(char16_t letter, std::u16string_view share) {
  const bool isLetter = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
  if (!isLetter) return false;
  if (share.empty()) {
    {
      // The inner scope releases the lock before mapDrive is called.
      std::lock_guard lock(tablesMutex);
      tables().drives.erase(foldUpper(letter));
    }
    mapDrive(letter, "");
    return true;
  }
  std::u16string server, name;
  if (!standin::win::network::splitShare(share, server, name)) return false;
  // The share must already be mapped to a folder; otherwise nothing is changed and the call fails.
  std::string host = shareFolder(server, name);
  if (host.empty()) return false;
  mapDrive(letter, host);
  std::lock_guard lock(tablesMutex);
  // The share is rebuilt with backslashes and no trailing separator, so //OTHER/pub/ is stored as
  // \\OTHER\pub. The upper-case key lets "z" and "Z" find the same drive.
  tables().drives[foldUpper(letter)] = {u"\\\\" + server + u"\\" + name, host};
  return true;
}

void failNextNetworkCall(NetworkCall call, DWORD error, int count) {
  std::lock_guard lock(tablesMutex);
  // A count of zero or less cancels a pending fault. A positive count replaces an earlier one
  // instead of adding to it.
  if (count <= 0) {
    tables().faults.erase(call);
    return;
  }
  tables().faults[call] = {error, count};
}

void resetNetwork() {
  std::vector<PublishedShare> shares;
  std::vector<char16_t> letters;
  {
    // The tables are emptied under the lock and the lists kept aside, so the unmapping below runs
    // without holding it.
    std::lock_guard lock(tablesMutex);
    shares.swap(tables().shares);
    for (const auto& [letter, drive] : tables().drives) letters.push_back(letter);
    tables().drives.clear();
    tables().faults.clear();
  }
  // Covers just the shares made by publishShare; one mapped by a direct mapShare call is not in
  // this list.
  for (const auto& s : shares) mapShare(s.server, s.name, "");
  // A letter that was mapped elsewhere after mapNetworkDrive still has its entry, so it is
  // unmapped as well.
  for (char16_t letter : letters) mapDrive(letter, "");
}

}  // namespace standin::win::test
