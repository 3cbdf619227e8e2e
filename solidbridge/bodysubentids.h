// The sub-entity index of a body: its faces, edges (face edges first, then
// wire edges) and vertices numbered from 1 in the collectors' order, so that
// sub-entity ids and kernel entities map both ways. The lists are built on
// first use and dropped when the index is cleared or switched to another
// body; the index does not notice changes to the body by itself.
#pragma once

#include <cstdint>

#include "host/dbsubeid.h"
#include "host/errorstatus.h"
#include "win/types.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class FACE;

class BodySubentIds {
 public:
  BodySubentIds() = default;
  explicit BodySubentIds(BODY* body) : mBody(body) {}
  ~BodySubentIds() { clear(); }
  BodySubentIds(const BodySubentIds&) = delete;
  BodySubentIds& operator=(const BodySubentIds&) = delete;

  BODY* body() const { return mBody; }
  // Clears the index when body differs from the one it holds, and takes it.
  void switchBody(BODY* body);

  // The entity of an id; null without a body, for the null id, another type
  // or an index outside 1 .. count.
  ENTITY* subentPtr(const OvDbSubentId& id);
  // The id of a face, edge or vertex of the body; the null id for anything
  // else, null included.
  OvDbSubentId subentId(ENTITY* entity);
  // Drops the three lists; the body stays.
  void clear();
  // The next id of the type (1 face, 2 edge, 3 vertex): the null id after
  // the last, then the first again. skipDegenerate passes over edges without
  // a curve and solitary vertices.
  OvDbSubentId next(ULONG type, bool skipDegenerate);
  // Sets the cursor of type 1, 2 or 3 back before the first.
  void startIter(ULONG type);
  int getNumberOfFaces();

 private:
  // The list of a type (1 to 3), built when it is missing.
  ENTITY_LIST* list(int type, int*& count, int*& cursor);

  BODY* mBody = nullptr;
  ENTITY_LIST* mVertices = nullptr;
  ENTITY_LIST* mEdges = nullptr;
  ENTITY_LIST* mFaces = nullptr;
  int32_t mVertexCount = 0;
  int32_t mEdgeCount = 0;
  int32_t mFaceCount = 0;
  int32_t mVertexCursor = 0;
  int32_t mEdgeCursor = 0;
  int32_t mFaceCursor = 0;
};

// An index with from's body (or none), its lists empty; null when it cannot
// be allocated.
BodySubentIds* modelerNewBodySubentIds(const BodySubentIds* from);
BodySubentIds* modelerNewBodySubentIdsFromBody(BODY* body);
// Clears to and gives it from's body; eInvalidInput when either is null.
Vorn::ErrorStatus modelerCopyBodySubentIds(const BodySubentIds* from, BodySubentIds*& to);
Vorn::ErrorStatus modelerDeleteBodySubentIds(BodySubentIds*& index);
Vorn::ErrorStatus modelerBodySubentIdsInvalidate(BodySubentIds* index);
// These switch the index to body first.
Vorn::ErrorStatus modelerGetAcisSubentId(BodySubentIds* index, BODY* body, ENTITY* entity, OvDbSubentId& id);
ENTITY* modelerGetAcisSubentPtr(BodySubentIds* index, BODY* body, const OvDbSubentId& id);
Vorn::ErrorStatus modelerBodySubentIdsStartIter(BodySubentIds* index, BODY* body, ULONG type);
Vorn::ErrorStatus modelerNextSubentIdOfBodySubentIds(BodySubentIds* index, BODY* body, ULONG type, bool skipDegenerate,
                                                     OvDbSubentId& id);
// The same on the index's own body.
void BodySubentIdsStartIter(BodySubentIds* index, ULONG type);
OvDbSubentId BodySubentIdsNextSubentId(BodySubentIds* index, ULONG type);

// The faces of a swept body marked as its start and end caps (the last
// marked face of each wins); both null when there are none.
void modelerGetSweepBodyEndcapFaces(BODY* body, FACE* faces[2]);
