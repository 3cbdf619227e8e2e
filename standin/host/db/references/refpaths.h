// Windows path texts as the reference code of the host stand-in needs them:
// absolute or not, the folder and the file-name part, joining, existence.
#pragma once

#include <string>
#include <string_view>

namespace standin::host::refs {

// "X:\...", "X:/...", "\\server\share..." or a rooted "\..." path.
bool isAbsolutePath(std::u16string_view path);
// The text before the last "\" or "/" ("" when none; "X:\" for "X:\a").
std::u16string folderOf(std::u16string_view path);
// The text after the last "\", "/" or ":".
std::u16string fileNameOf(std::u16string_view path);
// folder + "\" (unless it ends in one) + name; name alone for no folder.
std::u16string joinPath(std::u16string_view folder, std::u16string_view name);
// The full form of a path (GetFullPathNameW); the path itself on failure.
std::u16string fullPathOf(std::u16string_view path);
// A file (not a folder) exists at the path.
bool fileExists(std::u16string_view path);

}  // namespace standin::host::refs
