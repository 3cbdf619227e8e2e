// Face meshing over the faceter: the refinement a control gives, user
// breaks, kernel settings put back, and meshes checked against the analytic
// surfaces (areas, points, normals, parameters).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "kernel/faceter.h"
#include "kernel/surfaces.h"
#include "kernel/topology.h"
#include "standin/kernel/display/testing_faceter.h"
#include "topowalk/kernelside/acis_mesh.h"
#include "topowalk/tests/mesh_test_fixture.h"

namespace {

using namespace topowalk;

// Runs mesh generation on simple solids and compares the node arrays it fills with exact geometry.
// A control is first turned into a refinement, which is made the kernel default together with a
// mesh manager; the faceter then runs, and its polygons are collected face by face into one record
// of points, normals, parameters, owning faces and element starts. Those kernel settings are
// global, so the tests also check that they are put back after success, a user break or a failed
// call. The last test calls the collecting step directly with handmade polygons to reach its error
// paths.
class FaceMeshing : public MeshTest {};

// The refinement a control turns into, read back from the refinement itself.
TEST_F(FaceMeshing, ControlsBecomeTheRefinementsSettings) {
  BODY* box = loose(cuboid(100, 50, 20));
  struct Case {
    // Printed with each failed expectation, since all the rows run through the same lines.
    const char* name;
    // Filled by position: subdivisions, spacing, angle in radians, distance, aspect ratio, shape.
    // A zero leaves that setting at its default, which is why {} and the shape rows share most of
    // their expected values.
    MeshControlValues control;
    // Stays at 512 for a subdivision count of 0 or 1, and drops to 6 when 512 subdivisions are
    // asked for.
    int maxGridLines;
    // The normal tolerance is in degrees while the control's angle is in radians: pi/12 gives 15,
    // and 0.1 gives about 5.73. The surface tolerance of 5.0 is 5% of the box's largest extent,
    // 100. Spacing on its own sets the edge length and turns the surface tolerance to -1.
    double normalTol, surfaceTol, edgeLength, aspect;
    // Shape 5 expects 7 and 8, the values seeded below, so it shows that the modes are left alone;
    // the other rows must overwrite them.
    int gridMode, triangMode;
  } cases[] = {
      {"default", {}, 512, 15, 5.0, 0, 0, 1, 3},
      {"512 subdivisions", {512, 0, 0, 0, 0, 0}, 6, 15, 5.0, 0, 0, 1, 3},
      {"one subdivision", {1, 0, 0, 0, 0, 0}, 512, 15, 5.0, 0, 0, 1, 3},
      {"angle pi/12", {0, 0, M_PI / 12, 0, 0, 0}, 512, 15, 5.0, 0, 0, 1, 3},
      {"angle 0.1", {0, 0, 0.1, 0, 0, 0}, 512, 0.1 * 180 / M_PI, 5.0, 0, 0, 1, 3},
      {"distance", {0, 0, 0, 0.25, 0, 0}, 512, 15, 0.25, 0, 0, 1, 3},
      {"spacing only", {0, 4, 0, 0, 0, 0}, 512, 15, -1, 4, 0, 1, 3},
      {"aspect", {0, 0, 0, 0, 3, 0}, 512, 15, 5.0, 0, 3, 1, 3},
      {"shape 1", {0, 0, 0, 0, 0, 1}, 512, 15, 5.0, 0, 0, 0, 0},
      {"shape 2", {0, 0, 0, 0, 0, 2}, 512, 15, 5.0, 0, 0, 1, 0},
      {"shape 3", {0, 0, 0, 0, 0, 3}, 512, 15, 5.0, 0, 0, 1, 1},
      {"shape 5", {0, 0, 0, 0, 0, 5}, 512, 15, 5.0, 0, 0, 7, 8},
  };
  for (const Case& c : cases) {
    REFINEMENT* r = nullptr;
    ASSERT_TRUE(api_create_refinement(r).ok());
    // The test holds its own reference, so the refinement outlives the clearing of the default at
    // the end of the pass and can still be read before that.
    r->add_ref();
    r->set_grid_mode(7);  // as the refinement was before: shape 5 leaves it
    r->set_triang_mode(8);
    // Nonzero seeds for two settings that no control carries. They must read 0 afterwards, which
    // shows that applying a control resets old values and doesn't only write the ones it was
    // given.
    r->set_min_u_grid_lines(9);
    r->set_flatness_tol(2);
    MESH_MANAGER manager;
    VERTEX_TEMPLATE* t = nullptr;
    ASSERT_TRUE(api_create_vertex_template(0, nullptr, t).ok());
    t->add_ref();
    // Returns 0 on success. Besides filling the refinement, the call installs the manager and the
    // refinement in the kernel, as the checks at the end of the loop show.
    ASSERT_EQ(acisApplyMeshControl(c.control, box, &manager, r, t), 0) << c.name;
    EXPECT_EQ(r->get_max_grid_lines(), c.maxGridLines) << c.name;
    // Compared with a tolerance because the value goes through a conversion from radians; the
    // settings that are copied or fixed are compared exactly.
    EXPECT_NEAR(r->get_normal_tol(), c.normalTol, 1e-12) << c.name;
    EXPECT_NEAR(r->get_surface_tol(), c.surfaceTol, 1e-12) << c.name;
    EXPECT_EQ(r->get_max_edge_length(), c.edgeLength) << c.name;
    EXPECT_EQ(r->get_grid_aspect_ratio(), c.aspect) << c.name;
    EXPECT_EQ(r->get_grid_mode(), c.gridMode) << c.name;
    EXPECT_EQ(r->get_triang_mode(), c.triangMode) << c.name;
    EXPECT_EQ(r->get_min_u_grid_lines(), 0) << c.name;
    EXPECT_EQ(r->get_flatness_tol(), 0) << c.name;
    MESH_MANAGER* current = nullptr;
    REFINEMENT* def = nullptr;
    api_get_mesh_manager(current);
    api_get_default_refinement(def);
    EXPECT_EQ(current, &manager);
    EXPECT_EQ(def, r);
    // The manager is a local of this pass, so the kernel must let go of it before the scope ends,
    // or it would be left with a dangling pointer. The defaults are cleared before the test drops
    // its own references.
    api_set_mesh_manager(nullptr);
    api_set_default_refinement(nullptr);
    api_set_default_vertex_template(nullptr);
    r->remove_ref();
    t->remove_ref();
  }
  EXPECT_EQ(acisApplyMeshControl({}, nullptr, nullptr, nullptr, nullptr), 3020) << "the box needs an entity";
}

TEST_F(FaceMeshing, TheFaceterRunsWithTheControlsRefinement) {
  OvBrBrep brep = brepOf(cuboid(100, 50, 20));
  OvBrMesh2d mesh;
  ASSERT_EQ(generate(mesh, brep), OvBr::eOk);
  // The record of the latest faceter run tells which refinement was in force while it ran, which
  // can't be read from the kernel afterwards because the defaults are cleared by then.
  const auto run = standin::kernel::test::last_facet_run();
  EXPECT_TRUE(run.had_refinement);
  EXPECT_EQ(run.max_grid_lines, 512);
  EXPECT_EQ(run.normal_tol, 15);
  // 5% of the largest extent: 0.05 * 100 = 5.
  EXPECT_EQ(run.surface_tol, 5.0);
  EXPECT_EQ(run.faces, 6);
}

TEST_F(FaceMeshing, AUserBreakOnTheTenthPollGives180AndPutsTheSettingsBack) {
  BODY* body = cuboid(10, 10, 10);
  OvBrBrep brep = brepOf(body);
  // Stands for a manager the caller had installed before meshing. The generation puts its own in
  // place for the run and must bring this one back.
  MESH_MANAGER before;
  REFINEMENT* own = nullptr;
  VERTEX_TEMPLATE* tmpl = nullptr;
  ASSERT_TRUE(api_create_refinement(own).ok());
  ASSERT_TRUE(api_create_vertex_template(0, nullptr, tmpl).ok());
  ASSERT_TRUE(api_set_mesh_manager(&before).ok());
  // The same refinement is attached to the body and, further down, made the default. After the run
  // the two places differ: the attachment must survive, the default must be empty.
  ASSERT_TRUE(api_set_entity_refinement(body, own).ok());
  ASSERT_TRUE(api_set_body_vertex_template(body, tmpl).ok());
  ASSERT_TRUE(api_set_default_refinement(own).ok());

  // The counter runs on across calls, so only the difference over this generation is checked.
  const int queries = standin::host::test::userBreakQueryCount();
  standin::host::test::answerUserBreak(true);
  OvBrMesh2d mesh;
  EXPECT_EQ(generate(mesh, brep), OvBr::eUserBreak);
  EXPECT_EQ(standin::host::test::userBreakQueryCount() - queries, 1) << "asked once, on the tenth poll";
  EXPECT_TRUE(acisMeshUserBreak());

  MESH_MANAGER* m = nullptr;
  REFINEMENT* r = nullptr;
  VERTEX_TEMPLATE* t = nullptr;
  // The settings are compared by pointer: the caller's own objects must be back, not copies with
  // equal values.
  ASSERT_TRUE(api_get_mesh_manager(m).ok());
  EXPECT_EQ(m, &before);
  ASSERT_TRUE(api_get_entity_refinement(body, r).ok());
  EXPECT_EQ(r, own);
  ASSERT_TRUE(api_get_body_vertex_template(body, t).ok());
  EXPECT_EQ(t, tmpl);
  // The defaults end as none, as after every generation.
  ASSERT_TRUE(api_get_default_refinement(r).ok());
  EXPECT_EQ(r, nullptr);
  ASSERT_TRUE(api_get_default_vertex_template(t).ok());
  EXPECT_EQ(t, nullptr);
  // The body still holds the refinement and the default is no longer set, so one reference is
  // left. A higher count would mean that the interrupted run had kept one.
  EXPECT_EQ(own->use_count(), 1);

  // The same mesh object and body must work again after a break, and a completed run must clear
  // the break flag left by the one before.
  standin::host::test::answerUserBreak(false);
  EXPECT_EQ(generate(mesh, brep), OvBr::eOk);
  EXPECT_FALSE(acisMeshUserBreak());
  // The manager is a local of this test, so it is taken out of the kernel before it goes out of
  // scope; the body's settings are detached before the fixture tears down.
  api_set_mesh_manager(nullptr);
  api_set_entity_refinement(body, nullptr);
  api_set_body_vertex_template(body, nullptr);
}

TEST_F(FaceMeshing, BoxElementsTileEachFaceAndLieOnItsPlane) {
  // Three different values, so that a node placed on the wrong pair of faces gives a wrong
  // distance.
  const double a = 3, b = 4, c = 5;  // half extents
  OvBrBrep brep = brepOf(cuboid(2 * a, 2 * b, 2 * c));
  OvBrMesh2d mesh;
  ASSERT_EQ(generate(mesh, brep), OvBr::eOk);
  const OvBrMesh2dData* d = recordOf(mesh);
  ASSERT_NE(d, nullptr);
  // The array holds one entry more than there are elements. A quad followed by a triangle would
  // read 0, 4, 7: two elements, seven nodes.
  const int elements = d->elementStarts.length() - 1;
  ASSERT_GT(elements, 0);
  EXPECT_EQ(d->elementStarts.first(), 0);
  EXPECT_EQ(d->elementStarts.last(), d->points.length()) << "the last entry closes the last element";
  // Normals, parameters and faces run parallel to the points: index i means the same node in all
  // four. Nodes are stored per element, so a corner shared by two elements appears twice.
  EXPECT_EQ(d->normals.length(), d->points.length());
  EXPECT_EQ(d->paramPoints.length(), d->points.length());
  EXPECT_EQ(d->faces.length(), d->points.length());
  std::map<ENTITY*, double> areas;
  for (int e = 0; e < elements; ++e) {
    const int first = d->elementStarts[e];
    for (int i = first; i < d->elementStarts[e + 1]; ++i) {
      EXPECT_EQ(d->faces[i], d->faces[first]) << "every node of an element lies on its face";
      // The node's own face: its surface at the node's parameters is the node.
      const surface& own = static_cast<FACE*>(d->faces[i])->geometry()->equation();
      // Evaluating the surface at the stored parameters must lead back to the stored point, which
      // ties the two arrays together.
      const position at = own.eval_position(par_pos(d->paramPoints[i].x, d->paramPoints[i].y));
      EXPECT_LT((OvGePoint3d(at.x(), at.y(), at.z()) - d->points[i]).length(), 1e-9);
      // The face's plane: the normal's axis fixes the coordinate.
      const OvGeVector3d& n = d->normals[i];
      const OvGePoint3d& p = d->points[i];
      EXPECT_NEAR(n.length(), 1, 1e-12);
      // A box normal lies along one axis, so a single component is near 1 in size and 0.5
      // separates it clearly from the others.
      const double half = std::fabs(n.x) > 0.5 ? a : std::fabs(n.y) > 0.5 ? b : c;
      // Multiplying by the normal's component removes the side's sign and tests the direction too:
      // at x = -3 an outward normal of -1 gives +3, an inward one gives -3 and fails.
      const double along = std::fabs(n.x) > 0.5 ? p.x * n.x : std::fabs(n.y) > 0.5 ? p.y * n.y : p.z * n.z;
      EXPECT_NEAR(along, half, 1e-9) << "outward unit normal on the face's plane";
    }
    // Summed per face, so gaps or overlaps between elements show up as a wrong total.
    areas[d->faces[first]] += elementArea(d, e);
  }
  ASSERT_EQ(areas.size(), 6u);
  // A multiset, because opposite faces have equal areas: 48, 80 and 60, each twice. The exact
  // areas are whole numbers, so the rounding below loses nothing once the 1e-9 check has passed.
  std::multiset<long> found, expected = {long(4 * a * b), long(4 * a * b), long(4 * b * c), long(4 * b * c),
                                         long(4 * a * c), long(4 * a * c)};
  for (const auto& [face, area] : areas) {
    EXPECT_NEAR(area, std::round(area), 1e-9);
    found.insert(std::lround(area));
  }
  EXPECT_EQ(found, expected);
}

TEST_F(FaceMeshing, CylinderSideAreaNodesNormalsAndParametersMatchTheSurface) {
  const double r = 5, h = 12;
  OvBrBrep brep = brepOf(cylinder(h, r));
  OvBrMesh2d mesh;
  ASSERT_EQ(generate(mesh, brep), OvBr::eOk);
  const OvBrMesh2dData* d = recordOf(mesh);
  // With r = 5 this is 0.5, so the area check at the end allows a relative error of 0.5 / 5 = 0.1.
  const double delta = 0.05 * 2 * r;  // the default surface tolerance: 5% of the largest extent
  const double normalTol = 15 * M_PI / 180;
  double side = 0;
  // Written as e + 1 < length so that an empty array gives no pass; the area check then fails on a
  // side of 0.
  for (int e = 0; e + 1 < d->elementStarts.length(); ++e) {
    const int first = d->elementStarts[e];
    FACE* face = static_cast<FACE*>(d->faces[first]);
    const surface& s = face->geometry()->equation();
    // Side normals have a z near 0 and end normals a z near 1 or -1. The first node decides for
    // the whole element, since an element belongs to one face.
    const bool onSide = std::fabs(d->normals[first].z) < 0.5;
    for (int i = first; i < d->elementStarts[e + 1]; ++i) {
      const OvGePoint3d& p = d->points[i];
      const OvGeVector3d& n = d->normals[i];
      if (onSide) {
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-7) << "on the cylinder";
        // The height is dropped, which leaves the exact outward direction of the cylinder at this
        // node.
        const OvGeVector3d radial = OvGeVector3d(p.x, p.y, 0).normal();
        EXPECT_LE(n.angleTo(radial), normalTol) << "outward radial normal";
      } else {
        EXPECT_NEAR(std::fabs(p.z), h / 2, 1e-9) << "on an end";
        // Dividing by |z| leaves the sign of the end: the top must have normal +1, the bottom -1.
        EXPECT_NEAR(n.z * p.z / std::fabs(p.z), 1, 1e-12);
      }
      const position at = s.eval_position(par_pos(d->paramPoints[i].x, d->paramPoints[i].y));
      EXPECT_NEAR((OvGePoint3d(at.x(), at.y(), at.z()) - p).length(), 0, 1e-7) << "parameters give the node";
    }
    if (onSide) side += elementArea(d, e);
  }
  const double exact = 2 * M_PI * r * h;
  // The nodes lie on the cylinder and the facets are flat chords between them, so the meshed side
  // must be smaller than 2 * pi * 5 * 12, about 377, but by no more than a tenth.
  EXPECT_LT(side, exact);
  EXPECT_NEAR(side / exact, 1, delta / r);
}

