// OvDbBlockReference: an insert of a block table record, placed by its block
// transform (the identity for a new reference).
#pragma once

#include "host/dbentity.h"
#include "host/gematrix3d.h"

class OvDbBlockReference : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDbBlockReference);

  OvDbBlockReference();
  OvDbBlockReference(const OvGePoint3d& position, const OvDbObjectId& blockTableRecord);
  ~OvDbBlockReference() override;

  OvDbObjectId blockTableRecord() const;
  Vorn::ErrorStatus setBlockTableRecord(const OvDbObjectId& blockTableRecord);
  OvGePoint3d position() const;
  Vorn::ErrorStatus setPosition(const OvGePoint3d& position);
  // Block coordinates to world coordinates.
  OvGeMatrix3d blockTransform() const;

 protected:
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;

 private:
  OvDbObjectId mBlock;
  OvGeMatrix3d mTransform;
};
