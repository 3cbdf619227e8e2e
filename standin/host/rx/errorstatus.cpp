/*
 * Turns a status into its enumerator's name, narrow or wide, through a table the preprocessor
 * builds from VORN_ERROR_STATUS_LIST. Both lookups share find, and a value without an entry gives
 * a generic text in one and null in the other.
 */
#include "host/errorstatus.h"

#include "standin/host/rx/testing.h"

namespace {

struct StatusName {
  Vorn::ErrorStatus status;
  const char* name;
  const WCHAR* text;
};

constexpr StatusName kNames[] = {
#define STANDIN_HOST_STATUS_NAME(name, value) {Vorn::e##name, "e" #name, u"e" #name},
    VORN_ERROR_STATUS_LIST(STANDIN_HOST_STATUS_NAME)
#undef STANDIN_HOST_STATUS_NAME
};

const StatusName* find(Vorn::ErrorStatus status) {
  // The first match wins, so when two enumerators share a value, the one listed first names both.
  for (const StatusName& entry : kNames) {
    if (entry.status == status) return &entry;
  }
  return nullptr;
}

}  // namespace

const WCHAR* vornErrorStatusText(Vorn::ErrorStatus status) {
  const StatusName* entry = find(status);
  return entry != nullptr ? entry->text : u"Unknown status";
}

const char* standin::host::test::errorStatusName(Vorn::ErrorStatus status) {
  const StatusName* entry = find(status);
  return entry != nullptr ? entry->name : nullptr;
}
