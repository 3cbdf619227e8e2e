// Filing display graphs: round trips of iso-lines and silhouette caches with
// their curves, the viewport id forms by drawing version, colours by filer
// type, and damaged or unreadable records.
#include <vector>

#include "host/dbdatabase.h"
#include "host/gidraw.h"
#include "kernel_bodies.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodygra_filing.h"
#include "solidbridge/bodygra_update.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/solidgsmarker.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/gi/testing_gi.h"

namespace {

using standin::host::test::GiRecorder;
using standin::host::test::MemoryDwgFiler;

// The host's entity callbacks as a drawing keeps the curves: the saved ones
// are copied aside and handed back as copies on restore.
std::vector<ENTITY*>& shelf() {
  // The callbacks are plain functions with no access to the fixture, so they share their state
  // through this static, which outlives each test.
  static std::vector<ENTITY*> s;
  return s;
}
// Writes only the number of entities to the filer; the copies themselves go to the shelf. The old
// shelf is deleted first, so a record with curves can be restored only until the next save.
Vorn::ErrorStatus saveEntities(OvDbDwgFiler* filer, const Darray& entities, OvDbDatabase*) {
  for (ENTITY* e : shelf()) modelerDeleteEntity(e);
  shelf().clear();
  filer->writeInt32(entities.count());
  for (int i = 0; i < entities.count(); ++i) {
    ENTITY* copy = nullptr;
    modelerCopyEntity(static_cast<ENTITY*>(entities[i]), copy);
    // The shelf has its own copies, so a graph may delete its curves without touching them.
    shelf().push_back(copy);
  }
  return Vorn::eOK;
}
// Hands out fresh copies, which the graph being read then owns. The shelf stays full, so one save
// can be restored several times. A number that differs from the shelf's size is refused.
Vorn::ErrorStatus restoreEntities(OvDbDwgFiler* filer, Darray& entities) {
  int32_t n = 0;
  filer->readInt32(&n);
  if (n != static_cast<int32_t>(shelf().size())) return Vorn::eFilerError;
  for (ENTITY* e : shelf()) {
    ENTITY* copy = nullptr;
    modelerCopyEntity(e, copy);
    entities.append(copy);
  }
  return Vorn::eOK;
}
// This status differs from the eFilerError of a damaged record, so a test can see that the
// callback's own status is passed on.
Vorn::ErrorStatus failingRestore(OvDbDwgFiler*, Darray&) { return Vorn::eWasErased; }

class GraphFiling : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // Registered anew for each test, since some tests replace a callback with null or with
    // failingRestore and do not put it back.
    modelerRegisterOvdbAcisSaveEntitiesToDwgFilerFunc(saveEntities);
    modelerRegisterOvdbAcisRestoreEntitiesFromDwgFilerFunc(restoreEntities);
  }
  void TearDown() override {
    // The shelf is not part of the fixture, so its copies are deleted here, before the base class
    // tears down.
    for (ENTITY* e : shelf()) modelerDeleteEntity(e);
    shelf().clear();
    KernelBodiesTest::TearDown();
  }
  // A graph of a torus with iso-lines and the silhouettes of two viewports
  // (walked curves, which their polylines own).
  void build(BodyGraphRep& g) {
    BODY* c = nullptr;
    EXPECT_TRUE(api_make_torus(3, 1, c).ok());
    keep(c);
    GiRecorder recorder;
    recorder.setNumberOfIsolines(4);
    updateWorldGraphics(g, c, recorder.worldDraw(), false, OvCmEntityColor(1, 2, 3), 0, nullptr);
    const OvGePoint3d centre(0, 0, 0);
    // The two viewports differ in id, eye point and perspective flag, so caches mixed up on
    // reading would show.
    for (uint32_t id : {3u, 0x7FFFu}) {
      recorder.setViewport(OvGePoint3d(id == 3 ? 10 : 0, id == 3 ? 0 : -10, 0), OvGePoint3d(0, 0, 0),
                           OvGeVector3d(0, 0, 1), id != 3, id);
      auto* cache = new BodyGraphViewCache;
      // The graph owns the cache from here on, which is why it is not deleted in this function.
      g.appendViewCache(cache);
      computeSilhouettes(*cache, c, recorder.viewportDraw(), OvCmEntityColor(4, 5, 6), centre, 0);
      // The recorder ends with this function, so the cache must not go on pointing to its drawer.
      cache->drawer = nullptr;
    }
  }
};

