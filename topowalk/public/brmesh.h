// Two-dimensional surface meshes of bodies, complexes, shells and faces:
// the mesh, its elements (polygons) and their nodes, each a light object
// over a counted mesh record and an index, able to name the topology entity
// it lies on. Entities handed out through pointer arguments are the
// caller's.
#pragma once

#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "topowalk/public/brgbl.h"
#include "topowalk/public/brmeshcontrol.h"
#include "topowalk/public/brrxmembers.h"

class OvBrEntity;
class OvBrImpMeshEntity;
class OvBrMesh2dData;
class OvBrElement2dData;
class OvBrNodeData;

// What to mesh and how.
struct OvBrMesh2dFilter {
  OvBrMesh2dFilter() = default;
  OvBrMesh2dFilter(const OvBrEntity* entity, const OvBrMesh2dControl& control) : first(entity), second(control) {}
  const OvBrEntity* first = nullptr;
  OvBrMesh2dControl second;
};

class OvBrMeshEntity : public OvRxObject {
  OVBR_DECLARE_MEMBERS(OvBrMeshEntity);
  ~OvBrMeshEntity() override;

  // True when an other mesh entity is bound, not null and equal to this one.
  bool isEqualTo(const OvRxObject* other) const override;
  bool isNull() const;
  bool brepChanged() const;
  OvBr::ErrorStatus setValidationLevel(const OvBr::ValidationLevel* level);
  OvBr::ErrorStatus getValidationLevel(OvBr::ValidationLevel& level) const;
  // A new topology entity the mesh, element or node lies on.
  OvBr::ErrorStatus getEntityAssociated(OvBrEntity*& entity) const;

  OvBrImpMeshEntity* imp() const { return mImp; }

 protected:
  explicit OvBrMeshEntity(OvBrImpMeshEntity* imp);
  OvBrMeshEntity(const OvBrMeshEntity& source);
  OvBrMeshEntity& operator=(const OvBrMeshEntity& source);

  OvBrImpMeshEntity* mImp = nullptr;
};

class OvBrMesh : public OvBrMeshEntity {
  OVBR_DECLARE_MEMBERS(OvBrMesh);
  ~OvBrMesh() override;

 protected:
  explicit OvBrMesh(OvBrImpMeshEntity* imp);
  OvBrMesh(const OvBrMesh& source);
  OvBrMesh& operator=(const OvBrMesh& source);
};

class OvBrMesh2d : public OvBrMesh {
  OVBR_DECLARE_MEMBERS(OvBrMesh2d);
  OvBrMesh2d();
  OvBrMesh2d(const OvBrMesh2d& source);
  ~OvBrMesh2d() override;
  OvBrMesh2d& operator=(const OvBrMesh2d& source);

  OvBr::ErrorStatus set(OvBrMesh2dData* data);
  // The record, not counted for the caller.
  OvBr::ErrorStatus get(OvBrMesh2dData*& data) const;
  // Meshes the filter's entity with its control; the new record is kept
  // even when meshing fails.
  OvBr::ErrorStatus generate(const OvBrMesh2dFilter& filter);
};

class OvBrElement : public OvBrMeshEntity {
  OVBR_DECLARE_MEMBERS(OvBrElement);
  ~OvBrElement() override;

 protected:
  explicit OvBrElement(OvBrImpMeshEntity* imp);
  OvBrElement(const OvBrElement& source);
  OvBrElement& operator=(const OvBrElement& source);
};

class OvBrElement2d : public OvBrElement {
  OVBR_DECLARE_MEMBERS(OvBrElement2d);
  OvBrElement2d();
  OvBrElement2d(const OvBrElement2d& source);
  ~OvBrElement2d() override;
  OvBrElement2d& operator=(const OvBrElement2d& source);

  OvBr::ErrorStatus set(OvBrElement2dData* data);
  OvBr::ErrorStatus get(OvBrElement2dData*& data) const;
  // The cross product of the two unit edge directions, among three of the
  // element's nodes, closest to perpendicular (not normalised); 153 for a
  // degenerate element.
  OvBr::ErrorStatus getNormal(OvGeVector3d& normal) const;
};

class OvBrNode : public OvBrMeshEntity {
  OVBR_DECLARE_MEMBERS(OvBrNode);
  OvBrNode();
  OvBrNode(const OvBrNode& source);
  ~OvBrNode() override;
  OvBrNode& operator=(const OvBrNode& source);

  OvBr::ErrorStatus set(OvBrNodeData* data);
  OvBr::ErrorStatus get(OvBrNodeData*& data) const;
  OvBr::ErrorStatus getPoint(OvGePoint3d& point) const;
};
