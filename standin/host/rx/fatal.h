// The stand-in's answer to the host's fatal ends: record the message, throw.
#pragma once

#include <cstdarg>
#include <string>

namespace standin::host {

[[noreturn]] void raiseFatal(std::u16string message);

// The message of a printf-style fatal call; a format that cannot be applied
// is kept as it is, so that no message is lost.
std::u16string fatalText(const char16_t* format, va_list args);

}  // namespace standin::host
