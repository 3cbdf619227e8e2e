// OvDbDatabase: one drawing's objects. It hands out ids and handles (unique
// within the database, never reused), owns every object added to it, and
// holds the block table (with model space and paper space), the named
// objects dictionary and the header variables that callers read.
#pragma once

#include <memory>

#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/gevector3d.h"
#include "host/ovdb.h"
#include "host/rxobject.h"

class OvDbBlockTable;
class OvDbLayerTable;
class OvDbDictionary;
class OvDbObject;
class OvDbDatabaseImpl;

#define OVDB_MODEL_SPACE u"*Model_Space"
#define OVDB_PAPER_SPACE u"*Paper_Space"
#define OVDB_ANONYMOUS_BLOCK u"*U"

class OvDbDatabase : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvDbDatabase);

  // The stand-in reads no drawing files yet, so both forms build the default
  // contents: block table with model and paper space, named objects
  // dictionary.
  explicit OvDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  ~OvDbDatabase() override;
  OvDbDatabase(const OvDbDatabase&) = delete;
  OvDbDatabase& operator=(const OvDbDatabase&) = delete;

  // Takes ownership of an object in no database and gives it an id and the
  // next handle; the object stays open for write until closed.
  // eNullObjectPointer, eAlreadyInDB (also for an object of another database).
  Vorn::ErrorStatus addOvDbObject(OvDbObjectId& id, OvDbObject* object);
  Vorn::ErrorStatus addOvDbObject(OvDbObject* object);
  // The id of the object with that handle: eNullHandle, eUnknownHandle.
  Vorn::ErrorStatus getOvDbObjectId(OvDbObjectId& id, bool createIfNotFound, const OvDbHandle& handle,
                                    uint32_t reserved = 0) const;
  // The handle the next object will get.
  OvDbHandle handseed() const;

  OvDbObjectId blockTableId() const;
  Vorn::ErrorStatus getBlockTable(OvDbBlockTable*& table, OvDb::OpenMode mode) const;
  Vorn::ErrorStatus getSymbolTable(OvDbBlockTable*& table, OvDb::OpenMode mode) const;
  // The layer table, made with the layer "0" when first asked for.
  Vorn::ErrorStatus getSymbolTable(OvDbLayerTable*& table, OvDb::OpenMode mode) const;
  // The current layer ("0" until set), which entities appended to a block
  // take when their layer is still "0"; setClayer refuses an id that is no
  // layer of this database with eWrongObjectType.
  OvDbObjectId clayer() const;
  Vorn::ErrorStatus setClayer(const OvDbObjectId& layerId);
  OvDbObjectId namedObjectsDictionaryId() const;
  Vorn::ErrorStatus getNamedObjectsDictionary(OvDbDictionary*& dictionary, OvDb::OpenMode mode) const;
  // The block table record entities are added to (model space).
  OvDbObjectId currentSpaceId() const;

  // Header variables.
  bool fillmode() const;
  Vorn::ErrorStatus setFillmode(bool fill);
  OvDb::MeasurementValue measurement() const;
  Vorn::ErrorStatus setMeasurement(OvDb::MeasurementValue value);
  // Facet resolution of shaded solids (0.5; 0.01 to 10).
  double facetres() const;
  Vorn::ErrorStatus setFacetres(double value);
  // Iso-lines per face direction of solids in wireframe (4; 0 to 2047).
  int16_t isolines() const;
  Vorn::ErrorStatus setIsolines(int16_t count);
  // The user coordinate system's axes in model space and in paper space
  // (world x and y until set), and whether model space is the current one.
  OvGeVector3d ucsxdir() const;
  OvGeVector3d ucsydir() const;
  Vorn::ErrorStatus setUcs(const OvGeVector3d& x, const OvGeVector3d& y);
  OvGeVector3d pucsxdir() const;
  OvGeVector3d pucsydir() const;
  Vorn::ErrorStatus setPucs(const OvGeVector3d& x, const OvGeVector3d& y);
  bool tilemode() const;
  Vorn::ErrorStatus setTilemode(bool modelSpace);
  // Whether spline solids show their control frame (off), and the line type
  // the frame is drawn with (null: the current one).
  bool splframe() const;
  Vorn::ErrorStatus setSplframe(bool on);
  OvDbObjectId splineFrameLinetype() const;
  Vorn::ErrorStatus setSplineFrameLinetype(const OvDbObjectId& id);
  // Whether solids show silhouettes in wireframe (off).
  bool dispSilh() const;
  Vorn::ErrorStatus setDispSilh(bool on);

  // The stand-in's bookkeeping behind ids and handles.
  OvDbDatabaseImpl* impl() const { return mImpl.get(); }

 private:
  std::unique_ptr<OvDbDatabaseImpl> mImpl;
};
