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
#include <vector>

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

// A resource type or name: a 16-bit id, or a text kept in upper case (names
// compare without case).
struct ResourceKey {
  WORD id = 0;  // 0 for a text
  std::u16string text;
  auto operator<=>(const ResourceKey&) const = default;
};
// Resources by type, then by name: the ".ovres" section (layout in
// tools/rcgen.cpp).
using ResourceSet = std::map<ResourceKey, std::map<ResourceKey, std::vector<unsigned char>>>;

// The file's resources; an empty set when it has none, nullopt when the
// section is malformed.
std::optional<ResourceSet> readResourceSet(const ByteReader& read);
// A key from what a caller passes: MAKEINTRESOURCE(id), "#id" or a text.
ResourceKey resourceKey(LPCWSTR nameOrId);

}  // namespace standin::win
