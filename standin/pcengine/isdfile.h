// The ISD files of the engine stand-in: a container of the raw scans they
// were imported from. Layout (little-endian): the 8-byte magic "HFISD", 0,
// 1, 0; the entry count (uint32); per entry the name's length (uint32), the
// name (UTF-8), the data's length (uint64) and the data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace standin::pcengine {

struct IsdEntry {
  std::string name;
  uint64_t offset;  // of the data in its file
  uint64_t size;
};

// The entries of an ISD file; false when it cannot be opened (error set to a
// Windows error number) or is not a whole ISD file (error 0).
bool readIsdIndex(const std::u16string& path, std::vector<IsdEntry>& entries, DWORD& error);

// Result codes of the engine (the point-cloud result codes).
enum : int32_t {
  kOk = 0,
  kUnknown = 1,
  kFileNotFound = 4,
  kFileNotCreated = 5,
  kFileNotOpened = 6,
  kFileNotWritten = 8,
  kFileWrongFormat = 9,
};

// One raw scan into a new ISD file.
int32_t importScan(const std::u16string& input, const std::u16string& output);
// The entries of several ISD files into a new one.
int32_t mergeIsdFiles(const std::vector<std::u16string>& inputs, const std::u16string& output);

}  // namespace standin::pcengine
