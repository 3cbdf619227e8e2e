// Surface meshes: walking elements and nodes, element normals, the topology
// a mesh, element or node lies on, equality, change detection and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "kernel/geometry.h"
#include "topowalk/imp/brimpmesh.h"
#include "topowalk/tests/mesh_test_fixture.h"

namespace {

// Meshes solids of known shape and compares what meshes, elements, nodes and traversers report
// with the arrays of the mesh record itself. In that record elementStarts cuts the node arrays
// into runs: element e owns the indices from elementStarts[e] up to, but not including,
// elementStarts[e + 1], so a corner shared by two elements is stored once for each. The helpers
// build an element or node straight from a record and an index, which lets the tests check the
// traversers against something that doesn't depend on them. Change detection is tested by
// modifying a database solid after meshing and also from a polling callback while meshing runs.
class SurfaceMesh : public MeshTest {
 protected:
  // A mesh of the solid's body.
  OvBrMesh2d meshOf(BODY* body) {
    // Each call replaces brep_, so a test that meshes several bodies can compare only the last one
    // with it.
    brep_ = brepOf(body);
    OvBrMesh2d mesh;
    EXPECT_EQ(generate(mesh, brep_), OvBr::eOk);
    return mesh;
  }
  // The element and node made for a node index of the record.
  static OvBrNode nodeAt(OvBrMesh2dData* d, int index) {
    // A node is just the mesh record plus an index into its arrays, so none of the traversers is
    // needed to make one.
    auto* record = new OvBrNodeData();
    storeRecord(record->mesh2dData, d);
    record->nodeIndex = index;
    OvBrNode node;
    EXPECT_EQ(node.set(record), OvBr::eOk);
    return node;
  }
  static OvBrElement2d elementAt(OvBrMesh2dData* d, int index) {
    auto* record = new OvBrElement2dData();
    storeRecord(record->mesh2dData, d);
    record->elementIndex = index;
    OvBrElement2d element;
    EXPECT_EQ(element.set(record), OvBr::eOk);
    return element;
  }
  // The class of the entity the node at the first point matching where lies on.
  template <class Where>
  OvRxClass* associatedClass(OvBrMesh2dData* d, Where where) {
    // Takes the first matching point only, so the predicate must exclude every point that could
    // lie on another kind of entity.
    for (int i = 0; i < d->points.length(); ++i) {
      if (!where(d->points[i])) continue;
      OvBrEntity* e = nullptr;
      EXPECT_EQ(nodeAt(d, i).getEntityAssociated(e), OvBr::eOk);
      // The class is read before the entity is deleted; getEntityAssociated leaves the caller to
      // delete what it returns.
      OvRxClass* c = e != nullptr ? e->isA() : nullptr;
      delete e;
      return c;
    }
    // A predicate that matches nothing fails here, so a wrong coordinate can't go unnoticed.
    ADD_FAILURE() << "no such node";
    return nullptr;
  }
  OvBrBrep brep_;
};

TEST_F(SurfaceMesh, TheElementTraverserVisitsEveryElementOnce) {
  OvBrMesh2d mesh = meshOf(cuboid(2, 3, 4));
  OvBrMesh2dData* d = recordOf(mesh);
  // elementStarts has a closing entry equal to the number of points, hence one entry more than
  // there are elements.
  const int k = d->elementStarts.length() - 1;
  OvBrMesh2dElement2dTraverser elements;
  ASSERT_EQ(elements.setMesh(mesh), OvBr::eOk);
  std::set<int> seen;
  int steps = 0;
  // The bound on steps ends the loop at k + 1 if done() is never reported, so a faulty walk fails
  // the count below and doesn't hang.
  for (; !elements.done() && steps <= k; ++steps) {
    OvBrElement2d element;
    ASSERT_EQ(elements.getElement(element), OvBr::eOk);
    OvBrElement2dData* r = nullptr;
    ASSERT_EQ(element.get(r), OvBr::eOk);
    seen.insert(r->elementIndex);
    ASSERT_EQ(elements.next(), OvBr::eOk);
  }
  EXPECT_EQ(steps, k);
  // k steps that saw k different indices mean that no element was skipped or repeated.
  EXPECT_EQ(static_cast<int>(seen.size()), k);
  EXPECT_TRUE(elements.done());
  ASSERT_EQ(elements.restart(), OvBr::eOk);
  EXPECT_FALSE(elements.done());
  OvBrMesh2d back;
  ASSERT_EQ(elements.getMesh(back), OvBr::eOk);
  EXPECT_TRUE(back.isEqualTo(&mesh));
  EXPECT_EQ(OvBrTraverser::cast(&elements), &elements);
  EXPECT_EQ(OvBrEntity::cast(&elements), nullptr);
  EXPECT_EQ(OvBrMeshEntity::cast(&elements), nullptr);
}

TEST_F(SurfaceMesh, TheNodeTraverserGivesEachNodesPointNormalAndParameters) {
  OvBrMesh2d mesh = meshOf(cylinder(4, 2));
  OvBrMesh2dData* d = recordOf(mesh);
  OvBrMesh2dElement2dTraverser elements;
  ASSERT_EQ(elements.setMesh(mesh), OvBr::eOk);
  // Three steps from element 0 reach element 3, whose nodes are then walked. Starting away from 0
  // shows that the offset into the arrays is applied.
  for (int e = 0; e < 3; ++e) elements.next();
  OvBrElement2dNodeTraverser nodes;
  ASSERT_EQ(nodes.setElement(elements), OvBr::eOk);
  const int first = d->elementStarts[3], count = d->elementStarts[4] - first;
  int visited = 0;
  for (; !nodes.done() && visited <= count; ++visited) {
    OvBrNode node;
    ASSERT_EQ(nodes.getNode(node), OvBr::eOk);
    OvGePoint3d p;
    ASSERT_EQ(node.getPoint(p), OvBr::eOk);
    EXPECT_EQ(p, d->points[first + visited]);
    OvGeVector3d n;
    ASSERT_EQ(nodes.getSurfaceNormal(n), OvBr::eOk);
    EXPECT_EQ(n, d->normals[first + visited]);
    OvGePoint2d uv;
    ASSERT_EQ(nodes.getParamPoint(uv), OvBr::eOk);
    EXPECT_EQ(uv, d->paramPoints[first + visited]);
    nodes.next();
  }
  EXPECT_EQ(visited, count);
  OvBrElement2d element;
  ASSERT_EQ(nodes.getElement(element), OvBr::eOk);
  OvBrElement2d third = elementAt(d, 3);
  EXPECT_TRUE(element.isEqualTo(&third));
  // Positioned at a node of the element, the walk starts there.
  ASSERT_EQ(nodes.setNode(nodeAt(d, first + 1)), OvBr::eOk);
  OvBrNode node;
  nodes.getNode(node);
  OvGePoint3d p;
  node.getPoint(p);
  EXPECT_EQ(p, d->points[first + 1]);
  // This index is the first node of element 5, well outside the run that belongs to element 3.
  EXPECT_EQ(nodes.setNode(nodeAt(d, d->elementStarts[5])), OvBr::eInvalidInput) << "a node of another element";
}

TEST_F(SurfaceMesh, AnElementsNormalComesFromItsMostPerpendicularEdges) {
  OvBrMesh2d mesh = meshOf(cuboid(2, 2, 2));
  OvBrMesh2dData* real = recordOf(mesh);
  // The normal is the cross product of two unit edge vectors, taken from the pair whose dot
  // product is nearest zero. For the quad, nodes 0, 1 and 2 give e0 = x and e1 = y, so e0 × e1 =
  // z.
  struct Case {
    const char* name;
    std::vector<OvGePoint3d> nodes;
    OvBr::ErrorStatus status;
    // Compared only when the status is eOk, and in length as well as direction: the equilateral
    // case expects 0.866, the sine of the angle between its edges, not 1.
    OvGeVector3d normal;
  } cases[] = {
      // e0 = x, e1 = (-1, 1)/√2, e2 = -y: e2 · e0 = 0 is the most perpendicular pair, e2 × e0 = z.
      {"right angle at p0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, OvBr::eOk, {0, 0, 1}},
      // e0 = (1, 1)/√2, e1 = -x, e2 = -y: e1 × e2 = z.
      {"right angle at p2", {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, OvBr::eOk, {0, 0, 1}},
      // All three pairs alike: the first, e0 × e1, unnormalised.
      {"equilateral", {{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(3.0) / 2, 0}}, OvBr::eOk, {0, 0, std::sqrt(3.0) / 2}},
      {"clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, OvBr::eOk, {0, 0, -1}},
      {"quad uses nodes 0, 1, 2", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, OvBr::eOk, {0, 0, 1}},
      {"collinear", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, OvBr::eMissingGeometry, {}},
      {"two equal points", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, OvBr::eMissingGeometry, {}},
      {"two nodes", {{0, 0, 0}, {1, 0, 0}}, OvBr::eMissingGeometry, {}},
  };
  for (const Case& c : cases) {
    auto* d = new OvBrMesh2dData();
    // The test's own reference keeps the hand-made record alive while the temporary element built
    // on it comes and goes; removeRef at the end of the pass drops it.
    d->addRef();
    // The brep data and the face are borrowed from a real mesh; only the points are invented.
    storeRecord(d->brepData, real->brepData);
    d->elementStarts.append(0);
    for (const OvGePoint3d& p : c.nodes) {
      d->points.append(p);
      // The stored normals all point to +z, while the clockwise case expects -z, which proves that
      // getNormal works from the points.
      d->normals.append(OvGeVector3d(0, 0, 1));
      d->paramPoints.append(OvGePoint2d(p.x, p.y));
      d->faces.append(real->faces[0]);
    }
    d->elementStarts.append(d->points.length());
    // A start value that no case expects, so returning eOk without writing the normal would fail.
    OvGeVector3d n(9, 9, 9);
    EXPECT_EQ(elementAt(d, 0).getNormal(n), c.status) << c.name;
    if (c.status == OvBr::eOk) {
      EXPECT_TRUE(n.isEqualTo(c.normal, OvGeTol(1e-12, 1e-12))) << c.name;
    }
    d->removeRef();
  }
}

TEST_F(SurfaceMesh, NodesAreAssociatedWithTheVertexEdgeOrFaceTheyLieOn) {
  OvBrMesh2d box = meshOf(cuboid(2, 4, 6));
  // Corners of a 2 by 4 by 6 box centred on the origin lie at ±1, ±2, ±3.
  EXPECT_EQ(associatedClass(recordOf(box), [](const OvGePoint3d& p) {
              return std::fabs(std::fabs(p.x) - 1) < 1e-9 && std::fabs(std::fabs(p.y) - 2) < 1e-9 &&
                     std::fabs(std::fabs(p.z) - 3) < 1e-9;
            }),
            OvBrVertex::desc())
      << "a box corner";
  OvBrMesh2d cyl = meshOf(cylinder(4, 2));
  // Both rims are at z = ±2 with radius 2. Points near y = 0 are left out so that a vertex closing
  // the circle there can't be the match.
  EXPECT_EQ(associatedClass(recordOf(cyl), [](const OvGePoint3d& p) {
              return std::fabs(std::fabs(p.z) - 2) < 1e-9 && std::fabs(std::hypot(p.x, p.y) - 2) < 1e-9 &&
                     std::fabs(p.y) > 0.1;
            }),
            OvBrEdge::desc())
      << "on the cylinder's circle";
  OvBrMesh2d ball = meshOf(sphere(3));
  // Stays away from the poles at z = ±3 and from the plane y = 0, where a vertex or seam edge
  // could be reported instead of the face.
  EXPECT_EQ(associatedClass(recordOf(ball), [](const OvGePoint3d& p) {
              return std::fabs(p.y) > 0.1 && std::fabs(p.z) < 2.9;
            }),
            OvBrFace::desc())
      << "inside the sphere's face";

  OvBrEntity* e = nullptr;
  ASSERT_EQ(elementAt(recordOf(ball), 0).getEntityAssociated(e), OvBr::eOk);
  EXPECT_EQ(e->isA(), OvBrFace::desc());
  EXPECT_EQ(e->getEntity(), recordOf(ball)->faces[0]);
  delete e;
  e = nullptr;
  ASSERT_EQ(ball.getEntityAssociated(e), OvBr::eOk);
  // brep_ is the sphere's here, because the sphere was meshed last.
  EXPECT_TRUE(e->isEqualTo(&brep_));
  delete e;
}

// The faceter meshes in body coordinates; a body's own transform places the
// nodes, keeps the normals unit and is undone to find what a node lies on.
TEST_F(SurfaceMesh, ABodyCarryingItsOwnTransformIsMeshedWhereItStands) {
  BODY* ball = sphere(3);
  // The scaling applies first and the translation second, which gives radius 6 about (10, 0, 0).
  // In the other order the centre would land at x = 20.
  ASSERT_TRUE(api_apply_transf(ball, Yvk::scale_transf(2) * Yvk::translate_transf(vector(10, 0, 0))).ok());
  OvBrMesh2d mesh = meshOf(ball);
  const OvBrMesh2dData* d = recordOf(mesh);
  ASSERT_GT(d->points.length(), 8);
  const OvGePoint3d centre(10, 0, 0);
  for (int i = 0; i < d->points.length(); ++i) {
    const OvGeVector3d radial = d->points[i] - centre;
    EXPECT_NEAR(radial.length(), 6, 1e-6) << "on the moved, doubled sphere";
    // Scaling by 2 must not reach the normals, which would otherwise have length 2.
    EXPECT_NEAR(d->normals[i].length(), 1, 1e-9);
    // The limit leaves room for the faceting but rejects a normal that points inwards, which would
    // be 180 degrees off.
    EXPECT_LE(d->normals[i].angleTo(radial), 15 * M_PI / 180);
  }

  BODY* box = cuboid(2, 4, 6);
  ASSERT_TRUE(api_apply_transf(box, Yvk::translate_transf(vector(5, 0, 0))).ok());
  OvBrMesh2d moved = meshOf(box);
  // Taking 5 from x undoes the move, so the corners at x = 4 and 6 are tested as ±1.
  EXPECT_EQ(associatedClass(recordOf(moved), [](const OvGePoint3d& p) {
              return std::fabs(std::fabs(p.x - 5) - 1) < 1e-9 && std::fabs(std::fabs(p.y) - 2) < 1e-9 &&
                     std::fabs(std::fabs(p.z) - 3) < 1e-9;
            }),
            OvBrVertex::desc())
      << "a corner of the moved box";
}

TEST_F(SurfaceMesh, EqualityFollowsTheMeshTheIndexAndTheNodePoint) {
  OvBrMesh2d mesh = meshOf(cuboid(2, 2, 2));
  OvBrMesh2dData* d = recordOf(mesh);
  OvBrMesh2d copy(mesh);
  EXPECT_TRUE(copy.isEqualTo(&mesh));
  // a and b are separate objects over the same record and index, so their equality can't come from
  // identity.
  OvBrElement2d a = elementAt(d, 1), b = elementAt(d, 1), c = elementAt(d, 2);
  EXPECT_TRUE(a.isEqualTo(&b));
  EXPECT_FALSE(a.isEqualTo(&c));
  EXPECT_FALSE(a.isEqualTo(&mesh));
  // Two nodes of one point (a corner shared by two elements) are equal.
  int other = -1;
  // Looks for another node at the point of node 0. One must exist, since every corner of a box
  // belongs to more than one element.
  for (int i = 1; i < d->points.length() && other < 0; ++i)
    if (d->points[i] == d->points[0]) other = i;
  ASSERT_GT(other, 0);
  OvBrNode n0 = nodeAt(d, 0), n1 = nodeAt(d, other), n2 = nodeAt(d, 1);
  EXPECT_TRUE(n0.isEqualTo(&n1));
  EXPECT_FALSE(n0.isEqualTo(&n2));
  OvBrMesh2d second;
  ASSERT_EQ(generate(second, brep_), OvBr::eOk);
  EXPECT_TRUE(second.isEqualTo(&mesh)) << "the same entity meshed again";
  EXPECT_EQ(OvBrMeshEntity::cast(&n0), &n0);
  EXPECT_EQ(OvBrEntity::cast(&n0), nullptr);
}

// The polling callback takes no arguments, so the solid to change is passed here. A null id means
// that there is nothing left to do.
OvDbObjectId gChangedDuringMeshing;
// Runs at the kernel's polls and changes the solid once: asking for the body for change marks it
// modified, though its shape stays as it was. The id is cleared only after success, so a failed
// open is tried again at the next poll and a cleared id proves that the change took place.
void changeTheSolid() {
  if (gChangedDuringMeshing.isNull()) return;
  OvDb3dSolid* solid = nullptr;
  if (ovdbOpenObject(solid, gChangedDuringMeshing, OvDb::kForWrite) != Vorn::eOK) return;
  BODY* body = nullptr;
  solid->bodyForChange(body);
  solid->close();
  gChangedDuringMeshing = OvDbObjectId();
}

TEST_F(SurfaceMesh, AChangedSolidIsSeenAtLevelZeroAndAChangeDuringMeshingIsReadAgain) {
  OvDbObjectId id = add(cuboid(2, 2, 2));
  OvBrBrep brep;
  ASSERT_EQ(brep.set(path(id)), OvBr::eOk);
  OvBrMesh2d mesh;
  ASSERT_EQ(generate(mesh, brep), OvBr::eOk);
  OvBrNode node = nodeAt(recordOf(mesh), 0);
  EXPECT_FALSE(node.brepChanged());
  modify(id);
  EXPECT_TRUE(node.brepChanged());
  EXPECT_TRUE(mesh.brepChanged());
  OvBrEntity* e = nullptr;
  EXPECT_EQ(node.getEntityAssociated(e), OvBr::eBrepChanged);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(generate(mesh, brep), OvBr::eInvalidInput) << "a changed entity is not meshed";
  // Lifting validation on this one node lets it answer although its solid has changed; the mesh
  // and the brep keep their own levels.
  const OvBr::ValidationLevel skip = OvBr::kNoValidation;
  ASSERT_EQ(node.setValidationLevel(&skip), OvBr::eOk);
  ASSERT_EQ(node.getEntityAssociated(e), OvBr::eOk) << "no check at level 1";
  delete e;

  // The solid changes while it is meshed: the mesh reads its counter again.
  OvBrBrep fresh;
  // The older brep has been refused as changed, so a new one is set from the same path.
  ASSERT_EQ(fresh.set(path(id)), OvBr::eOk);
  // The id is set before the callback is registered, and the callback is removed straight after
  // meshing so that no later mesh triggers it. The callback is reached through the checker that
  // MeshTest::SetUp installs.
  gChangedDuringMeshing = id;
  api_register_progress_polling_callback(changeTheSolid);
  OvBrMesh2d during;
  EXPECT_EQ(generate(during, fresh), OvBr::eOk);
  api_remove_progress_polling_callback(changeTheSolid);
  EXPECT_TRUE(gChangedDuringMeshing.isNull()) << "the solid was changed";
  // Had the mesh kept the counter from before the callback's change, it would report itself as
  // changed at once.
  EXPECT_FALSE(during.brepChanged());
  e = nullptr;
  EXPECT_EQ(nodeAt(recordOf(during), 0).getEntityAssociated(e), OvBr::eOk);
  delete e;
}

TEST_F(SurfaceMesh, BadInputGivesTheStatusAndNoCrash) {
  OvBrMesh2d empty;
  OvBrElement2d noElement;
  OvBrNode noNode;
  OvBrMesh2dData* d = nullptr;
  EXPECT_EQ(empty.get(d), OvBr::eNullObject);
  EXPECT_EQ(empty.set(nullptr), OvBr::eInvalidInput);
  OvGePoint3d p;
  EXPECT_EQ(noNode.getPoint(p), OvBr::eNullObject);
  OvGeVector3d n;
  EXPECT_EQ(noElement.getNormal(n), OvBr::eNullObject);
  OvBrEntity* e = nullptr;
  EXPECT_EQ(noNode.getEntityAssociated(e), OvBr::eNullObject);
  EXPECT_TRUE(empty.isNull());
  // A null mesh equals nothing, not even itself.
  EXPECT_FALSE(empty.isEqualTo(&empty));

  OvBrMesh2dElement2dTraverser elements;
  EXPECT_EQ(elements.setMesh(empty), OvBr::eInvalidInput);
  EXPECT_TRUE(elements.isNull());
  EXPECT_TRUE(elements.done());
  EXPECT_EQ(elements.getElement(noElement), OvBr::eNullObject);
  EXPECT_EQ(elements.next(), OvBr::eNullObject);
  EXPECT_EQ(elements.setElement(noElement), OvBr::eNullObject);
  EXPECT_EQ(elements.setMeshAndElement(noElement), OvBr::eInvalidInput);
  OvBrElement2dNodeTraverser nodes;
  EXPECT_EQ(nodes.setElement(noElement), OvBr::eInvalidInput);
  // A null traverser gives a different status from the null element on the line before.
  EXPECT_EQ(nodes.setElement(elements), OvBr::eNullObject);
  EXPECT_EQ(nodes.getSurfaceNormal(n), OvBr::eNullObject);
  OvBrTraverserData* data = nullptr;
  EXPECT_EQ(elements.get(data), OvBr::eNotApplicable);

  // An element of another mesh does not position a traverser.
  OvBrMesh2d one = meshOf(cuboid(1, 1, 1));
  OvBrMesh2d two = meshOf(cuboid(1, 1, 1));
  ASSERT_EQ(elements.setMesh(one), OvBr::eOk);
  // The two boxes have the same size but are different bodies, so equal geometry doesn't make an
  // element belong to the mesh.
  EXPECT_EQ(elements.setElement(elementAt(recordOf(two), 0)), OvBr::eInvalidInput);
  // Accepted, because this call takes the mesh from the element too and so replaces mesh one by
  // mesh two.
  ASSERT_EQ(elements.setMeshAndElement(elementAt(recordOf(two), 2)), OvBr::eOk);
  OvBrElement2d current;
  ASSERT_EQ(elements.getElement(current), OvBr::eOk);
  OvBrElement2d expected = elementAt(recordOf(two), 2);
  EXPECT_TRUE(current.isEqualTo(&expected));
}

}  // namespace
