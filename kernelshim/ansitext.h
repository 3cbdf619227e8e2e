// Text of the ANSI code page as wide text, for the adapter and the modules
// built on it. Header-only: nothing is exported.
#pragma once

#include <string>

#include "win/stringapi.h"

// The NUL-terminated text converted from the ANSI code page; empty when it
// cannot be converted.
inline std::u16string ansiToWide(const char* text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));  // drops the terminator counted in n
  return out;
}
