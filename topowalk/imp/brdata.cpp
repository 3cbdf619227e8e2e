// Reference-counted records: binding, validation, comparison.
#include "topowalk/imp/brdata.h"

#include <new>

#include "host/dbsubeid.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/imp/host_access.h"
#include "topowalk/imp/module_globals.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brgbl.h"

namespace topowalk {
namespace {

// The body leaves the kernel entity list unless a listed record still
// keeps it (a stale record replaced by a fresh one for the same body).
void releaseBody(ENTITY* body, const OvBrDbData* leaving) {
  ENTITY_LIST* list = acisEntityList();
  if (body == nullptr || list == nullptr) return;
  if (RecordList* records = moduleGlobals().records; records != nullptr) {
    // The leaving record is skipped because it may still be listed. If a stale record and its
    // replacement both hold body B, the old one's release finds the replacement here and returns,
    // so B stays in the kernel list.
    for (OvBrDbData* r : records->items())
      if (r != leaving && r->brep == body) return;
  }
  list->remove(body);
}

// A counter that cannot be read counts as changed. A record bound at 7 differs once the host
// reports 8.
bool counterDiffers(const OvBrDbData& d) {
  uint32_t now = 0;
  return readChangeCount(d.mBrepId, now) != 0 || now != d.changeCount;
}

}  // namespace
}  // namespace topowalk

using namespace topowalk;

OvBrData::~OvBrData() = default;

int OvBrData::validate() const { return isNull() ? OvBr::eNullObject : OvBr::eOk; }

// ---- database record

OvBrDbData::~OvBrDbData() {
  // removeRef deletes at 0, so a normal release passes this test; a record that others still count
  // leaves both lists alone. releaseBody needs brep, so the fields are cleared only afterwards.
  if (refCount() <= 1) {
    if (RecordList* records = moduleGlobals().records; records != nullptr) records->remove(this);
    releaseBody(brep, this);
  }
  brep = nullptr;
  mBrepId = OvDbObjectId();
  changeCount = 0;
}

// A body without a host object has no counter to compare and so is not stale.
bool OvBrDbData::stale() const { return !mBrepId.isNull() && counterDiffers(*this); }

int OvBrDbData::validate() const {
  if (isNull()) return OvBr::eNullObject;
  return stale() ? OvBr::eBrepChanged : OvBr::eOk;
}

// The counter is read before anything is changed, so a failure leaves the record bound as it was.
int OvBrDbData::setBody(ENTITY* body, const OvDbObjectId& id) {
  uint32_t count = 0;
  if (!id.isNull()) {
    if (int s = readChangeCount(id, count); s != 0) return s;
  }
  // Binding the same body again refreshes only the id and the counter; its place in the kernel
  // list is left alone. On a first binding brep is null and releaseBody returns at once.
  if (brep != body) {
    releaseBody(brep, this);
    acisKeepEntity(body);
  }
  brep = body;
  mBrepId = id;
  changeCount = count;
  return OvBr::eOk;
}

// ---- placement

OvBrInsertData::~OvBrInsertData() {
  storeRecord<OvBrDbData>(dbData, nullptr);
  mInsertIds.removeAll();
  transform.setToIdentity();
}

int OvBrInsertData::validate() const { return isNull() ? OvBr::eNullObject : dbData->validate(); }

bool OvBrInsertData::brepChanged() const { return !isNull() && dbData->stale(); }

// Records are compared by content, so two separate records can match, while the same body bound at
// counters 7 and 8 does not. Of the block reference chain only the length counts, next to the
// transform.
bool OvBrInsertData::samePlacement(const OvBrInsertData* other) const {
  if (isNull() || other == nullptr || other->dbData == nullptr) return false;
  const OvBrDbData& a = *dbData;
  const OvBrDbData& b = *other->dbData;
  return a.brep == b.brep && a.mBrepId == b.mBrepId && a.changeCount == b.changeCount &&
         mInsertIds.length() == other->mInsertIds.length() && transform.isEqualTo(other->transform);
}

