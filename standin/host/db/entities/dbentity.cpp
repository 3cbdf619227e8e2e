/*
 * Gives entities their common colour and layer, and a public face that checks the open state and
 * then hands the work to a sub method. Entity classes such as OvDbEllipse override the sub methods
 * they support; the defaults here mostly refuse, apart from stretching, which falls back on the
 * grips, and intersection, which goes to shared curve code. Filing runs from the base class
 * outwards: the OvDbObject part comes first, then colour and layer, and reading must follow the
 * order of writing.
 */
#include "host/dbentity.h"

#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gitraits.h"
#include "host/rxclass.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dboutput.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/filing/dxfitems.h"

STANDIN_DB_NO_CONS_MEMBERS(OvDbEntity, OvDbObject)

OvDbEntity::OvDbEntity() : mLayer(u"0") {}

OvDbEntity::~OvDbEntity() = default;

OvCmColor OvDbEntity::color() const { return mColor; }

// The unnamed flag has no effect here: the change stops at this entity.
Vorn::ErrorStatus OvDbEntity::setColor(const OvCmColor& color, bool) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mColor = color;
  return Vorn::eOK;
}

int16_t OvDbEntity::colorIndex() const { return mColor.colorIndex(); }

Vorn::ErrorStatus OvDbEntity::setColorIndex(int16_t colorIndex, bool) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // The index is tried on a local colour, so a refused index leaves mColor as it was. An accepted
  // one replaces the whole colour, including names set on the old one.
  OvCmColor color;
  status = color.setColorIndex(colorIndex);
  if (status == Vorn::eOK) mColor = color;
  return status;
}

OvCmEntityColor OvDbEntity::entityColor() const { return mColor.entityColor(); }

OvString OvDbEntity::layer() const { return mLayer; }

Vorn::ErrorStatus OvDbEntity::setLayer(const WCHAR* layerName, bool) {
  // Together with the "0" set by the constructor and the fallbacks in the filing methods, this
  // keeps the layer name from becoming empty. The name is stored as text and is not looked up
  // here.
  if (layerName == nullptr || layerName[0] == u'\0') return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mLayer = layerName;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEntity::setPropertiesFrom(const OvDbEntity* entity, bool) {
  if (entity == nullptr) return Vorn::eNullEntityPointer;
  Vorn::ErrorStatus status = assertWriteEnabled();
  // Both entities are checked before the first copy, so a failure cannot leave the new colour
  // beside the old layer.
  if (status == Vorn::eOK) status = entity->assertReadEnabled();
  if (status != Vorn::eOK) return status;
  mColor = entity->mColor;
  mLayer = entity->mLayer;
  return Vorn::eOK;
}

// There is no status to return, so an entity that is not open for reading lists nothing.
void OvDbEntity::list() const {
  if (assertReadEnabled() == Vorn::eOK) subList();
}

// The write check is made here once, which is why an override such as
// OvDbEllipse::subTransformBy() assigns its fields directly. An override called by another route
// has no such check.
Vorn::ErrorStatus OvDbEntity::transformBy(const OvGeMatrix3d& transform) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  return status == Vorn::eOK ? subTransformBy(transform) : status;
}

Vorn::ErrorStatus OvDbEntity::getGeomExtents(OvDbExtents& extents) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  return status == Vorn::eOK ? subGetGeomExtents(extents) : status;
}

// The arrays are passed on without being cleared. OvDbEllipse appends to them, so a caller that
// reuses an array gets the new points after the old ones.
Vorn::ErrorStatus OvDbEntity::getGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                            OvDbIntArray& geomIds) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  return status == Vorn::eOK ? subGetGripPoints(gripPoints, osnapModes, geomIds) : status;
}

Vorn::ErrorStatus OvDbEntity::moveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  return status == Vorn::eOK ? subMoveGripPointsAt(indices, offset) : status;
}

Vorn::ErrorStatus OvDbEntity::getStretchPoints(OvGePoint3dArray& stretchPoints) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  return status == Vorn::eOK ? subGetStretchPoints(stretchPoints) : status;
}

Vorn::ErrorStatus OvDbEntity::moveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  return status == Vorn::eOK ? subMoveStretchPointsAt(indices, offset) : status;
}

Vorn::ErrorStatus OvDbEntity::getOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                             const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                             OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  return subGetOsnapPoints(mode, gsMarker, pickPoint, lastPoint, viewTransform, snapPoints, geomIds);
}

Vorn::ErrorStatus OvDbEntity::explode(OvDbVoidPtrArray& entitySet) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  return status == Vorn::eOK ? subExplode(entitySet) : status;
}

Vorn::ErrorStatus OvDbEntity::intersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                            int64_t thisGsMarker, int64_t otherGsMarker) const {
  // Null is tested before the open state, so a null argument gets the same error whether or not
  // this entity can be read.
  if (other == nullptr) return Vorn::eNullEntityPointer;
  Vorn::ErrorStatus status = assertReadEnabled();
  return status == Vorn::eOK ? subIntersectWith(other, type, points, thisGsMarker, otherGsMarker) : status;
}

