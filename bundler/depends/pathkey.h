// The key under which a set tells paths apart: the path with A-Z folded to
// a-z (as the C runtime's tolower does in the "C" locale), so that keys
// order by plain character comparison.
#pragma once

#include <string>
#include <string_view>

namespace OvDwgDepends {

inline std::u16string lowerCaseKey(std::u16string_view path) {
  std::u16string key(path);
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return key;
}

}  // namespace OvDwgDepends
