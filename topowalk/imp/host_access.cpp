// Host object reads inside transactions.
#include "topowalk/imp/host_access.h"

#include "host/db3dsolid.h"
#include "host/dbblkref.h"
#include "host/dbbodyentities.h"
#include "host/dbtransman.h"
#include "topowalk/public/brgbl.h"

namespace topowalk {

// Opens host objects for reading inside a transaction and takes from them change counts, kernel
// bodies, subentities and block transforms. The other functions that take an id or a path go
// through this one and pass a callback that picks the object's type by trying casts in turn. An
// int status carries both host and topology errors, with 0 for success.
int withHostObject(const OvDbObjectId& id, const std::function<int(OvDbObject*)>& use) {
  OvDbTransactionManager* tm = ovdbTransactionManager(id.database());
  if (tm == nullptr) return Vorn::eNullObjectId;
  bool started = false;
  // A transaction that is already running is borrowed and left open; only one started here is
  // ended or aborted below.
  if (tm->topTransaction() == nullptr) {
    if (tm->startTransaction() == nullptr) return OvBr::eNoTransaction;
    started = true;
  }
  OvDbObject* object = nullptr;
  if (Vorn::ErrorStatus s = tm->getObject(object, id, OvDb::kForRead); s != Vorn::eOK) {
    if (started) tm->abortTransaction();
    return s;
  }
  int status = use(object);
  if (started) {
    // The callback's own error wins: a failed end is reported only if the callback returned 0.
    if (Vorn::ErrorStatus e = tm->endTransaction(); e != Vorn::eOK && status == 0) return e;
  }
  return status;
}

int readChangeCount(const OvDbObjectId& id, uint32_t& count) {
  return withHostObject(id, [&](OvDbObject* o) {
    if (auto* s = OvDb3dSolid::cast(o)) count = s->numChanges();
    else if (auto* r = OvDbRegion::cast(o)) count = r->numChanges();
    else if (auto* b = OvDbBody::cast(o)) count = b->numChanges();
    else if (OvDbSurface::cast(o) != nullptr) count = 0;
    else return static_cast<int>(OvBr::eWrongObjectType);
    return 0;
  });
}

namespace {

// Leaves body untouched when the type does not match, so the next type can be tried. A match
// returns true even if the object has no body, so callers can see status 0 with a null body.
template <class T>
bool readBody(const OvDbObject* object, BODY*& body) {
  const T* typed = T::cast(object);
  if (typed == nullptr) return false;
  body = typed->body();
  typed->bodyDone();
  return true;
}

}  // namespace

int bodyOfObject(const OvDbObject* object, BODY*& body) {
  body = nullptr;
  if (readBody<OvDb3dSolid>(object, body) || readBody<OvDbSurface>(object, body) ||
      readBody<OvDbRegion>(object, body) || readBody<OvDbBody>(object, body))
    return 0;
  return OvBr::eWrongObjectType;
}

int bodyOfPath(const OvDbFullSubentPath& path, BODY*& body) {
  body = nullptr;
  // Only a path to a whole object is accepted; one that names a face or an edge is refused before
  // anything is opened.
  if (path.subentId().type() != OvDb::kNullSubentType) return OvBr::eWrongSubentityType;
  if (path.objectIds().isEmpty()) return OvBr::eNullPath;
  return withHostObject(path.objectIds().last(), [&](OvDbObject* o) { return bodyOfObject(o, body); });
}

int entityOfPath(const OvDbFullSubentPath& path, int type, ENTITY*& entity) {
  entity = nullptr;
  const OvDbSubentId& id = path.subentId();
  if (id.index() == 0) return OvBr::eInvalidIndex;
  if (static_cast<int>(id.type()) != type) return OvBr::eWrongSubentityType;
  if (path.objectIds().isEmpty()) return OvBr::eNullPath;
  // Only the last id is opened, as it names the object that holds the subentity.
  return withHostObject(path.objectIds().last(), [&](OvDbObject* o) {
    if (auto* s = OvDb3dSolid::cast(o)) entity = s->entityOf(id);
    else if (auto* f = OvDbSurface::cast(o)) entity = f->entityOf(id);
    else if (auto* r = OvDbRegion::cast(o)) entity = r->entityOf(id);
    else if (auto* b = OvDbBody::cast(o)) entity = b->entityOf(id);
    else return static_cast<int>(OvBr::eWrongObjectType);
    return 0;
  });
}

int subentIdOfEntity(const OvDbObjectId& id, const ENTITY* entity, OvDbSubentId& subentId) {
  return withHostObject(id, [&](OvDbObject* o) {
    Vorn::ErrorStatus s;
    if (auto* solid = OvDb3dSolid::cast(o)) s = solid->subentIdOf(entity, subentId);
    else if (auto* r = OvDbRegion::cast(o)) s = r->subentIdOf(entity, subentId);
    else if (auto* b = OvDbBody::cast(o)) s = b->subentIdOf(entity, subentId);
    else return static_cast<int>(OvBr::eWrongObjectType);
    return static_cast<int>(s);
  });
}

// Multiplies the transforms in path order: for ids A and B the result is A's matrix times B's. An
// empty array gives the identity, and objects that are not block references contribute nothing. On
// an error m keeps the product so far, so use it only with status 0.
int blockTransform(const OvDbObjectIdArray& ids, OvGeMatrix3d& m) {
  m.setToIdentity();
  for (const OvDbObjectId& id : ids) {
    if (id.isNull()) return OvBr::eNullPath;
    int s = withHostObject(id, [&](OvDbObject* o) {
      if (auto* ref = OvDbBlockReference::cast(o)) m.postMultBy(ref->blockTransform());
      return 0;
    });
    if (s != 0) return s;
  }
  return 0;
}

}  // namespace topowalk
