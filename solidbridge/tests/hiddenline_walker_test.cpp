// The hidden-line result walker and the operations around it, on engine
// results made by the test (or scripted as the engine's next run): the kind
// filter, reversed edges, tiny segments, instance transforms and the entity
// map, moving far sets to the origin and back, profiles in anonymous blocks
// on their layers, and failures of the database and the engine.
#include <cmath>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <vector>

#include "host/dbblkref.h"
#include "host/dbdatabase.h"
#include "host/dbextents.h"
#include "host/geboundblock3d.h"
#include "host/dbline.h"
#include "host/dbsymtb.h"
#include "host/geplane.h"
#include "kernel/construct.h"
#include "kernel/hidden_lines.h"
#include "kernel/lists.h"
#include "solidbridge/hiddenline_views.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::script_next_hidden_line;
using standin::kernel::test::scripted_hidden_line;

// Takes the smaller x of the two ends, so a line drawn from right to left gives the same value as
// one drawn from left to right. Rounding to six decimals lets the multiset compare doubles
// exactly. An entity that is not a line becomes 999, which matches no expected set, and duplicates
// count.
std::multiset<double> startsAlongX(const OvArray<OvDbEntity*>& entities) {
  std::multiset<double> out;
  for (const OvDbEntity* e : entities) {
    const OvDbLine* line = OvDbLine::cast(e);
    out.insert(line ? std::round(std::min(line->startPoint().x, line->endPoint().x) * 1e6) / 1e6 : 999);
  }
  return out;
}

// The tests fill results by hand, walk() converts them, and the entities come back in out. No
// database is involved, so the fixture has to free both lists itself.
class HiddenLineWalker : public KernelBodiesTest {
 protected:
  void TearDown() override {
    // The list holds bare pointers, so each result is ended with lose() before the list is
    // emptied. This comes before the base TearDown, which deletes the bodies whose edges the
    // results refer to.
    for (int i = 0; i < results.count(); ++i) results[i]->lose();
    results.clear();
    for (OvDbEntity* e : out) delete e;
    KernelBodiesTest::TearDown();
  }
  // A line edge along x from 0 to 10 (its parameters are its x).
  EDGE* xAxis() {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(position(0, 0, 0), position(10, 0, 0), e).ok());
    // The edge comes with an owning body. Keeping that body is what gets the edge deleted at the
    // end of the test.
    if (e) keep(e->owning_body());
    return e;
  }
  // A segment is its kind followed by its start and end parameters: {1, 2, 3} is a hidden piece
  // from 2 to 3. The instance number counts from 1.
  void add(int instance, EDGE* edge, int type, std::vector<ahl_segment> segments) {
    results.add(new AHL_RESULT(instance, edge, type, std::move(segments)));
  }
  // Runs the converter on the results collected so far. Calling it again converts the same results
  // again, since nothing is taken out of the list here.
  Vorn::ErrorStatus walk(short kind, bool all, bool drop, bool tangentialOnly = false,
                         HiddenLineInstances* instances = nullptr) {
    OvGePlane plane;
    return convertHiddenLineResults(nullptr, results, kind, all, drop, false, plane, nullptr, &out, tangentialOnly,
                                    instances, nullptr);
  }

  ENTITY_LIST results;
  OvArray<OvDbEntity*> out;
};

TEST_F(HiddenLineWalker, KindFilterTakesTheWantedSegments) {
  // The four pieces do not overlap, so the start alone tells which kind came through: 0 for kind
  // 0, 2 for kind 1, 4 for kind 4 and 6 for kind 7.
  add(1, xAxis(), AHL_EDGE_RESULT, {{0, 0, 1}, {1, 2, 3}, {4, 4, 5}, {7, 6, 7}});
  struct Case {
    const char* what;
    // With all set the kind no longer filters: the last three cases pass kind 0 and still get
    // pieces of other kinds. Dropping smooth edges removes kind 4 but leaves kind 7, and
    // tangential-only keeps kind 4 alone.
    short kind;
    bool all, drop, tangentialOnly;
    std::multiset<double> starts;
  } cases[] = {
      {"visible", 0, false, false, false, {0}},
      {"hidden", 1, false, false, false, {2}},
      {"visible, smooth dropped", 0, false, true, false, {0}},
      {"every kind", 0, true, false, false, {0, 2, 4, 6}},
      {"every kind, smooth dropped", 0, true, true, false, {0, 2, 6}},
      {"tangential only", 0, true, false, true, {4}},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(walk(k.kind, k.all, k.drop, k.tangentialOnly), Vorn::eOK) << k.what;
    // The set must match exactly, so out may hold no entities left over from the case before.
    EXPECT_EQ(startsAlongX(out), k.starts) << k.what;
  }
}

