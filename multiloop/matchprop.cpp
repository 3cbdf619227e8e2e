/*
 * Copies fill and general properties onto a polygon by handing the work to the match-properties
 * extensions of the hatch and entity classes. The fill goes to the target's inner hatch first and
 * the entity properties follow.
 */
#include "multiloop/matchprop.h"

#include "host/dbhatch.h"
#include "host/rxclass.h"
#include "multiloop/mpolygon.h"

namespace {

OvDbMatchProperties* extensionOf(OvRxClass* aClass) {
  return aClass != nullptr ? OvDbMatchProperties::cast(aClass->queryX(OvDbMatchProperties::desc())) : nullptr;
}

}  // namespace

MPolygonMatchProp::~MPolygonMatchProp() = default;

void MPolygonMatchProp::copyProperties(OvDbEntity* source, OvDbEntity* destination, unsigned int flags) const {
  OvDbMPolygon* target = OvDbMPolygon::cast(destination);
  // Nothing to copy onto an entity that is no polygon or cannot be written.
  if (source == nullptr || target == nullptr || target->assertWriteEnabled() != Vorn::eOK) return;
  const bool fill = (flags & OvDbMatchProperties::kHatchFlag) != 0;

  OvDbEntity* hatchSource = source;
  // The pattern colour is read from the polygon, not its hatch, so it is copied separately before
  // the inner hatch takes over as source.
  if (OvDbMPolygon* polygon = OvDbMPolygon::cast(source); fill && polygon != nullptr) {
    target->setPatternColor(polygon->patternColor());
    hatchSource = polygon->hatch();
  }
  if (OvDbMatchProperties* hatchX = extensionOf(OvDbHatch::desc()); hatchX != nullptr) {
    // Only the hatch bit passes here; the entity extension below gets the full flags.
    hatchX->copyProperties(hatchSource, target->hatch(), flags & OvDbMatchProperties::kHatchFlag);
  }
  if (OvDbHatch* hatch = OvDbHatch::cast(source); fill && hatch != nullptr && hatch->isGradient()) {
    unsigned int count = 0;
    OvCmColor* colors = nullptr;
    float* values = nullptr;
    if (hatch->getGradientColors(count, colors, values) == Vorn::eOK && count > 0 && colors != nullptr) {
      // A gradient has several colours but the polygon takes one pattern colour, so the first is
      // used.
      target->setPatternColor(colors[0]);
    }
    delete[] colors;
    delete[] values;
  }
  if (OvDbMatchProperties* entityX = extensionOf(OvDbEntity::desc()); entityX != nullptr) {
    entityX->copyProperties(source, destination, flags);
  }
}
