/*
 * Settles the small questions that the DWG and DXF code share, so that both formats treat loops,
 * names and patterns alike: whether a loop needs bulges, which record belongs to which loop index,
 * how an open list of vertices becomes a closed loop. Pattern lines are gathered one by one with
 * addLine, and apply then packs them behind a header into one block for ovdbSetHatchPattern. Apart
 * from that gathered list, nothing here keeps state between calls.
 */
#include "multiloop/filing.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "multiloop/mpolygon.h"
#include "multiloop/planartests.h"

namespace multiloop::filing {

bool bulgesPresent(const OvGeDoubleArray& bulges, int n) {
  if (bulges.isEmpty() || n <= 0) return false;
  for (int i = 0; i < n && i < bulges.length(); ++i) {
    if (bulges[i] >= mloop::kStraightBulge || bulges[i] <= -mloop::kStraightBulge) return true;
  }
  return false;
}

namespace {
void collect(const OvDbMPolygonLoop& record, std::vector<const OvDbMPolygonLoop*>& out) {
  for (const OvDbMPolygonLoop* child : record.children) {
    // An index outside the vector is passed over, but the walk still goes down to that record's
    // children.
    if (child->loopIndex >= 0 && child->loopIndex < static_cast<int>(out.size())) out[child->loopIndex] = child;
    collect(*child, out);
  }
}
}  // namespace

std::vector<const OvDbMPolygonLoop*> recordsByIndex(OvDbMPolygonLoopSet& loops) {
  std::vector<const OvDbMPolygonLoop*> out(static_cast<size_t>(loops.countLoops()), nullptr);
  collect(loops.root(), out);
  return out;
}

bool isExcluded(const OvDbMPolygonLoop* record) {
  return record != nullptr && record->direction == OvDbMPolygon::kExcludedLoop;
}

void closeLoop(OvGePoint2dArray& vertices, OvGeDoubleArray& bulges) {
  if (vertices.isEmpty()) return;
  vertices.append(vertices.first());
  if (!bulges.isEmpty()) bulges.append(bulges.first());
}

bool isPatternType(int value) { return value >= OvDbHatch::kUserDefined && value <= OvDbHatch::kCustomDefined; }

std::u16string cutName(const WCHAR* name, int room) {
  std::u16string text = name != nullptr ? name : u"";
  // One place is kept for the terminating zero: room 40 leaves at most 39 characters, room 35
  // leaves 34.
  if (static_cast<int>(text.size()) > room - 1) text.resize(static_cast<size_t>(room - 1));
  return text;
}

void PatternDescriptor::addLine(const double values[5], const std::vector<double>& dashes) {
  OvDbHatchPatternLine line{};
  line.angle = values[0];
  line.baseX = values[1];
  line.baseY = values[2];
  line.offsetX = values[3];
  line.offsetY = values[4];
  // A line holds six dashes at most; with eight read, the last two are dropped.
  const size_t kept = dashes.size() < 6 ? dashes.size() : 6;
  line.numDashes = static_cast<int16_t>(kept);
  for (size_t i = 0; i < kept; ++i) line.dashes[i] = dashes[i];
  mLines.push_back(line);
}

Vorn::ErrorStatus PatternDescriptor::apply(OvDbHatch* hatch, const std::u16string& name, double patternAngle) const {
  constexpr size_t kOwnLines = 5;
  alignas(double) unsigned char own[sizeof(OvDbHatchPatternHeader) + kOwnLines * sizeof(OvDbHatchPatternLine)];
  std::unique_ptr<unsigned char[]> allocated;
  unsigned char* storage = own;
  if (mLines.size() > kOwnLines) {
    allocated.reset(new (std::nothrow) unsigned char[104 * mLines.size() + 136]);
    if (!allocated) return Vorn::eOutOfMemory;
    storage = allocated.get();
  }
  OvDbHatchPatternHeader header{};
  // Only the first 12 characters go into the header; a shorter name is followed by zeros from the
  // value initialisation.
  for (size_t i = 0; i < 12 && i < name.size(); ++i) header.name[i] = name[i];
  header.flag = 1;
  header.numLines = static_cast<int16_t>(mLines.size());
  std::memcpy(storage, &header, sizeof header);
  if (!mLines.empty()) {
    std::memcpy(storage + sizeof header, mLines.data(), mLines.size() * sizeof(OvDbHatchPatternLine));
  }
  return ovdbSetHatchPattern(hatch, storage, patternAngle);
}

}  // namespace multiloop::filing
