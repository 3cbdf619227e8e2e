// Block references and their block transform.
#include "host/dbblkref.h"

#include "standin/host/dbclass.h"

// Keeps a block's placement as separate position, scale, rotation and normal values, and builds
// the matrix from them only when blockTransform is called. The setters store nothing unless the
// object is open for writing.
STANDIN_DB_CONS_MEMBERS(OvDbBlockReference, OvDbEntity, u"INSERT")

namespace {
const bool gRegistered = [] {
  OvDbBlockReference::desc();
  return true;
}();
}  // namespace

OvDbBlockReference::OvDbBlockReference() = default;
OvDbBlockReference::OvDbBlockReference(const OvGePoint3d& position, const OvDbObjectId& blockTableRecord)
    : mBlock(blockTableRecord), mPosition(position) {}
OvDbBlockReference::~OvDbBlockReference() = default;

Vorn::ErrorStatus OvDbBlockReference::setBlockTableRecord(const OvDbObjectId& block) {
  if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK) return s;
  mBlock = block;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockReference::setPosition(const OvGePoint3d& position) {
  if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK) return s;
  mPosition = position;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockReference::setScaleFactors(const OvGeScale3d& scale) {
  // A zero factor would flatten the block and leave blockTransform without an inverse. Negative
  // factors pass and mirror it.
  if (scale.sx == 0 || scale.sy == 0 || scale.sz == 0) return Vorn::eInvalidInput;
  if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK) return s;
  mScale = scale;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockReference::setRotation(double angle) {
  if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK) return s;
  mRotation = angle;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockReference::setNormal(const OvGeVector3d& normal) {
  // Rejected because the division below needs a length; (0, 0, 2) is stored as (0, 0, 1).
  if (normal.length() == 0) return Vorn::eInvalidInput;
  if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK) return s;
  mNormal = normal / normal.length();
  return Vorn::eOK;
}

OvGeMatrix3d OvDbBlockReference::blockTransform() const {
  OvGeMatrix3d scale;
  scale(0, 0) = mScale.sx;
  scale(1, 1) = mScale.sy;
  scale(2, 2) = mScale.sz;
  // The factor multiplied in last acts on a point first: scale, rotation about the block's Z, tilt
  // to the normal, then move. With scale 2, a quarter turn, normal Z and position (10, 0, 0), the
  // point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (10, 2, 0).
  OvGeMatrix3d m = OvGeMatrix3d::translation(mPosition.asVector());
  m.postMultBy(OvGeMatrix3d::planeToWorld(mNormal));
  m.postMultBy(OvGeMatrix3d::rotation(mRotation, OvGeVector3d::kZAxis));
  m.postMultBy(scale);
  return m;
}