Vorn::ErrorStatus OvDbEntity::intersectWith(const OvDbEntity* other, OvDb::Intersect type, const OvGePlane& projPlane,
                                            OvGePoint3dArray& points, int64_t thisGsMarker,
                                            int64_t otherGsMarker) const {
  if (other == nullptr) return Vorn::eNullEntityPointer;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  return subIntersectWith(other, type, projPlane, points, thisGsMarker, otherGsMarker);
}

Vorn::ErrorStatus OvDbEntity::getSubentPathsAtGsMarker(OvDb::SubentType type, int64_t gsMarker,
                                                       const OvGePoint3d& pickPoint, const OvGeMatrix3d& viewTransform,
                                                       int& numPaths, OvDbFullSubentPath*& paths, int numInserts,
                                                       OvDbObjectId* entityAndInsertStack) const {
  // Cleared before the first return, so a caller sees no paths and a null pointer on failure
  // instead of leftovers. The default sub method relies on this, as it leaves both untouched.
  numPaths = 0;
  paths = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  return subGetSubentPathsAtGsMarker(type, gsMarker, pickPoint, viewTransform, numPaths, paths, numInserts,
                                     entityAndInsertStack);
}

Vorn::ErrorStatus OvDbEntity::getGsMarkersAtSubentPath(const OvDbFullSubentPath& subPath,
                                                       OvArray<int64_t>& gsMarkers) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  return status == Vorn::eOK ? subGetGsMarkersAtSubentPath(subPath, gsMarkers) : status;
}

// Null stands both for an entity that cannot be read and for a path that yields no sub-entity; the
// caller cannot tell them apart.
OvDbEntity* OvDbEntity::subentPtr(const OvDbFullSubentPath& path) const {
  return assertReadEnabled() == Vorn::eOK ? subSubentPtr(path) : nullptr;
}

void OvDbEntity::saveAs(OvGiWorldDraw* worldDraw, OvDb::SaveType) {
  // The parameter hides the method of the same name, so this-> is needed to call the method. The
  // save type makes no difference.
  if (worldDraw != nullptr) this->worldDraw(worldDraw);
}

// Filing: colour then layer name.

Vorn::ErrorStatus OvDbEntity::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  // Both values are read into locals and stored together, so a record that breaks off after the
  // colour changes neither. The layer is not read once the colour has failed.
  OvCmColor color;
  OvString layer;
  if (color.dwgIn(filer) == Vorn::eOK && filer->readString(layer) == Vorn::eOK) {
    mColor = color;
    mLayer = layer.isEmpty() ? OvString(u"0") : layer;
  }
  // The branch above drops the two read results, so a failure reaches the caller through the
  // filer's own status.
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbEntity::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  // Colour before layer is the record's layout; dwgInFields() reads by position, so the two must
  // change together.
  mColor.dwgOut(filer);
  filer->writeString(mLayer);
  return filer->filerStatus();
}

// DXF: subclass marker, layer (8), colour (62, 420, 430 unless ByLayer).
// Reading takes the groups it knows up to the next subclass marker.
Vorn::ErrorStatus OvDbEntity::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  // A missing marker is no error in itself: colour and layer stay as they are, and the filer's
  // status decides the result.
  if (!filer->atSubclassData(u"OvDbEntity")) return filer->filerStatus();
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    if (item.restype == OvDb::kDxfLayerName) {
      // An empty name is skipped, which keeps the present layer.
      if (item.resval.rstring[0] != u'\0') mLayer = item.resval.rstring;
    } else if (item.restype == OvDb::kDxfColor) {
      // The colour's own groups follow; OvCmColor reads them.
      filer->pushBackItem();
      // OvCmColor::dxfIn() expects to read the colour index group itself, so that group has to be
      // back on the filer before this call.
      return mColor.dxfIn(filer);
    } else if (item.restype == OvDb::kDxfSubclass) {
      // The marker belongs to the derived class, whose own atSubclassData() call must still find
      // it. Without the push back, the derived fields would be missed. eEndOfObject then ends the
      // loop.
      filer->pushBackItem();
      return Vorn::eEndOfObject;
    }
    // Groups not known here are passed over, so extra data does not make the read fail.
    return Vorn::eOK;
  });
  return status != Vorn::eOK ? status : filer->filerStatus();
}

Vorn::ErrorStatus OvDbEntity::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbEntity");
  filer->writeString(OvDb::kDxfLayerName, mLayer);
  // With no colour group in the record, dxfInFields() leaves mColor alone, so a ByLayer colour
  // comes back when the entity read into is still ByLayer.
  if (!mColor.isByLayer()) mColor.dxfOut(filer);
  return filer->filerStatus();
}

