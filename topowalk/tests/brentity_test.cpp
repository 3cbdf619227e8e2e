// Topology entities: null and unbound entities, binding by path and by
// record, validation levels, the class table of measures, placements under
// block references, containment and the owner queries.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/geexternalboundedsurface.h"
#include "host/geexternalcurve3d.h"
#include "host/genurbcurve3d.h"
#include "host/genurbsurface.h"
#include "kernel/topology.h"
#include "standin/kernel/model/testing.h"
#include "topowalk/imp/brbind.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/imp/brimpentity.h"
#include "topowalk/tests/host_fixture.h"

using namespace topowalk;

namespace {

// The tests use this to confirm that the principal axes stay unit vectors under a scaled
// placement.
double length(const OvGeVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// Fixture that binds entities through full sub-entity paths. A failed bind inside a helper is
// reported with EXPECT, so the helper still returns its entity and the test runs on; later
// failures in the same test may only echo the first one.
class EntityTest : public HostTest {
 protected:
  // The solid's face, edge or vertex bound by its own path.
  template <class T>
  T bindSub(const OvDbObjectId& id, OvDb::SubentType type, int index, const OvDbObjectIdArray& inserts = OvDbObjectIdArray()) {
    // The containers come first and the solid last, so the path reads from the outermost block
    // reference down to the solid. With no inserts the path holds the solid alone.
    OvDbObjectIdArray ids = inserts;
    ids.append(id);
    T e;
    EXPECT_EQ(e.set(OvDbFullSubentPath(ids, OvDbSubentId(type, index))), OvBr::eOk);
    return e;
  }
  OvBrBrep bindBrep(const OvDbObjectId& id, const OvDbObjectIdArray& inserts = OvDbObjectIdArray()) {
    OvDbObjectIdArray ids = inserts;
    ids.append(id);
    OvBrBrep b;
    // A default sub-entity id names no face, edge or vertex, so the path stands for the whole
    // solid.
    EXPECT_EQ(b.set(OvDbFullSubentPath(ids, OvDbSubentId())), OvBr::eOk);
    return b;
  }
};

TEST_F(EntityTest, FreshFaceIsNullAndEveryQueryRefuses) {
  OvBrFace face;
  EXPECT_TRUE(face.isNull());
  EXPECT_FALSE(face.brepChanged());
  double value = 0;
  OvBrMassProps props;
  OvGeBoundBlock3d block;
  OvBrBrep brep;
  OvBrShell shell;
  OvGe::EntityId type;
  int forward = 0;
  OvBr::Relation relation;
  OvGe::PointContainment containment;
  OvBrEntity* inside = nullptr;
  OvDbFullSubentPath p;
  OvGeSurface* surface = nullptr;
  OvGeNurbSurface nurb;
  unsigned long count = 0;
  OvGeExternalBoundedSurface** trimmed = nullptr;
  // Each query is wrapped in a lambda over the same unbound face, so one loop can hold them all to
  // one status. The captures are by reference, which lets the check after the loop see whether a
  // refused query touched its output.
  const std::function<OvBr::ErrorStatus()> queries[] = {
      [&] { return face.getSurface(surface); },
      [&] { return face.getSurfaceAsNurb(nurb, nullptr, value); },
      [&] { return face.getSurfaceAsTrimmedNurbs(count, trimmed); },
      [&] { return face.getMassProps(props); },
      [&] { return face.getSurfaceArea(value); },
      [&] { return face.getPerimeterLength(value); },
      [&] { return face.getBoundBlock(block); },
      [&] { return face.getBrep(brep); },
      [&] { return face.getShell(shell); },
      [&] { return face.getSurfaceType(type); },
      [&] { return face.getOrientToSurface(forward); },
      [&] { return face.getArea(value); },
      [&] { return face.getPointRelationToFace(OvGePoint3d::kOrigin, relation); },
      [&] { return face.getPointContainment(OvGePoint3d::kOrigin, containment, inside); },
      [&] { return face.get(p); },
  };
  for (const auto& q : queries) EXPECT_EQ(q(), OvBr::eNullObject);
  EXPECT_EQ(surface, nullptr);
  OvBrEdge edge;
  OvGeCurve3d* curve = nullptr;
  EXPECT_EQ(edge.getCurve(curve), OvBr::eNullObject);
  EXPECT_EQ(curve, nullptr);
  // An unbound entity counts as 0 here; the binding test below expects 1 for a bound one.
  EXPECT_EQ(face.checkEntity(), 0);
  EXPECT_EQ(face.getEntity(), nullptr);
}

namespace {

// The class's implementation is its own class fixed to the kind, and copies
// and clones keep that class.
template <class Public, class Imp>
void expectImplementation(unsigned kind, OvBrBrepData* record) {
  Public e;
  // A fresh object already carries the implementation of its class, before any binding. This
  // asserts rather than expects because the next lines dereference the pointer.
  ASSERT_NE(dynamic_cast<Imp*>(e.imp()), nullptr);
  EXPECT_EQ(e.imp()->kind, kind);
  if (record != nullptr) {
    // The record passed in describes a body, so only the brep class accepts it. The other six
    // classes refuse it, and the copy and clone checks then run on an entity whose set was
    // refused.
    EXPECT_EQ(e.set(record), kind == kKindBody ? OvBr::eOk : OvBr::eWrongSubentityType);
  }
  Public copy(e);
  EXPECT_NE(dynamic_cast<Imp*>(copy.imp()), nullptr);
  // The clone belongs to the caller, so it is held in a unique_ptr from the start.
  std::unique_ptr<OvBrImpEntity> clone(e.imp()->clone());
  ASSERT_NE(dynamic_cast<Imp*>(clone.get()), nullptr);
  EXPECT_EQ(clone->kind, kind);
  // The clone points at the very same record as its source; the record itself is not duplicated.
  EXPECT_EQ(clone->brepData, e.imp()->brepData);
}

}  // namespace

// One body record serves all seven classes. It is taken from a bound brep that stays in scope
// until the last check has run.
TEST_F(EntityTest, EachClassHasItsImplementationClass) {
  OvBrBrep brep = bindBrep(add(cuboid(1, 2, 3)));
  OvBrBrepData* body = nullptr;
  ASSERT_EQ(brep.get(body), OvBr::eOk);
  expectImplementation<OvBrBrep, OvBrImpBrep>(kKindBody, body);
  expectImplementation<OvBrComplex, OvBrImpComplex>(kKindLump, body);
  expectImplementation<OvBrShell, OvBrImpShell>(kKindShell, body);
  expectImplementation<OvBrFace, OvBrImpFace>(kKindFace, body);
  expectImplementation<OvBrLoop, OvBrImpLoop>(kKindLoop, body);
  expectImplementation<OvBrEdge, OvBrImpEdge>(kKindEdge, body);
  expectImplementation<OvBrVertex, OvBrImpVertex>(kKindVertex, body);
}

TEST_F(EntityTest, BindingByPathAndAssignment) {
  OvDbObjectId id = add(cuboid(1, 2, 3));
  OvBrFace face = bindSub<OvBrFace>(id, OvDb::kFaceSubentType, 2);
  EXPECT_FALSE(face.isNull());
  EXPECT_EQ(face.checkEntity(), 1);
  OvDbFullSubentPath p;
  ASSERT_EQ(face.get(p), OvBr::eOk);
  // The path handed back must equal the one used to bind, with the solid, the type and the index
  // all surviving the round trip.
  EXPECT_EQ(p, path(id, OvDb::kFaceSubentType, 2));

  // A null entity assigned to a bound one leaves it bound.
  OvBrFace copy = face;
  // Equality is judged by what the entities are bound to, so a copy in a separate object still
  // equals its source.
  EXPECT_TRUE(copy.isEqualTo(&face));
  copy = OvBrFace();
  EXPECT_TRUE(copy.isEqualTo(&face));
  // Another face is not equal; an edge never equals a face.
  OvBrFace other = bindSub<OvBrFace>(id, OvDb::kFaceSubentType, 3);
  EXPECT_FALSE(other.isEqualTo(&face));
  OvBrEdge edge = bindSub<OvBrEdge>(id, OvDb::kEdgeSubentType, 1);
  EXPECT_FALSE(edge.isEqualTo(&face));

  // Paths of the wrong type, index 0 or past the last give the path statuses
  // and leave the binding.
  EXPECT_EQ(copy.set(path(id, OvDb::kEdgeSubentType, 1)), OvBr::eWrongSubentityType);
  EXPECT_EQ(copy.set(path(id, OvDb::kFaceSubentType, 0)), OvBr::eInvalidIndex);
  // A box has six faces, so valid indices run from 1 to 6 and 99 is past the end.
  EXPECT_EQ(copy.set(path(id, OvDb::kFaceSubentType, 99)), OvBr::eInvalidIndex);
  EXPECT_TRUE(copy.isEqualTo(&face));
  OvBrLoop loop;
  // The path itself is valid, since it names face 1. A loop has no path form at all, hence a
  // different status from the wrong type given to a face above.
  EXPECT_EQ(loop.set(path(id, OvDb::kFaceSubentType, 1)), OvBr::eNotApplicable);
  // A record of a face given to an edge.
  OvBrBrepData* record = nullptr;
  ASSERT_EQ(face.get(record), OvBr::eOk);
  EXPECT_EQ(edge.set(record), OvBr::eWrongSubentityType);
}

// One row of the class table: the name picks the kernel entity to measure and also labels the test
// case, followed by the status expected from each measure. Names must be unique and limited to
// letters, digits and underscores, as the test framework requires.
struct MeasureCase {
  const char* entity;
  OvBr::ErrorStatus volume, area, perimeter;
};

class EntityMeasures : public EntityTest, public ::testing::WithParamInterface<MeasureCase> {};

// Each case walks the kernel body down to the first entity of the named kind, wraps it in a
// record, binds a matching topology object and compares three measures with the row. The record is
// built by hand because loops, for one, cannot be bound by path.
TEST_P(EntityMeasures, FollowTheClassTable) {
  const MeasureCase& c = GetParam();
  OvDbObjectId id = add(cuboid(10, 20, 30));
  OvBrBrep brep = bindBrep(id);
  BODY* body = static_cast<BODY*>(brep.getEntity());
  std::string name = c.entity;
  ENTITY* kernel = body;
  // The name "brep" matches none of these tests and leaves the pointer at the body. A misspelt
  // name would do the same, so a new row needs its own line here.
  if (name == "complex") kernel = body->lump();
  if (name == "shell") kernel = body->lump()->shell();
  if (name == "face") kernel = body->lump()->shell()->first_face();
  if (name == "loop") kernel = body->lump()->shell()->first_face()->loop();
  // The loop's start is a coedge; the edge is reached through it, and on the next line its start
  // vertex.
  if (name == "edge") kernel = body->lump()->shell()->first_face()->loop()->start()->edge();
  if (name == "vertex") kernel = body->lump()->shell()->first_face()->loop()->start()->start();
  // The class is chosen from the kind of the kernel entity, so the record set below fits it. The
  // caller owns the object returned.
  std::unique_ptr<OvBrEntity> e(topowalk::newEntityOfKind(acisEntityKind(kernel)));
  OvBrBrepData* record = nullptr;
  ASSERT_EQ(brep.get(record), OvBr::eOk);
  // The test takes a reference of its own while it fills the record and drops it after the entity
  // has been set. The measures that follow therefore rely on the reference the entity holds.
  auto* r = new OvBrBrepData();
  r->addRef();
  // Reusing the insert data of the brep's record gives the sub-entity the same placement as the
  // brep.
  ASSERT_EQ(r->set(record->insertData, kernel, nullptr), 0);
  ASSERT_EQ(e->set(r), OvBr::eOk);
  r->removeRef();
  double v = -1;
  EXPECT_EQ(e->getVolume(v), c.volume);
  EXPECT_EQ(e->getSurfaceArea(v), c.area);
  EXPECT_EQ(e->getPerimeterLength(v), c.perimeter);
  // The perimeter is the last measure asked for, so v is looked at for a positive length only
  // where that query is meant to succeed.
  if (c.perimeter == OvBr::eOk) {
    EXPECT_GT(v, 0);
  }
  // A negative tolerance is tried only on classes that have an area, because the others are
  // already expected to refuse with eNotApplicable.
  const double negative = -1;
  if (c.area == OvBr::eOk) {
    EXPECT_EQ(e->getSurfaceArea(v, &negative), OvBr::eNegativeValue);
  }
}

// Support narrows going down the topology: volume is given for the brep alone, area as far down as
// the face, perimeter as far as the edge, and a vertex has none. Complex and shell refuse volume
// with a status of their own, so they must not be merged with the face row.
INSTANTIATE_TEST_SUITE_P(
    Classes, EntityMeasures,
    ::testing::Values(MeasureCase{"brep", OvBr::eOk, OvBr::eOk, OvBr::eOk},
                      MeasureCase{"complex", OvBr::eNoKernelEntity, OvBr::eOk, OvBr::eOk},
                      MeasureCase{"shell", OvBr::eNoKernelEntity, OvBr::eOk, OvBr::eOk},
                      MeasureCase{"face", OvBr::eNotApplicable, OvBr::eOk, OvBr::eOk},
                      MeasureCase{"loop", OvBr::eNotApplicable, OvBr::eNotApplicable, OvBr::eOk},
                      MeasureCase{"edge", OvBr::eNotApplicable, OvBr::eNotApplicable, OvBr::eOk},
                      MeasureCase{"vertex", OvBr::eNotApplicable, OvBr::eNotApplicable, OvBr::eNotApplicable}),
    [](const auto& info) { return std::string(info.param.entity); });

TEST_F(EntityTest, MassPropertiesRefuseNegativeDensityAndTolerance) {
  OvBrBrep brep = bindBrep(add(cuboid(2, 3, 4)));
  OvBrMassProps props;
  const double negative = -0.5, density = 2;
  // The second argument is the density and the third the tolerance; each is negative in turn while
  // the other is left at its default or null.
  EXPECT_EQ(brep.getMassProps(props, &negative), OvBr::eNegativeValue);
  EXPECT_EQ(brep.getMassProps(props, nullptr, &negative), OvBr::eNegativeValue);
  ASSERT_EQ(brep.getMassProps(props, &density), OvBr::eOk);
  // The volume is 2 × 3 × 4 = 24, and density 2 makes the mass 48. The volume itself must not
  // depend on the density.
  EXPECT_NEAR(props.volume, 24, 1e-6);
  EXPECT_NEAR(props.mass, 48, 1e-6);
}

TEST_F(EntityTest, ChangedSolidRefusesAtFullValidationOnly) {
  OvDbObjectId id = add(cuboid(10, 20, 30));
  OvBrBrep full = bindBrep(id);
  OvBr::ValidationLevel level;
  ASSERT_EQ(full.getValidationLevel(level), OvBr::eOk);
  EXPECT_EQ(level, OvBr::kFullValidation);
  // The copy is made before the solid changes, so both breps were bound to the same state and
  // differ only in their validation level.
  OvBrBrep relaxed = full;
  const OvBr::ValidationLevel none = OvBr::kNoValidation;
  relaxed.setValidationLevel(&none);
  modify(id);
  double volume = 0;
  EXPECT_TRUE(full.brepChanged());
  EXPECT_EQ(full.getVolume(volume), OvBr::eBrepChanged);
  EXPECT_EQ(relaxed.getVolume(volume), OvBr::eOk);
  // The expected value is 10 × 20 × 30, so the change counts as one although the volume stays the
  // same.
  EXPECT_NEAR(volume, 6000, 1e-6);
  // A null reference stores full validation.
  relaxed.setValidationLevel(nullptr);
  EXPECT_EQ(relaxed.getVolume(volume), OvBr::eBrepChanged);
}

// Binding straight to a host object skips the path, and with it validation: the level comes out as
// none, and asking for a path gives eMissingTopology.
TEST_F(EntityTest, BrepOfAHostEntityIsBoundWithoutPath) {
  auto* solid = new OvDb3dSolid();
  solid->assignBody(cuboid(1, 1, 1));
  OvBrBrep brep;
  ASSERT_EQ(brep.set(*solid), OvBr::eOk);
  OvBr::ValidationLevel level;
  brep.getValidationLevel(level);
  EXPECT_EQ(level, OvBr::kNoValidation);
  OvDbFullSubentPath p;
  EXPECT_EQ(brep.get(p), OvBr::eMissingTopology);
  EXPECT_EQ(solid->bodyRecord().openCount(), 0);  // every accessor call was paired

  // A host object made from it holds its own copy.
  OvDb3dSolid* made = nullptr;
  ASSERT_EQ(brep.get(made), OvBr::eOk);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->body(), nullptr);
  EXPECT_NE(made->body(), brep.getEntity());
  // The two calls of body() above each opened the body once, so two calls of bodyDone() close it
  // before the object is deleted.
  made->bodyDone();
  made->bodyDone();
  delete made;

  OvBrBrep unbound;
  OvDbSurface* surface = nullptr;
  // The pointer stays null on refusal unless the query sets it; deleting a null pointer does
  // nothing, so the cleanup below needs no test.
  EXPECT_EQ(unbound.get(surface), OvBr::eMissingImplementation);
  delete surface;
  auto* ref = new OvDbBlockReference();
  EXPECT_EQ(unbound.set(*ref), OvBr::eWrongObjectType);
  delete ref;
  OvDb3dSolid empty;
  // A solid that was never given a body is of the right type but has nothing to bind, so its
  // status differs from that of the block reference.
  EXPECT_EQ(unbound.set(empty), OvBr::eMissingImplementation);
  delete solid;
}

TEST_F(EntityTest, OwnerQueriesClimbTheBody) {
  OvDbObjectId id = add(cuboid(10, 20, 30));
  OvBrEdge edge = bindSub<OvBrEdge>(id, OvDb::kEdgeSubentType, 1);
  OvBrVertex v1, v2;
  ASSERT_EQ(edge.getVertex1(v1), OvBr::eOk);
  ASSERT_EQ(edge.getVertex2(v2), OvBr::eOk);
  OvGePoint3d p1, p2;
  ASSERT_EQ(v1.getPoint(p1), OvBr::eOk);
  ASSERT_EQ(v2.getPoint(p2), OvBr::eOk);
  double len = 0;
  ASSERT_EQ(edge.getPerimeterLength(len), OvBr::eOk);
  // Edges of a box are straight, so the length must equal the distance between the two end
  // vertices.
  EXPECT_NEAR(p1.distanceTo(p2), len, 1e-9);
  OvDbFullSubentPath p;
  ASSERT_EQ(v1.get(p), OvBr::eOk);
  // A vertex reached from an edge, not bound by path itself, can still give a path of the vertex
  // type.
  EXPECT_EQ(p.subentId().type(), OvDb::kVertexSubentType);

  OvBrFace face = bindSub<OvBrFace>(id, OvDb::kFaceSubentType, 1);
  OvBrShell shell;
  OvBrComplex complex;
  OvBrBrep brep;
  // Each owner is asked of the one before, from face to shell to complex to brep. The steps assert
  // because a failed one would leave the next entity unbound.
  ASSERT_EQ(face.getShell(shell), OvBr::eOk);
  ASSERT_EQ(shell.getComplex(complex), OvBr::eOk);
  ASSERT_EQ(complex.getBrep(brep), OvBr::eOk);
  OvBr::ShellType type;
  ASSERT_EQ(shell.getType(type), OvBr::eOk);
  EXPECT_EQ(type, OvBr::kShellExterior);
  OvBrBrep whole = bindBrep(id);
  // Climbing from a face must end at the same brep as binding the solid directly.
  EXPECT_TRUE(brep.isEqualTo(&whole));
  OvGe::EntityId surface;
  ASSERT_EQ(face.getSurfaceType(surface), OvBr::eOk);
  EXPECT_EQ(static_cast<int>(surface), 25);
  OvGe::EntityId curve;
  ASSERT_EQ(edge.getCurveType(curve), OvBr::eOk);
  EXPECT_EQ(static_cast<int>(curve), 23);
}

// One row: a point, the containment expected for it and the kind of kernel entity that should come
// back with it.
struct ContainmentCase {
  const char* where;
  OvGePoint3d point;
  OvGe::PointContainment containment;
  unsigned kind;  // of the entity handed back; 0 none
};

class BrepContainment : public EntityTest, public ::testing::WithParamInterface<ContainmentCase> {};

// The same in-out argument has two endings. Outside, the query has already deleted the caller's
// object and nulled the pointer, so the test must free nothing. Otherwise a new object replaces
// the pointer and the old one is still the caller's, so both are deleted here.
TEST_P(BrepContainment, HandsBackTheContainingEntity) {
  const ContainmentCase& c = GetParam();
  OvBrBrep brep = bindBrep(add(cuboid(10, 10, 10)));
  OvGe::PointContainment containment;
  // The caller's previous object is overwritten inside and deleted outside.
  OvBrEntity* held = new OvBrFace();
  OvBrEntity* entity = held;
  ASSERT_EQ(brep.getPointContainment(c.point, containment, entity), OvBr::eOk);
  EXPECT_EQ(containment, c.containment);
  if (c.kind == 0) {
    EXPECT_EQ(entity, nullptr);
  } else {
    ASSERT_NE(entity, nullptr);
    EXPECT_NE(entity, held);
    // The kind is read from the kernel entity behind the result, so the check does not depend on
    // the class of the object returned.
    EXPECT_EQ(acisEntityKind(static_cast<ENTITY*>(entity->getEntity())), c.kind);
    delete entity;
    delete held;
  }
}

// The box is centred on the origin and reaches 5 along each axis. One coordinate at 5 lies on a
// face, two lie on an edge and three at a corner, where the lowest entity wins over the face it
// also touches. A point inside hands back the body.
INSTANTIATE_TEST_SUITE_P(
    Points, BrepContainment,
    ::testing::Values(ContainmentCase{"inside", OvGePoint3d(0, 0, 0), OvGe::kInside, kKindBody},
                      ContainmentCase{"outside", OvGePoint3d(20, 0, 0), OvGe::kOutside, 0},
                      ContainmentCase{"on_face", OvGePoint3d(5, 0, 0), OvGe::kOnBoundary, kKindFace},
                      ContainmentCase{"on_edge", OvGePoint3d(5, 5, 0), OvGe::kOnBoundary, kKindEdge},
                      ContainmentCase{"at_vertex", OvGePoint3d(5, 5, 5), OvGe::kOnBoundary, kKindVertex}),
    [](const auto& info) { return std::string(info.param.where); });

TEST_F(EntityTest, ContainmentOfComplexAndShellIsNotImplemented) {
  OvBrFace face = bindSub<OvBrFace>(add(cuboid(10, 10, 10)), OvDb::kFaceSubentType, 1);
  OvBrShell shell;
  ASSERT_EQ(face.getShell(shell), OvBr::eOk);
  OvGe::PointContainment containment;
  OvBrEntity* entity = nullptr;
  EXPECT_EQ(shell.getPointContainment(OvGePoint3d::kOrigin, containment, entity), OvBr::eNotImplemented);
  // A point that is not a number gives a status, not a crash.
  const double nan = std::nan("");
  OvBr::Relation relation;
  OvBr::ErrorStatus s = face.getPointRelationToFace(OvGePoint3d(nan, nan, nan), relation);
  // Any refusal is accepted; if the query succeeds, it must at least not place the point inside.
  EXPECT_TRUE(s == OvBr::eOk ? relation != OvBr::kInside : true);
}

// The box built at twice the size, turned about z and moved, as a block
// reference of scale 2 would show the original.
class PlacedBox : public EntityTest {
 protected:
  // The base fixture is set up first because place() adds a block reference and solids to it.
  void SetUp() override {
    EntityTest::SetUp();
    place(M_PI / 2);
  }
  // Builds both breps for one angle: placed_ is the small box seen through the insert, direct_ the
  // large box made in place. Tests may call it again with another angle.
  void place(double angle) {
    // The list starts empty on every call, so a second call replaces the placement and does not
    // nest one block reference in another.
    inserts_ = OvDbObjectIdArray();
    inserts_.append(addInsert(OvGePoint3d(100, 50, 0), angle, OvGeScale3d(2)));
    placed_ = OvBrBrep();
    direct_ = OvBrBrep();
    placed_ = bindBrep(add(cuboid(2, 4, 6)), inserts_);
    // The factor 2 goes into the dimensions, 2 × 4 × 6 becoming 4 × 8 × 12, because the transforms
    // below only turn and move.
    BODY* built = cuboid(4, 8, 12);
    // Turning comes before moving. In the other order the offset would turn as well, and at a
    // quarter turn (100, 50) would land at (-50, 100).
    api_apply_transf(built, Yvk::rotate_transf(angle, vector(0, 0, 1)));
    api_apply_transf(built, Yvk::translate_transf(vector(100, 50, 0)));
    direct_ = bindBrep(add(built));
  }
  // Kept so that tests can bind further solids under the same placement as placed_.
  OvDbObjectIdArray inserts_;
  OvBrBrep placed_, direct_;
};

TEST_F(PlacedBox, InertiaTurnsWithTheInsert) {
  // Neither angle is a multiple of a quarter turn, so the box lies askew to the axes. About its
  // centroid the unturned moments are 6656 and 5120; half their difference times sin 60° gives a
  // product of about 665, which a wrong turn would show. The two signs test both directions.
  for (double angle : {M_PI / 6, -M_PI / 3}) {
    place(angle);
    OvBrMassProps pa, pb;
    ASSERT_EQ(placed_.getMassProps(pa), OvBr::eOk);
    ASSERT_EQ(direct_.getMassProps(pb), OvBr::eOk);
    EXPECT_GT(std::fabs(pb.prodInertia[0]), 1);  // a turned box has a product of inertia
    for (int i = 0; i < 3; ++i) {
      // Moments run to thousands and are compared relative to their size, while a product can be
      // zero and needs an absolute tolerance.
      EXPECT_NEAR(pa.momInertia[i], pb.momInertia[i], std::fabs(pb.momInertia[i]) * 1e-6) << angle << " " << i;
      EXPECT_NEAR(pa.prodInertia[i], pb.prodInertia[i], 1e-3) << angle << " " << i;
      EXPECT_NEAR(pa.prinMoments[i], pb.prinMoments[i], std::fabs(pb.prinMoments[i]) * 1e-6) << angle << " " << i;
    }
  }
}

// Uses the quarter turn from SetUp, which keeps the box parallel to the axes, so the expected
// numbers can be worked out by hand. The bounding block, for instance, ends at (104, 52, 6).
TEST_F(PlacedBox, MeasuresEqualThoseOfTheSolidBuiltThere) {
  OvGeBoundBlock3d a, b;
  ASSERT_EQ(placed_.getBoundBlock(a), OvBr::eOk);
  ASSERT_EQ(direct_.getBoundBlock(b), OvBr::eOk);
  EXPECT_NEAR(a.minPoint().distanceTo(b.minPoint()), 0, 1e-6);
  EXPECT_NEAR(a.maxPoint().distanceTo(b.maxPoint()), 0, 1e-6);

  double areaA = 0, areaB = 0;
  ASSERT_EQ(placed_.getSurfaceArea(areaA), OvBr::eOk);
  ASSERT_EQ(direct_.getSurfaceArea(areaB), OvBr::eOk);
  EXPECT_NEAR(areaA, areaB, areaB * 1e-6);
  // The small box has area 2 × (8 + 12 + 24) = 88, and the scale squared makes it 352.
  EXPECT_NEAR(areaA, 4 * 2 * (8 + 12 + 24), 1e-6);  // four times the original

  OvBrMassProps pa, pb;
  ASSERT_EQ(placed_.getMassProps(pa), OvBr::eOk);
  ASSERT_EQ(direct_.getMassProps(pb), OvBr::eOk);
  EXPECT_NEAR(pa.volume, pb.volume, 1e-6);
  // Volume grows with the cube of the scale: 48 × 8 = 384.
  EXPECT_NEAR(pa.volume, 384, 1e-6);
  EXPECT_NEAR(pa.centroid.distanceTo(pb.centroid), 0, 1e-6);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pa.momInertia[i], pb.momInertia[i], std::fabs(pb.momInertia[i]) * 1e-6) << i;
    EXPECT_NEAR(pa.prodInertia[i], pb.prodInertia[i], 1e-6) << i;
    EXPECT_NEAR(pa.radiiGyration[i], pb.radiiGyration[i], 1e-6) << i;
    // The axes are directions, so the scale of 2 must not show in their length.
    EXPECT_NEAR(length(pa.prinAxes[i]), 1, 1e-9);
  }
  // Moments about x and y trade places under the quarter turn:
  // V (b² + c²) / 12 of the built box.
  EXPECT_NEAR(pa.momInertia[0], 384 * (4 * 4 + 12 * 12) / 12.0, 1e-3);

  double perimeter = 0, original = 0;
  ASSERT_EQ(placed_.getPerimeterLength(perimeter), OvBr::eOk);
  OvBrBrep plain = bindBrep(add(cuboid(2, 4, 6)));
  ASSERT_EQ(plain.getPerimeterLength(original), OvBr::eOk);
  // Lengths grow with the scale itself, not its square, so the factor is 2.
  EXPECT_NEAR(perimeter, 2 * original, 1e-6);
}

