// The hit implementation's record sharing and validation.
#include "topowalk/imp/brimphit.h"

#include "topowalk/public/brgbl.h"

OvBrImpHit::OvBrImpHit(const OvBrImpHit& other) : validationLevel(other.validationLevel) {
  storeRecord(hitData, other.hitData);
}

OvBrImpHit::~OvBrImpHit() { storeRecord<OvBrHitData>(hitData, nullptr); }

// Goes through brepData itself, not the hit's own brepChanged, so a missing entityHit does not
// hide a change.
bool OvBrImpHit::brepChanged() const {
  if (hitData == nullptr || hitData->brepData == nullptr || hitData->brepData->isNull()) return false;
  return hitData->brepData->insertData->brepChanged();
}

// Above level 0 only a null hit fails; a changed body is not reported.
int OvBrImpHit::check() const {
  if (isNull()) return OvBr::eNullObject;
  return validationLevel == 0 ? hitData->validate() : 0;
}
