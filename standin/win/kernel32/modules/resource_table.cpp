/*
 * Turns two sections of an ELF64 module file into lookup maps: strings by id, and resources by
 * type and then name. Both readers pull bytes through the caller's ByteReader; readSection checks
 * the ELF headers, finds the section by name and copies it whole, and a parser then walks that
 * copy with a bounds check before each read. A failed check discards the whole result, so callers
 * never get a partial map. resourceKey builds lookup keys with the same upper-casing as the
 * section parser, which is what makes the two match.
 */
#include "standin/win/kernel32/modules/resource_table.h"

#include <elf.h>

#include <cstring>
#include <vector>

#include "standin/common/text.h"

namespace standin::win {
namespace {

// Spelled as characters so that sizeof is exactly 8, with no terminating NUL to shift the offsets
// computed from it.
constexpr char kMagic[8] = {'O', 'V', 'S', 'T', 'R', 'T', 'B', '1'};
constexpr char kResourceMagic[8] = {'O', 'V', 'R', 'E', 'S', 'T', 'B', '1'};

// Built byte by byte, so neither alignment nor host byte order matters: 01 02 00 00 gives 0x0201.
// The caller has already checked that four bytes remain.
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
    if (blob.size() - pos < 8) return std::nullopt;
    uint32_t id = get32(blob.data() + pos);
    uint32_t length = get32(blob.data() + pos + 4);
    pos += 8;
    // Halving what remains avoids doubling `length`, which would wrap in 32 bits: 0x80000000 * 2
    // is 0 and would pass.
    if (id > 0xFFFF || length > (blob.size() - pos) / 2) return std::nullopt;
    std::u16string text(length, u'\0');
    for (uint32_t k = 0; k < length; ++k, pos += 2) text[k] = static_cast<char16_t>(blob[pos] | blob[pos + 1] << 8);
    // emplace keeps the first text of a repeated id.
    table.emplace(static_cast<WORD>(id), std::move(text));
    // Rounds up to a multiple of 4 from the blob's start, so 22 becomes 24. The cap allows a last
    // entry without padding and keeps `pos` within the blob, so the subtractions above cannot
    // wrap.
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

namespace {

// The bytes of the ELF section `name`; nullopt when the file has no such
// section, with `malformed` set when its headers are not valid ELF64.
std::optional<std::vector<unsigned char>> readSection(const ByteReader& read, std::string_view name,
                                                      bool& malformed) {
  // Set up front so that each early return below reports bad headers; cleared only once the
  // section is read or the search ends without it.
  malformed = true;
  Elf64_Ehdr header;
  if (!read(0, sizeof header, &header) || !isElf64Header(&header, sizeof header)) return std::nullopt;
  // The index test also rejects a file with no sections (0 >= 0), so `sections[e_shstrndx]`
  // exists.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) return std::nullopt;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!read(header.e_shoff, sections.size() * sizeof(Elf64_Shdr), sections.data())) return std::nullopt;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  const size_t wanted = name.size() + 1;  // with its terminator
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type == SHT_NOBITS || s.sh_name >= names.sh_size || names.sh_size - s.sh_name < wanted) continue;
    std::vector<char> found(wanted);
    if (!read(names.sh_offset + s.sh_name, wanted, found.data())) return std::nullopt;
    // Comparing the terminator too makes the match exact: ".ovres" does not match ".ovres2".
    if (std::memcmp(found.data(), name.data(), name.size()) != 0 || found[name.size()] != '\0') continue;
    // A table is small; anything near this size is not one of ours.
    if (s.sh_size > (64u << 20)) return std::nullopt;
    std::vector<unsigned char> blob(s.sh_size);
    if (!read(s.sh_offset, blob.size(), blob.data())) return std::nullopt;
    malformed = false;
    return blob;
  }
  malformed = false;
  return std::nullopt;
}

// Reads the blob of a resource section from `pos` on; every read is checked.
class BlobReader {
 public:
  // Keeps a reference, so the blob must outlive the reader. It must also hold at least the magic,
  // because reading starts behind it.
  explicit BlobReader(const std::vector<unsigned char>& blob) : blob_(blob) {}
  bool u32(uint32_t& v) {
    if (blob_.size() - pos_ < 4) return false;
    v = get32(blob_.data() + pos_);
    pos_ += 4;
    return true;
  }
  bool text(std::u16string& out) {
    uint32_t length = 0;
    if (!u32(length) || length > (blob_.size() - pos_) / 2) return false;
    out.resize(length);
    for (uint32_t k = 0; k < length; ++k, pos_ += 2)
      out[k] = static_cast<char16_t>(blob_[pos_] | blob_[pos_ + 1] << 8);
    align();
    return true;
  }
  // Tag 0 is followed by an id, tag 1 by a text. Id 0 and an empty text are refused, since a zero
  // id marks a text key.
  bool key(ResourceKey& k) {
    uint32_t tag = 0, id = 0;
    if (!u32(tag)) return false;
    if (tag == 0) {
      if (!u32(id) || id == 0 || id > 0xFFFF) return false;
      k = {static_cast<WORD>(id), {}};
      return true;
    }
    std::u16string t;
    if (tag != 1 || !text(t) || t.empty()) return false;
    k = {0, upper(t)};
    return true;
  }
  bool bytes(std::vector<unsigned char>& out) {
    uint32_t size = 0;
    if (!u32(size) || size > blob_.size() - pos_) return false;
    out.assign(blob_.begin() + static_cast<std::ptrdiff_t>(pos_),
               blob_.begin() + static_cast<std::ptrdiff_t>(pos_ + size));
    pos_ += size;
    align();
    return true;
  }

