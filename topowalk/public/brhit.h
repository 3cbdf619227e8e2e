// OvBrHit: one place where a line meets a topology entity, with the point
// and, as new topology entities owned by the caller, the entity hit, the
// entity the line runs in from there, and the entity it was tested against.
#pragma once

#include "host/gepoint3d.h"
#include "topowalk/public/brgbl.h"
#include "topowalk/public/brrxmembers.h"

class ENTITY;
class OvBrEntity;
class OvBrHitData;
class OvBrImpHit;

class OvBrHit : public OvRxObject {
  OVBR_DECLARE_MEMBERS(OvBrHit);
  OvBrHit();
  OvBrHit(const OvBrHit& source);
  ~OvBrHit() override;
  OvBrHit& operator=(const OvBrHit& source);

  bool isNull() const;
  bool isEqualTo(const OvRxObject* other) const override;

  // Stores the record (counted); the level becomes 1 when the tested body
  // has no host object, else 0.
  OvBr::ErrorStatus set(OvBrHitData* record);
  // The record, not counted for the caller.
  OvBr::ErrorStatus get(OvBrHitData*& record) const;
  // Not applicable to hits.
  OvBr::ErrorStatus setHitPath(OvBrHitData& record);

  // The hit point as stored, not validated.
  OvBr::ErrorStatus getPoint(OvGePoint3d& point) const;
  // A new point, the caller's.
  OvBr::ErrorStatus getPoint(OvGePoint3d*& point) const;
  OvBr::ErrorStatus getEntityHit(OvBrEntity*& entity) const;
  // Leaves entity untouched (and gives 0) when the hit enters nothing.
  OvBr::ErrorStatus getEntityEntered(OvBrEntity*& entity) const;
  OvBr::ErrorStatus getEntityAssociated(OvBrEntity*& entity) const;

  OvBr::ErrorStatus setValidationLevel(const OvBr::ValidationLevel* level);
  OvBr::ErrorStatus getValidationLevel(OvBr::ValidationLevel& level) const;
  bool brepChanged() const;

  OvBrImpHit* imp() const { return mImp; }

 private:
  // A new public entity for the kernel entity in the tested placement.
  OvBr::ErrorStatus handOut(ENTITY* kernel, OvBrEntity*& entity) const;

  OvBrImpHit* mImp = nullptr;
};
