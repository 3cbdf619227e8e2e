// The printf engine of the Windows C runtime, for the stand-ins that format
// text. See win/wstring.h for the rules it follows (%s is the function's own
// width, %S the other one, %ld is 32 bits, I64/I/z lengths, no %n).
#pragma once

#include <locale.h>

#include <cstdarg>
#include <string>

namespace standin::win {

// Formats into out. On a malformed format, %n or a null format it returns
// false with errno EINVAL; when wide text cannot be narrowed (a code unit above
// U+00FF in a narrow result), false with errno EILSEQ.
bool formatWide(const char16_t* format, va_list args, std::u16string& out);
bool formatNarrow(const char* format, va_list args, std::string& out);

// The "C" locale, for number conversions that must not depend on the
// machine's locale.
locale_t cLocale();

}  // namespace standin::win
