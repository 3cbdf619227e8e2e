// Reading a module's string table: the ".ovrsrc" section of an ELF64 file,
// whose blob is "OVSTRTB1", u32 count, then per entry u32 id, u32 length in
// UTF-16 units, the units and padding to 4 bytes (all little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "win/types.h"

namespace standin::win {

using StringTable = std::map<WORD, std::u16string>;

// Reads `size` bytes at `offset` of a module file into `out`; false when the
// file is shorter.
using ByteReader = std::function<bool(uint64_t offset, size_t size, void* out)>;

// True for the header of a little-endian ELF64 file.
bool isElf64Header(const void* bytes, size_t size);

// The file's string table; nullopt when it has none or the table is malformed.
std::optional<StringTable> readStringTable(const ByteReader& read);

}  // namespace standin::win