TEST_F(PlacedBox, FaceAreaIsScaledButTheFaceOwnAreaIsNot) {
  OvBrFace face = bindSub<OvBrFace>(add(cuboid(2, 4, 6)), OvDb::kFaceSubentType, 1, inserts_);
  double scaled = 0, own = 0;
  ASSERT_EQ(face.getSurfaceArea(scaled), OvBr::eOk);
  ASSERT_EQ(face.getArea(own), OvBr::eOk);
  // getSurfaceArea applies the placement, and 2 squared gives the factor 4; getArea answers in the
  // solid's own space.
  EXPECT_NEAR(scaled, 4 * own, own * 1e-6);
  OvGePoint3d p;
  OvBrVertex vertex = bindSub<OvBrVertex>(add(cuboid(2, 4, 6)), OvDb::kVertexSubentType, 1, inserts_);
  ASSERT_EQ(vertex.getPoint(p), OvBr::eOk);
  // The box is centred on its own origin, which the insert moves to (100, 50, 0). A corner lies at
  // 1, 2 and 3 from the centre along the axes, and the scale doubles that distance; the turn does
  // not affect it.
  EXPECT_NEAR(p.distanceTo(OvGePoint3d(100, 50, 0)), 2 * std::sqrt(1 + 4 + 9.0), 1e-9);
  // Curves under a placement: only external curves are taken.
  OvBrEdge edge = bindSub<OvBrEdge>(add(cuboid(2, 4, 6)), OvDb::kEdgeSubentType, 1, inserts_);
  OvGeNurbCurve3d nurb;
  double achieved = -1;
  ASSERT_EQ(edge.getCurveAsNurb(nurb, nullptr, achieved), OvBr::eOk);
  double len = 0;
  ASSERT_EQ(edge.getPerimeterLength(len), OvBr::eOk);
  OvGeInterval range;
  nurb.getInterval(range);
  // For a straight edge the distance between the curve's ends is the edge length, so this shows
  // that the NURB curve carries the scale too.
  EXPECT_NEAR(nurb.evalPoint(range.lowerBound()).distanceTo(nurb.evalPoint(range.upperBound())), len, 1e-6);
}

