// Resolved folders of the path mapping: where a Windows folder path lands on
// this machine when some of its names had to be matched without case, so
// that the next path in that folder costs a look at a few folders instead of
// a walk through every component. An entry holds while the folder it names
// is the same folder and the folders whose entries decided a name without
// case keep their modification times; the stand-in's own creates, moves and
// deletes in those folders drop it at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace standin::win {

// The folder `spelled` (host form of the names as given) resolved to, when
// a valid entry holds it.
bool cachedFolder(const std::string& spelled, std::string& resolved);

// Remembers that `spelled` resolved to `resolved`, decided by the entries of
// `deciding` (the folders in which a name was matched without case), each
// stamped as it was read. An entry whose folders changed too recently to
// tell a later change by their times is not kept.
struct FolderStamp {
  std::string folder;
  bool taken = false;
  unsigned long long device = 0, inode = 0;
  long long seconds = 0, nanoseconds = 0;
};
FolderStamp stampFolder(const std::string& folder);
void rememberFolder(const std::string& spelled, const std::string& resolved, const std::vector<FolderStamp>& deciding);

// The stand-in made, moved or deleted an entry of the host folder.
void folderEntriesChanged(const std::string& hostFolder);

namespace test {
// Turns the cache off (every path walks its components) or back on; off
// drops every entry.
void usePathCache(bool on);
size_t cachedFolders();
}  // namespace test

}  // namespace standin::win
