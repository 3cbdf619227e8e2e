// The byte transform of data files: every byte written is scrambled by one
// fixed function and unscrambled by its inverse on reading. The data-file
// stream and the data-file tool share this one definition.
#pragma once

#include <cstdint>

namespace ovsm::scramble {

// Writing: rotate left by three bits, then exclusive-or with 0xA7.
constexpr std::uint8_t encode(std::uint8_t b) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>((b << 3) | (b >> 5)) ^ 0xA7);
}
// Reading: the inverse of encode.
constexpr std::uint8_t decode(std::uint8_t b) {
  std::uint8_t x = static_cast<std::uint8_t>(b ^ 0xA7);
  return static_cast<std::uint8_t>((x >> 3) | (x << 5));
}

constexpr bool isBijection() {
  for (int b = 0; b < 256; ++b)
    if (decode(encode(static_cast<std::uint8_t>(b))) != b) return false;
  return true;
}
static_assert(isBijection());

// The declaration that marks a plain (unscrambled) data file.
inline constexpr char kPlainMarker[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline constexpr int kPlainMarkerLength = 38;
static_assert(sizeof(kPlainMarker) - 1 == kPlainMarkerLength);

}  // namespace ovsm::scramble