// With scales 1, 2 and 3 an area grows by a factor that depends on its direction, so no single
// factor serves. The volume is refused along with the rest, although 1 × 2 × 3 would scale it.
TEST_F(EntityTest, UnevenPlacementRefusesAreaAndMassProperties) {
  OvDbObjectIdArray inserts;
  inserts.append(addInsert(OvGePoint3d::kOrigin, 0, OvGeScale3d(1, 2, 3)));
  OvBrBrep brep = bindBrep(add(cuboid(1, 1, 1)), inserts);
  double value = 0;
  OvBrMassProps props;
  EXPECT_EQ(brep.getSurfaceArea(value), OvBr::eUnsuitableTransform);
  EXPECT_EQ(brep.getMassProps(props), OvBr::eUnsuitableTransform);
  EXPECT_EQ(brep.getVolume(value), OvBr::eUnsuitableTransform);
}

namespace {

// Both the array and the surfaces in it belong to the caller. Slots may be null after a failure,
// which delete accepts.
void deleteAll(unsigned long count, OvGeExternalBoundedSurface** surfaces) {
  for (unsigned long i = 0; i < count; ++i) delete surfaces[i];
  delete[] surfaces;
}

}  // namespace

// The points of the face's loop, in the outermost space.
class PlacedGeometry : public PlacedBox {
 protected:
  std::vector<OvGePoint3d> facePoints(const OvBrFace& face) { return loopPointsOf(face); }
  // Takes the point to its parameters and back; only a point on the surface, within 1e-6, returns
  // to itself.
  static bool onSurface(const OvGeSurface& s, const OvGePoint3d& p) {
    return s.evalPoint(s.paramOf(p)).distanceTo(p) < 1e-6;
  }
};

