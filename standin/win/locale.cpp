// GetLocaleInfoW over a small fixed table of locales.
#include <algorithm>
#include <string_view>

#include "win/winnls.h"

namespace {

struct LocaleEntry {
  LCID id;
  std::u16string_view abbreviation;
};

constexpr LocaleEntry kLocales[] = {
    {0x0404, u"CHT"}, {0x0405, u"CSY"}, {0x0407, u"DEU"}, {0x0409, u"ENU"}, {0x040C, u"FRA"},
    {0x040E, u"HUN"}, {0x0410, u"ITA"}, {0x0411, u"JPN"}, {0x0412, u"KOR"}, {0x0415, u"PLK"},
    {0x0416, u"PTB"}, {0x0419, u"RUS"}, {0x0804, u"CHS"}, {0x0809, u"ENG"}, {0x0C0A, u"ESN"},
};

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  // Both default locales are answered as 0x0409, so a query for either gives "ENU".
  if (locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT) locale = 0x0409;
  const LocaleEntry* entry =
      std::find_if(std::begin(kLocales), std::end(kLocales), [locale](const LocaleEntry& e) { return e.id == locale; });
  // A size of 0 is a length query and may come with a null buffer; with a positive size the buffer
  // is required. An unknown locale is reported here, before the type is looked at.
  if (entry == std::end(kLocales) || size < 0 || (size > 0 && data == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (type != LOCALE_SABBREVLANGNAME) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // The length counts the terminator: "DEU" needs 4, so a size of 3 fails and nothing is written.
  const int needed = static_cast<int>(entry->abbreviation.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(entry->abbreviation.begin(), entry->abbreviation.end(), data);
  data[needed - 1] = u'\0';
  return needed;
}
