/*
 * Keeps a block reference's whole placement in one matrix, mTransform. The position is not stored
 * apart: it is the matrix's translation, so position, setPosition and blockTransform cannot
 * disagree.
 */
#include "host/dbblockref.h"

#include "standin/host/dbclass.h"

STANDIN_DB_CONS_MEMBERS(OvDbBlockReference, OvDbEntity, u"INSERT")

OvDbBlockReference::OvDbBlockReference() = default;
OvDbBlockReference::OvDbBlockReference(const OvGePoint3d& position, const OvDbObjectId& blockTableRecord)
    : mBlock(blockTableRecord) {
  mTransform.setTranslation(position.asVector());
}
OvDbBlockReference::~OvDbBlockReference() = default;

OvDbObjectId OvDbBlockReference::blockTableRecord() const { return mBlock; }

Vorn::ErrorStatus OvDbBlockReference::setBlockTableRecord(const OvDbObjectId& blockTableRecord) {
  const Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mBlock = blockTableRecord;
  return status;
}

OvGePoint3d OvDbBlockReference::position() const { return OvGePoint3d::kOrigin + mTransform.translation(); }

Vorn::ErrorStatus OvDbBlockReference::setPosition(const OvGePoint3d& position) {
  const Vorn::ErrorStatus status = assertWriteEnabled();
  // Replaces the translation only; scale and rotation gathered through subTransformBy stay.
  if (status == Vorn::eOK) mTransform.setTranslation(position.asVector());
  return status;
}

OvGeMatrix3d OvDbBlockReference::blockTransform() const { return mTransform; }

Vorn::ErrorStatus OvDbBlockReference::subTransformBy(const OvGeMatrix3d& transform) {
  // Multiplied on the left so that the new transform acts after the existing placement: doubling
  // about the origin moves a reference at (1, 0, 0) to (2, 0, 0).
  mTransform = transform * mTransform;
  return Vorn::eOK;
}
