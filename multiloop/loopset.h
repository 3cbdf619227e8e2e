// The loop set of a multi-loop polygon: one record per loop in a tree by
// containment. Hatch loops carry the indices 0 .. H-1 in the hatch's order
// and keep their vertices in the hatch; outside loops carry H .. N-1 and own
// their arrays. All vertices are relative to the offset vector.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/errorstatus.h"
#include "host/gematrix2d.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"
#include "multiloop/loopgeom.h"

class OvDbHatch;
class OvDbImpMPolygon;
class OvDbMPolygon;
struct OvDbMPolygonNode;

struct OvDbMPolygonLoop {
  OvDbMPolygonLoop() = default;
  OvDbMPolygonLoop(const OvDbMPolygonLoop&) = delete;
  OvDbMPolygonLoop& operator=(const OvDbMPolygonLoop&) = delete;
  ~OvDbMPolygonLoop();

  // Rebuilds the edge boxes when they do not match the loop's edge count.
  const mloop::EdgeBoxMap& refreshEdgeBoxes(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges);

  OvDbMPolygonLoop* parent = nullptr;
  OvArray<OvDbMPolygonLoop*> children{0, 8};
  int32_t loopIndex = -1;
  int32_t direction = 1;
  std::unique_ptr<OvArray<OvGePoint2d>> vertices;
  std::unique_ptr<OvArray<double>> bulges;
  bool inHatch = true;
  bool crossing = false;
  OvGePoint2d interiorPoint;
  OvGePoint2d boxMin, boxMax;
  bool touched = false;
  bool testedOutside = true;
  mloop::EdgeBoxMap edgeBoxes;
  int32_t boxSlot = -1;    // the record's slot in its set's box index
  int32_t childSlot = -1;  // its place among its parent's children when that is still true
};

class OvDbMPolygonLoopSet {
 public:
  OvDbMPolygonLoopSet(OvDbImpMPolygon* owner, OvDbMPolygon* entity);
  ~OvDbMPolygonLoopSet();
  OvDbMPolygonLoopSet(const OvDbMPolygonLoopSet&) = delete;
  OvDbMPolygonLoopSet& operator=(const OvDbMPolygonLoopSet&) = delete;

  int countLoops();
  OvDbMPolygonLoop* loopAt(int index);
  bool hasCrossingLoop();
  void shiftIndicesDown(int index);
  void shiftIndicesUp(int index);
  void shiftOutsideIndicesUp(int index);

  Vorn::ErrorStatus getLoop(int index, OvArray<OvGePoint2d>& vertices, OvArray<double>& bulges, bool relative);
  Vorn::ErrorStatus setLoop(int index, const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges);
  void commitToHatch(OvDbMPolygonLoop* record);
  int detachFromHatch(OvDbMPolygonLoop* record);
  void reverseLoop(OvDbMPolygonLoop* record);
  Vorn::ErrorStatus addLoopRecord(int index, const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges,
                                  bool inHatch, bool crossing);
  Vorn::ErrorStatus insertLoop(int index, const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges,
                               bool crossing, bool relative);
  Vorn::ErrorStatus appendLoop(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, bool crossing,
                               bool relative);
  Vorn::ErrorStatus removeLoop(int index);
  void clearLoops();
  // records[j] is a prepared record (box, crossing) for loop j. loopBoxes,
  // when given, holds the records' boxes under slots 0 .. n-1 (as the
  // crossing checks leave it): the set takes it over as its box index.
  Vorn::ErrorStatus buildFromLoops(std::vector<std::unique_ptr<OvDbMPolygonLoop>>& records,
                                   const std::vector<OvArray<OvGePoint2d>>& vertexArrays,
                                   const std::vector<OvArray<double>>& bulgeArrays,
                                   mloop::BoxIndex* loopBoxes = nullptr);
  Vorn::ErrorStatus buildNodeTree(OvDbMPolygonNode*& root);
  void transformRecords(const OvGeMatrix2d& m);
  // Deep copy of another set's records (the hatch is copied by the caller).
  void copyRecordsFrom(const OvDbMPolygonLoop& otherRoot);

  // Directions, balancing and queries.
  int balanceDepth(OvDbMPolygonLoop* record, bool checkWinding, bool apply);
  void balanceLoopTree();
  int countUnbalanced(bool apply);
  int hatchMembership(OvDbMPolygonLoop* record, bool apply);
  Vorn::ErrorStatus rebuildAndSettle();
  void areaAndPerimeter(double& area, double& perimeter);
  int loopsAtPoint(const OvGePoint3d& point, OvArray<int>& indices, double tolerance);
  int closestLoopTo(const OvGePoint3d& point);
  void descendantLoops(int index, OvArray<int>& out);

  OvDbMPolygonLoop& root() { return mRoot; }
  const OvDbMPolygonLoop& root() const { return mRoot; }

  // For the crossing scan: the records numbered below n whose box overlaps q
  // (borders included), in number order, and the other records numbered
  // below n that may hold the marks of an earlier scan (touched or
  // testedOutside), in no order. False when the numbering is not exact; the
  // caller then visits every number.
  bool loopsMeeting(const mloop::Box& q, int n, std::vector<OvDbMPolygonLoop*>& meeting,
                    std::vector<OvDbMPolygonLoop*>& marked);
  // A record whose marks the scan set, or whose box it rebuilt.
  void noteMarks(OvDbMPolygonLoop* record);
  void noteBox(OvDbMPolygonLoop* record);

 private:
  // The index from loop number to record. Exact: every record sits in the
  // slot of its loopIndex (slots may be empty), so renumbering works on the
  // slots. Lookup: the slots answer loopAt (first record in tree order) but
  // some records share a number, so renumbering walks the tree. Stale:
  // rebuilt from the tree when next asked.
  enum class IndexState { Exact, Lookup, Stale };
  void rebuildIndex();
  void placeInIndex(OvDbMPolygonLoop* record);
  void takeFromIndex(OvDbMPolygonLoop* record);

  OvDbHatch& hatch();
  void deleteChildren(OvDbMPolygonLoop* record);
  bool containsNewLoop(OvDbMPolygonLoop* child, const OvArray<OvGePoint2d>& vertices, bool crossing);

  OvDbImpMPolygon* mOwner;
  OvDbMPolygon* mEntity;
  OvDbMPolygonLoop mRoot;
  OvDbMPolygonLoop* mFound = nullptr;
  double mAreaSum = 0;
  double mPerimeterSum = 0;
  int32_t mDepth = 0;
  int32_t mLoopCount = 0;
  int32_t mRecords = 0;  // records below the root, kept through every change
  std::vector<OvDbMPolygonLoop*> mByIndex;
  IndexState mIndexState = IndexState::Exact;

  // The records' boxes by slot, kept through insert and remove and rebuilt
  // from the tree when stale; the slots whose records may hold marks.
  void rebuildBoxes();
  // The record's place among its parent's children.
  int placeAmongSiblings(OvDbMPolygonLoop* record);
  void addBox(OvDbMPolygonLoop* record);
  void dropBox(OvDbMPolygonLoop* record);
  // Whether the record holds the slot it names; when not, the index is stale.
  bool ownsBoxSlot(OvDbMPolygonLoop* record);
  mloop::BoxIndex mBoxes;
  std::vector<OvDbMPolygonLoop*> mBoxOwner;
  std::vector<uint32_t> mMarkedSlots;
  std::vector<bool> mSlotMarked;
  bool mBoxesStale = true;
};
