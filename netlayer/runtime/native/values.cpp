/*
 * Moves 16-bit numbers, object ids and dates between host values and the plain integers that cross
 * to managed code. Setters check the range before they narrow and throw std::out_of_range; getters
 * return false, with the out-arguments untouched, when the host value does not yield the type.
 */
#include "netlayer/runtime/native/values.h"

#include <stdexcept>

namespace {
WORD field(int32_t value, int32_t low, int32_t high, const char* what) {
  // Both bounds are allowed values. The check comes before the cast, which would silently wrap.
  if (value < low || value > high) throw std::out_of_range(std::string("date field out of range: ") + what);
  return static_cast<WORD>(value);
}
}  // namespace

bool netlayerValueSetInt16(OvValue* value, int32_t number) {
  // Without this check 40000 would be stored as -25536.
  if (number < INT16_MIN || number > INT16_MAX) throw std::out_of_range("not a 16-bit number");
  return value->set(static_cast<int16_t>(number));
}

bool netlayerValueGetInt16(const OvValue* value, int32_t& number) {
  int16_t held = 0;
  if (!value->get(held)) return false;
  number = held;
  return true;
}

bool netlayerValueSetId(OvValue* value, int64_t id) {
  OvDbObjectId objectId;
  objectId.setFromOldId(static_cast<intptr_t>(id));
  return value->set(objectId);
}

bool netlayerValueGetId(const OvValue* value, int64_t& id) {
  OvDbObjectId held;
  if (!value->get(held)) return false;
  id = held.asOldId();
  return true;
}

const char16_t* netlayerValueGetString(const OvValue* value) {
  const WCHAR* text = nullptr;
  return value->get(text) ? text : nullptr;
}

bool netlayerValueSetDate(OvValue* value, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second, int32_t milliseconds) {
  SYSTEMTIME date{};
  // The years are the range SYSTEMTIME is defined for. Each field is checked by itself, the
  // weekday stays 0, and since set comes last, a bad field leaves the value as it was.
  date.wYear = field(year, 1601, 30827, "year");
  date.wMonth = field(month, 1, 12, "month");
  date.wDay = field(day, 1, 31, "day");
  date.wHour = field(hour, 0, 23, "hour");
  date.wMinute = field(minute, 0, 59, "minute");
  date.wSecond = field(second, 0, 59, "second");
  date.wMilliseconds = field(milliseconds, 0, 999, "milliseconds");
  return value->set(date);
}

bool netlayerValueGetDate(const OvValue* value, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                          int32_t& minute, int32_t& second, int32_t& milliseconds) {
  SYSTEMTIME date{};
  if (!value->get(date)) return false;
  year = date.wYear, month = date.wMonth, day = date.wDay, hour = date.wHour;
  minute = date.wMinute, second = date.wSecond, milliseconds = date.wMilliseconds;
  return true;
}
