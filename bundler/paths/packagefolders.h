// Folders and space of a package: creating a folder with its missing
// parents, the free-space check of the destination, the writability test and
// the temporary folder of sheet-set copies.
#pragma once

#include <cstdint>
#include <string>

struct ITransmittalFilesGraph;

namespace OvDwgDepends {

// Package status values of these helpers.
constexpr int kNotEnoughSpace = 7;
constexpr int kFolderNotCreated = 8;
constexpr int kNoFolderPath = 9;
constexpr int kFreeSpaceUnknown = 10;
constexpr int kDestinationNotWritable = 11;
// Free space needed beyond the files' total.
constexpr uint64_t kSpaceMargin = 400000;

// The folder with its missing parents: 0, 8 when one could not be created,
// 9 for no path.
int createFolderPath(const std::u16string& path);
// Whether the root can be written (a probe file of a unique name, deleted on
// close) and holds more than the found and included files' 64-bit total
// plus 400000 bytes: 0, 7 (not enough), 10 (free space unknown), 11 (not
// writable).
int checkDestinationSpace(const std::u16string& root, ITransmittalFilesGraph* graph);
// The total the space check compares: the graph's 64-bit total when it is
// this module's graph, else its 32-bit GetTotalSize.
uint64_t packageTotalSize(ITransmittalFilesGraph* graph);
// Whether a new file can be made in the folder: a probe file of a name no
// other file has there, deleted on close (a user's file is never opened).
bool canCreateFilesIn(const std::u16string& folder);
// Whether the file can be opened for writing, or, when missing, created (a
// probe deleted on close, so nothing remains).
bool canWriteFile(const std::u16string& path);
// A new folder in the temporary folder, named like a temporary file with
// prefix "ARC_SS"; false on any failure.
bool createSheetSetTempFolder(std::u16string& folder);

}  // namespace OvDwgDepends
