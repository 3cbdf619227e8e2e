// The database stand-in's bookkeeping: the stub behind every object id, the
// database's tables of stubs and handles, and the access to the open state
// that OvDbObject keeps private.
#pragma once

#include "host/gevector3d.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/dbdatabase.h"
#include "host/dbobject.h"

// One per object that was ever added to a database; lives as long as the
// database, so ids stay comparable after the object is gone.
class OvDbStub {
 public:
  OvDbDatabase* database = nullptr;
  OvDbObject* object = nullptr;  // null once the object was deleted
  OvDbHandle handle;
  bool erased = false;
  bool ownedByDatabase = true;  // false for objects another object owns (2D polyline vertices)
};

class OvDbDatabaseImpl {
 public:
  explicit OvDbDatabaseImpl(OvDbDatabase* database) : mDatabase(database) {}
  ~OvDbDatabaseImpl();

  // A new stub for an object with the next handle.
  OvDbStub* add(OvDbObject* object, bool ownedByDatabase);
  OvDbStub* find(const OvDbHandle& handle) const;
  OvDbHandle handseed() const { return OvDbHandle(mNextHandle); }

  OvDbObjectId blockTable;
  OvDbObjectId modelSpace;
  OvDbObjectId paperSpace;
  OvDbObjectId namedObjects;
  OvDbObjectId layerTable;  // made on first use, with the layer "0"
  OvDbObjectId clayer;
  bool fillmode = true;
  OvDb::MeasurementValue measurement = OvDb::kMetric;
  double facetres = 0.5;
  bool dispSilh = false;
  int16_t isolines = 4;
  OvGeVector3d ucsx{1, 0, 0}, ucsy{0, 1, 0}, pucsx{1, 0, 0}, pucsy{0, 1, 0};
  bool tilemode = true;
  bool splframe = false;
  OvDbObjectId splineFrameLinetype;

 private:
  OvDbDatabase* mDatabase;
  std::vector<std::unique_ptr<OvDbStub>> mStubs;
  std::map<uint64_t, OvDbStub*> mByHandle;
  uint64_t mNextHandle = 1;
};

class OvDbObjectAccess {
 public:
  static OvDbStub* stub(const OvDbObject* object) { return object->mStub; }
  // Puts the object into the database, open for write.
  static void attach(OvDbObject* object, OvDbStub* stub);
  static Vorn::ErrorStatus open(OvDbObject* object, OvDb::OpenMode mode);
  // Sets the owner of an object whatever its open state (containers do).
  static void setOwner(OvDbObject* object, const OvDbObjectId& ownerId) { object->mOwnerId = ownerId; }
  // The object behind an id without opening it; null when there is none.
  static OvDbObject* peek(const OvDbObjectId& id) { return id.stub() != nullptr ? id.stub()->object : nullptr; }
};

namespace standin::host::db {

// Adds an object to a database on behalf of an owner that keeps the object
// (ownedByDatabase false) or hands it to the database.
Vorn::ErrorStatus addObject(OvDbDatabase* database, OvDbObject* object, OvDbObjectId& id, bool ownedByDatabase);
// Forgets the round-trip sections of an object that goes away.
void dropRoundTripSections(const OvDbObject* owner);
// An entity whose layer is "0" takes the database's current layer.
void takeCurrentLayer(OvDbDatabase* database, OvDbEntity* entity);
// The status a test set for the next open of the named record (u"BlockTable"
// for the block table itself), once; eOK otherwise.
Vorn::ErrorStatus injectedOpenFailure(const WCHAR* name);

}  // namespace standin::host::db
