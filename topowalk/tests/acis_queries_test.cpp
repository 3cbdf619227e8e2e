// Entity kinds, owning bodies, traverser roots and first elements, the
// module entity list, and the module's load and unload in process.
#include <string>

#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/testing_db.h"
#include "standin/kernel/model/testing_heap.h"
#include "topowalk/imp/class_table.h"
#include "topowalk/imp/module_entry.h"
#include "topowalk/imp/module_globals.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brentity.h"
#include "topowalk/public/brtraverser.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

TEST_F(WalkTest, EntityKindsOfTopologyAndGeometry) {
  BODY* b = box();
  LUMP* l = b->lump();
  SHELL* s = l->shell();
  FACE* f = s->first_face();
  LOOP* lp = f->loop();
  COEDGE* c = lp->start();
  EDGE* e = c->edge();
  VERTEX* v = e->start();
  // The pairs hold ENTITY pointers, so the kind has to be found from the object at run time. The
  // null entry must give kKindNone rather than fail.
  const std::pair<ENTITY*, unsigned> cases[] = {
      {b, kKindBody},   {l, kKindLump},   {s, kKindShell},   {f, kKindFace},
      {lp, kKindLoop},  {c, kKindCoedge}, {e, kKindEdge},    {v, kKindVertex},
      {f->geometry(), kKindSurface},      {e->geometry(), kKindCurve},
      {v->geometry(), kKindPoint},        {nullptr, kKindNone},
      {b->transform(), kKindNone}};
  for (const auto& [entity, kind] : cases) EXPECT_EQ(acisEntityKind(entity), kind);
}

TEST_F(WalkTest, OwningBodyThroughEveryLevel) {
  BODY* b = box();
  FACE* f = b->lump()->shell()->first_face();
  EDGE* e = f->loop()->start()->edge();
  // An edge and a vertex are asked as well as the containers, so the way up has to pass through
  // the faces that use them.
  for (ENTITY* x : std::vector<ENTITY*>{b, b->lump(), b->lump()->shell(), f, f->loop(), e, e->start()})
    EXPECT_EQ(acisOwningBody(x), b);
  EXPECT_EQ(acisOwningBody(f->loop()->start()), nullptr);  // a coedge
  EXPECT_EQ(acisOwningBody(f->geometry()), nullptr);
  EXPECT_EQ(acisOwningBody(nullptr), nullptr);

  // Three points make an open wire with no faces. Its edges and vertices do lie in a body, yet the
  // expected answer is null: ownership is found only by way of a face.
  position points[] = {position(0, 0, 0), position(10, 0, 0), position(10, 10, 0)};
  BODY* wire = nullptr;
  ASSERT_TRUE(api_make_wire(nullptr, 3, points, wire).ok());
  keep(wire);
  EDGE* wireEdge = wire->wire()->coedge()->edge();
  EXPECT_EQ(acisOwningBody(wireEdge), nullptr);
  EXPECT_EQ(acisOwningBody(wireEdge->start()), nullptr);
}

TEST_F(WalkTest, TraverserRootsContainTheEntity) {
  BODY* b = box();
  LUMP* l = b->lump();
  SHELL* s = l->shell();
  FACE* f = s->first_face();
  LOOP* lp = f->loop();
  EDGE* e = lp->start()->edge();
  VERTEX* v = e->start();
  // The kinds that walk a whole body climb from any depth to that body, while the narrower kinds
  // below stop at the direct owner: lump, shell or face.
  EXPECT_EQ(acisTraverserRoot(l, kBrepComplex), b);
  EXPECT_EQ(acisTraverserRoot(s, kBrepShell), b);
  EXPECT_EQ(acisTraverserRoot(f, kBrepFace), b);
  EXPECT_EQ(acisTraverserRoot(e, kBrepEdge), b);
  EXPECT_EQ(acisTraverserRoot(v, kBrepVertex), b);
  EXPECT_EQ(acisTraverserRoot(s, kComplexShell), l);
  EXPECT_EQ(acisTraverserRoot(f, kShellFace), s);
  EXPECT_EQ(acisTraverserRoot(lp, kFaceLoop), f);
  // For these kinds the entity is its own root and comes back unchanged, even for kinds that would
  // start at a vertex or an edge.
  for (unsigned kind : {kLoopEdge, kLoopVertex, kVertexLoop, kVertexEdge, kEdgeLoop})
    EXPECT_EQ(acisTraverserRoot(lp, kind), lp);
  EXPECT_EQ(acisTraverserRoot(nullptr, kBrepFace), nullptr);
  EXPECT_EQ(acisTraverserRoot(f, kBrepComplex), nullptr);  // not a lump
}

