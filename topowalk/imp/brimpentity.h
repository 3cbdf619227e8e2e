// The implementation behind every public topology entity: the bound record,
// the kernel kind the class accepts and the validation level. What a class
// may do (bind by path, measure volume, area, perimeter) follows its kind.
#pragma once

#include <new>

#include "host/dbsubeid.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/imp/pool.h"

struct OvBrMassProps;

class OvBrImpEntity : public topowalk::Pooled {
 public:
  explicit OvBrImpEntity(unsigned kind) : kind(kind) {}
  OvBrImpEntity(const OvBrImpEntity& other);
  OvBrImpEntity& operator=(const OvBrImpEntity&) = delete;
  virtual ~OvBrImpEntity();
  // A new implementation of the same kind sharing the record (counted);
  // null when memory runs out.
  virtual OvBrImpEntity* clone() const;
  bool isNull() const { return brepData == nullptr || brepData->isNull(); }
  // 2 for kinds not bound by path; 24 when the path names no entity; 3013
  // for an edge in no loop.
  int setFromPath(const OvDbFullSubentPath& path);
  // 3 missing or null record, 230 another kind, 3013 an edge in no loop;
  // the level becomes 1 for a body without host object, else 0.
  int setFromRecord(OvBrBrepData* record);
  int getPath(OvDbFullSubentPath& path) const;
  // option: 0 everything, 2 the volume only.
  int getMassProps(OvBrMassProps& props, const double* density, const double* tolerance, double* errorEstimate,
                   int option) const;
  int getVolume(double& volume, const double* tolerance, double* errorEstimate) const;
  int getSurfaceArea(double& area, const double* tolerance, double* errorEstimate) const;
  int getPerimeterLength(double& length, const double* tolerance, double* errorEstimate) const;
  // The validation step: 3021 null, else the record's failure at level 0.
  int check() const;
  ENTITY* entity() const { return brepData != nullptr ? brepData->entity : nullptr; }
  OvBrInsertData* placement() const { return brepData != nullptr ? brepData->insertData : nullptr; }

  OvBrBrepData* brepData = nullptr;
  const unsigned kind;
  int validationLevel = 0;
};

// The implementation of each topology class: the shared one above, fixed to
// the kind its class accepts; a clone keeps the class.
template <class Self>
class OvBrImpKind : public OvBrImpEntity {
 public:
  OvBrImpEntity* clone() const override { return new (std::nothrow) Self(static_cast<const Self&>(*this)); }

 protected:
  explicit OvBrImpKind(unsigned kind) : OvBrImpEntity(kind) {}
};

class OvBrImpBrep final : public OvBrImpKind<OvBrImpBrep> {
 public:
  OvBrImpBrep();
};
class OvBrImpComplex final : public OvBrImpKind<OvBrImpComplex> {
 public:
  OvBrImpComplex();
};
class OvBrImpShell final : public OvBrImpKind<OvBrImpShell> {
 public:
  OvBrImpShell();
};
class OvBrImpFace final : public OvBrImpKind<OvBrImpFace> {
 public:
  OvBrImpFace();
};
class OvBrImpLoop final : public OvBrImpKind<OvBrImpLoop> {
 public:
  OvBrImpLoop();
};
class OvBrImpEdge final : public OvBrImpKind<OvBrImpEdge> {
 public:
  OvBrImpEdge();
};
class OvBrImpVertex final : public OvBrImpKind<OvBrImpVertex> {
 public:
  OvBrImpVertex();
};
