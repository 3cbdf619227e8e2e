// The package's target folders, made before anything is copied when the
// package has a destination folder.
#pragma once

#include <string>

struct ITransmittalFilesGraph;

namespace bundler {

// The destination folder, then for each found and included file in graph
// order the destination joined with its target path, each with its missing
// parents. A folder that would lie outside the destination (a target path
// with ".." set by a client, either separator) is skipped, and so is one
// that cannot be made (its files fail when they are written). The
// destination's status: 8 when it could not be created, 9 for no path, else 0.
int createTargetFolders(const std::u16string& destination, ITransmittalFilesGraph* graph);

// A folder of the package: the destination joined with a target path (".",
// ".\\sub", "sub"), canonical, without a trailing "\\" (a drive root keeps it).
std::u16string packageFolderOf(const std::u16string& destination, const std::u16string& target);

}  // namespace bundler
