// The implementation behind a ray hit: the shared hit record and the
// validation level the entities it hands out take.
#pragma once

#include "topowalk/imp/brdata.h"

class OvBrImpHit {
 public:
  OvBrImpHit() = default;
  // Shares the other's record (counted) and level.
  OvBrImpHit(const OvBrImpHit& other);
  OvBrImpHit& operator=(const OvBrImpHit&) = delete;
  virtual ~OvBrImpHit();

  bool isNull() const { return hitData == nullptr || hitData->isNull(); }
  void setValidationLevel(int level) { validationLevel = level; }
  int getValidationLevel() const { return validationLevel; }
  // 0 without a record or a tested entity; else whether the tested body
  // changed since it was bound.
  bool brepChanged() const;
  // The validation step of a query: 3021 null, else at level 0 the
  // record's failure.
  int check() const;

  OvBrHitData* hitData = nullptr;
  int validationLevel = 0;
};
