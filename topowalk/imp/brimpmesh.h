// The implementations behind the public meshes, elements, nodes and mesh
// traversers: a counted mesh record (or element or node record), the kind
// and the validation level.
#pragma once

#include <cstdint>

#include "topowalk/imp/brdata.h"
#include "topowalk/imp/brimptraverser.h"

class OvBrEntity;

namespace topowalk {
enum : int { kMeshKindMesh = 1, kMeshKindElement = 2, kMeshKindNode = 3 };
// Traverser kinds of the mesh traversers.
enum : unsigned { kMesh2dElement2d = 14, kElement2dNode = 15 };

// Two mesh records of one meshing: this not null, the meshed entities bound
// alike, the same numbers of nodes and element starts.
bool sameMesh(const OvBrMesh2dData* a, const OvBrMesh2dData* b);
// The number of elements of a mesh record, and the first node and node
// count of one of them (0 outside the record).
int elementCount(const OvBrMesh2dData* mesh);
int32_t elementFirstNode(const OvBrMesh2dData* mesh, int element);
int elementNodeCount(const OvBrMesh2dData* mesh, int element);
}  // namespace topowalk

class OvBrImpMeshEntity {
 public:
  explicit OvBrImpMeshEntity(int kind) : kind(kind) {}
  OvBrImpMeshEntity(const OvBrImpMeshEntity&) = default;
  OvBrImpMeshEntity& operator=(const OvBrImpMeshEntity&) = delete;
  virtual ~OvBrImpMeshEntity();
  virtual bool isEqual(const OvBrImpMeshEntity* other) const = 0;
  // Shares the record (counted); null when memory runs out.
  virtual OvBrImpMeshEntity* clone() const = 0;
  // 3021 null; 0 at a level other than 0; else the record's check, which
  // reaches the meshed entity's body.
  virtual int validate() const;
  virtual bool isNull() const;
  // After validate, a new topology entity (the caller's).
  virtual int getEntityAssociated(OvBrEntity*& entity) const = 0;
  // 0 when null, else whether the meshed entity's body changed.
  virtual bool brepChanged() const;
  // The record (mesh, element or node).
  virtual const OvBrData* record() const = 0;
  // The mesh record the object belongs to.
  virtual OvBrMesh2dData* mesh() const = 0;

  const int kind;
  int validationLevel = 0;
};

// An implementation over one counted record of type R.
template <class R>
class OvBrImpMeshOver : public OvBrImpMeshEntity {
 public:
  explicit OvBrImpMeshOver(int kind) : OvBrImpMeshEntity(kind) {}
  OvBrImpMeshOver(const OvBrImpMeshOver& other) : OvBrImpMeshEntity(other) { storeRecord(data, other.data); }
  ~OvBrImpMeshOver() override { storeRecord<R>(data, nullptr); }
  const OvBrData* record() const override { return data; }

  R* data = nullptr;
};

class OvBrImpMesh2d : public OvBrImpMeshOver<OvBrMesh2dData> {
 public:
  OvBrImpMesh2d() : OvBrImpMeshOver(topowalk::kMeshKindMesh) {}
  bool isEqual(const OvBrImpMeshEntity* other) const override;
  OvBrImpMeshEntity* clone() const override;
  int getEntityAssociated(OvBrEntity*& entity) const override;
  OvBrMesh2dData* mesh() const override { return data; }
};

class OvBrImpElement2d : public OvBrImpMeshOver<OvBrElement2dData> {
 public:
  OvBrImpElement2d() : OvBrImpMeshOver(topowalk::kMeshKindElement) {}
  bool isEqual(const OvBrImpMeshEntity* other) const override;
  OvBrImpMeshEntity* clone() const override;
  int getEntityAssociated(OvBrEntity*& entity) const override;
  OvBrMesh2dData* mesh() const override { return data != nullptr ? data->mesh2dData : nullptr; }
};

class OvBrImpNode : public OvBrImpMeshOver<OvBrNodeData> {
 public:
  OvBrImpNode() : OvBrImpMeshOver(topowalk::kMeshKindNode) {}
  bool isEqual(const OvBrImpMeshEntity* other) const override;
  OvBrImpMeshEntity* clone() const override;
  int getEntityAssociated(OvBrEntity*& entity) const override;
  OvBrMesh2dData* mesh() const override { return data != nullptr ? data->mesh2dData : nullptr; }
};

// A circular walk over the elements of a mesh (kind 14) or the nodes of one
// element (kind 15).
class OvBrImpMeshTraverser : public OvBrImpTraverser {
 public:
  explicit OvBrImpMeshTraverser(unsigned kind) : OvBrImpTraverser(kind) {}
  OvBrImpMeshTraverser(const OvBrImpMeshTraverser& other);
  ~OvBrImpMeshTraverser() override;
  // The same kind, the same mesh, element and position.
  bool isEqual(const OvBrImpTraverser* other) const override;
  OvBrImpTraverser* clone() const override;
  // 3021 when null, else 0 (the body is not checked).
  int validate() const override;
  bool isNull() const override;
  // Mesh traversers hand out no topology data: 2.
  int getData(OvBrTraverserData*& data) const override;
  bool done() const override;
  int next() override;
  int restart() override;
  bool brepChanged() const override;

  // Walks the mesh's elements (base 0) or the element's nodes (base the
  // element) from position, without a start mark.
  void bind(OvBrMesh2dData* record, int32_t base, int32_t position, int level);

  OvBrMesh2dData* mesh2dData = nullptr;
  int32_t base = 0;
  int32_t current = 0;
  int32_t startMark = -1;
  int32_t count = 0;
};
