// Block references, their block transform and their filing.
#include "host/dbblkref.h"

#include "host/dbdwgfiler.h"
#include "host/dbdxffiler.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbcurvefields.h"
#include "standin/host/db/filing/dxfitems.h"

// These macros tie the class to its parent OvDbEntity and to the DXF name INSERT.
STANDIN_DB_CONS_MEMBERS(OvDbBlockReference, OvDbEntity, u"INSERT")

namespace {
// The flag's value is never read. It exists so that its initializer calls desc() during static
// initialization, without waiting for a first use of the class.
const bool gRegistered = [] {
  OvDbBlockReference::desc();
  return true;
}();
}  // namespace

OvDbBlockReference::OvDbBlockReference() = default;
// Scale, rotation and normal keep their member defaults here, and the id is stored without opening
// the block it names.
OvDbBlockReference::OvDbBlockReference(const OvGePoint3d& position, const OvDbObjectId& blockTableRecord)
    : mBlock(blockTableRecord), mPosition(position) {}
OvDbBlockReference::~OvDbBlockReference() = default;

// The id is taken as given, and a null one is accepted too; dxfOutFields then leaves its group
// out.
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
  // factors pass and mirror the block. This test runs before the write check, so a bad scale gives
  // eInvalidInput even on an object not open for write.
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
  if (normal.length() == 0) return Vorn::eInvalidInput;
  if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK) return s;
  // Only the direction is kept: (0, 0, 2) is stored as (0, 0, 1).
  mNormal = normal / normal.length();
  return Vorn::eOK;
}

// Maps block coordinates to world. Each postMultBy adds a factor on the right, so a point meets
// them in reverse: scale, rotation about the block's own Z, tilt into the plane of the normal,
// then the move to the position. With scale 2, a quarter turn, normal Z and position (10, 0, 0),
// the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and at last (10, 2, 0). Another order would
// scale or rotate the position as well.
OvGeMatrix3d OvDbBlockReference::blockTransform() const {
  // Relies on a default matrix being the identity, since just the three diagonal entries are set.
  OvGeMatrix3d scale;
  scale(0, 0) = mScale.sx;
  scale(1, 1) = mScale.sy;
  scale(2, 2) = mScale.sz;
  OvGeMatrix3d m = OvGeMatrix3d::translation(mPosition.asVector());
  m.postMultBy(OvGeMatrix3d::planeToWorld(mNormal));
  m.postMultBy(OvGeMatrix3d::rotation(mRotation, OvGeVector3d::kZAxis));
  m.postMultBy(scale);
  return m;
}

namespace {
// dxfOutFields and dxfInFields share these codes, so a changed value alters both directions at
// once. They are plain ints to match restype in the switch, hence the casts when writing.
constexpr int kDxfBlock = 340;
constexpr int kDxfPosition = 10;
constexpr int kDxfScaleX = 41, kDxfScaleY = 42, kDxfScaleZ = 43;
constexpr int kDxfRotation = 50;
constexpr int kDxfNormal = 210;
}  // namespace

// The values carry no tags, so the reads must follow the order of the writes in dwgOutFields
// exactly. They go into locals first: if the filer reports an error, this class's members stay as
// they were, though the base class may already have taken its own data.
Vorn::ErrorStatus OvDbBlockReference::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbEntity::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  OvDbHardPointerId block;
  OvGePoint3d position;
  OvGeScale3d scale;
  double rotation = 0;
  OvGeVector3d normal;
  filer->readHardPointerId(&block);
  filer->readPoint3d(&position);
  filer->readScale3d(&scale);
  filer->readDouble(&rotation);
  filer->readVector3d(&normal);
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  mBlock = block;
  mPosition = position;
  mScale = scale;
  mRotation = rotation;
  // A zero normal has no direction and dividing by its length would give NaN, so the present
  // normal stays and the read still succeeds.
  if (normal.length() != 0) mNormal = normal / normal.length();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockReference::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbEntity::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeHardPointerId(mBlock);
  filer->writePoint3d(mPosition);
  filer->writeScale3d(mScale);
  filer->writeDouble(mRotation);
  filer->writeVector3d(mNormal);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbBlockReference::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbEntity::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  // dxfInFields looks for this same marker before it reads any group.
  filer->writeString(OvDb::kDxfSubclass, u"OvDbBlockReference");
  if (!mBlock.isNull()) filer->writeObjectId(static_cast<OvDb::DxfCode>(kDxfBlock), mBlock);
  filer->writePoint3d(static_cast<OvDb::DxfCode>(kDxfPosition), mPosition);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfScaleX), mScale.sx);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfScaleY), mScale.sy);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfScaleZ), mScale.sz);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfRotation), mRotation);
  filer->writeVector3d(static_cast<OvDb::DxfCode>(kDxfNormal), mNormal);
  return filer->filerStatus();
}

// Groups the file lacks keep their values; a zero scale factor or normal is
// refused as the setters refuse it.
Vorn::ErrorStatus OvDbBlockReference::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbEntity::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  // Without the marker nothing is changed, and the result is whatever state the filer is in.
  if (!filer->atSubclassData(u"OvDbBlockReference")) return filer->filerStatus();
  OvDbObjectId block = mBlock;
  OvGePoint3d position = mPosition;
  OvGeScale3d scale = mScale;
  double rotation = mRotation;
  OvGeVector3d normal = mNormal;
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    switch (item.restype) {
      case kDxfBlock:
        // Outside a database (an entity read alone) the handle names nothing.
        if (filer->database() != nullptr &&
            standin::host::db::objectIdOfHandleItem(filer, item, block) != Vorn::eOK)
          return Vorn::eInvalidDxfCode;
        break;
      case kDxfPosition:
        position = standin::host::db::groupPoint(item);
        break;
      case kDxfScaleX:
        scale.sx = item.resval.rreal;
        break;
      case kDxfScaleY:
        scale.sy = item.resval.rreal;
        break;
      case kDxfScaleZ:
        scale.sz = item.resval.rreal;
        break;
      case kDxfRotation:
        rotation = item.resval.rreal;
        break;
      case kDxfNormal:
        normal = standin::host::db::groupVector(item);
        break;
      // Groups not known here are skipped without an error.
      default:
        break;
    }
    return Vorn::eOK;
  });
  if (status != Vorn::eOK) return status;
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  // Checked after the loop because the three factors arrive as separate groups. One bad value
  // refuses them all, so no member is half updated.
  if (scale.sx == 0 || scale.sy == 0 || scale.sz == 0 || normal.length() == 0) return Vorn::eInvalidInput;
  mBlock = block;
  mPosition = position;
  mScale = scale;
  mRotation = rotation;
  mNormal = normal / normal.length();
  return Vorn::eOK;
}
