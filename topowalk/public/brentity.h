// Topology entities of a boundary-representation body: the body itself, its
// complexes (lumps), shells, faces, loops, edges and vertices. Each is bound
// to one kernel entity through a shared record and answers in the
// coordinates of the outermost space it is seen in.
#pragma once

#include "host/dbsubeid.h"
#include "host/geboundblock3d.h"
#include "host/gegbl.h"
#include "host/gepoint3d.h"
#include "topowalk/public/brgbl.h"
#include "topowalk/public/brmassprops.h"
#include "topowalk/public/brrxmembers.h"

class ENTITY;
class OvBrBrepData;
class OvBrImpEntity;
class OvBrBrep;
class OvBrComplex;
class OvBrShell;
class OvBrFace;
class OvBrVertex;
class OvDb3dSolid;
class OvDbEntity;
class OvDbSurface;
class OvGeCurve3d;
class OvGeLinearEnt3d;
class OvBrHit;
class OvGeExternalBoundedSurface;
class OvGeNurbCurve3d;
class OvGeNurbSurface;
class OvGeSurface;

class OvBrEntity : public OvRxObject {
  OVBR_DECLARE_MEMBERS(OvBrEntity);
  ~OvBrEntity() override;

  bool isNull() const;
  bool isEqualTo(const OvRxObject* other) const override;
  OvBrEntity& operator=(const OvBrEntity& source);

  // 1 when the kernel's check finds nothing wrong; 0 when null.
  int checkEntity() const;
  void* getEntity() const;
  OvBr::ErrorStatus setEntity(void* entity, OvDbFullSubentPath& path);
  OvBr::ErrorStatus set(const OvDbFullSubentPath& path);
  OvBr::ErrorStatus setSubentPath(OvDbFullSubentPath& path) { return set(path); }
  OvBr::ErrorStatus get(OvDbFullSubentPath& path) const;
  OvBr::ErrorStatus getSubentPath(OvDbFullSubentPath& path) const { return get(path); }
  OvBr::ErrorStatus set(OvBrBrepData* record);
  // The bound record, not counted for the caller.
  OvBr::ErrorStatus get(OvBrBrepData*& record) const;

  OvBr::ErrorStatus getBrep(OvBrBrep& brep) const;
  OvBr::ErrorStatus getBoundBlock(OvGeBoundBlock3d& block) const;
  // Inside or on the boundary, entity gets a new object of the containing
  // entity's class (the caller owns it); outside, the object entity held
  // is deleted and entity set to null.
  OvBr::ErrorStatus getPointContainment(const OvGePoint3d& point, OvGe::PointContainment& containment,
                                        OvBrEntity*& entity) const;
  // The places where the line (line, segment or ray) meets the entity, in
  // order along it: hitsFound and a new array of that many hits, the
  // caller's (delete[]). 32767 or more hits wanted asks for all.
  OvBr::ErrorStatus getLineContainment(const OvGeLinearEnt3d& line, const unsigned long& hitsWanted,
                                       unsigned long& hitsFound, OvBrHit*& hits) const;
  OvBr::ErrorStatus getMassProps(OvBrMassProps& props, const double* density = nullptr,
                                 const double* tolerance = nullptr, double* errorEstimate = nullptr) const;
  OvBr::ErrorStatus getVolume(double& volume, const double* tolerance = nullptr,
                              double* errorEstimate = nullptr) const;
  OvBr::ErrorStatus getSurfaceArea(double& area, const double* tolerance = nullptr,
                                   double* errorEstimate = nullptr) const;
  OvBr::ErrorStatus getPerimeterLength(double& length, const double* tolerance = nullptr,
                                       double* errorEstimate = nullptr) const;

  OvBr::ErrorStatus setValidationLevel(const OvBr::ValidationLevel* level);
  OvBr::ErrorStatus getValidationLevel(OvBr::ValidationLevel& level) const;
  bool brepChanged() const;

  // The implementation (null only when memory ran out).
  OvBrImpEntity* imp() const { return mImp; }

 protected:
  explicit OvBrEntity(OvBrImpEntity* imp);
  OvBrEntity(const OvBrEntity& source);
  // Validation step of a query: 123, 3021, or the record's failure at level 0.
  OvBr::ErrorStatus check() const;
  OvBr::ErrorStatus pointRelation(const OvGePoint3d& point, OvBr::Relation& relation) const;
  OvBr::ErrorStatus curveRelation(const OvGeCurve3d& curve, OvBr::Relation& relation) const;
  // Binds target to a kernel entity of this body in this placement and level.
  OvBr::ErrorStatus bindRelative(OvBrEntity& target, ENTITY* entity) const;

