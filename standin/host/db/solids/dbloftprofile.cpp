// Loft profiles over kernel entities and point profiles over a wire body of
// one point edge; the blend options' coplanar point and direction.
#include "host/dbloftprofile.h"

#include "host/dbloftoptions.h"
#include "host/dbpoint.h"
#include "kernel/api.h"

// Holds two inputs of a loft: blend options whose coplanar point and direction are optional, and a
// profile that stands for a kernel entity or a host point. A profile given a kernel entity only
// keeps the pointer, while one given a point builds a wire body and deletes it in its destructor.
// getCoedgeList then reads the entity, be it an edge, a face or a wire body, as a list of coedges.
OvDbBlendOptions& OvDbBlendOptions::operator=(const OvDbBlendOptions& other) {
  mSimplify = other.mSimplify;
  mSolid = other.mSolid;
  mHasPoint = other.mHasPoint;
  mHasDirection = other.mHasDirection;
  mQuality = other.mQuality;
  mDriveMode = other.mDriveMode;
  mPoint = other.mPoint;
  mDirection = other.mDirection;
  return *this;
}

// Null only clears the flag and leaves the old mPoint in place, so mHasPoint must be checked
// before the point is used.
void OvDbBlendOptions::setCoplanarPoint(const OvGePoint3d* point) {
  mHasPoint = point != nullptr;
  if (point) mPoint = *point;
}

void OvDbBlendOptions::setCoplanarDirection(const OvGeVector3d* direction) {
  mHasDirection = direction != nullptr;
  if (direction) mDirection = *direction;
}

OvDb3dProfileData::OvDb3dProfileData(OvDbEntity* entity, ENTITY* asmEntity)
    : mEntity(entity), mAsmEntity(asmEntity) {}

OvDb3dProfileData::OvDb3dProfileData(OvDbPoint* point) : mEntity(point) {
  if (!point) return;
  const OvGePoint3d p = point->position();
  const position at(p.x, p.y, p.z);
  BODY* wire = nullptr;
  if (api_make_wire(nullptr, 1, &at, wire).ok()) mOwnedPoint = wire;
  mAsmEntity = mOwnedPoint;
}

OvDb3dProfileData::~OvDb3dProfileData() {
  if (mOwnedPoint) api_del_entity(mOwnedPoint);
}

bool OvDb3dProfileData::isEdge() const { return mAsmEntity && is_EDGE(mAsmEntity); }

// A point profile is a wire body, so it counts neither as an edge nor as a sub-entity.
bool OvDb3dProfileData::isSubent() const { return mAsmEntity && (is_EDGE(mAsmEntity) || is_FACE(mAsmEntity)); }

namespace {
// The coedges of a loop or wire from start round, or along an open chain
// from its first coedge.
void appendChain(COEDGE* any, OvArray<void*>& out) {
  // Walks back until there is no previous coedge or the next step would return to any. An open
  // chain x, y, z entered at y is listed x, y, z; a ring A, B, C entered at A backs up to B and is
  // listed B, C, A.
  COEDGE* c = any;
  while (c->previous() && c->previous() != any && c->previous() != c) c = c->previous();
  COEDGE* first = c;
  do {
    out.append(c);
    COEDGE* next = c->next();
    // A coedge linked to nothing or to itself ends the list after being added once.
    if (!next || next == c) break;
    c = next;
  } while (c != first);
}
}  // namespace

Vorn::ErrorStatus OvDb3dProfileData::getCoedgeList(OvArray<void*>& coedges) const {
  // Emptied first, so a failing call leaves no old coedges behind.
  coedges.removeAll();
  if (!mAsmEntity) return Vorn::eInvalidInput;
  if (is_EDGE(mAsmEntity)) {
    COEDGE* c = static_cast<EDGE*>(mAsmEntity)->coedge();
    if (!c) return Vorn::eInvalidInput;
    coedges.append(c);
    return Vorn::eOK;
  }
  if (is_FACE(mAsmEntity)) {
    // Takes the coedges of the face's first loop only.
    LOOP* loop = static_cast<FACE*>(mAsmEntity)->loop();
    if (!loop || !loop->start()) return Vorn::eInvalidInput;
    appendChain(loop->start(), coedges);
    return Vorn::eOK;
  }
  if (is_BODY(mAsmEntity)) {
    WIRE* wire = static_cast<BODY*>(mAsmEntity)->wire();
    if (!wire || !wire->coedge()) return Vorn::eInvalidInput;
    appendChain(wire->coedge(), coedges);
    return Vorn::eOK;
  }
  return Vorn::eInvalidInput;
}
