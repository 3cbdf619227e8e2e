// Where the file functions ask the test hooks of testing_files.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/types.h"

namespace standin::win {

// The error an open of this full Windows path must fail with, or 0.
DWORD takeOpenFault(std::u16string_view windowsPath);
// The error a close or a flush of the file opened by this path must report, or 0.
DWORD takeCloseFault(std::u16string_view windowsPath);
DWORD takeFlushFault(std::u16string_view windowsPath);
// The error an attribute query of this full Windows path must fail with, or 0.
DWORD takeAttributeFault(std::u16string_view windowsPath);
// The error a move or rename onto this full Windows path must fail with, or 0.
DWORD takeMoveFault(std::u16string_view windowsTarget);
// The error a free-space query (extended or classic) of this folder must
// fail with, or 0; the free bytes a test set for the folder (false: none).
DWORD takeFreeSpaceFault(bool extended, std::u16string_view windowsPath);
bool freeSpaceOf(std::u16string_view windowsFolder, uint64_t& freeBytes);
// How many of `wanted` bytes a write may transfer; `diskFull` tells that the
// write must then fail with ERROR_DISK_FULL.
DWORD allowedWrite(DWORD wanted, bool& diskFull);
// Whether no write limit (limitWrites, fillDiskAfter) is armed, so that a
// copy may leave the writing to the kernel.
bool writesUnlimited();

}  // namespace standin::win