TEST_F(HiddenLineWalker, SegmentsOfReversedEdgesTinyOnesAndEdgelessResults) {
  EDGE* reversed = xAxis();
  ASSERT_TRUE(kernel_frame(bb_normal, [&] { reversed->set_sense(REVERSED); }).ok());
  ASSERT_EQ(reversed->sense(), REVERSED);
  // On a reversed edge the parameter runs against the curve, so parameters 1 to 2 lie at x = -1 to
  // -2. The smaller x is then -2, the first value expected below; ignoring the sense would give 1.
  add(1, reversed, AHL_EDGE_RESULT, {{0, 1, 2}});
  // Two lengths on either side of the tolerance: half of get_resabs() is dropped without an error,
  // twice get_resabs() is kept and gives the start 5.
  add(1, xAxis(), AHL_EDGE_RESULT, {{0, 3, 3 + 0.5 * get_resabs()}, {0, 5, 5 + 2 * get_resabs()}});
  // Without an edge there is no curve to cut, so this result is skipped and the walk still
  // succeeds. A start of 7 would show up in the set.
  add(1, nullptr, AHL_EDGE_RESULT, {{0, 7, 8}});
  ASSERT_EQ(walk(0, false, false), Vorn::eOK);
  EXPECT_EQ(startsAlongX(out), (std::multiset<double>{-2, 5}));
}

TEST_F(HiddenLineWalker, InstanceTransformsOutlinesAndTheEntityMap) {
  EDGE* edge = xAxis();
  OvArray<void*> bodies;
  bodies.append(edge->owning_body());
  OvArray<int> counts;
  // One body with two instances, so the placements and transforms at index 0 and 1 belong to
  // instances 1 and 2.
  counts.append(2);
  OvArray<OvGeMatrix3d> placements;
  placements.append(OvGeMatrix3d());
  placements.append(OvGeMatrix3d::translation(OvGeVector3d(0, 5, 0)));
  // The same two moves as in placements, as kernel transforms. The two arrays have to agree index
  // by index.
  const transf transforms[] = {transf(), Yvk::translate_transf(vector(0, 5, 0))};
  std::map<OvDbEntity*, unsigned long> map;
  // The record holds pointers to the locals above, so they must outlive the walks. The map is the
  // one part that is filled by the walk.
  HiddenLineInstances record{&bodies, &counts, &placements, transforms, &map};
  add(2, edge, AHL_EDGE_RESULT, {{0, 0, 1}});     // the second instance: moved
  add(2, edge, AHL_OUTLINE_RESULT, {{0, 1, 2}});  // an outline: as it is
  add(9, edge, AHL_EDGE_RESULT, {{0, 2, 3}});     // no such instance: as it is
  add(1, edge, AHL_EDGE_RESULT, {{0, 3, 4}, {4, 4, 5}});
  ASSERT_EQ(walk(0, true, false, false, &record), Vorn::eOK);
  ASSERT_EQ(out.length(), 5);
  const double wantY[] = {5, 0, 0, 0, 0};
  // The map stores the instance number less one: 2 becomes 1, and the unknown 9 becomes 8 although
  // it has no placement. The outline is entered under its instance too, even though it is not
  // moved. The entities come in the order of the results, and the last result gives two.
  const unsigned long wantInstance[] = {1, 1, 8, 0, 0};
  for (int i = 0; i < out.length(); ++i) {
    EXPECT_NEAR(OvDbLine::cast(out[i])->startPoint().y, wantY[i], 1e-12) << i;
    ASSERT_EQ(map.count(out[i]), 1u) << i;
    EXPECT_EQ(map[out[i]], wantInstance[i]) << i;
  }
  // Entities the tangential-only mode deletes are not entered.
  map.clear();
  ASSERT_EQ(walk(0, true, false, true, &record), Vorn::eOK);
  ASSERT_EQ(out.length(), 1);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.count(out[0]), 1u);
}