TEST_F(PlacedGeometry, EdgeCurvesRunBetweenTheirPlacedVertices) {
  const OvDbObjectId id = add(cuboid(2, 4, 6));
  // A box has twelve edges and indices start at 1, so the loop covers them all, in each direction
  // the turn gives them.
  for (int index = 1; index <= 12; ++index) {
    OvBrEdge edge = bindSub<OvBrEdge>(id, OvDb::kEdgeSubentType, index, inserts_);
    OvGeCurve3d* curve = nullptr;
    ASSERT_EQ(edge.getCurve(curve), OvBr::eOk) << index;
    std::unique_ptr<OvGeCurve3d> owned(curve);
    ASSERT_EQ(curve->type(), OvGe::kExternalCurve3d);
    OvBrVertex v1, v2;
    ASSERT_EQ(edge.getVertex1(v1), OvBr::eOk);
    ASSERT_EQ(edge.getVertex2(v2), OvBr::eOk);
    OvGePoint3d p1, p2;
    ASSERT_EQ(v1.getPoint(p1), OvBr::eOk);
    ASSERT_EQ(v2.getPoint(p2), OvBr::eOk);
    OvGeInterval range;
    curve->getInterval(range);
    const OvGePoint3d a = curve->evalPoint(range.lowerBound()), b = curve->evalPoint(range.upperBound());
    // The curve runs the kernel curve's way, which may be either end first.
    const double ends = std::min(a.distanceTo(p1) + b.distanceTo(p2), a.distanceTo(p2) + b.distanceTo(p1));
    EXPECT_LT(ends, 1e-6) << index;
  }
}

