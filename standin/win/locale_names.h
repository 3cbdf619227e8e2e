// Locale names ("en-US") of the locales the stand-in knows. Internal.
#pragma once

#include <string_view>

#include "win/types.h"

namespace standin::win {

// The LCID of a locale name (any letter case), or 0 when it is unknown.
LCID lcidOfLocaleName(std::u16string_view name);

}  // namespace standin::win