TEST_F(WalkTest, FirstElementChecksByKind) {
  BODY* b = box();
  LUMP* l = b->lump();
  SHELL* s = l->shell();
  FACE* f = s->first_face();
  LOOP* lp = f->loop();
  VERTEX* v = lp->start()->start();
  // Each root is of the type its kind starts from and has at least one element below it, so each
  // check must return 0.
  const std::pair<ENTITY*, unsigned> present[] = {
      {b, kBrepComplex}, {b, kBrepShell}, {b, kBrepFace},  {b, kBrepEdge},   {b, kBrepVertex},
      {l, kComplexShell}, {s, kShellFace}, {f, kFaceLoop}, {lp, kLoopEdge},  {lp, kLoopVertex},
      {v, kVertexEdge},  {v, kVertexLoop}, {lp->start()->edge(), kEdgeLoop}};
  for (const auto& [root, kind] : present) EXPECT_EQ(acisTraverserHasFirst(root, kind), 0) << kind;
  // Counts through the kinds by value, so it relies on kBrepComplex to kLoopVertex being
  // consecutive. A kind inserted between them is tested here too.
  for (unsigned kind = kBrepComplex; kind <= kLoopVertex; ++kind)
    EXPECT_EQ(acisTraverserHasFirst(nullptr, kind), kNoFirstElement) << kind;
  // These two kinds accept a null root, unlike those in the range above.
  EXPECT_EQ(acisTraverserHasFirst(nullptr, kVertexLoop), 0);
  EXPECT_EQ(acisTraverserHasFirst(nullptr, kEdgeLoop), 0);
  EXPECT_EQ(acisTraverserHasFirst(f, kBrepFace), kNoFirstElement);  // a face is no body
}

TEST_F(WalkTest, ModuleEntityListIsMadeOnDemandAndReleased) {
  // The list belongs to the module and outlives a single test, so it is released first to start
  // from a known state.
  acisReleaseEntityList();
  EXPECT_EQ(acisEntityList(), nullptr);
  BODY* a = box();
  BODY* b = box();
  // The result is the entity's index in the list. Keeping a again gives 0 and adds nothing, which
  // is why the count stays at 2.
  EXPECT_EQ(acisKeepEntity(a), 0);
  EXPECT_EQ(acisKeepEntity(b), 1);
  EXPECT_EQ(acisKeepEntity(a), 0);
  ASSERT_NE(acisEntityList(), nullptr);
  EXPECT_EQ(acisEntityList()->count(), 2);
  // A record list is made here because releasing the entity list is expected to drop the records
  // as well.
  createRecordList();
  acisReleaseEntityList();
  EXPECT_EQ(acisEntityList(), nullptr);
  EXPECT_EQ(moduleGlobals().records, nullptr);
}

class ModuleInProcess : public WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    standin::host::test::reset();
    standin::host::test::setModelerHooks([this] { calls_ += "start "; }, [this] { calls_ += "end "; });
  }
  void TearDown() override {
    // A non-null class descriptor is the sign that the module is still loaded. Unloading comes
    // before the hooks are cleared, and the hooks are cleared before the fixture goes, because
    // they capture this.
    if (OvBrEntity::desc() != nullptr) moduleUnload();
    standin::host::test::setModelerHooks({}, {});
    WalkTest::TearDown();
  }
  // Looks the class up by name in the host's dictionary and not through desc(), so it shows what
  // the host knows. The result is null once a class is removed.
  static OvRxClass* registered(const WCHAR* name) { return OvRxClass::cast(ovrxClassDictionary()->at(name)); }
  std::string calls_;
  // Only its address matters: it is handed to moduleLoad and must come back unchanged in the
  // linker calls.
  int app_ = 0;
};

