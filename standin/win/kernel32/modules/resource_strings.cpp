// LoadStringW and LoadStringA over a module's string table.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "standin/win/kernel32/modules/module_table.h"
#include "win/libloader.h"

namespace {

// Finds string `id` as Windows does: strings live in blocks of 16 ids, and an
// id missing from a block that exists reads as an empty string. False with
// an error number when there is no table or no such block.
bool findString(HINSTANCE instance, UINT id, std::u16string_view& text, DWORD& error) {
  std::shared_ptr<const standin::win::StringTable> table = standin::win::modules::stringTable(instance, error);
  if (!table) return false;
  if (table->empty()) {
    error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return false;
  }
  // The module's cache keeps the table, and so the text, while it is loaded.
  auto key = static_cast<WORD>(id);
  if (auto it = table->find(key); it != table->end()) {
    text = it->second;
    return true;
  }
  auto next = table->lower_bound(static_cast<WORD>(key & ~0xF));
  if (next != table->end() && (next->first >> 4) == (key >> 4)) {
    text = {};
    return true;
  }
  error = ERROR_RESOURCE_NAME_NOT_FOUND;
  return false;
}

// Code page 1252 agrees with Latin-1 except in 0x80-0x9F; only ASCII texts
// are expected, so that range and everything beyond Latin-1 become '?'.
char toCodePage1252(char16_t c) { return (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) ? static_cast<char>(c) : '?'; }

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (buffer == nullptr || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view text;
  DWORD error = 0;
  if (!findString(instance, id, text, error)) {
    SetLastError(error);
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  if (size == 0) {
    // The caller passed an LPWSTR* and gets a pointer into the table.
    static const WCHAR empty[1] = {0};
    auto pointer = const_cast<LPWSTR>(text.empty() ? empty : text.data());
    std::memcpy(buffer, &pointer, sizeof pointer);
    return static_cast<int>(text.size());
  }
  size_t n = std::min(static_cast<size_t>(size - 1), text.size());
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (size <= 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return size == 0 ? -1 : 0;
  }
  std::u16string_view text;
  DWORD error = 0;
  if (!findString(instance, id, text, error)) {
    SetLastError(error);
    buffer[0] = 0;
    return 0;
  }
  size_t n = std::min(static_cast<size_t>(size - 1), text.size());
  std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer, toCodePage1252);
  buffer[n] = 0;
  return static_cast<int>(n);
}
