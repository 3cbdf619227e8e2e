// Shared steps of the polygon's DWG and DXF records.
#pragma once

#include <vector>

#include "host/ovdb.h"
#include "host/ovdbhatch.h"
#include "multiloop/loopset.h"

class OvDbDwgFiler;
class OvDbDxfFiler;

namespace multiloop::filing {

// The readers keep names in buffers of this many characters (with the
// terminating zero); longer names are cut to fit.
constexpr int kNameBuffer = 40;

// The format a filer writes or reads: newer when its version is above 23; a
// failed version query counts as the older format.
template <class Filer>
bool newerFormat(const Filer* filer) {
  OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent;
  OvDb::MaintenanceReleaseVersion maintenance = OvDb::kMReleaseCurrent;
  return filer->dwgVersion(version, maintenance) == Vorn::eOK && version > OvDb::kDwgVersion23;
}

// Whether a held loop (first vertex repeated at the end, n = edges) is
// written with bulges: some bulge of the first n has a magnitude of 1e-6 or
// more.
bool bulgesPresent(const OvGeDoubleArray& bulges, int n);
// The records by loop index, from one walk of the tree (null where a loop
// has no record).
std::vector<const OvDbMPolygonLoop*> recordsByIndex(OvDbMPolygonLoopSet& loops);
// Whether a loop's record is excluded; a loop without record is not.
bool isExcluded(const OvDbMPolygonLoop* record);
// Closes a loop read from a record: repeats the first vertex and, when
// bulges were read, the first bulge.
void closeLoop(OvGePoint2dArray& vertices, OvGeDoubleArray& bulges);

// Whether a pattern type read from a record is one of the hatch's pattern
// types; the readers refuse any other value before it becomes one.
bool isPatternType(int value);

// A name cut to the readers' buffer.
std::u16string cutName(const WCHAR* name, int room = kNameBuffer);

// The pattern definitions read, collected as the record gives them (never
// sized from a count in the file), then handed to the hatch in one
// descriptor.
class PatternDescriptor {
 public:
  void addLine(const double values[5], const std::vector<double>& dashes);
  int lines() const { return static_cast<int>(mLines.size()); }
  // ovdbSetHatchPattern with the descriptor; eOutOfMemory when the storage
  // for 6 or more definitions cannot be allocated.
  Vorn::ErrorStatus apply(OvDbHatch* hatch, const std::u16string& name, double patternAngle) const;

 private:
  std::vector<OvDbHatchPatternLine> mLines;
};

}  // namespace multiloop::filing
