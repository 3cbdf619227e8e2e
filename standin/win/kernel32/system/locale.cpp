// GetLocaleInfoW over a small fixed table of locales.
#include <algorithm>
#include <string_view>

#include "standin/common/text.h"
#include "standin/win/kernel32/system/locale_names.h"
#include "win/winnls.h"

namespace {

// Both views point at string literals, so an entry stays valid for the whole run.
struct LocaleEntry {
  LCID id;
  std::u16string_view abbreviation;
  std::u16string_view name;
};

// The search goes from front to back and takes the first match, so each id must appear once. A
// name needs its dash: without one, GetLocaleInfoW would return the whole name for both ISO
// queries.
constexpr LocaleEntry kLocales[] = {
    {0x0404, u"CHT", u"zh-TW"}, {0x0405, u"CSY", u"cs-CZ"}, {0x0407, u"DEU", u"de-DE"}, {0x0409, u"ENU", u"en-US"},
    {0x040C, u"FRA", u"fr-FR"}, {0x040E, u"HUN", u"hu-HU"}, {0x0410, u"ITA", u"it-IT"}, {0x0411, u"JPN", u"ja-JP"},
    {0x0412, u"KOR", u"ko-KR"}, {0x0415, u"PLK", u"pl-PL"}, {0x0416, u"PTB", u"pt-BR"}, {0x0419, u"RUS", u"ru-RU"},
    {0x0804, u"CHS", u"zh-CN"}, {0x0809, u"ENG", u"en-GB"}, {0x0C0A, u"ESN", u"es-ES"},
};

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  // The table has no rows for the two default locales, so they become en-US before the search.
  if (locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT) locale = 0x0409;
  const LocaleEntry* entry =
      std::find_if(std::begin(kLocales), std::end(kLocales), [locale](const LocaleEntry& e) { return e.id == locale; });
  // The type is checked later, so an unknown locale with an unknown type reports
  // ERROR_INVALID_PARAMETER. A null buffer passes only with size 0, which asks for the length.
  if (entry == std::end(kLocales) || size < 0 || (size > 0 && data == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The ISO names are the two halves of the locale name ("en-US").
  const size_t dash = entry->name.find(u'-');
  std::u16string_view value;
  switch (type) {
    case LOCALE_SABBREVLANGNAME: value = entry->abbreviation; break;
    case LOCALE_SISO639LANGNAME: value = entry->name.substr(0, dash); break;
    case LOCALE_SISO3166CTRYNAME: value = entry->name.substr(dash + 1); break;
    default: SetLastError(ERROR_INVALID_FLAGS); return 0;
  }
  return standin::win::copyLocaleText(value, data, size);
}

namespace standin::win {

int copyLocaleText(std::u16string_view text, LPWSTR buffer, int size) {
  // The terminator counts: "ENU" needs 4, so size 3 fails and size 4 returns 4.
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), buffer);
  // The view has no terminator of its own: "en" cut from "en-US" is followed by the dash.
  buffer[needed - 1] = u'\0';
  return needed;
}

LCID lcidOfLocaleName(std::u16string_view name) {
  for (const LocaleEntry& e : kLocales)
    if (equalNoCase(e.name, name)) return e.id;
  return 0;
}

}  // namespace standin::win
