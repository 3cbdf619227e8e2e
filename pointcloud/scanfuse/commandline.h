// The command line of the indexing tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace Orvane::PointCloudEngine {

struct IndexerArgs {
  std::vector<std::u16string> arguments;  // every argument after the program name
  std::u16string semaphoreName;           // -g
  std::u16string codecFolder;             // -p
  std::u16string outputPath;              // -o
  std::vector<std::u16string> inputs;     // -i, without duplicates (ignoring case)
  int inputOptions = 0;                   // -i options seen, duplicates included
  bool semaphoreSeen = false;
  bool codecFolderSeen = false;
  bool outputSeen = false;
  uint8_t rgb = 0;
  uint8_t intensity = 0;
  uint8_t normal = 0;
  uint8_t custom = 0;

  // 1 RGB, 2 intensity, 4 normal, 8 custom.
  uint32_t attributeMask() const;
};

// Checks `args.arguments` from the first on and fills the rest of `args`.
// False for a rejected command line: an empty list, a repeated -g, -p or -o,
// a valued option without its value (last, or followed by an option), a -p
// value that names nothing, an -i value that names no file or folder, an
// unknown argument, or no -i or no -o at all.
bool parseCommandLine(IndexerArgs& args);

}  // namespace Orvane::PointCloudEngine
