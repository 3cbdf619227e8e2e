// The value kinds of DXF group codes, by the ranges of the DXF format.
#include "host/ovdbresbuf.h"

namespace {

// Maps a group code to the kind of value it carries by scanning a constant table of inclusive
// ranges from the top. The DXF text filer uses the answer to choose which result buffer member to
// write or fill.
struct Range {
  int first;
  int last;
  OvDb::DxfValueKind kind;
};

// The first match wins, so single-code exceptions must stand before the range that contains them:
// 5 before 0 to 9, and 1004 and 1005 before 1000 to 1009. Moved behind it, 1005 would come out as
// a string instead of a handle.
constexpr Range kRanges[] = {
    {5, 5, OvDb::kDxfKindHandle},       {0, 9, OvDb::kDxfKindString},       {10, 18, OvDb::kDxfKindPoint},
    {19, 59, OvDb::kDxfKindDouble},     {60, 79, OvDb::kDxfKindInt16},      {90, 99, OvDb::kDxfKindInt32},
    {100, 102, OvDb::kDxfKindString},   {105, 105, OvDb::kDxfKindHandle},   {110, 112, OvDb::kDxfKindPoint},
    {113, 149, OvDb::kDxfKindDouble},   {160, 169, OvDb::kDxfKindInt64},    {170, 179, OvDb::kDxfKindInt16},
    {210, 210, OvDb::kDxfKindPoint},    {211, 239, OvDb::kDxfKindDouble},   {270, 289, OvDb::kDxfKindInt16},
    {290, 299, OvDb::kDxfKindBool},     {300, 309, OvDb::kDxfKindString},   {310, 319, OvDb::kDxfKindBinary},
    {320, 369, OvDb::kDxfKindHandle},   {370, 389, OvDb::kDxfKindInt16},    {390, 399, OvDb::kDxfKindHandle},
    {400, 409, OvDb::kDxfKindInt16},    {410, 419, OvDb::kDxfKindString},   {420, 429, OvDb::kDxfKindInt32},
    {430, 439, OvDb::kDxfKindString},   {440, 459, OvDb::kDxfKindInt32},    {460, 469, OvDb::kDxfKindDouble},
    {470, 479, OvDb::kDxfKindString},   {480, 481, OvDb::kDxfKindHandle},   {999, 999, OvDb::kDxfKindString},
    {1004, 1004, OvDb::kDxfKindBinary}, {1005, 1005, OvDb::kDxfKindHandle}, {1000, 1009, OvDb::kDxfKindString},
    {1010, 1013, OvDb::kDxfKindPoint},  {1014, 1059, OvDb::kDxfKindDouble}, {1060, 1070, OvDb::kDxfKindInt16},
    {1071, 1071, OvDb::kDxfKindInt32},
};

}  // namespace

OvDb::DxfValueKind ovdbDxfValueKind(int groupCode) {
  for (const Range& range : kRanges) {
    if (groupCode >= range.first && groupCode <= range.last) return range.kind;
  }
  // Codes in the gaps, such as 80 or 150, and negative codes end up here.
  return OvDb::kDxfKindUnknown;
}
