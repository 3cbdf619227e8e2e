// Looking a font name up in the font map, and clearing the map.
#include "bundler/fonts/fontmap.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

IMPLEMENT_DYNAMIC(FontSubstitution, CObject)

void substituteFont(const FontMap& map, std::u16string& name) {
  for (const auto& entry : map) {
    if (lstrcmpiW(entry->fontName.c_str(), name.c_str()) == 0) {
      name = entry->substitute;
      return;
    }
  }
}

void clearFontMap(FontMap& map) { map.clear(); }

}  // namespace OvDwgDepends