TEST_F(FaceMeshing, SphereNodesLieOnTheSphere) {
  const double r = 7;
  OvBrBrep brep = brepOf(sphere(r));
  OvBrMesh2d mesh;
  ASSERT_EQ(generate(mesh, brep), OvBr::eOk);
  const OvBrMesh2dData* d = recordOf(mesh);
  // Keeps the loop from passing on an empty mesh, and asks for more nodes than a mere box around
  // the centre would have.
  ASSERT_GT(d->points.length(), 8);
  for (int i = 0; i < d->points.length(); ++i) {
    // The sphere is centred at the origin, so a node's position vector is also its outward
    // direction. Its length doesn't matter to the angle.
    const OvGeVector3d radial = d->points[i].asVector();
    EXPECT_NEAR(radial.length(), r, 1e-7);
    EXPECT_LE(d->normals[i].angleTo(radial), 15 * M_PI / 180) << "within the normal tolerance";
  }
}

TEST_F(FaceMeshing, AScaledInsertMovesPointsAndScalesNormals) {
  OvDbObjectIdArray inserts;
  inserts.append(addInsert(OvGePoint3d(100, 0, 0), 0, OvGeScale3d(2)));
  OvBrBrep placed = brepOf(cuboid(2, 2, 2), inserts);
  OvBrMesh2d mesh;
  ASSERT_EQ(generate(mesh, placed), OvBr::eOk);
  const OvBrMesh2dData* d = recordOf(mesh);
  ASSERT_GT(d->points.length(), 0);
  for (int i = 0; i < d->points.length(); ++i) {
    const OvGePoint3d& p = d->points[i];
    // The largest coordinate distance from the centre is constant over a cube's surface. The
    // cube's half extent of 1 becomes 2 under the insert, so x runs from 98 to 102.
    EXPECT_NEAR(std::max({std::fabs(p.x - 100), std::fabs(p.y), std::fabs(p.z)}), 2, 1e-9) << "on the doubled box";
    // Normals go through the insert's transform without being made unit again; code that needs
    // unit normals under a scaled insert must normalise them.
    EXPECT_NEAR(d->normals[i].length(), 2, 1e-12) << "the normal keeps the insert's scale";
  }
}