TEST_F(GraphFiling, AGraphWithIsolinesAndTwoCachesRoundTrips) {
  BodyGraphRep g;
  build(g);
  ASSERT_GT(g.isolines.count(), 0);
  ASSERT_EQ(g.viewCacheCount(), 2);
  ASSERT_GT(g.viewCache(0)->silhouettes.count(), 0);
  int owned = 0;
  // Counts the silhouettes that own a curve. Without one, the callbacks would have nothing to
  // carry and the round trip would not exercise them.
  for (int i = 0; i < g.viewCache(0)->silhouettes.count(); ++i) owned += g.viewCache(0)->silhouettes.at(i)->curve != nullptr;
  ASSERT_GT(owned, 0) << "no curve to file";
  MemoryDwgFiler filer;
  ASSERT_EQ(modelerBodyGraphDwgOut(&g, &filer, 1, nullptr), Vorn::eOK);
  filer.rewind();
  BodyGraphRep back;
  ASSERT_EQ(modelerBodyGraphDwgIn(&back, &filer), Vorn::eOK);
  EXPECT_EQ(back.centreValid, g.centreValid);
  EXPECT_EQ(back.isolineCount, g.isolineCount);
  ASSERT_EQ(back.isolines.count(), g.isolines.count());
  // The deviation does not survive filing: whatever it was in g, it comes back as -1.
  EXPECT_EQ(back.isolines.deviation, -1.0);
  for (int i = 0; i < g.isolines.count(); ++i) {
    const BodyGraphPrimitive *a = g.isolines.at(i), *b = back.isolines.at(i);
    EXPECT_EQ(a->kind, b->kind);
    EXPECT_EQ(a->curve != nullptr, b->curve != nullptr);
    // Point counts must match only where there is no curve; for a primitive that has one, the test
    // leaves the number of points open.
    if (!a->curve) { EXPECT_EQ(a->pointCount, b->pointCount); }
    // Compares the index within the marker and not the whole marker, since not every part of it is
    // filed.
    EXPECT_EQ(SolidGsMarker::faceMarkerToIndex(a->marker), SolidGsMarker::faceMarkerToIndex(b->marker));
  }
  ASSERT_EQ(back.viewCacheCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const BodyGraphViewCache *a = g.viewCache(i), *b = back.viewCache(i);
    EXPECT_EQ(a->viewportId, b->viewportId);
    EXPECT_EQ(a->perspective, b->perspective);
    EXPECT_EQ(a->cameraLocation.x(), b->cameraLocation.x());
    EXPECT_EQ(b->drawer, nullptr);
    ASSERT_EQ(a->silhouettes.count(), b->silhouettes.count());
    for (int k = 0; k < a->silhouettes.count(); ++k) {
      const uint64_t m = b->silhouettes.at(k)->marker;
      EXPECT_FALSE(SolidGsMarker::isFromSilhouette(m)) << "the brand is not filed";
      // Once the brand is gone, what remains is an ordinary face marker.
      EXPECT_EQ(SolidGsMarker::gsMarkerType(m), SolidGsMarker::kFace);
    }
  }
}

TEST_F(GraphFiling, DamagedRecordsEmptyTheGraphWithAFilerError) {
  BodyGraphRep g;
  build(g);
  MemoryDwgFiler filer;
  ASSERT_EQ(modelerBodyGraphDwgOut(&g, &filer, 1, nullptr), Vorn::eOK);
  std::vector<uint8_t> bytes = filer.bytes();
  // The last cut removes only three bytes, so an error at the very end must also undo what was
  // already read.
  for (size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 3}) {
    MemoryDwgFiler damaged(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), OvDb::kFileFiler);
    BodyGraphRep back;
    // Starts with a full graph: a failed read has to empty it, not leave the former content in
    // place.
    build(back);
    EXPECT_NE(modelerBodyGraphDwgIn(&back, &damaged), Vorn::eOK) << cut;
    EXPECT_EQ(back.viewCacheCount(), 0);
    EXPECT_FALSE(back.isolines.valid);
    EXPECT_EQ(back.centreValid, 0);
    EXPECT_EQ(back.facetDeviation, -1.0);
  }
  // A negative count.
  MemoryDwgFiler negative;
  // Written by hand in the order the reader takes the values, up to a count of -5, which must give
  // an error and not be used as a size.
  negative.writeBoolean(true);
  negative.writeBoolean(false);
  negative.writeInt32(0);
  negative.writeBoolean(true);
  negative.writeInt32(-5);
  negative.rewind();
  BodyGraphRep back;
  EXPECT_EQ(modelerBodyGraphDwgIn(&back, &negative), Vorn::eFilerError);
  EXPECT_FALSE(back.isolines.valid);
  // A restore callback that fails leaves its status.
  modelerRegisterOvdbAcisRestoreEntitiesFromDwgFilerFunc(failingRestore);
  // This is the complete record, so the callback is the only reason for the failure, and its
  // status must arrive unchanged.
  filer.rewind();
  EXPECT_EQ(modelerBodyGraphDwgIn(&back, &filer), Vorn::eWasErased);
  EXPECT_EQ(back.viewCacheCount(), 0);
  // Without a restore callback a record with curves cannot be read.
  modelerRegisterOvdbAcisRestoreEntitiesFromDwgFilerFunc(nullptr);
  MemoryDwgFiler again(bytes, OvDb::kFileFiler);
  EXPECT_EQ(modelerBodyGraphDwgIn(&back, &again), Vorn::eFilerError);
  EXPECT_FALSE(back.isolines.valid);
  EXPECT_EQ(modelerBodyGraphDwgIn(nullptr, &again), Vorn::eInvalidInput);
  EXPECT_EQ(modelerBodyGraphDwgOut(nullptr, &again, 1, nullptr), Vorn::eInvalidInput);
}

