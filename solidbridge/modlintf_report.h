// The default error function: prints through the host's print callback.
#pragma once

#include "win/types.h"

namespace modlintf {
// Prints the context and the kernel's text (or a note that the kernel has
// none) on the host's main thread while printing is on; never a user break.
void printError(int code, const WCHAR* kernelText, const WCHAR* context, bool flag, const WCHAR* file, int line);
}  // namespace modlintf