TEST_F(FaceMeshing, ComplexesShellsAndFacesAreMeshedButNotLoopsEdgesOrVertices) {
  OvDbObjectId id = add(cuboid(2, 3, 4));
  OvBrBrep brep;
  ASSERT_EQ(brep.set(path(id)), OvBr::eOk);
  OvBrBrepComplexTraverser complexes;
  ASSERT_EQ(complexes.setBrep(brep), OvBr::eOk);
  OvBrComplex complex;
  ASSERT_EQ(complexes.getComplex(complex), OvBr::eOk);
  OvBrComplexShellTraverser shells;
  ASSERT_EQ(shells.setComplex(complex), OvBr::eOk);
  OvBrShell shell;
  ASSERT_EQ(shells.getShell(shell), OvBr::eOk);
  OvBrFace face;
  ASSERT_EQ(face.set(path(id, OvDb::kFaceSubentType, 1)), OvBr::eOk);
  struct Case {
    const OvBrEntity* entity;
    size_t faces;
  } cases[] = {{&complex, 6}, {&shell, 6}, {&face, 1}};
  for (const Case& c : cases) {
    OvBrMesh2d mesh;
    ASSERT_EQ(generate(mesh, *c.entity), OvBr::eOk);
    const OvBrMesh2dData* d = recordOf(mesh);
    // Nodes repeat their face, so the set reduces them to the distinct faces that were meshed.
    std::set<ENTITY*> faces(d->faces.begin(), d->faces.end());
    EXPECT_EQ(faces.size(), c.faces);
    // The mesh hands out a new entity object, which the caller has to delete.
    OvBrEntity* associated = nullptr;
    ASSERT_EQ(mesh.getEntityAssociated(associated), OvBr::eOk);
    EXPECT_EQ(associated->isA(), c.entity->isA());
    EXPECT_TRUE(associated->isEqualTo(c.entity));
    delete associated;
  }

  OvBrMesh2d mesh;
  ASSERT_EQ(generate(mesh, face), OvBr::eOk);
  // Kept to compare by address: a refused entity must be turned away before the mesh's record is
  // replaced.
  const OvBrMesh2dData* before = recordOf(mesh);
  OvBrEdge edge;
  ASSERT_EQ(edge.set(path(id, OvDb::kEdgeSubentType, 1)), OvBr::eOk);
  OvBrVertex vertex;
  ASSERT_EQ(vertex.set(path(id, OvDb::kVertexSubentType, 1)), OvBr::eOk);
  OvBrFaceLoopTraverser loops;
  ASSERT_EQ(loops.setFace(face), OvBr::eOk);
  OvBrLoop loop;
  ASSERT_EQ(loops.getLoop(loop), OvBr::eOk);
  // The element type is spelled out because an edge, a vertex and a loop pointer give no common
  // type to deduce.
  for (const OvBrEntity* e : std::initializer_list<const OvBrEntity*>{&edge, &vertex, &loop})
    EXPECT_EQ(generate(mesh, *e), OvBr::eUnsuitableTopology);
  EXPECT_EQ(recordOf(mesh), before) << "a refused entity leaves the mesh as it was";
}

