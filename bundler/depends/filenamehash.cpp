/*
 * Hashes a path; null and empty both give 0, and "ab" gives 97 * 33 + 98 = 3299.
 */
#include "bundler/depends/fileimp.h"

namespace OvDwgDepends {

uint64_t fileNameHash(const WCHAR* path) {
  uint32_t h = 0;
  if (path != nullptr)
    for (const WCHAR* c = path; *c != 0; ++c) h = h * 33u + static_cast<uint32_t>(*c);
  return h;
}

uint64_t fileNameHash(const std::u16string& path) { return fileNameHash(path.c_str()); }

}  // namespace OvDwgDepends
