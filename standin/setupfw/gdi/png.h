// PNG images decoded into Cairo image surfaces. Internal.
#pragma once

#include <cairo.h>

#include <vector>

#include "win/types.h"

namespace standin::setupfw::gdi {

// A new ARGB32 surface, or null when the bytes are not a PNG image.
cairo_surface_t* decodePng(const unsigned char* bytes, size_t size);
// The bytes of a file named by a Windows path; false when it cannot be read.
bool readWholeFile(LPCWSTR path, std::vector<unsigned char>& bytes);
// The bytes of a module's resource; false when there is none.
bool readResource(HMODULE module, LPCWSTR name, LPCWSTR type, std::vector<unsigned char>& bytes);

}  // namespace standin::setupfw::gdi