TEST_F(FaceMeshing, BadFiltersAndKernelFailuresGiveTheirStatus) {
  OvBrBrep brep = brepOf(cuboid(2, 2, 2));
  OvBrMesh2d mesh;
  EXPECT_EQ(mesh.generate(OvBrMesh2dFilter()), OvBr::eInvalidInput) << "no entity";
  OvBrFace unbound;
  EXPECT_EQ(generate(mesh, unbound), OvBr::eNullObject);
  EXPECT_TRUE(mesh.isNull());

  struct Case {
    // The kernel call made to fail during the next generation. The rows cover steps before, during
    // and after the settings are changed, and each has to unwind to the same state.
    const char* function;
    OvBr::ErrorStatus status;
  } cases[] = {
      {"api_create_refinement", OvBr::eOutOfMemory},
      {"api_create_vertex_template", OvBr::eOutOfMemory},
      {"api_get_mesh_manager", OvBr::eMissingImplementation},
      {"api_get_entity_refinement", OvBr::eMissingImplementation},
      {"api_set_default_refinement", OvBr::eMissingImplementation},
      {"api_facet_entity", OvBr::eGeneralFailure},
  };
  for (const Case& c : cases) {
    standin::kernel::test::fail_next_call(c.function, 1);
    EXPECT_EQ(generate(mesh, brep), c.status) << c.function;
    // A non-null marker that is not dereferenced; it makes sure the null seen next was written by
    // the getter and isn't just the starting value.
    MESH_MANAGER* m = reinterpret_cast<MESH_MANAGER*>(1);
    api_get_mesh_manager(m);
    EXPECT_EQ(m, nullptr) << c.function << ": the manager is put back";
  }
  // A failed meshing keeps its new, empty record in place of the old one.
  ASSERT_EQ(generate(mesh, brep), OvBr::eOk);
  // Shows that the mesh holds data before the failure, so the null afterwards comes from the
  // failed run. A refused topology, by contrast, leaves the old record in place.
  EXPECT_FALSE(mesh.isNull());
  standin::kernel::test::fail_next_call("api_facet_entity", 1);
  EXPECT_EQ(generate(mesh, brep), OvBr::eGeneralFailure);
  EXPECT_TRUE(mesh.isNull());
}