TEST_F(ModuleInProcess, LoadRegistersParentsFirstAndMakesBothLists) {
  moduleLoad(&app_);
  EXPECT_EQ(calls_, "start ");
  for (int i = 0; i < classCount(); ++i) {
    const ClassEntry& entry = classTable()[i];
    OvRxClass* c = registered(entry.name);
    ASSERT_NE(c, nullptr) << i;
    // The parent is looked up in the dictionary, not in the table, so it may also be a class that
    // the module does not register itself.
    EXPECT_EQ(c->myParent(), registered(entry.parent)) << i;
    OvRxObject* made = c->create();
    // An entry without a constructor is an abstract class for this purpose: create() must give
    // null for it, and an object of exactly that class for the others.
    EXPECT_EQ(made != nullptr, entry.constructor != nullptr) << i;
    if (made != nullptr) { EXPECT_EQ(made->isA(), c) << i; }
    delete made;
    for (int j = i + 1; j < classCount(); ++j)  // no parent comes after its child
      EXPECT_NE(std::u16string(classTable()[j].name), std::u16string(entry.parent));
  }
  // The size and the last name pin the table. Adding a class means changing 33, and the name too
  // if the class goes at the end.
  EXPECT_EQ(classCount(), 33);
  EXPECT_EQ(std::u16string(classTable()[classCount() - 1].name), u"OvBrMesh2dControl");
  ASSERT_NE(moduleGlobals().records, nullptr);
  EXPECT_EQ(moduleGlobals().records->size(), 0);
  EXPECT_EQ(moduleGlobals().records->growthStep(), 8);
  EXPECT_NE(moduleGlobals().entityList, nullptr);

  // The order counts as well: the application is unlocked before it is registered, both times with
  // the same handle.
  std::vector<standin::host::test::LinkerCall> expected = {{"unlockApplication", &app_},
                                                           {"registerAppMDIAware", &app_}};
  EXPECT_EQ(standin::host::test::linkerCalls(), expected);
}

TEST_F(ModuleInProcess, UnloadRemovesEveryClassAndBothLists) {
  moduleLoad(&app_);
  moduleUnload();
  // One start and one end, in that order, show that unloading stops the modeler exactly once.
  EXPECT_EQ(calls_, "start end ");
  for (int i = 0; i < classCount(); ++i) EXPECT_EQ(registered(classTable()[i].name), nullptr) << i;
  EXPECT_EQ(moduleGlobals().records, nullptr);
  EXPECT_EQ(moduleGlobals().entityList, nullptr);
  // A second load registers the classes anew.
  moduleLoad(&app_);
  EXPECT_NE(registered(u"OvBrEdgeLoopTraverser"), nullptr);
}

TEST_F(ModuleInProcess, RenewingListsKeepsClassesAndGivesFreshLists) {
  moduleLoad(&app_);
  BODY* b = box();
  // Both lists get an entry first, since otherwise the zero counts after the renewal would prove
  // nothing.
  acisKeepEntity(b);
  moduleGlobals().records->append(nullptr);
  // The descriptor's address is kept for comparison. An equal address afterwards means the class
  // was left registered, not removed and made again.
  OvRxClass* face = OvBrFace::desc();
  moduleRenewLists();
  EXPECT_EQ(OvBrFace::desc(), face);
  EXPECT_EQ(registered(u"OvBrFace"), face);
  ASSERT_NE(moduleGlobals().records, nullptr);
  EXPECT_EQ(moduleGlobals().records->size(), 0);
  ASSERT_NE(moduleGlobals().entityList, nullptr);
  EXPECT_EQ(moduleGlobals().entityList->count(), 0);
}

TEST_F(ModuleInProcess, RefusedKernelHeapLeavesNoEntityListAndLoadGoesOn) {
  // Armed directly before the load, so that the refusal falls on the entity list. An allocation in
  // between, such as making a body, could use it up.
  standin::kernel::test::refuse_next_allocation();
  moduleLoad(&app_);
  EXPECT_EQ(moduleGlobals().entityList, nullptr);
  EXPECT_NE(moduleGlobals().records, nullptr);
  EXPECT_NE(OvBrBrep::desc(), nullptr);
  BODY* b = box();
  EXPECT_EQ(acisKeepEntity(b), 0);  // made when first needed
  EXPECT_NE(moduleGlobals().entityList, nullptr);
}

TEST_F(ModuleInProcess, CastsFollowTheClassTree) {
  moduleLoad(&app_);
  OvBrFace face;
  // Traversers form a branch of their own beside the entities, so a cast across the branches must
  // give null while a cast to a base gives the same object.
  OvBrBrepFaceTraverser faces;
  EXPECT_EQ(OvBrEntity::cast(&face), &face);
  EXPECT_EQ(OvBrFace::cast(&face), &face);
  EXPECT_EQ(OvBrEdge::cast(&face), nullptr);
  EXPECT_EQ(OvBrEntity::cast(&faces), nullptr);
  EXPECT_EQ(OvBrTraverser::cast(&faces), &faces);
  EXPECT_EQ(OvBrEntity::cast(nullptr), nullptr);
  EXPECT_EQ(face.isA(), OvBrFace::desc());
}
