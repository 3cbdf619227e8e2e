// Where each file lands inside a transmittal package: the full-source-path
// layout (drive and share folders), paths relative to a common root, and one
// folder with sub-folders by file type. Sources are made canonical first, so
// no ".." of a reference reaches a package folder.
#pragma once

#include <string>

struct ITransmittalFile;
struct ITransmittalInfo;

namespace OvDwgDepends {

// Status of treeFolderName when no folder can be formed.
constexpr int kNoTreeFolder = 6;

// The package folder of a file of the kind, by the settings' KeepFullPaths,
// RootFolder and KeepFolderStructure; parent is the referencing file or
// null. False only when KeepFullPaths is set and treeFolderName fails.
bool targetSubFolder(ITransmittalInfo* settings, const std::u16string& source, int kind, ITransmittalFile* parent,
                     std::u16string& folder);
// "DRIVE_<letter><folder>" or "UNC_<server>\<share>\<folders>\" (the share
// folder must exist), empty for a relative source; 0, or 6 when no folder
// can be formed.
int treeFolderName(const std::u16string& source, std::u16string& folder);
// The sub-folder of a kind ("Fonts", "PlotCfgs", "SheetSet", "Textures",
// "Photometric", "Data Link Files") when useTypeFolders is set, else empty.
std::u16string typeFolderName(int kind, bool useTypeFolders);
// Whether files of the kind keep their place relative to a folder: drawings
// (0, 1, 16, 17), raster images (2) and underlays (20, 21, 27).
bool isRelativeLayoutKind(int kind);
// Below the root: ".\sub\dir", or "." directly in it; elsewhere the name of
// the source's own folder (empty in a drive root). Always true.
bool relativeFolderUnderRoot(const std::u16string& root, const std::u16string& source, std::u16string& folder);
// The common leading path of both (PathCommonPrefixW).
std::u16string commonPathPrefix(const std::u16string& a, const std::u16string& b);
// The destination root, the file's package folder appended, then the
// source's file name; empty when the result exceeds 260 characters.
std::u16string packageTargetPath(const std::u16string& root, const std::u16string& folder,
                                 const std::u16string& source);
// The path without a "\\?\" or "\\.\" prefix before a drive ("\\?\C:\x" is
// "C:\x") or "UNC\" ("\\?\UNC\s\x" is "\\s\x"), either separator; any
// other path as it is.
std::u16string withoutDevicePrefix(const std::u16string& path);
// The full path the file layer opens for a path: the prefix above taken off,
// then made full as GetFullPathNameW makes it (both separators, "." and ".."
// resolved, trailing dots and spaces trimmed). Empty when none can be formed
// or it does not fit 260 characters.
std::u16string fileLayerPath(const std::u16string& path);
// Whether the path, as the file layer opens it, lies below the folder (without
// case); false when either cannot be made full.
bool fileLayerPathInside(const std::u16string& folder, const std::u16string& path);
// An absolute source with its "." and ".." components resolved (a ".."
// above the root is dropped; "C:a" counts as "C:\a"); a relative source as
// it is.
std::u16string canonicalSource(const std::u16string& source);

}  // namespace OvDwgDepends