TEST_F(FaceMeshing, APolygonMissingDataAddsNoNodesOfIt) {
  OvBrBrep brep = brepOf(cuboid(2, 2, 2));
  OvBrBrepData* record = nullptr;
  ASSERT_EQ(brep.get(record), OvBr::eOk);
  FACE* face = static_cast<BODY*>(record->entity)->lump()->shell()->first_face();
  VERTEX_TEMPLATE* tmpl = nullptr;
  // The surface parameters are among the requested tokens, which makes a vertex without them
  // incomplete.
  const int tokens[] = {0, 1, kSurfaceParametersToken};
  ASSERT_TRUE(api_create_vertex_template(3, tokens, tmpl).ok());
  tmpl->add_ref();
  // The points all lie on one line: collecting looks at which data a vertex has, and only the
  // counts are checked here.
  auto vertex = [](double x, bool uv) {
    POLYGON_VERTEX v(position(x, 0, 0));
    v.set_normal(unit_vector(0, 0, 1));
    if (uv) v.set_parameters(par_pos(x, 0));
    return v;
  };
  struct Case {
    const char* name;
    // The inner lists also set the size of each polygon, so {true, true} is a polygon of two
    // vertices.
    std::vector<std::vector<bool>> polygons;  // per vertex: has parameters
    // Polygons are taken in order until one fails. Complete ones of 3 and 4 vertices give 7 nodes
    // and 2 elements; if the second fails, the first one's 3 nodes stay; if the first fails, the
    // good second one isn't reached.
    int status, nodes, elements;
  } cases[] = {
      {"complete", {{true, true, true}, {true, true, true, true}}, 0, 7, 2},
      {"second lacks parameters", {{true, true, true}, {true, true, false}}, 5, 3, 1},
      {"first lacks parameters", {{true, false, true}, {true, true, true}}, 5, 0, 0},
      {"two vertices", {{true, true}}, 153, 0, 0},
  };
  for (const Case& c : cases) {
    POLYGON_POINT_MESH mesh;
    for (const auto& polygon : c.polygons) {
      auto* p = new POLYGON();
      for (size_t i = 0; i < polygon.size(); ++i) p->add_vertex(vertex(double(i), polygon[i]));
      mesh.add_polygon(p);
    }
    OvBrMesh2dData data;
    storeRecord(data.brepData, record);
    int faces = 0;
    int32_t offset = 0;
    EXPECT_EQ(acisCollectFaceMesh(face, &mesh, tmpl, faces, offset, &data), c.status) << c.name;
    // The face is counted even when one of its polygons is refused.
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(data.points.length(), c.nodes) << c.name;
    EXPECT_EQ(data.normals.length(), c.nodes) << c.name;
    EXPECT_EQ(data.paramPoints.length(), c.nodes) << c.name;
    EXPECT_EQ(data.faces.length(), c.nodes) << c.name;
    // One start per element and no closing entry, unlike the record of a finished generation.
    EXPECT_EQ(data.elementStarts.length(), c.elements) << c.name;
    // The offset counts the nodes stored so far, so that the next face's elements can start where
    // this one's end. A refused polygon must not advance it.
    EXPECT_EQ(offset, c.nodes) << c.name;
  }
  POLYGON_POINT_MESH empty;
  OvBrMesh2dData data;
  storeRecord(data.brepData, record);
  int faces = 0;
  int32_t offset = 0;
  EXPECT_EQ(acisCollectFaceMesh(face, &empty, tmpl, faces, offset, &data), 5) << "no polygons on a periphery face";
  // A missing mesh gives the same status as a mesh without polygons.
  EXPECT_EQ(acisCollectFaceMesh(face, nullptr, tmpl, faces, offset, &data), 5);
  tmpl->remove_ref();
}

}  // namespace