TEST_F(PlacedGeometry, FaceSurfacesHoldThePlacedFace) {
  const OvDbObjectId id = add(cuboid(2, 4, 6));
  OvBrFace face = bindSub<OvBrFace>(id, OvDb::kFaceSubentType, 1, inserts_);
  const std::vector<OvGePoint3d> corners = facePoints(face);
  ASSERT_EQ(corners.size(), 4u);
  OvGeBoundBlock3d block;
  ASSERT_EQ(placed_.getBoundBlock(block), OvBr::eOk);
  // This is (204, 152, 106), well off the plane of each side of the placed box, so the check holds
  // whichever side has index 1.
  const OvGePoint3d far = block.maxPoint() + OvGeVector3d(100, 100, 100);

  OvGeSurface* surface = nullptr;
  ASSERT_EQ(face.getSurface(surface), OvBr::eOk);
  std::unique_ptr<OvGeSurface> owned(surface);
  EXPECT_EQ(surface->type(), OvGe::kExternalBoundedSurface);

  OvGeNurbSurface nurb, plain;
  double achieved = -1, plainAchieved = -1;
  ASSERT_EQ(face.getSurfaceAsNurb(nurb, nullptr, achieved), OvBr::eOk);
  OvBrFace unplaced = bindSub<OvBrFace>(id, OvDb::kFaceSubentType, 1);
  ASSERT_EQ(unplaced.getSurfaceAsNurb(plain, nullptr, plainAchieved), OvBr::eOk);
  // The achieved tolerance is a length, so it grows by the insert's scale like any other.
  EXPECT_NEAR(achieved, 2 * plainAchieved, 1e-12);

  unsigned long count = 0;
  OvGeExternalBoundedSurface** trimmed = nullptr;
  ASSERT_EQ(face.getSurfaceAsTrimmedNurbs(count, trimmed), OvBr::eOk);
  ASSERT_EQ(count, 1u);
  ASSERT_NE(trimmed[0], nullptr);

  const OvGeSurface* all[] = {surface, &nurb, trimmed[0]};
  for (const OvGeSurface* s : all) {
    for (const OvGePoint3d& p : corners) EXPECT_TRUE(onSurface(*s, p)) << s->type();
    EXPECT_FALSE(onSurface(*s, far)) << s->type();
  }
  // The array all holds one of these surfaces, so they are released only after the loop is done.
  deleteAll(count, trimmed);

  const double negative = -1;
  EXPECT_EQ(face.getSurfaceAsNurb(nurb, &negative, achieved), OvBr::eNegativeValue);
}

