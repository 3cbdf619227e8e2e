// The engine stand-in's ISD container index over any bytes, read from a file
// as a merge reads its inputs. An index that reads lies inside the file: its
// entries follow one another and the last ends where the file ends.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "standin/pcengine/isdfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeScratch("scans.isd", data, size);
  std::vector<standin::pcengine::IsdEntry> entries;
  DWORD error = 0;
  if (!standin::pcengine::readIsdIndex(fuzz::wide(path), entries, error)) {
    if (error != 0) __builtin_trap();  // the file is there: only its form can be wrong
    return 0;
  }
  uint64_t end = 12;
  for (const standin::pcengine::IsdEntry& entry : entries) {
    if (entry.offset != end + 4 + entry.name.size() + 8 || entry.size > size - entry.offset) __builtin_trap();
    end = entry.offset + entry.size;
  }
  if (end != size) __builtin_trap();
  return 0;
}
