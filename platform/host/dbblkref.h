// OvDbBlockReference: an insert of a block definition, placed by position,
// normal, rotation about the normal and scale factors.
#pragma once

#include "host/dbentity.h"
#include "host/gematrix3d.h"
#include "host/gescale3d.h"
#include "host/gevector3d.h"

class OvDbBlockReference : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDbBlockReference);

  OvDbBlockReference();
  OvDbBlockReference(const OvGePoint3d& position, const OvDbObjectId& blockTableRecord);
  ~OvDbBlockReference() override;

  OvDbObjectId blockTableRecord() const { return mBlock; }
  Vorn::ErrorStatus setBlockTableRecord(const OvDbObjectId& block);
  OvGePoint3d position() const { return mPosition; }
  Vorn::ErrorStatus setPosition(const OvGePoint3d& position);
  OvGeScale3d scaleFactors() const { return mScale; }
  // eInvalidInput for a zero factor.
  Vorn::ErrorStatus setScaleFactors(const OvGeScale3d& scale);
  double rotation() const { return mRotation; }
  Vorn::ErrorStatus setRotation(double angle);
  OvGeVector3d normal() const { return mNormal; }
  // eInvalidInput for a zero vector; the normal is kept as a unit vector.
  Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);

  // From block coordinates to the coordinates the insert lies in: scale,
  // then rotation about z, then the normal's frame, then the position.
  OvGeMatrix3d blockTransform() const;

  // Filed with its block (by handle), position, scale, rotation and normal.
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 private:
  OvDbObjectId mBlock;
  OvGePoint3d mPosition;
  OvGeScale3d mScale;
  double mRotation = 0;
  OvGeVector3d mNormal = OvGeVector3d::kZAxis;
};
