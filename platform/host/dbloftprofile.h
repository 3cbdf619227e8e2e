// Profiles of lofts and blends: a kernel entity (a wire body, or an edge or
// face of a body) or a point, with the continuity and bulge the loft meets
// it with; and the record of a patch's edges.
#pragma once

#include "host/errorstatus.h"
#include "host/ovarray.h"

class BODY;
class ENTITY;
class OvDbEntity;
class OvDbPoint;

class OvDb3dProfileData {
 public:
  OvDb3dProfileData() = default;
  // A profile of the kernel entity, which stays the caller's; entity is the
  // host entity it stands for (may be null).
  OvDb3dProfileData(OvDbEntity* entity, ENTITY* asmEntity);
  // A point profile at the point's position: a wire body of one point edge,
  // made here and ended with the profile (null when it cannot be made).
  explicit OvDb3dProfileData(OvDbPoint* point);
  virtual ~OvDb3dProfileData();
  OvDb3dProfileData(const OvDb3dProfileData&) = delete;
  OvDb3dProfileData& operator=(const OvDb3dProfileData&) = delete;

  OvDbEntity* entity() const { return mEntity; }
  ENTITY* asmEntity() const { return mAsmEntity; }
  // The kernel entity is an edge of a body.
  bool isEdge() const;
  // The kernel entity is an edge or face of a body.
  bool isSubent() const;
  // The profile's coedges (emptied first): a wire body's in chain order, an
  // edge's own, a face's outer loop, or a point's one coedge of its point
  // edge. eInvalidInput without a kernel entity of these kinds.
  Vorn::ErrorStatus getCoedgeList(OvArray<void*>& coedges) const;

 private:
  OvDbEntity* mEntity = nullptr;
  ENTITY* mAsmEntity = nullptr;
  BODY* mOwnedPoint = nullptr;  // the point profile's wire body
};

class OvDbLoftProfileData : public OvDb3dProfileData {
 public:
  using OvDb3dProfileData::OvDb3dProfileData;
  // 0 none, 1 tangent, 2 curvature, to the faces of an edge profile.
  short continuity() const { return mContinuity; }
  void setContinuity(short continuity) { mContinuity = continuity; }
  double bulge() const { return mBulge; }
  void setBulge(double bulge) { mBulge = bulge; }

 private:
  short mContinuity = 0;
  double mBulge = 0.5;
};

// The edges of a patch's boundary, or of its constraints, with their
// continuity (0 position, 1 tangent, 2 curvature) and magnitude.
struct OvDbPatchRecord {
  OvArray<ENTITY*> edges;
  int continuity = 0;
  double magnitude = 1.0;
};
