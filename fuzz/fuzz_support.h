// Helpers of the fuzz targets: a scratch folder of the process for parsers
// that read files by name, and the bytes of an input as wide text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A folder of this process, made at the first call and removed at exit.
const std::string& scratchFolder();

// Writes the bytes to the named file of the scratch folder; its host path.
std::string writeScratch(const std::string& name, const uint8_t* data, size_t size);

// A host path as the wide text the Windows-style APIs take.
std::u16string wide(const std::string& text);

// The input read as UTF-16 code units, low byte first (an odd last byte is dropped).
std::u16string units(const uint8_t* data, size_t size);

}  // namespace fuzz
