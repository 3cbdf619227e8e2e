// Locale names ("en-US") of the locales the stand-in knows, and the copy of
// a locale's text into a caller's buffer. Internal.
#pragma once

#include <string_view>

#include "win/types.h"

namespace standin::win {

// The LCID of a locale name (any letter case), or 0 when it is unknown.
LCID lcidOfLocaleName(std::u16string_view name);

// The text with its terminator into `buffer` as the locale functions copy
// it: the characters written, terminator included; size 0 answers the size
// needed; 0 with ERROR_INSUFFICIENT_BUFFER (nothing written) when it does
// not fit.
int copyLocaleText(std::u16string_view text, LPWSTR buffer, int size);

}  // namespace standin::win