TEST_F(GraphFiling, ASaveFlagOfZeroOrNoCallbackWritesOneFalseBoolean) {
  BodyGraphRep g;
  build(g);
  MemoryDwgFiler one;
  // The expected bytes come from the same kind of filer, so the comparison does not depend on how
  // it stores a boolean.
  one.writeBoolean(false);
  MemoryDwgFiler none;
  ASSERT_EQ(modelerBodyGraphDwgOut(&g, &none, 0, nullptr), Vorn::eOK);
  EXPECT_EQ(none.bytes(), one.bytes());
  modelerRegisterOvdbAcisSaveEntitiesToDwgFilerFunc(nullptr);
  MemoryDwgFiler uncallable;
  ASSERT_EQ(modelerBodyGraphDwgOut(&g, &uncallable, 1, nullptr), Vorn::eOK);
  EXPECT_EQ(uncallable.bytes(), one.bytes());
  none.rewind();
  // Reads into g while it is still full. A single false is a valid record of an empty graph, so
  // the call succeeds and still clears the iso-lines and caches.
  ASSERT_EQ(modelerBodyGraphDwgIn(&g, &none), Vorn::eOK);
  EXPECT_EQ(g.viewCacheCount(), 0);
  EXPECT_FALSE(g.isolines.valid);
}

TEST_F(GraphFiling, ViewportIdsTakeTheFormOfTheDrawingVersion) {
  BodyGraphRep g;
  build(g);
  struct Case {
    OvDb::MaintenanceReleaseVersion maintenance;
    // Both cases write the same drawing version, so the maintenance number alone decides the form:
    // 1 gives the narrow one, 2 the other.
    bool narrow;
  } cases[] = {{static_cast<OvDb::MaintenanceReleaseVersion>(1), true},
               {static_cast<OvDb::MaintenanceReleaseVersion>(2), false}};
  for (const Case& c : cases) {
    MemoryDwgFiler filer(OvDb::kFileFiler, OvDb::kDwgVersion29, c.maintenance);
    ASSERT_EQ(modelerBodyGraphDwgOut(&g, &filer, 1, nullptr), Vorn::eOK);
    // Read back under the other form the types do not match.
    MemoryDwgFiler other(filer.bytes(), OvDb::kFileFiler, c.narrow ? OvDb::kDwgVersion31 : OvDb::kDwgVersion23);
    BodyGraphRep back;
    EXPECT_NE(modelerBodyGraphDwgIn(&back, &other), Vorn::eOK);
    filer.rewind();
    // The same graph object takes the good record straight after the failed one, so the failure
    // must leave it fit for use.
    EXPECT_EQ(modelerBodyGraphDwgIn(&back, &filer), Vorn::eOK);
    EXPECT_EQ(back.viewCacheCount(), 2);
  }
}

TEST_F(GraphFiling, UndoFilersKeepTheFullColourOthersTheIndex) {
  BodyGraphRep g;
  g.isolines.clear(1);
  auto* p = new BodyGraphPrimitive;
  p->kind = BodyGraphPrimitive::kLine;
  p->color = OvCmEntityColor(10, 20, 30);
  p->pointCount = 2;
  p->points = new OvGePoint3d[2]{OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0)};
  // The list takes over the primitive together with its point array; neither is deleted here.
  g.isolines.append(p);
  for (OvDb::FilerType type : {OvDb::kUndoFiler, OvDb::kFileFiler}) {
    MemoryDwgFiler filer(type);
    ASSERT_EQ(modelerBodyGraphDwgOut(&g, &filer, 1, nullptr), Vorn::eOK);
    filer.rewind();
    BodyGraphRep back;
    ASSERT_EQ(modelerBodyGraphDwgIn(&back, &filer), Vorn::eOK);
    ASSERT_EQ(back.isolines.count(), 1);
    const BodyGraphPrimitive* q = back.isolines.at(0);
    OvCmEntityColor byIndex;
    // The expected colour for a file: the index of (10, 20, 30), turned back into a colour. The
    // exact components are lost on that way, while an undo filer keeps them.
    byIndex.setColorIndex(p->color.colorIndex());
    EXPECT_EQ(q->color.color(), type == OvDb::kUndoFiler ? p->color.color() : byIndex.color());
    EXPECT_EQ(q->marker, 2u) << "no marker: an edge marker of index 0";
    EXPECT_EQ(q->pointCount, 2);
  }
}

}  // namespace
