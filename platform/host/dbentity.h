// OvDbEntity: a database object with graphics: colour, layer, drawing, and
// the editing protocol (transform, extents, grips, stretch points, snap
// points, explode, intersection). The public operations check read or write
// access and call the protected sub... virtual that classes override.
#pragma once

#include <cstdint>

#include "host/cmcolor.h"
#include "host/dbobject.h"
#include "host/dbsubeid.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"
#include "host/ovstring.h"

class OvDbExtents;
class OvGeMatrix3d;
class OvGePlane;
class OvGeVector3d;

typedef OvArray<OvGePoint3d> OvGePoint3dArray;

class OvDbEntity : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbEntity);

  ~OvDbEntity() override;

  OvCmColor color() const;
  Vorn::ErrorStatus setColor(const OvCmColor& color, bool doSubents = true);
  int16_t colorIndex() const;
  Vorn::ErrorStatus setColorIndex(int16_t colorIndex, bool doSubents = true);
  OvCmEntityColor entityColor() const;
  // The layer's name; "0" for a new entity.
  OvString layer() const;
  // eInvalidInput for a null or empty name.
  Vorn::ErrorStatus setLayer(const WCHAR* layerName, bool doSubents = true);
  // Copies colour and layer from another entity.
  Vorn::ErrorStatus setPropertiesFrom(const OvDbEntity* entity, bool doSubents = true);

  // Prints the entity's description to the listing output.
  void list() const;
  // eNotOpenForWrite before anything changes when the entity is not open
  // for write.
  Vorn::ErrorStatus transformBy(const OvGeMatrix3d& transform);
  // Adds the entity's box to extents (which is not cleared first).
  Vorn::ErrorStatus getGeomExtents(OvDbExtents& extents) const;

  Vorn::ErrorStatus getGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes, OvDbIntArray& geomIds) const;
  Vorn::ErrorStatus moveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset);
  Vorn::ErrorStatus getStretchPoints(OvGePoint3dArray& stretchPoints) const;
  Vorn::ErrorStatus moveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset);
  Vorn::ErrorStatus getOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                   const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                   OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const;
  // Appends new entities in no database, owned by the caller.
  Vorn::ErrorStatus explode(OvDbVoidPtrArray& entitySet) const;
  // Appends the intersection points (points already in the array are kept).
  Vorn::ErrorStatus intersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                  int64_t thisGsMarker = 0, int64_t otherGsMarker = 0) const;
  // The same after projecting both onto the plane.
  Vorn::ErrorStatus intersectWith(const OvDbEntity* other, OvDb::Intersect type, const OvGePlane& projPlane,
                                  OvGePoint3dArray& points, int64_t thisGsMarker = 0, int64_t otherGsMarker = 0) const;
  // paths is allocated with new[] (the caller deletes it with delete[]).
  Vorn::ErrorStatus getSubentPathsAtGsMarker(OvDb::SubentType type, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                             const OvGeMatrix3d& viewTransform, int& numPaths,
                                             OvDbFullSubentPath*& paths, int numInserts = 0,
                                             OvDbObjectId* entityAndInsertStack = nullptr) const;
  Vorn::ErrorStatus getGsMarkersAtSubentPath(const OvDbFullSubentPath& subPath, OvArray<int64_t>& gsMarkers) const;
  // A new entity in no database for the sub-entity, or null.
  OvDbEntity* subentPtr(const OvDbFullSubentPath& path) const;
  // Graphics for a save in an older format; the base draws worldDraw.
  virtual void saveAs(OvGiWorldDraw* worldDraw, OvDb::SaveType saveType);

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 protected:
  OvDbEntity();

  uint32_t subSetAttributes(OvGiDrawableTraits* traits) override;
  // The base lists the class, handle, layer and colour.
  virtual void subList() const;
  // The bases answer eNotApplicable, except where noted.
  virtual Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform);
  virtual Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const;
  virtual Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                             OvDbIntArray& geomIds) const;
  virtual Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset);
  // The base gives the grip points.
  virtual Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const;
  // The base moves the grip points.
  virtual Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset);
  virtual Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                              const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                              OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const;
  virtual Vorn::ErrorStatus subExplode(OvDbVoidPtrArray& entitySet) const;
  virtual Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                             int64_t thisGsMarker, int64_t otherGsMarker) const;
  virtual Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, const OvGePlane& projPlane,
                                             OvGePoint3dArray& points, int64_t thisGsMarker,
                                             int64_t otherGsMarker) const;
  virtual Vorn::ErrorStatus subGetSubentPathsAtGsMarker(OvDb::SubentType type, int64_t gsMarker,
                                                        const OvGePoint3d& pickPoint, const OvGeMatrix3d& viewTransform,
                                                        int& numPaths, OvDbFullSubentPath*& paths, int numInserts,
                                                        OvDbObjectId* entityAndInsertStack) const;
  virtual Vorn::ErrorStatus subGetGsMarkersAtSubentPath(const OvDbFullSubentPath& subPath,
                                                        OvArray<int64_t>& gsMarkers) const;
  virtual OvDbEntity* subSubentPtr(const OvDbFullSubentPath& path) const;

 private:
  OvCmColor mColor;
  OvString mLayer;
};