 private:
  OvBrImpEntity* mImp = nullptr;
};

// How a point and a curve (in the outermost space) relate to the entity.
#define OVBR_RELATIONS(Name)                                                                          \
  OvBr::ErrorStatus getPointRelationTo##Name(const OvGePoint3d& point, OvBr::Relation& relation) const { \
    return pointRelation(point, relation);                                                            \
  }                                                                                                   \
  OvBr::ErrorStatus getCurveRelationTo##Name(const OvGeCurve3d& curve, OvBr::Relation& relation) const { \
    return curveRelation(curve, relation);                                                            \
  }

#define OVBR_ENTITY_CLASS_BEGIN(Class)                              \
  class Class : public OvBrEntity {                                 \
    OVBR_DECLARE_MEMBERS(Class);                                    \
    Class();                                                        \
    Class(const Class& source);                                     \
    ~Class() override;                                              \
    Class& operator=(const Class& source) {                         \
      OvBrEntity::operator=(source);                                \
      return *this;                                                 \
    }

OVBR_ENTITY_CLASS_BEGIN(OvBrBrep)
  // The body of a solid, surface, region or body entity.
  OvBr::ErrorStatus set(const OvDbEntity& entity);
  using OvBrEntity::set;
  // A new host solid (surface) given a copy of this body; the caller owns it.
  OvBr::ErrorStatus get(OvDb3dSolid*& solid) const;
  OvBr::ErrorStatus get(OvDbSurface*& surface) const;
  using OvBrEntity::get;
  OVBR_RELATIONS(Brep)
};

OVBR_ENTITY_CLASS_BEGIN(OvBrComplex)
};

OVBR_ENTITY_CLASS_BEGIN(OvBrShell)
  OvBr::ErrorStatus getComplex(OvBrComplex& complex) const;
  OvBr::ErrorStatus getType(OvBr::ShellType& type) const;
};

OVBR_ENTITY_CLASS_BEGIN(OvBrFace)
  OVBR_RELATIONS(Face)
  OvBr::ErrorStatus getSurfaceType(OvGe::EntityId& type) const;
  // A new external surface over the face, the caller's.
  OvBr::ErrorStatus getSurface(OvGeSurface*& surface) const;
  OvBr::ErrorStatus getSurfaceAsNurb(OvGeNurbSurface& nurb, const double* fitTolerance, double& fitAchieved) const;
  // The face as B-spline faces: a new array of count new surfaces, all the
  // caller's; after a failure it keeps those made before it (the other
  // slots null).
  OvBr::ErrorStatus getSurfaceAsTrimmedNurbs(unsigned long& count, OvGeExternalBoundedSurface**& surfaces) const;
  OvBr::ErrorStatus getOrientToSurface(int& forward) const;
  // The face's own area, not scaled by the placement.
  OvBr::ErrorStatus getArea(double& area, const double* tolerance = nullptr, double* errorEstimate = nullptr) const;
  OvBr::ErrorStatus getShell(OvBrShell& shell) const;
};

OVBR_ENTITY_CLASS_BEGIN(OvBrLoop)
  OvBr::ErrorStatus getFace(OvBrFace& face) const;
  OvBr::ErrorStatus getType(OvBr::LoopType& type) const;
};

OVBR_ENTITY_CLASS_BEGIN(OvBrEdge)
  OVBR_RELATIONS(Edge)
  OvBr::ErrorStatus getCurveType(OvGe::EntityId& type) const;
  // A new external curve over the edge, in its curve's direction; the
  // caller's.
  OvBr::ErrorStatus getCurve(OvGeCurve3d*& curve) const;
  OvBr::ErrorStatus getCurveAsNurb(OvGeNurbCurve3d& nurb, const double* fitTolerance, double& fitAchieved) const;
  OvBr::ErrorStatus getOrientToCurve(int& forward) const;
  OvBr::ErrorStatus getVertex1(OvBrVertex& vertex) const;
  OvBr::ErrorStatus getVertex2(OvBrVertex& vertex) const;
};

OVBR_ENTITY_CLASS_BEGIN(OvBrVertex)
  OVBR_RELATIONS(Vertex)
  OvBr::ErrorStatus getPoint(OvGePoint3d*& point) const;
  OvBr::ErrorStatus getPoint(OvGePoint3d& point) const;
};

#undef OVBR_ENTITY_CLASS_BEGIN
#undef OVBR_RELATIONS