// Finds or makes the body's record, then fills in the chain and the transform. A body already in
// the kernel list shares its listed record, so placements of one body use one record as long as it
// is not stale.
int OvBrInsertData::setBody(ENTITY* body, const OvDbFullSubentPath* path) {
  if (body == nullptr) return OvBr::eNoKernelEntity;
  RecordList* records = moduleGlobals().records;
  if (records == nullptr) createRecordList();
  records = moduleGlobals().records;
  OvBrDbData* record = nullptr;
  ENTITY_LIST* list = acisEntityList();
  if (list != nullptr && list->lookup(body) >= 0) {
    // A listed body is expected to have a record; one that was put in the kernel list without a
    // record cannot be bound.
    record = records->find(body);
    if (record == nullptr) return OvBr::eMissingImplementation;
    // The stale record is replaced, not updated: placements that still hold it keep the old
    // counter and go on reporting eBrepChanged, while new bindings start from the current one.
    if (record->stale()) {
      OvBrDbData* fresh = new (std::nothrow) OvBrDbData();
      if (fresh == nullptr) return OvBr::eOutOfMemory;
      fresh->brep = record->brep;
      fresh->mBrepId = record->mBrepId;
      fresh->changeCount = record->changeCount;
      records->replace(record, fresh);
      if (int s = readChangeCount(fresh->mBrepId, fresh->changeCount); s != 0) {
        // Held by this placement, so that it goes when the placement does.
        storeRecord(dbData, fresh);
        return s;
      }
      record = fresh;
    }
  } else {
    // Must come before last() below, which needs at least one id.
    if (path != nullptr && path->objectIds().isEmpty()) return OvBr::eNullPath;
    record = new (std::nothrow) OvBrDbData();
    if (record == nullptr) return OvBr::eOutOfMemory;
    // The last id of a path names the host object that owns the body. Without a path the id is
    // null and no counter is read.
    int s = record->setBody(body, path != nullptr ? path->objectIds().last() : OvDbObjectId());
    if (s != 0) {
      delete record;
      return s;
    }
    records->append(record);
  }
  storeRecord(dbData, record);
  if (path != nullptr) {
    // The ids before the last one are the block references: a path A, B, C gives mBrepId C and the
    // chain A, B.
    mInsertIds = path->objectIds();
    mInsertIds.removeLast();
    mOwnTransform = false;
    // The record and the chain are already stored when this status is returned, so a failure here
    // does not undo them.
    return blockTransform(mInsertIds, transform);
  }
  mInsertIds.removeAll();
  transform.setToIdentity();
  acisBodyTransform(body, transform);
  // From here on insertTransform() answers with the identity, so the body's own transform is not
  // applied a second time.
  mOwnTransform = true;
  return OvBr::eOk;
}

// Lets makeBrepData share this placement instead of building an equal one for each entity. The
// null host id also means the record cannot be stale, so setBody would pick the same record.
bool OvBrInsertData::servesUnboundEntity(ENTITY* entity) const {
  if (!mOwnTransform || isNull() || !dbData->mBrepId.isNull() || !mInsertIds.isEmpty()) return false;
  ENTITY* body = dbData->brep;
  if (acisOwningBody(entity) != body) return false;
  RecordList* records = moduleGlobals().records;
  ENTITY_LIST* list = acisEntityList();
  // setBody takes whatever record is listed for the body, so a placement holding another record
  // would not equal the one it makes.
  if (records == nullptr || list == nullptr || list->lookup(body) < 0 || records->find(body) != dbData) return false;
  return acisBodyTransformIs(body, transform);
}

const OvGeMatrix3d& OvBrInsertData::insertTransform() const {
  return mOwnTransform ? OvGeMatrix3d::kIdentity : transform;
}

// ---- topology record

OvBrBrepData::OvBrBrepData(const OvBrBrepData& other)
    : OvBrData(other), entity(other.entity), subentId(other.subentId) {
  // The copy starts with count 0 and a null insertData, so this only adds a reference to the
  // shared placement.
  storeRecord(insertData, other.insertData);
}

OvBrBrepData& OvBrBrepData::operator=(const OvBrBrepData& other) {
  // Assigning a null record keeps the present binding instead of clearing it.
  if (other.isNull()) return *this;
  storeRecord(insertData, other.insertData);
  entity = other.entity;
  subentId = other.subentId;
  return *this;
}

