/*
 * Finds one named section in an ELF64 file and decodes its bytes into a map from id to text. The
 * file is reached only through the caller's read callback, which is asked for the header, the
 * section headers, candidate names and then the matching section. A read that fails, or a blob
 * that does not add up, gives nullopt and not a partial table.
 */
#include "standin/win/resource_table.h"

#include <elf.h>

#include <cstring>
#include <vector>

namespace standin::win {
namespace {

// The size is 8 with the terminator, so comparing that many bytes matches the whole name and not a
// longer one that starts alike.
constexpr char kSectionName[] = ".ovrsrc";
constexpr char kMagic[8] = {'O', 'V', 'S', 'T', 'R', 'T', 'B', '1'};

uint32_t get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

std::optional<StringTable> parseBlob(const std::vector<unsigned char>& blob) {
  if (blob.size() < sizeof kMagic + 4 || std::memcmp(blob.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  uint32_t count = get32(blob.data() + sizeof kMagic);
  size_t pos = sizeof kMagic + 4;
  StringTable table;
  for (uint32_t i = 0; i < count; ++i) {
    // pos never passes the blob's end, so this subtraction cannot wrap.
    if (blob.size() - pos < 8) return std::nullopt;
    uint32_t id = get32(blob.data() + pos);
    uint32_t length = get32(blob.data() + pos + 4);
    pos += 8;
    // Halving the bytes left, instead of doubling length, keeps a huge length from overflowing the
    // check.
    if (id > 0xFFFF || length > (blob.size() - pos) / 2) return std::nullopt;
    std::u16string text(length, u'\0');
    for (uint32_t k = 0; k < length; ++k, pos += 2) text[k] = static_cast<char16_t>(blob[pos] | blob[pos + 1] << 8);
    // For a repeated id the first entry stays, since emplace does not overwrite.
    table.emplace(static_cast<WORD>(id), std::move(text));
    // Entries start at multiples of 4: three units read from 20 end at 26, and the next entry is
    // at 28. The cap lets the last entry lack its padding.
    pos = std::min(blob.size(), (pos + 3) & ~size_t{3});
  }
  return table;
}

}  // namespace

bool isElf64Header(const void* bytes, size_t size) {
  if (size < sizeof(Elf64_Ehdr)) return false;
  const auto* ident = static_cast<const unsigned char*>(bytes);
  return std::memcmp(ident, ELFMAG, SELFMAG) == 0 && ident[EI_CLASS] == ELFCLASS64 && ident[EI_DATA] == ELFDATA2LSB;
}

std::optional<StringTable> readStringTable(const ByteReader& read) {
  Elf64_Ehdr header;
  if (!read(0, sizeof header, &header) || !isElf64Header(&header, sizeof header)) return std::nullopt;
  // The index check also turns away a section count of 0.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) return std::nullopt;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!read(header.e_shoff, sections.size() * sizeof(Elf64_Shdr), sections.data())) return std::nullopt;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type == SHT_NOBITS || s.sh_name >= names.sh_size || names.sh_size - s.sh_name < sizeof kSectionName)
      continue;
    char name[sizeof kSectionName];
    if (!read(names.sh_offset + s.sh_name, sizeof name, name)) return std::nullopt;
    if (std::memcmp(name, kSectionName, sizeof name) != 0) continue;
    // A table is small; anything near this size is not one of ours.
    if (s.sh_size > (64u << 20)) return std::nullopt;
    std::vector<unsigned char> blob(s.sh_size);
    if (!read(s.sh_offset, blob.size(), blob.data())) return std::nullopt;
    return parseBlob(blob);
  }
  return std::nullopt;
}

}  // namespace standin::win
