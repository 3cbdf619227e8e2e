// Name matching with the wildcards of Windows listings. "*" matches any run
// of characters and "?" any one; "?" before a dot or at the end may also match
// nothing, "*." stops before the last dot of the name, and a dot before a
// wildcard or at the end also matches the end of a name without a dot, so
// "*.*" matches every name and "readme." matches "readme". Letters compare
// without case.
#pragma once

#include <string_view>

namespace standin::win {

bool matchesPattern(std::u16string_view name, std::u16string_view pattern);
bool hasWildcards(std::u16string_view text);

}  // namespace standin::win
