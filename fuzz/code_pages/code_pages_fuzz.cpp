// Text bytes decoded as the file readers decode them, into UTF-16 with the
// size query first: UTF-8 strict and lenient, the ANSI code page 1252 and the
// OEM code page 437. The single-byte pages and strict UTF-8 encode what they
// decoded back into the very bytes. The same bytes read as UTF-16 units are
// encoded into each page, the size query again agreeing with the conversion.
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "win/stringapi.h"

namespace {

std::string encode(UINT codePage, DWORD flags, const std::u16string& text) {
  const int count = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, flags, text.data(), count, nullptr, 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::string bytes(static_cast<size_t>(needed), '\0');
  if (WideCharToMultiByte(codePage, flags, text.data(), count, bytes.data(), needed, nullptr, nullptr) != needed)
    __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > INT_MAX / 4) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const int count = static_cast<int>(size);
  const struct {
    UINT codePage;
    DWORD flags;
    bool exact;  // decodes every input and encodes it back unchanged
  } pages[] = {{CP_UTF8, MB_ERR_INVALID_CHARS, true}, {CP_UTF8, 0, false}, {1252, 0, true}, {437, 0, true}};
  for (const auto& page : pages) {
    const int needed = MultiByteToWideChar(page.codePage, page.flags, input.data(), count, nullptr, 0);
    if (needed == 0) {
      if (!(page.flags & MB_ERR_INVALID_CHARS)) __builtin_trap();  // only strict decoding refuses
      continue;
    }
    std::u16string text(static_cast<size_t>(needed), u'\0');
    if (MultiByteToWideChar(page.codePage, page.flags, input.data(), count, text.data(), needed) != needed)
      __builtin_trap();
    if (page.exact && encode(page.codePage, 0, text) != input) __builtin_trap();
  }
  const std::u16string units = fuzz::units(data, size);
  if (!units.empty()) {
    encode(CP_UTF8, WC_ERR_INVALID_CHARS, units);
    encode(CP_UTF8, 0, units);
    encode(1252, 0, units);
    encode(437, WC_NO_BEST_FIT_CHARS, units);
  }
  return 0;
}