TEST_F(PlacedGeometry, TrimmedNurbsSkipTheSlotAFailureLeftEmpty) {
  OvBrFace face = bindSub<OvBrFace>(add(cuboid(2, 4, 6)), OvDb::kFaceSubentType, 1, inserts_);
  // The sheet is made; the copy the host surface takes of its face is not.
  standin::kernel::test::fail_call_after("api_sheet_from_ff", 1, 1);
  unsigned long count = 0;
  OvGeExternalBoundedSurface** trimmed = nullptr;
  EXPECT_EQ(face.getSurfaceAsTrimmedNurbs(count, trimmed), OvBr::eGeneralFailure);
  // A failure still reports one slot and hands over the array, so the caller has to free it
  // whatever the status.
  ASSERT_EQ(count, 1u);
  ASSERT_NE(trimmed, nullptr);
  EXPECT_EQ(trimmed[0], nullptr);
  deleteAll(count, trimmed);
}

TEST_F(EntityTest, UnevenPlacementRefusesHostCurvesAndSurfaces) {
  OvDbObjectIdArray inserts;
  inserts.append(addInsert(OvGePoint3d::kOrigin, 0, OvGeScale3d(1, 2, 3)));
  const OvDbObjectId id = add(cuboid(1, 1, 1));
  OvBrFace face = bindSub<OvBrFace>(id, OvDb::kFaceSubentType, 1, inserts);
  OvBrEdge edge = bindSub<OvBrEdge>(id, OvDb::kEdgeSubentType, 1, inserts);
  OvGeCurve3d* curve = nullptr;
  OvGeSurface* surface = nullptr;
  EXPECT_EQ(edge.getCurve(curve), OvBr::eUnsuitableTransform);
  // A refusal leaves no object behind, so there is nothing for the caller to delete.
  EXPECT_EQ(curve, nullptr);
  EXPECT_EQ(face.getSurface(surface), OvBr::eUnsuitableTransform);
  EXPECT_EQ(surface, nullptr);
  // The NURB surface is made (and its tolerance scaled) before the refusal.
  OvGeNurbSurface nurb;
  double achieved = -1;
  EXPECT_EQ(face.getSurfaceAsNurb(nurb, nullptr, achieved), OvBr::eUnsuitableTransform);
  EXPECT_FALSE(nurb.isEmpty());
  unsigned long count = 0;
  OvGeExternalBoundedSurface** trimmed = nullptr;
  EXPECT_EQ(face.getSurfaceAsTrimmedNurbs(count, trimmed), OvBr::eUnsuitableTransform);
  EXPECT_EQ(count, 1u);
  deleteAll(count, trimmed);
}

TEST_F(EntityTest, TrimmedNurbsValidateWhateverTheLevel) {
  const OvDbObjectId id = add(cuboid(10, 20, 30));
  OvBrFace face = bindSub<OvBrFace>(id, OvDb::kFaceSubentType, 1);
  const OvBr::ValidationLevel none = OvBr::kNoValidation;
  face.setValidationLevel(&none);
  modify(id);
  OvGeSurface* surface = nullptr;
  // With validation off the changed solid still gives its surface. This shows that the refusal
  // below comes from the trimmed query and not from the level.
  ASSERT_EQ(face.getSurface(surface), OvBr::eOk);
  delete surface;
  // Starts at a value other than 0 so that the check below proves the query resets it.
  unsigned long count = 5;
  OvGeExternalBoundedSurface** trimmed = nullptr;
  EXPECT_EQ(face.getSurfaceAsTrimmedNurbs(count, trimmed), OvBr::eBrepChanged);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(trimmed, nullptr);
}
