// The hatch helpers of ovdbhatch.h.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/ovdbhatch.h"
#include "standin/host/db/hatch/dbhatchdata.h"

using Data = OvDbHatch::Data;

// A null hatch counts as not solid, so callers may ask without checking first.
bool ovdbHatchSolidFill(const OvDbHatch* hatch) { return hatch != nullptr && hatch->isSolidFill(); }

Vorn::ErrorStatus ovdbSetHatchSolidFill(OvDbHatch* hatch, bool solid) {
  if (hatch == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = hatch->assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  hatch->data().solid = solid;
  // Lines from an earlier evaluation belong to the old fill, so they are invalidated together with
  // the flag.
  hatch->data().invalidateLines();
  return Vorn::eOK;
}

Vorn::ErrorStatus ovdbSetPatternName(OvDbHatch* hatch, const WCHAR* name) {
  if (hatch == nullptr) return Vorn::eNullObjectPointer;
  if (name == nullptr) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = hatch->assertWriteEnabled();
  // Only the name changes; the definitions and the evaluated lines stay as they were, unlike with
  // OvDbHatch::setPattern.
  if (status == Vorn::eOK) hatch->data().patternName = name;
  return status;
}

Vorn::ErrorStatus ovdbSetPatternType(OvDbHatch* hatch, OvDbHatch::HatchPatternType type) {
  if (hatch == nullptr) return Vorn::eNullObjectPointer;
  // The check relies on kUserDefined being the lowest and kCustomDefined the highest value of the
  // enum.
  if (type < OvDbHatch::kUserDefined || type > OvDbHatch::kCustomDefined) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = hatch->assertWriteEnabled();
  if (status == Vorn::eOK) hatch->data().patternType = type;
  return status;
}

Vorn::ErrorStatus ovdbSetNumLoops(OvDbHatch* hatch, int count) {
  if (hatch == nullptr) return Vorn::eNullObjectPointer;
  // The count can only shrink the list, and loops go from its end: with two loops, 3 is refused
  // and 1 keeps the first.
  if (count < 0 || count > hatch->numLoops()) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = hatch->assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  hatch->data().loops.resize(static_cast<size_t>(count));
  hatch->data().invalidateLines();
  return Vorn::eOK;
}

Vorn::ErrorStatus ovdbClearPattern(OvDbHatch* hatch) {
  if (hatch == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = hatch->assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // Both lists are emptied, while the pattern's name, type and angle stay.
  hatch->data().base.clear();
  hatch->data().definitions.clear();
  hatch->data().invalidateLines();
  return Vorn::eOK;
}

Vorn::ErrorStatus ovdbSetHatchPattern(OvDbHatch* hatch, const void* descriptor, double patternAngle) {
  if (hatch == nullptr) return Vorn::eNullObjectPointer;
  if (descriptor == nullptr || !std::isfinite(patternAngle)) return Vorn::eInvalidInput;
  OvDbHatchPatternHeader header;
  // The descriptor is a header followed directly by numLines line records. Copying them out avoids
  // relying on the block's alignment. No size is passed, so the caller must supply the full block.
  std::memcpy(&header, descriptor, sizeof header);
  if (header.numLines < 0) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = hatch->assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  std::vector<Data::Definition> definitions;
  const char* bytes = static_cast<const char*>(descriptor) + sizeof header;
  for (int i = 0; i < header.numLines; ++i) {
    OvDbHatchPatternLine line;
    std::memcpy(&line, bytes + i * sizeof line, sizeof line);
    Data::Definition d;
    d.angle = line.angle;
    d.baseX = line.baseX;
    d.baseY = line.baseY;
    d.offsetX = line.offsetX;
    d.offsetY = line.offsetY;
    // At most six dashes are taken: a count of 9 gives 6 and a negative one gives none.
    int dashes = std::clamp<int>(line.numDashes, 0, 6);
    d.dashes.assign(line.dashes, line.dashes + dashes);
    definitions.push_back(std::move(d));
  }
  // Ends the name after at most 12 units, so the assignment below finds a terminator even when the
  // field is full.
  header.name[12] = u'\0';
  Data& data = hatch->data();
  data.patternName = header.name;
  data.patternAngle = patternAngle;
  data.setDefinitionsAsGiven(std::move(definitions));
  return Vorn::eOK;
}
