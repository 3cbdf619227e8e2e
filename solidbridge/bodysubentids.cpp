// The sub-entity index of a body and its exported functions.
#include "solidbridge/bodysubentids.h"

#include <new>

#include "kernel/lists.h"
#include "kernel/named_attrib.h"
#include "kernel/topology.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/grips.h"
#include "solidbridge/sweepmarks.h"

// Translates between kernel entities and numbered ids for one body at a time, and steps through
// the ids of a type. Lookups and iteration both go through list, which fills a missing list from
// the collectors and hands out that type's count and cursor. Bodies are compared by pointer only,
// so after an edit to the same body the index has to be invalidated before its answers match
// again. The exported functions that take a body switch to it first, which on a change of body
// also restarts all three iterations.
void BodySubentIds::switchBody(BODY* body) {
  if (body == mBody) return;
  clear();
  mBody = body;
}

// Zeroing the cursors along with the lists makes an iteration under way start again at the first
// entity.
void BodySubentIds::clear() {
  delete mVertices;
  delete mEdges;
  delete mFaces;
  mVertices = mEdges = mFaces = nullptr;
  mVertexCount = mEdgeCount = mFaceCount = 0;
  mVertexCursor = mEdgeCursor = mFaceCursor = 0;
}

// count and cursor are set before anything can fail, so callers may read them even when null comes
// back; the count is then 0.
ENTITY_LIST* BodySubentIds::list(int type, int*& count, int*& cursor) {
  ENTITY_LIST** slot = type == 1 ? &mFaces : type == 2 ? &mEdges : &mVertices;
  count = type == 1 ? &mFaceCount : type == 2 ? &mEdgeCount : &mVertexCount;
  cursor = type == 1 ? &mFaceCursor : type == 2 ? &mEdgeCursor : &mVertexCursor;
  if (*slot) return *slot;
  // An allocation failure leaves the list missing (and empty) until next time.
  try {
    Darray collected;
    Vorn::ErrorStatus status = type == 1   ? getAllFaces(mBody, collected)
                               : type == 2 ? getAllEdges(mBody, collected)
                                           : getAllVertices(mBody, collected);
    // The slot stays null here, so the next call tries again. A body that simply has no such
    // entities gets an empty list instead, which is kept.
    if (status != Vorn::eOK) return nullptr;
    auto* built = new ENTITY_LIST;
    for (int i = 0; i < collected.count(); ++i) built->add(static_cast<ENTITY*>(collected[i]));
    *slot = built;
    *count = built->count();
    *cursor = 0;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return *slot;
}

ENTITY* BodySubentIds::subentPtr(const OvDbSubentId& id) {
  if (!mBody || id == OvDbSubentId()) return nullptr;
  const int type = id.type();
  if (type < 1 || type > 3) return nullptr;
  int *count, *cursor;
  ENTITY_LIST* entities = list(type, count, cursor);
  // Ids start at 1 and the list at 0: with a count of 6, id 6 reads entry 5 and ids 0 and 7 give
  // null.
  if (!entities || id.index() < 1 || id.index() > *count) return nullptr;
  return (*entities)[static_cast<int>(id.index() - 1)];
}

OvDbSubentId BodySubentIds::subentId(ENTITY* entity) {
  if (!entity) return OvDbSubentId();
  // Level 1 asks for the class directly below ENTITY, so an entity of a class derived from EDGE
  // still counts as an edge.
  const int kind = entity->identity(1);
  const int type = kind == VERTEX_TYPE ? 3 : kind == EDGE_TYPE ? 2 : kind == FACE_TYPE ? 1 : 0;
  if (type == 0) return OvDbSubentId();
  int *count, *cursor;
  ENTITY_LIST* entities = list(type, count, cursor);
  const int at = entities ? entities->lookup(entity) : -1;
  // An entity of the right kind that belongs to another body ends here.
  if (at < 0) return OvDbSubentId();
  return OvDbSubentId(static_cast<OvDb::SubentType>(type), at + 1);
}

OvDbSubentId BodySubentIds::next(ULONG type, bool skipDegenerate) {
  if (type < 1 || type > 3) return OvDbSubentId();
  const int t = static_cast<int>(type);
  for (;;) {
    int *count, *cursor;
    list(t, count, cursor);
    // With a count of 2 the cursor runs 1, 2, then 3 is past the end and becomes 0, which gives
    // the null id; the call after that gives 1 again. A missing or empty list has count 0 and ends
    // at once.
    if (++*cursor > *count) *cursor = 0;
    if (*cursor == 0) return OvDbSubentId();
    OvDbSubentId id(static_cast<OvDb::SubentType>(t), *cursor);
    if (!skipDegenerate) return id;
    ENTITY* e = subentPtr(id);
    // Skipped entities still advance the cursor, so the loop ends at the wrap to 0 at the latest.
    if (!e) continue;
    if (t == 2 && !static_cast<EDGE*>(e)->geometry()) continue;
    if (t == 3 && isSolitaryVertex(static_cast<VERTEX*>(e))) continue;
    return id;
  }
}

void BodySubentIds::startIter(ULONG type) {
  if (type == 1) mFaceCursor = 0;
  if (type == 2) mEdgeCursor = 0;
  if (type == 3) mVertexCursor = 0;
}

int BodySubentIds::getNumberOfFaces() {
  if (!mBody) return 0;
  int *count, *cursor;
  list(1, count, cursor);
  return *count;
}

// --- exports ---------------------------------------------------------------------

BodySubentIds* modelerNewBodySubentIds(const BodySubentIds* from) {
  return new (std::nothrow) BodySubentIds(from ? from->body() : nullptr);
}

BodySubentIds* modelerNewBodySubentIdsFromBody(BODY* body) { return new (std::nothrow) BodySubentIds(body); }

Vorn::ErrorStatus modelerCopyBodySubentIds(const BodySubentIds* from, BodySubentIds*& to) {
  if (!from || !to) return Vorn::eInvalidInput;
  // Needed besides switchBody, which does nothing when both already hold the same body and would
  // leave the old lists in place.
  to->clear();
  to->switchBody(from->body());
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerDeleteBodySubentIds(BodySubentIds*& index) {
  delete index;
  index = nullptr;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerBodySubentIdsInvalidate(BodySubentIds* index) {
  if (!index) return Vorn::eInvalidInput;
  index->clear();
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetAcisSubentId(BodySubentIds* index, BODY* body, ENTITY* entity, OvDbSubentId& id) {
  if (!index) return Vorn::eInvalidInput;
  index->switchBody(body);
  // Without a body the id is null but the status is still eOK, so callers have to test the id.
  id = index->body() ? index->subentId(entity) : OvDbSubentId();
  return Vorn::eOK;
}

ENTITY* modelerGetAcisSubentPtr(BodySubentIds* index, BODY* body, const OvDbSubentId& id) {
  if (!index) return nullptr;
  index->switchBody(body);
  return index->subentPtr(id);
}

Vorn::ErrorStatus modelerBodySubentIdsStartIter(BodySubentIds* index, BODY* body, ULONG type) {
  if (!index) return Vorn::eInvalidInput;
  index->switchBody(body);
  index->startIter(type);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerNextSubentIdOfBodySubentIds(BodySubentIds* index, BODY* body, ULONG type, bool skipDegenerate,
                                                     OvDbSubentId& id) {
  if (!index) return Vorn::eInvalidInput;
  index->switchBody(body);
  // The end of the iteration and a type outside 1 to 3 both show as a null id with eOK.
  id = index->next(type, skipDegenerate);
  return Vorn::eOK;
}

void BodySubentIdsStartIter(BodySubentIds* index, ULONG type) {
  if (index) index->startIter(type);
}

OvDbSubentId BodySubentIdsNextSubentId(BodySubentIds* index, ULONG type) {
  return index ? index->next(type, false) : OvDbSubentId();
}

void modelerGetSweepBodyEndcapFaces(BODY* body, FACE* faces[2]) {
  if (!faces) return;
  // Cleared before the body test, so a null body gives two nulls rather than what the caller had
  // there.
  faces[0] = faces[1] = nullptr;
  if (!body) return;
  forEachSweepBodyFace(body, [&](FACE* face) {
    // The two marks are tested separately, so a face carrying both fills both places.
    if (find_named_attrib(face, kSweepStartFaceMark)) faces[0] = face;
    if (find_named_attrib(face, kSweepEndFaceMark)) faces[1] = face;
  });
}
