// ovresbuf: one tagged value (a DXF group: group code and value), the unit in
// which the DXF filer reads. The value's kind follows from the group code
// (ovdbDxfValueKind).
#pragma once

#include <cstdint>

#include "win/types.h"

struct OvBinary {
  int32_t clen;
  char* buf;
};

union ovresval {
  double rreal;
  double rpoint[3];
  int16_t rint;
  int32_t rlong;
  int64_t rlong64;
  WCHAR* rstring;
  OvBinary rbinary;
};

struct ovresbuf {
  ovresbuf* rbnext;
  int16_t restype;
  ovresval resval;
};

namespace OvDb {

enum DxfValueKind {
  kDxfKindString,
  kDxfKindDouble,
  kDxfKindPoint,  // x at the code, y at code + 10, z at code + 20
  kDxfKindInt16,
  kDxfKindInt32,
  kDxfKindInt64,
  kDxfKindBool,     // an int16 that is 0 or 1
  kDxfKindHandle,   // hexadecimal text
  kDxfKindBinary,   // hexadecimal bytes
  kDxfKindUnknown,  // a code outside the format's ranges
};

}  // namespace OvDb

// The kind of value the DXF format gives a group code.
OvDb::DxfValueKind ovdbDxfValueKind(int groupCode);
