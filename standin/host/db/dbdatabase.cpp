/*
 * Keeps a drawing's objects, handles and settings. Each object added gets a stub that ties
 * together object, handle and database, and an object id refers to that stub. The constructor
 * registers the database and builds the block table with model and paper space and the named
 * objects dictionary, while the layer table waits until it is first needed. Getters open objects
 * through ovdbOpenObject, so the caller has to close what it receives. Setters with a limited
 * range check the value before storing it.
 */
#include "host/dbdatabase.h"

#include <cmath>

#include "host/appservices.h"
#include "host/dbdatalink.h"
#include "host/dbdict.h"
#include "host/dbentity.h"
#include "host/dbsymtb.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbinternal.h"

STANDIN_DB_NO_CONS_MEMBERS(OvDbDatabase, OvRxObject)

OvDbDatabaseImpl::~OvDbDatabaseImpl() {
  // Owned objects go first (an owner deletes the objects it keeps itself),
  // then the stubs.
  std::vector<OvDbObject*> owned;
  for (const auto& stub : mStubs) {
    // Objects kept by an owner are left out, since the owner deletes them and they would otherwise
    // be deleted twice.
    if (stub->object != nullptr && stub->ownedByDatabase) owned.push_back(stub->object);
  }
  for (OvDbObject* object : owned) delete object;
}

// Gives the object the next free handle. The stub lives on the heap, so the raw pointer in the map
// and in object ids stays valid when mStubs grows.
OvDbStub* OvDbDatabaseImpl::add(OvDbObject* object, bool ownedByDatabase) {
  auto stub = std::make_unique<OvDbStub>();
  stub->database = mDatabase;
  stub->object = object;
  // Not checked against the map: this relies on mNextHandle lying above the handles in use, which
  // is why addWithHandle and raiseHandseed raise it and never lower it.
  stub->handle = OvDbHandle(mNextHandle++);
  stub->ownedByDatabase = ownedByDatabase;
  OvDbStub* raw = stub.get();
  mByHandle[raw->handle.value()] = raw;
  mStubs.push_back(std::move(stub));
  return raw;
}

// For an object that brings its own handle. A null handle or one already taken gives null, and
// nothing is stored.
OvDbStub* OvDbDatabaseImpl::addWithHandle(OvDbObject* object, const OvDbHandle& handle) {
  if (handle.isNull() || mByHandle.count(handle.value()) != 0) return nullptr;
  auto stub = std::make_unique<OvDbStub>();
  stub->database = mDatabase;
  stub->object = object;
  stub->handle = handle;
  OvDbStub* raw = stub.get();
  mByHandle[handle.value()] = raw;
  mStubs.push_back(std::move(stub));
  // Keeps later automatic handles clear of this one: with the next handle at 32, adding handle 80
  // moves it to 81, while adding handle 16 leaves it at 32.
  if (handle.value() >= mNextHandle) mNextHandle = handle.value() + 1;
  return raw;
}

// The seed is itself the next handle to give out, so it is taken without adding one. A seed below
// the current value is ignored.
void OvDbDatabaseImpl::raiseHandseed(const OvDbHandle& seed) {
  if (seed.value() > mNextHandle) mNextHandle = seed.value();
}

// Deletes the objects but keeps the stubs, so existing object ids still point to valid memory and
// the handles stay taken.
void OvDbDatabaseImpl::dropObjects() {
  std::vector<OvDbObject*> owned;
  for (const auto& stub : mStubs) {
    if (stub->object != nullptr && stub->ownedByDatabase) owned.push_back(stub->object);
  }
  for (OvDbObject* object : owned) delete object;
  // Clears the pointer in each stub, including those whose object was deleted by its owner rather
  // than by the loop above.
  for (const auto& stub : mStubs) stub->object = nullptr;
}

OvDbStub* OvDbDatabaseImpl::find(const OvDbHandle& handle) const {
  auto it = mByHandle.find(handle.value());
  return it != mByHandle.end() ? it->second : nullptr;
}

// The checks come before a stub is made, so a refused object uses up no handle, id keeps its value
// and the caller still has the object.
Vorn::ErrorStatus standin::host::db::addObject(OvDbDatabase* database, OvDbObject* object, OvDbObjectId& id,
                                               bool ownedByDatabase) {
  if (object == nullptr) return Vorn::eNullObjectPointer;
  if (database == nullptr) return Vorn::eNoDatabase;
  // An object that already has a stub belongs to a database; a second stub would give it two
  // handles.
  if (OvDbObjectAccess::stub(object) != nullptr) return Vorn::eAlreadyInDB;
  OvDbStub* stub = database->impl()->add(object, ownedByDatabase);
  OvDbObjectAccess::attach(object, stub);
  ++database->impl()->modifications;
  id = OvDbObjectId(stub);
  return Vorn::eOK;
}

