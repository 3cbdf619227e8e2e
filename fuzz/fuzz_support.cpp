/*
 * Gives the fuzz targets a per-process scratch folder, made on first use and removed at normal
 * exit, and turns input bytes into files or UTF-16 text.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

namespace fuzz {

const std::string& scratchFolder() {
  // Never destroyed: the removal at exit still needs the name.
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "hffuzzXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = scratchFolder() + "/" + name;
  // Truncates, so a shorter input leaves no tail of the previous one.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

// Widens char by char without decoding, so only ASCII keeps its meaning.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string units(const uint8_t* data, size_t size) {
  std::u16string text;
  text.reserve(size / 2);
  // Low byte first: 41 00 gives U+0041; an odd last byte is dropped.
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  return text;
}

}  // namespace fuzz
