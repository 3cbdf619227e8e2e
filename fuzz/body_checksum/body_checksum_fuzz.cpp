// A stored body checksum text over any bytes, compared with a body's own
// checksum under every mask the modeler uses: a comparison either fails or
// says whether the texts differ, and the body's own text always equals
// itself.
#include <cstdint>
#include <string>

#include "kernel/api.h"

namespace {
BODY* reference() {
  static BODY* body = [] {
    BODY* b = nullptr;
    api_make_cuboid(1, 2, 3, b);
    return b;
  }();
  return body;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char* own = [] {
    char* text = nullptr;
    api_entity_checksum(reference(), text, 0);
    return text;
  }();
  const std::string stored(reinterpret_cast<const char*>(data), size);
  for (int mask : {0x1fffe, 0x1fffb, ~0}) {
    int differ = -1;
    char* text = nullptr;
    outcome r = api_compare_entity_checksums(stored.c_str(), own, mask, differ, text);
    if (r.ok() && differ != 0 && differ != 1) __builtin_trap();
    delete[] text;
    r = api_compare_entity_checksums(own, own, mask, differ, text);
    if (!r.ok() || differ != 0) __builtin_trap();
    delete[] text;
  }
  return 0;
}