// Registers the database first, then adds the starting objects and closes each one after filling
// it. The additions raise the modification count, so it is set back to zero after the last of
// them.
OvDbDatabase::OvDbDatabase(bool, bool) : mImpl(std::make_unique<OvDbDatabaseImpl>(this)) {
  mImpl->runtimeId = standin::host::db::nextRuntimeId();
  standin::host::db::registerDatabase(this);
  auto* table = new OvDbBlockTable();
  addOvDbObject(mImpl->blockTable, table);
  for (OvDbObjectId* id : {&mImpl->modelSpace, &mImpl->paperSpace}) {
    auto* record = new OvDbBlockTableRecord();
    record->setName(id == &mImpl->modelSpace ? OVDB_MODEL_SPACE : OVDB_PAPER_SPACE);
    table->add(*id, record);
    record->close();
  }
  table->close();
  auto* dictionary = new OvDbDictionary();
  addOvDbObject(mImpl->namedObjects, dictionary);
  dictionary->close();
  // A new drawing starts unchanged, with the save fidelity the host has now.
  mImpl->modifications = 0;
  // If the host has no such variable, the fidelity keeps its initial value.
  if (const int16_t* fidelity = standin::host::db::hostShortVariable(u"SAVEFIDELITY")) mImpl->saveFidelity = *fidelity;
}

// Runs before mImpl is destroyed, so the objects are deleted when the database is no longer
// registered and no longer the working database.
OvDbDatabase::~OvDbDatabase() {
  standin::host::db::unregisterDatabase(this);
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services != nullptr && services->workingDatabase() == this) services->setWorkingDatabase(nullptr);
}

Vorn::ErrorStatus OvDbDatabase::addOvDbObject(OvDbObjectId& id, OvDbObject* object) {
  return standin::host::db::addObject(this, object, id, true);
}

Vorn::ErrorStatus OvDbDatabase::addOvDbObject(OvDbObject* object) {
  OvDbObjectId id;
  return addOvDbObject(id, object);
}

// The id is nulled first, so a failed look-up never leaves an old id behind. The two unnamed
// parameters have no effect; an unknown handle doesn't create a stub.
Vorn::ErrorStatus OvDbDatabase::getOvDbObjectId(OvDbObjectId& id, bool, const OvDbHandle& handle, uint32_t) const {
  id = OvDbObjectId::kNull;
  if (handle.isNull()) return Vorn::eNullHandle;
  OvDbStub* stub = mImpl->find(handle);
  if (stub == nullptr) return Vorn::eUnknownHandle;
  id = OvDbObjectId(stub);
  return Vorn::eOK;
}

OvDbHandle OvDbDatabase::handseed() const { return mImpl->handseed(); }

OvDbObjectId OvDbDatabase::blockTableId() const { return mImpl->blockTable; }

Vorn::ErrorStatus OvDbDatabase::getBlockTable(OvDbBlockTable*& table, OvDb::OpenMode mode) const {
  table = nullptr;
  // Lets a test make this open fail. The table pointer is already null by then.
  if (Vorn::ErrorStatus injected = standin::host::db::injectedOpenFailure(u"BlockTable"); injected != Vorn::eOK)
    return injected;
  return ovdbOpenObject(table, mImpl->blockTable, mode);
}

// Goes through getBlockTable so that an injected failure applies here too.
Vorn::ErrorStatus OvDbDatabase::getSymbolTable(OvDbBlockTable*& table, OvDb::OpenMode mode) const {
  return getBlockTable(table, mode);
}

namespace {
// The layer table and its layer "0", made on first use.
void makeLayerTable(OvDbDatabase* database, OvDbDatabaseImpl& impl) {
  // Makes the call repeatable: once the table has an id, nothing more is added.
  if (!impl.layerTable.isNull()) return;
  auto* table = new OvDbLayerTable();
  database->addOvDbObject(impl.layerTable, table);
  auto* zero = new OvDbLayerTableRecord();
  zero->setName(u"0");
  // Writes the new record's id straight into clayer, which makes layer "0" the current one.
  table->add(impl.clayer, zero);
  zero->close();
  table->close();
}
}  // namespace

Vorn::ErrorStatus OvDbDatabase::getSymbolTable(OvDbLayerTable*& table, OvDb::OpenMode mode) const {
  // The const_cast is needed because this const getter may have to create the table first.
  makeLayerTable(const_cast<OvDbDatabase*>(this), *mImpl);
  return ovdbOpenObject(table, mImpl->layerTable, mode);
}

OvDbObjectId OvDbDatabase::clayer() const {
  makeLayerTable(const_cast<OvDbDatabase*>(this), *mImpl);
  return mImpl->clayer;
}

Vorn::ErrorStatus OvDbDatabase::setClayer(const OvDbObjectId& layerId) {
  makeLayerTable(this, *mImpl);
  const OvDbObject* layer = OvDbObjectAccess::peek(layerId);
  // Refuses an id without an object, a layer of another database, and an object that isn't a layer
  // record; the current layer then stays as it was.
  if (layer == nullptr || layer->database() != this || OvDbLayerTableRecord::cast(layer) == nullptr)
    return Vorn::eWrongObjectType;
  mImpl->clayer = layerId;
  return Vorn::eOK;
}