 private:
  void align() { pos_ = std::min(blob_.size(), (pos_ + 3) & ~size_t{3}); }
  const std::vector<unsigned char>& blob_;
  size_t pos_ = sizeof kResourceMagic;
};

}  // namespace

std::optional<StringTable> readStringTable(const ByteReader& read) {
  bool malformed = false;
  std::optional<std::vector<unsigned char>> blob = readSection(read, ".ovrsrc", malformed);
  if (!blob) return std::nullopt;
  return parseBlob(*blob);
}

std::optional<ResourceSet> readResourceSet(const ByteReader& read) {
  bool malformed = false;
  std::optional<std::vector<unsigned char>> blob = readSection(read, ".ovres", malformed);
  // A module without resources is valid and gives an empty set; readStringTable makes no such
  // distinction.
  if (!blob) return malformed ? std::nullopt : std::optional<ResourceSet>(ResourceSet{});
  if (blob->size() < sizeof kResourceMagic + 4 ||
      std::memcmp(blob->data(), kResourceMagic, sizeof kResourceMagic) != 0)
    return std::nullopt;
  BlobReader in(*blob);
  uint32_t count = 0;
  if (!in.u32(count)) return std::nullopt;
  ResourceSet set;
  for (uint32_t i = 0; i < count; ++i) {
    ResourceKey type, name;
    std::vector<unsigned char> data;
    if (!in.key(type) || !in.key(name) || !in.bytes(data)) return std::nullopt;
    // A repeated type and name replaces the earlier data, unlike repeated ids in the string table.
    set[type][name] = std::move(data);
  }
  return set;
}

ResourceKey resourceKey(LPCWSTR nameOrId) {
  if (IS_INTRESOURCE(nameOrId)) return {static_cast<WORD>(reinterpret_cast<ULONG_PTR>(nameOrId)), {}};
  std::u16string_view text(nameOrId);
  if (text.size() > 1 && text[0] == u'#') {
    uint32_t id = 0;
    for (char16_t c : text.substr(1)) {
      // Testing `id` before multiplying keeps it at most 655359, so a long digit string cannot
      // overflow. "#12a" is kept as a text.
      if (c < u'0' || c > u'9' || id > 0xFFFF) return {0, upper(text)};
      id = id * 10 + static_cast<uint32_t>(c - u'0');
    }
    // "#10" becomes id 10, while "#0" and "#70000" are outside the id range and stay texts.
    if (id > 0 && id <= 0xFFFF) return {static_cast<WORD>(id), {}};
  }
  return {0, upper(text)};
}

}  // namespace standin::win