TEST_F(HiddenLineWalker, FlattenRefusesBadInstanceInput) {
  BODY* b = box();
  OvGePlane plane;
  OvGeVector3d view(1, 1, 1);
  struct Case {
    const char* what;
    int bodies;
    std::vector<int> counts;
    // Each refused case breaks one rule. Two counts of 1 match the two placements, so just the
    // length against one body is wrong. Two bodies with counts of 0 need no instance placements,
    // yet one placement is fewer than two bodies. A count of 3 has enough placements for its one
    // body but not for three instances.
    int placements;
  } cases[] = {
      {"no bodies", 0, {}, 0},
      {"counts of another length", 1, {1, 1}, 2},
      {"fewer placements than bodies", 2, {0, 0}, 1},
      {"fewer placements than instances", 1, {3}, 2},
  };
  for (const Case& k : cases) {
    OvArray<void*> bodies;
    for (int i = 0; i < k.bodies; ++i) bodies.append(b);
    OvArray<int> counts;
    for (int c : k.counts) counts.append(c);
    // The constructor argument reserves room and leaves the array empty; the appends below set the
    // length. Otherwise the last case would have four placements and pass.
    OvArray<OvGeMatrix3d> placements(k.placements);
    for (int i = 0; i < k.placements; ++i) placements.append(OvGeMatrix3d());
    OvArray<OvDbEntity*> visible, hidden;
    OvArray<int> unused;
    EXPECT_EQ(modelerFlattenAhl(nullptr, bodies, counts, placements, view, false, false, false, plane, visible, hidden,
                                unused, nullptr),
              Vorn::eInvalidInput)
        << k.what;
    OvGeBoundBlock3d box;
    // The bounding function must apply the same checks, so the two cannot disagree on what a valid
    // set of instances is.
    EXPECT_EQ(boundBodyInstances(bodies, counts, placements, box), Vorn::eInvalidInput) << k.what;
  }
}

// A set far from the origin is computed at the origin and each entity moved
// back; flattened entities stay on the plane.
TEST_F(HiddenLineWalker, FarBodiesAreMovedToTheOriginAndBack) {
  struct Case {
    const char* what;
    vector at;
    bool project;
    // A box has 12 edges, and from (1, 1, 1) nine are visible. Three of those nine are upright, so
    // flattening onto z = 0 leaves six.
    int visible;  // flattened, the upright edges become points and give nothing
  } cases[] = {
      {"near: not moved", vector(20, 0, 0), false, 9},
      {"far", vector(20000, 0, 50), false, 9},
      {"far, flattened onto z = 0", vector(20000, 0, 50), true, 6},
  };
  for (const Case& k : cases) {
    BODY* b = box();
    ASSERT_TRUE(api_apply_transf(b, Yvk::translate_transf(k.at)).ok());
    OvArray<void*> bodies;
    bodies.append(b);
    OvArray<int> counts;
    counts.append(1);
    OvArray<OvGeMatrix3d> placements;
    placements.append(OvGeMatrix3d());
    bool moved = false;
    OvGeMatrix3d shift;
    ASSERT_EQ(centreBodyInstances(bodies, counts, placements, moved, shift), Vorn::eOK);
    // The 10000 merely separates the near case at 20 from the far ones at 20000; it does not pin
    // the exact limit.
    EXPECT_EQ(moved, k.at.x() > 10000) << k.what;
    // The shift leads towards the origin, so for a box at x = 20000 it is -20000.
    if (moved) { EXPECT_NEAR(shift.translation().x, -k.at.x(), 1e-9) << k.what; }
    OvGePlane ground(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1));
    OvArray<OvDbEntity*> visible, hidden;
    OvArray<int> unused;
    ASSERT_EQ(modelerFlattenAhl(nullptr, bodies, counts, placements, OvGeVector3d(1, 1, 1), false, k.project, false,
                                ground, visible, hidden, unused, nullptr),
              Vorn::eOK)
        << k.what;
    ASSERT_EQ(visible.length(), k.visible) << k.what;
    for (OvDbEntity* e : visible) {
      OvDbExtents extents;
      e->getGeomExtents(extents);
      // The unit box is centred on its position, so a far entity must lie between 19999.5 and
      // 20000.5. An entity that was not moved back would be near 0.
      EXPECT_GE(extents.minPoint().x, k.at.x() - 0.5 - 1e-6) << k.what;
      EXPECT_LE(extents.maxPoint().x, k.at.x() + 0.5 + 1e-6) << k.what;
      EXPECT_GE(extents.minPoint().z, (k.project ? 0 : k.at.z()) - 0.5 - 1e-6) << k.what;
      if (k.project) { EXPECT_NEAR(extents.maxPoint().z, 0, 1e-9) << k.what; }
      // The entities were made without a database, so the test owns them.
      delete e;
    }
    for (OvDbEntity* e : hidden) delete e;
  }
}