// Moves an entity that is still on layer "0" to the current layer; one already put on another
// layer stays there. If the layer table hasn't been made yet, clayer is null and nothing happens.
void standin::host::db::takeCurrentLayer(OvDbDatabase* database, OvDbEntity* entity) {
  OvDbDatabaseImpl& impl = *database->impl();
  if (impl.clayer.isNull() || !(entity->layer() == u"0")) return;
  OvDbLayerTableRecord* layer = nullptr;
  if (ovdbOpenObject(layer, impl.clayer, OvDb::kForRead) != Vorn::eOK) return;
  OvString name;
  if (layer->getName(name) == Vorn::eOK) entity->setLayer(name.kwszPtr());
  // Reached whether or not the name could be read, so the layer never stays open.
  layer->close();
}

OvDbObjectId OvDbDatabase::namedObjectsDictionaryId() const { return mImpl->namedObjects; }

Vorn::ErrorStatus OvDbDatabase::getNamedObjectsDictionary(OvDbDictionary*& dictionary, OvDb::OpenMode mode) const {
  return ovdbOpenObject(dictionary, mImpl->namedObjects, mode);
}

// Answers model space whatever tilemode says.
OvDbObjectId OvDbDatabase::currentSpaceId() const { return mImpl->modelSpace; }

bool OvDbDatabase::fillmode() const { return mImpl->fillmode; }

double OvDbDatabase::facetres() const { return mImpl->facetres; }
Vorn::ErrorStatus OvDbDatabase::setFacetres(double value) {
  // The negated range also refuses NaN, for which both comparisons are false. The limits 0.01 and
  // 10 themselves are accepted.
  if (!(value >= 0.01 && value <= 10.0)) return Vorn::eOutOfRange;
  mImpl->facetres = value;
  return Vorn::eOK;
}

int16_t OvDbDatabase::isolines() const { return mImpl->isolines; }
Vorn::ErrorStatus OvDbDatabase::setIsolines(int16_t count) {
  if (count < 0 || count > 2047) return Vorn::eOutOfRange;
  mImpl->isolines = count;
  return Vorn::eOK;
}

OvGeVector3d OvDbDatabase::ucsxdir() const { return mImpl->ucsx; }
OvGeVector3d OvDbDatabase::ucsydir() const { return mImpl->ucsy; }
OvGeVector3d OvDbDatabase::pucsxdir() const { return mImpl->pucsx; }
OvGeVector3d OvDbDatabase::pucsydir() const { return mImpl->pucsy; }

namespace {
// Axes of a coordinate system: unit and at right angles.
bool axesOk(const OvGeVector3d& x, const OvGeVector3d& y) {
  // Lengths and dot product may be off by less than 1e-9, which leaves room for rounding. The pair
  // (1, 0, 0) and (0, 2, 0) fails on the second length.
  return std::fabs(x.length() - 1) < 1e-9 && std::fabs(y.length() - 1) < 1e-9 && std::fabs(x.dotProduct(y)) < 1e-9;
}
}  // namespace

Vorn::ErrorStatus OvDbDatabase::setUcs(const OvGeVector3d& x, const OvGeVector3d& y) {
  // Both axes are checked before either is stored, so a refused call can't leave a mixed pair.
  if (!axesOk(x, y)) return Vorn::eInvalidInput;
  mImpl->ucsx = x;
  mImpl->ucsy = y;
  return Vorn::eOK;
}
Vorn::ErrorStatus OvDbDatabase::setPucs(const OvGeVector3d& x, const OvGeVector3d& y) {
  if (!axesOk(x, y)) return Vorn::eInvalidInput;
  mImpl->pucsx = x;
  mImpl->pucsy = y;
  return Vorn::eOK;
}
bool OvDbDatabase::tilemode() const { return mImpl->tilemode; }
Vorn::ErrorStatus OvDbDatabase::setTilemode(bool modelSpace) {
  mImpl->tilemode = modelSpace;
  return Vorn::eOK;
}

bool OvDbDatabase::splframe() const { return mImpl->splframe; }
Vorn::ErrorStatus OvDbDatabase::setSplframe(bool on) {
  mImpl->splframe = on;
  return Vorn::eOK;
}
OvDbObjectId OvDbDatabase::splineFrameLinetype() const { return mImpl->splineFrameLinetype; }
Vorn::ErrorStatus OvDbDatabase::setSplineFrameLinetype(const OvDbObjectId& id) {
  mImpl->splineFrameLinetype = id;
  return Vorn::eOK;
}

bool OvDbDatabase::dispSilh() const { return mImpl->dispSilh; }
Vorn::ErrorStatus OvDbDatabase::setDispSilh(bool on) {
  mImpl->dispSilh = on;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbDatabase::setFillmode(bool fill) {
  mImpl->fillmode = fill;
  return Vorn::eOK;
}

OvDb::MeasurementValue OvDbDatabase::measurement() const { return mImpl->measurement; }

Vorn::ErrorStatus OvDbDatabase::setMeasurement(OvDb::MeasurementValue value) {
  // An enum variable can hold a number outside its named values, so the two valid ones are tested
  // by name.
  if (value != OvDb::kEnglish && value != OvDb::kMetric) return Vorn::eInvalidInput;
  mImpl->measurement = value;
  return Vorn::eOK;
}
