/*
 * Maps two reserved values to fixed names, others to an empty string.
 */
#include "host/dbreservedstr.h"

const WCHAR* ovdbGetReservedString(int which, bool) {
  switch (which) {
    case OvDb::kByLayer:
      return u"ByLayer";
    case OvDb::kByBlock:
      return u"ByBlock";
    default:
      return u"";
  }
}