uint32_t OvDbEntity::subSetAttributes(OvGiDrawableTraits* traits) {
  // The colour is passed on as stored; a ByLayer colour is not resolved here, and the layer is not
  // sent.
  if (traits != nullptr) traits->setTrueColor(mColor.entityColor());
  return 0;
}

void OvDbEntity::subList() const {
  const OvRxClass* aClass = isA();
  OvString line;
  // Records three lines, reusing one buffer, so each must be recorded before the next format call
  // overwrites it. An ellipse on layer 0 starts with: ELLIPSE  Layer: "0".
  line.format(u"%s  Layer: \"%s\"", aClass != nullptr ? aClass->dxfName() : u"", mLayer.kwszPtr());
  standin::host::db::recordListing(line.kwszPtr());
  OvDbHandle handle;
  getOvDbHandle(handle);
  WCHAR text[17];
  // The size passed must stay equal to the length of the array above.
  handle.getIntoAsciiBuffer(text, 17);
  line.format(u"Handle = %s", text);
  standin::host::db::recordListing(line.kwszPtr());
  line.format(u"Color: %s", mColor.colorNameForDisplay().kwszPtr());
  standin::host::db::recordListing(line.kwszPtr());
}

// The default for a class that cannot be transformed: transformBy() returns this error even after
// its write check has passed.
Vorn::ErrorStatus OvDbEntity::subTransformBy(const OvGeMatrix3d&) { return Vorn::eNotApplicable; }

// The extents are left untouched, so a caller that gathers boxes must test the status before using
// them.
Vorn::ErrorStatus OvDbEntity::subGetGeomExtents(OvDbExtents&) const { return Vorn::eInvalidExtents; }

Vorn::ErrorStatus OvDbEntity::subGetGripPoints(OvGePoint3dArray&, OvDbIntArray&, OvDbIntArray&) const {
  return Vorn::eNotApplicable;
}

Vorn::ErrorStatus OvDbEntity::subMoveGripPointsAt(const OvDbIntArray&, const OvGeVector3d&) {
  return Vorn::eNotApplicable;
}

// A class that overrides the two grip methods gets stretching for free through this pair. One that
// overrides a single half of the pair must do the other too, since the indices have to mean the
// same points in both. The modes and ids are dropped, as stretching has no use for them.
Vorn::ErrorStatus OvDbEntity::subGetStretchPoints(OvGePoint3dArray& stretchPoints) const {
  OvDbIntArray osnapModes;
  OvDbIntArray geomIds;
  return subGetGripPoints(stretchPoints, osnapModes, geomIds);
}

Vorn::ErrorStatus OvDbEntity::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  return subMoveGripPointsAt(indices, offset);
}

Vorn::ErrorStatus OvDbEntity::subGetOsnapPoints(OvDb::OsnapMode, int64_t, const OvGePoint3d&, const OvGePoint3d&,
                                                const OvGeMatrix3d&, OvGePoint3dArray&, OvDbIntArray&) const {
  return Vorn::eNotApplicable;
}

Vorn::ErrorStatus OvDbEntity::subExplode(OvDbVoidPtrArray&) const { return Vorn::eNotApplicable; }

// Curve entities whose class does not intersect itself (ellipses, splines,
// 3D polylines) go through the shared curve intersection; the projected form
// serves every curve entity.
Vorn::ErrorStatus OvDbEntity::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                               int64_t, int64_t) const {
  if (other == nullptr) return Vorn::eNullEntityPointer;
  const Vorn::ErrorStatus status = standin::host::db::intersectEntities(this, other, type, points);
  // The shared code's eNotImplementedYet becomes the refusal the other defaults use, so callers
  // have one answer to test for. Other results, errors included, pass through unchanged.
  return status == Vorn::eNotImplementedYet ? Vorn::eNotApplicable : status;
}

Vorn::ErrorStatus OvDbEntity::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type,
                                               const OvGePlane& projPlane, OvGePoint3dArray& points, int64_t,
                                               int64_t) const {
  if (other == nullptr) return Vorn::eNullEntityPointer;
  // The plane goes to the shared code along with the type; the two markers are ignored, as in the
  // form without a plane.
  const Vorn::ErrorStatus status =
      standin::host::db::intersectEntitiesProjected(this, other, type, projPlane, points);
  return status == Vorn::eNotImplementedYet ? Vorn::eNotApplicable : status;
}

Vorn::ErrorStatus OvDbEntity::subGetSubentPathsAtGsMarker(OvDb::SubentType, int64_t, const OvGePoint3d&,
                                                          const OvGeMatrix3d&, int&, OvDbFullSubentPath*&, int,
                                                          OvDbObjectId*) const {
  return Vorn::eNotApplicable;
}

Vorn::ErrorStatus OvDbEntity::subGetGsMarkersAtSubentPath(const OvDbFullSubentPath&, OvArray<int64_t>&) const {
  return Vorn::eNotApplicable;
}

OvDbEntity* OvDbEntity::subSubentPtr(const OvDbFullSubentPath&) const { return nullptr; }
