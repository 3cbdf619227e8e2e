// Calendar arithmetic of automation dates, and their text by the rules of the
// en-US locale (M/D/YYYY h:mm:ss AM).
#pragma once

#include <string>
#include <string_view>

#include "com/wtypes.h"

namespace standin::com {

struct DateParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};

// Rounded to the second; false outside years 100 to 9999.
bool dateToParts(DATE date, DateParts& parts);
// False for a field out of its range (year 100 to 9999, a real day of the
// month, 0-23, 0-59, 0-59).
bool partsToDate(const DateParts& parts, DATE& date);

// The date alone when the time is midnight, the time alone on day 0, else
// both; false outside the range.
bool formatDate(DATE date, std::u16string& text);
// M/D/Y (two-digit years 30-99 are 19xx, 00-29 20xx), Y-M-D, and a time
// h:mm[:ss] [AM|PM]; either part may stand alone.
bool parseDate(std::u16string_view text, DATE& date);

}  // namespace standin::com
