// A module file's string table and resource set over any bytes: the ELF
// sections are read through a reader of the bytes, which refuses what lies
// past their end.
#include <cstdint>
#include <cstring>

#include "standin/win/kernel32/modules/resource_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto read = [&](uint64_t offset, size_t count, void* out) {
    if (offset > size || count > size - offset) return false;
    if (count > 0) std::memcpy(out, data + offset, count);
    return true;
  };
  std::optional<standin::win::StringTable> table = standin::win::readStringTable(read);
  (void)table;
  std::optional<standin::win::ResourceSet> resources = standin::win::readResourceSet(read);
  (void)resources;
  return 0;
}