OvBrBrepData::~OvBrBrepData() { storeRecord<OvBrInsertData>(insertData, nullptr); }

bool OvBrBrepData::isNull() const { return insertData == nullptr || insertData->isNull() || entity == nullptr; }

int OvBrBrepData::validate() const { return isNull() ? OvBr::eNullObject : insertData->validate(); }

bool OvBrBrepData::brepChanged() const { return !isNull() && insertData->brepChanged(); }

// The sub-entity id takes no part here, but operator!= does compare it, so neither operator may be
// replaced by the negation of the other. A null record equals nothing, itself included.
bool OvBrBrepData::operator==(const OvBrBrepData& other) const {
  return !isNull() && insertData->samePlacement(other.insertData) && entity == other.entity;
}

bool OvBrBrepData::operator!=(const OvBrBrepData& other) const {
  return isNull() || insertData == nullptr || !insertData->samePlacement(other.insertData) ||
         entity != other.entity || subentId != other.subentId;
}

// Puts together again what setBody split: chain A, B and host object C give A, B, C. For a body
// without a host object the last id is null, which OvBrImpEntity::getPath tests for.
OvDbFullSubentPath OvBrBrepData::subentPath() const {
  if (isNull()) return OvDbFullSubentPath::kNull;
  OvDbObjectIdArray ids = insertData->mInsertIds;
  ids.append(insertData->dbData->mBrepId);
  return OvDbFullSubentPath(ids, subentId);
}

int OvBrBrepData::set(void* e, const OvDbFullSubentPath* path) {
  if (e == nullptr) return OvBr::eInvalidInput;
  ENTITY* kernel = static_cast<ENTITY*>(e);
  BODY* body = acisOwningBody(kernel);
  if (body == nullptr) return OvBr::eNoKernelEntity;
  OvBrInsertData* placement = new (std::nothrow) OvBrInsertData();
  if (placement == nullptr) return OvBr::eOutOfMemory;
  // Held here while it is being built. On success the inner set() raises the count to 2 and
  // removeRef leaves 1 for this record; on failure removeRef deletes the placement.
  placement->addRef();
  int s = placement->setBody(body, path);
  if (s == 0) s = set(placement, kernel, path != nullptr ? &path->subentId() : nullptr);
  placement->removeRef();
  return s;
}

// The pairing of entity and placement is taken as given; only nulls are refused, before the old
// binding is touched.
int OvBrBrepData::set(OvBrInsertData* placement, void* e, const OvDbSubentId* id) {
  if (placement == nullptr || placement->isNull() || e == nullptr) return OvBr::eInvalidInput;
  storeRecord(insertData, placement);
  entity = static_cast<ENTITY*>(e);
  subentId = id != nullptr ? *id : OvDbSubentId();
  return OvBr::eOk;
}

// ---- hits and meshes

OvBrHitData::~OvBrHitData() { storeRecord<OvBrBrepData>(brepData, nullptr); }
// entityEntered may be null in a valid hit; entityHit may not.
bool OvBrHitData::isNull() const { return brepData == nullptr || brepData->isNull() || entityHit == nullptr; }
int OvBrHitData::validate() const { return isNull() ? OvBr::eNullObject : brepData->validate(); }
bool OvBrHitData::brepChanged() const { return !isNull() && brepData->brepChanged(); }

OvBrMesh2dData::~OvBrMesh2dData() { storeRecord<OvBrBrepData>(brepData, nullptr); }
// One empty array is enough to make the mesh null, so code that has passed this test can count on
// at least one node and one element start.
bool OvBrMesh2dData::isNull() const {
  return brepData == nullptr || brepData->isNull() || points.isEmpty() || normals.isEmpty() ||
         paramPoints.isEmpty() || faces.isEmpty() || elementStarts.isEmpty();
}
int OvBrMesh2dData::validate() const { return isNull() ? OvBr::eNullObject : brepData->validate(); }

OvBrMeshPartData::~OvBrMeshPartData() { storeRecord<OvBrMesh2dData>(mesh2dData, nullptr); }
// Validation runs down the chain from part to mesh, topology record, placement and body record,
// where the host's counter is compared.
int OvBrMeshPartData::validate() const { return isNull() ? OvBr::eNullObject : mesh2dData->validate(); }
