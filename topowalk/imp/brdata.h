// The reference-counted records behind every public object: which kernel
// body (and host object) a body is, through which block references it is
// seen, which entity of it an object stands for, and the hit and mesh
// records built on them.
#pragma once

#include <cstdint>

#include "host/dbsubeid.h"
#include "host/gematrix3d.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"
#include "topowalk/imp/pool.h"

class ENTITY;

// A record counts who stores it: addRef on storing, removeRef on dropping,
// which deletes it at 0 or below. Records come from the pool.
class OvBrData : public topowalk::Pooled {
 public:
  OvBrData() = default;
  OvBrData(const OvBrData&) : OvBrData() {}
  OvBrData& operator=(const OvBrData&) { return *this; }
  virtual ~OvBrData();
  // 3021 for a null record, else 0 (subclasses check what they point to).
  virtual int validate() const;
  virtual bool isNull() const = 0;

  void addRef() { ++mRefs; }
  void removeRef() {
    if (--mRefs <= 0) delete this;
  }
  int refCount() const { return mRefs; }

 protected:
  bool operator==(const OvBrData&) const { return !isNull(); }
  bool operator!=(const OvBrData&) const { return isNull(); }

 private:
  int mRefs = 0;
};

// Stores next in slot: counts next first, then releases what slot held, so
// storing the same record again is safe.
template <class T>
void storeRecord(T*& slot, T* next) {
  if (next != nullptr) next->addRef();
  T* old = slot;
  slot = next;
  if (old != nullptr) old->removeRef();
}

// One kernel body bound by the module, with the host object that owns it.
class OvBrDbData final : public OvBrData {
 public:
  OvBrDbData() = default;
  ~OvBrDbData() override;
  int validate() const override;
  bool isNull() const override { return brep == nullptr; }
  OvDbObjectId brepId() const { return mBrepId; }
  // The previous body leaves the kernel entity list and the new one joins
  // it; with an id, the host object's change counter is read.
  int setBody(ENTITY* body, const OvDbObjectId& id);
  // True when the host object's counter can no longer be read or differs.
  bool stale() const;

  ENTITY* brep = nullptr;
  OvDbObjectId mBrepId;
  uint32_t changeCount = 0;
};

// One placement of a body: the chain of block references it is seen
// through (outermost first) and the transform to the outermost space.
class OvBrInsertData final : public OvBrData {
 public:
  OvBrInsertData() = default;
  ~OvBrInsertData() override;
  int validate() const override;
  bool isNull() const override { return dbData == nullptr || dbData->isNull(); }
  OvBrDbData* getDbData() const { return dbData; }
  OvArray<OvDbObjectId> insertIds() const { return mInsertIds; }
  bool brepChanged() const;
  // Binds the placement to the body; path (may be null) names the host
  // object and the block references.
  int setBody(ENTITY* body, const class OvDbFullSubentPath* path);
  // This placement equals the other (records, ids counted, transforms).
  bool samePlacement(const OvBrInsertData* other) const;
  // Whether binding the entity without a path would make a placement equal
  // to this one in every field: this one was bound without a path to the
  // entity's own body, its record is the body's listed record, and the
  // body's transform is still the one it holds.
  bool servesUnboundEntity(ENTITY* entity) const;

  // The transform from the kernel's model space to the outermost space,
  // which every query applies to what goes into or comes out of the kernel
  // side: `transform` when bound through a path (the block references), the
  // identity when bound without one, because there `transform` is the body's
  // own transform, which the kernel applies to the body already.
  const OvGeMatrix3d& insertTransform() const;

  OvBrDbData* dbData = nullptr;
  OvArray<OvDbObjectId> mInsertIds{0, 8};
  OvGeMatrix3d transform;

 private:
  bool mOwnTransform = false;  // `transform` is the body's own
};

// What one topology object stands for.
class OvBrBrepData final : public OvBrData {
 public:
  OvBrBrepData() = default;
  OvBrBrepData(const OvBrBrepData& other);
  OvBrBrepData& operator=(const OvBrBrepData& other);
  ~OvBrBrepData() override;
  int validate() const override;
  bool isNull() const override;
  bool operator==(const OvBrBrepData& other) const;
  bool operator!=(const OvBrBrepData& other) const;
  bool brepChanged() const;
  OvDbFullSubentPath subentPath() const;
  // Binds the entity, with the path to its host object or without (null).
  int set(void* entity, const OvDbFullSubentPath* path);
  // Binds the entity inside an existing placement.
  int set(OvBrInsertData* placement, void* entity, const OvDbSubentId* subentId);

  OvBrInsertData* insertData = nullptr;
  ENTITY* entity = nullptr;
  OvDbSubentId subentId;
};

// One ray hit.
class OvBrHitData : public OvBrData {
 public:
  OvBrHitData() = default;
  ~OvBrHitData() override;
  int validate() const override;
  bool isNull() const override;
  bool brepChanged() const;

  OvBrBrepData* brepData = nullptr;
  OvGePoint3d point;
  ENTITY* entityHit = nullptr;
  ENTITY* entityEntered = nullptr;
};

// One generated face mesh: per element node its point, normal, surface
// parameters and face; element i owns nodes elementStarts[i] up to one
// before elementStarts[i + 1].
class OvBrMesh2dData : public OvBrData {
 public:
  OvBrMesh2dData() = default;
  ~OvBrMesh2dData() override;
  int validate() const override;
  bool isNull() const override;

  OvBrBrepData* brepData = nullptr;
  OvArray<OvGePoint3d> points{0, 8};
  OvArray<OvGeVector3d> normals{0, 8};
  OvArray<OvGePoint2d> paramPoints{0, 8};
  OvArray<ENTITY*> faces{0, 8};
  OvArray<int32_t> elementStarts{0, 8};
};

// An element or a node of a face mesh.
class OvBrMeshPartData : public OvBrData {
 public:
  OvBrMeshPartData() = default;
  ~OvBrMeshPartData() override;
  int validate() const override;
  bool isNull() const override { return mesh2dData == nullptr || mesh2dData->isNull(); }

  OvBrMesh2dData* mesh2dData = nullptr;
};

class OvBrElement2dData : public OvBrMeshPartData {
 public:
  int32_t elementIndex = 0;
};

class OvBrNodeData : public OvBrMeshPartData {
 public:
  int32_t nodeIndex = 0;
};