// Runs the profile operation against a real database with two layers, then reads the blocks back
// through the references it reports.
class HiddenLineProfiles : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    freshDatabase();
  }
  // Also called in the middle of a test to start over. It writes both layer ids again, so a test
  // that has changed one gets a valid id back.
  void freshDatabase() {
    database = std::make_unique<OvDbDatabase>();
    OvDbLayerTable* layers = nullptr;
    ASSERT_EQ(database->getSymbolTable(layers, OvDb::kForWrite), Vorn::eOK);
    for (auto [name, id] : {std::pair{u"VISIBLE", &visibleLayer}, std::pair{u"HIDDEN", &hiddenLayer}}) {
      auto* layer = new OvDbLayerTableRecord();
      layer->setName(name);
      ASSERT_EQ(layers->add(*id, layer), Vorn::eOK);
      layer->close();
    }
    layers->close();
  }
  void TearDown() override {
    database.reset();
    KernelBodiesTest::TearDown();
  }
  // The references and failed indices go into members that are not emptied here, so a test that
  // runs this repeatedly has to empty them between runs.
  Vorn::ErrorStatus solprof(std::vector<BODY*> list, bool perBody) {
    OvArray<void*> bodies;
    for (BODY* b : list) bodies.append(b);
    OvGePlane plane;
    return modelerSolprofAhl(database.get(), bodies, 1, 1, 1, perBody, false, false, false, plane, visibleLayer,
                             hiddenLayer, visibleRefs, hiddenRefs, failed);
  }
  // The layers of the entities of the block a reference in model space
  // inserts; empty when the reference is not there.
  std::vector<std::u16string> blockLayers(const OvDbObjectId& referenceId, OvString* blockName = nullptr) {
    std::vector<std::u16string> layers;
    OvDbBlockReference* reference = nullptr;
    // A reference that cannot be opened gives the same empty list as an empty block. A test that
    // expects an empty block needs a second check that the reference exists.
    if (ovdbOpenObject(reference, referenceId, OvDb::kForRead) != Vorn::eOK) return layers;
    EXPECT_EQ(reference->ownerId(), database->currentSpaceId());
    EXPECT_EQ(reference->colorIndex(), 256);
    OvDbBlockTableRecord* block = nullptr;
    EXPECT_EQ(ovdbOpenObject(block, reference->blockTableRecord(), OvDb::kForRead), Vorn::eOK);
    reference->close();
    if (!block) return layers;
    if (blockName) block->getName(*blockName);
    for (const OvDbObjectId& id : block->entityIds()) {
      OvDbEntity* e = nullptr;
      EXPECT_EQ(ovdbOpenOvDbEntity(e, id, OvDb::kForRead), Vorn::eOK);
      if (!e) continue;
      layers.push_back(e->layer().kwszPtr());
      e->close();
    }
    block->close();
    return layers;
  }
  int modelSpaceCount() {
    OvDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(ovdbOpenObject(ms, database->currentSpaceId(), OvDb::kForRead), Vorn::eOK);
    // A failed open gives -1, so it cannot pass for the count of 0 that the failure cases expect.
    const int n = ms ? static_cast<int>(ms->entityIds().size()) : -1;
    if (ms) ms->close();
    return n;
  }

  std::unique_ptr<OvDbDatabase> database;
  OvDbObjectId visibleLayer, hiddenLayer;
  OvArray<OvDbObjectId> visibleRefs, hiddenRefs;
  OvArray<int> failed;
};

TEST_F(HiddenLineProfiles, VisibleAndHiddenLinesGoToTwoAnonymousBlocksOnTheirLayers) {
  ASSERT_EQ(solprof({box()}, false), Vorn::eOK);
  ASSERT_EQ(visibleRefs.length(), 1);
  ASSERT_EQ(hiddenRefs.length(), 1);
  OvString first, second;
  // The box's 12 edges split into nine visible and three hidden ones, each group in its own block.
  EXPECT_EQ(blockLayers(visibleRefs[0], &first), std::vector<std::u16string>(9, u"VISIBLE"));
  EXPECT_EQ(blockLayers(hiddenRefs[0], &second), std::vector<std::u16string>(3, u"HIDDEN"));
  EXPECT_EQ(first.kwszPtr()[0], u'*');
  EXPECT_EQ(first.kwszPtr()[1], u'U');
  EXPECT_FALSE(first == second);
  EXPECT_EQ(modelSpaceCount(), 2);
  EXPECT_EQ(database->clayer(), hiddenLayer);  // left as the run set it
}

