// The name lookup under Windows path resolution: which entry of a host folder
// a name means when names compare without case (the fixed Latin-1 fold).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace standin::win {

// The first entry of `folder`, in the order the folder lists its entries,
// that equals `name` ignoring case; `name` itself when none does or the
// folder cannot be listed. Folders on local file systems keep an index of
// their folded names, kept current by the kernel's change notifications, so
// that a lookup does not list the folder again; anywhere else, and when the
// notifications are not available, every call lists the folder.
std::string folderEntryNoCase(const std::string& folder, const std::string& name);

// The same answer, always by listing the folder.
std::string listFolderEntryNoCase(const std::string& folder, const std::string& name);

// The entries of `folder` equal to `name` ignoring case, in listing order,
// from the folder's index; false when no index serves the folder (it is not
// a folder, cannot be listed, or lies where changes are not notified).
bool indexedEntriesNoCase(const std::string& folder, const std::string& name, std::vector<std::string>& found);

// Every entry of `folder` that equals `name` ignoring case, in listing
// order; none when the folder cannot be listed. Through the index as above,
// and always by listing.
std::vector<std::string> folderEntriesNoCase(const std::string& folder, const std::string& name);
std::vector<std::string> listFolderEntriesNoCase(const std::string& folder, const std::string& name);

namespace test {
// Turns the index off (every lookup lists) or back on; off drops every index.
void useFolderIndex(bool on);
// Folders that hold an index now.
size_t indexedFolders();
}  // namespace test

}  // namespace standin::win
