/*
 * Copies chosen properties from one entity to another through extension objects attached to
 * classes. One extension, on the entity class, handles colour and layer; the other, on the hatch
 * class, handles the fill. Both are attached the first time desc() runs, which rxInit, isA and a
 * cast of a non-null object all lead to.
 */
#include "host/dbmatchprop.h"

#include "host/dbentity.h"
#include "host/dbhatch.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/hatch/dbhatchdata.h"

namespace {

// Colour and layer, for every entity.
class EntityMatchProperties : public OvDbMatchProperties {
 public:
  // Each property is copied only when its flag is set; with neither flag the call does nothing.
  void copyProperties(OvDbEntity* source, OvDbEntity* destination, unsigned int flags) const override {
    if (source == nullptr || destination == nullptr) return;
    if (flags & kColorFlag) destination->setColor(source->color());
    if (flags & kLayerFlag) destination->setLayer(source->layer().kwszPtr());
  }
};

// The fill (pattern, solid fill, gradient) from one hatch to another.
class HatchMatchProperties : public OvDbMatchProperties {
 public:
  void copyProperties(OvDbEntity* source, OvDbEntity* destination, unsigned int flags) const override {
    const OvDbHatch* from = OvDbHatch::cast(source);
    OvDbHatch* to = OvDbHatch::cast(destination);
    if (!(flags & kHatchFlag) || from == nullptr || to == nullptr || from == to) return;
    // The fields below are written directly through data(), so write access has to be settled
    // here, before the first one changes.
    if (to->assertWriteEnabled() != Vorn::eOK) return;
    const OvDbHatch::Data& a = from->data();
    OvDbHatch::Data& b = to->data();
    b.objectType = a.objectType;
    b.patternType = a.patternType;
    b.patternName = a.patternName;
    b.solid = a.solid;
    b.patternAngle = a.patternAngle;
    b.patternScale = a.patternScale;
    b.patternSpace = a.patternSpace;
    b.patternDouble = a.patternDouble;
    b.base = a.base;
    b.definitions = a.definitions;
    b.gradientType = a.gradientType;
    b.gradientName = a.gradientName;
    b.gradientAngle = a.gradientAngle;
    b.gradientShift = a.gradientShift;
    b.gradientOneColor = a.gradientOneColor;
    b.shadeTint = a.shadeTint;
    b.gradientColors = a.gradientColors;
    b.gradientValues = a.gradientValues;
    // Stays last, so that the lines are invalidated once all the new fill settings are in place.
    b.invalidateLines();
  }
};

}  // namespace

OvRxClass* OvDbMatchProperties::gpDesc = nullptr;

// Registering the protocol attaches the database's own extensions; they live
// as long as the process.
OvRxClass* OvDbMatchProperties::desc() {
  if (gpDesc == nullptr) {
    // gpDesc must be set before the extensions are attached, because it is the key they are stored
    // and looked up under. It also makes later calls skip this block.
    gpDesc = standin::host::db::registerClass(u"OvDbMatchProperties", OvRxObject::desc(), nullptr, nullptr);
    static EntityMatchProperties* const entityProperties = new EntityMatchProperties();
    static HatchMatchProperties* const hatchProperties = new HatchMatchProperties();
    // An extension that is already attached is kept. The entity class comes first because the
    // hatch test below compares with what it holds.
    if (OvDbEntity::desc()->getX(gpDesc) == nullptr) OvDbEntity::desc()->addX(gpDesc, entityProperties);
    // The hatch extension goes in only while both classes answer with the same object; a different
    // one on the hatch class is left in place.
    if (OvDbHatch::desc()->getX(gpDesc) == OvDbEntity::desc()->getX(gpDesc)) {
      OvDbHatch::desc()->addX(gpDesc, hatchProperties);
    }
  }
  return gpDesc;
}

// Null and objects of other classes give null. The constness of the argument is dropped in the
// result.
OvDbMatchProperties* OvDbMatchProperties::cast(const OvRxObject* object) {
  return object != nullptr && object->isKindOf(desc())
             ? static_cast<OvDbMatchProperties*>(const_cast<OvRxObject*>(object))
             : nullptr;
}

OvRxClass* OvDbMatchProperties::isA() const { return desc(); }

void OvDbMatchProperties::rxInit() { desc(); }

OvDbMatchProperties::~OvDbMatchProperties() = default;