TEST_F(HiddenLineProfiles, PerBodyPutsAllOfABodyInOneBlockAndListsFailingBodies) {
  ASSERT_EQ(solprof({box(), nullptr, box()}, true), Vorn::eOK);
  ASSERT_EQ(visibleRefs.length(), 2);
  EXPECT_EQ(hiddenRefs.length(), 0);
  ASSERT_EQ(failed.length(), 1);
  // The failed list holds positions in the input, so the null body in the middle is 1. It does not
  // stop the bodies after it, and the status stays eOK.
  EXPECT_EQ(failed[0], 1);
  // Per body, the three hidden edges join the nine visible ones in one block on the visible layer,
  // and the hidden layer is not used.
  EXPECT_EQ(blockLayers(visibleRefs[0]), std::vector<std::u16string>(12, u"VISIBLE"));
  EXPECT_EQ(database->clayer(), visibleLayer);
}

TEST_F(HiddenLineProfiles, AnEmptyResultStillMakesAnEmptyBlock) {
  script_next_hidden_line(0);
  ASSERT_EQ(solprof({box()}, true), Vorn::eOK);
  ASSERT_EQ(visibleRefs.length(), 1);
  EXPECT_TRUE(blockLayers(visibleRefs[0]).empty());
  // Shows that the reference really is in model space, which the empty layer list above cannot
  // tell.
  EXPECT_EQ(modelSpaceCount(), 1);
}

TEST_F(HiddenLineProfiles, InjectedFailuresGiveTheirStatusAndLeakNothing) {
  using namespace standin::host::test;
  struct Case {
    const char* what;
    std::function<void()> inject;
    Vorn::ErrorStatus want;
    int references, inModelSpace;
  } cases[] = {
      {"block table", [] { failNextOpen(u"BlockTable", Vorn::eWasOpenForWrite); }, Vorn::eWasOpenForWrite, 0, 0},
      {"model space", [] { failNextOpen(u"*Model_Space", Vorn::eWasOpenForRead); }, Vorn::eWasOpenForRead, 0, 0},
      {"block record", [] { failNextObjectAllocation(12); }, Vorn::eOutOfMemory, 0, 0},
      {"block reference", [] { failNextObjectAllocation(13); }, Vorn::eOutOfMemory, 0, 0},
      {"layer", [this] { visibleLayer = database->currentSpaceId(); }, Vorn::eWrongObjectType, 0, 0},
      {"engine", [] { script_next_hidden_line(get_kernel_api_errmod().message_code(2)); }, Vorn::eOK, 0, 0},
  };
  for (const Case& k : cases) {
    // This must come before the injection: making a database opens a table and allocates layer
    // records, which could use up a failure meant for the run. It also restores the layer id that
    // the layer case overwrites.
    freshDatabase();
    k.inject();
    EXPECT_EQ(solprof({box()}, true), k.want) << k.what;
    EXPECT_EQ(visibleRefs.length(), k.references) << k.what;
    // A failure halfway must not leave a reference behind in model space.
    EXPECT_EQ(modelSpaceCount(), k.inModelSpace) << k.what;
    visibleRefs.setLogicalLength(0);
    failed.setLogicalLength(0);
  }
  // Together, an engine failure is a modeling failure.
  script_next_hidden_line(get_kernel_api_errmod().message_code(2));
  // With one run for the whole set there is no single body to list as failed, so the engine's
  // error becomes the status. Per body, the engine case above still returned eOK.
  EXPECT_EQ(solprof({box()}, false), Vorn::eGeneralModelingFailure);
  OvArray<void*> bodies;
  bodies.append(box());
  OvArray<OvDbEntity*> visible, hidden;
  OvArray<int> unused;
  OvGePlane plane;
  OvGeVector3d view(1, 1, 1);
  // A scripted outcome serves one engine run, so it is set again before each call.
  script_next_hidden_line(get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerFlattenAhl(nullptr, bodies, view, false, false, false, plane, visible, hidden, unused),
            Vorn::eGeneralModelingFailure);
  script_next_hidden_line(get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerTangentialEdgesAhl(nullptr, bodies, view, false, false, plane, visible, unused),
            Vorn::eGeneralModelingFailure);
}

}  // namespace
