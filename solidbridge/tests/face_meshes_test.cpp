// Faceting runs through the modeler's mesh manager: one indexed mesh per
// face under the mesh key, parameters in 0..1, boundary nodes naming their
// edges, closed seams and poles, aborted faces and user breaks.
#include <map>
#include <new>
#include <set>
#include <utility>

#include "face_meshes.h"
#include "kernel_bodies.h"
#include "solidbridge/collectors.h"
#include "solidbridge/modlreport.h"
#include "standin/kernel/display/testing_faceter.h"

namespace {

using sbtest::facetForTest;
using sbtest::meshOf;

// Runs on the kernel without starting the modeler; the user break test starts it itself. The
// helpers read meshes back through their nodes' data words and through pointer identity of shared
// nodes.
class FaceMeshes : public KernelBodiesTest {
 protected:
  BODY* torus() {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_torus(3, 1, b).ok());
    return keep(b);
  }
  // Keeps the order of getAllFaces, which the abort tests rely on when they match a face's index
  // to the count of faces meshed before it.
  static std::vector<FACE*> faces(BODY* body) {
    Darray all;
    getAllFaces(body, all, 0);
    std::vector<FACE*> out;
    for (int i = 0; i < all.count(); ++i) out.push_back(static_cast<FACE*>(all[i]));
    return out;
  }
  // Reads the entity stored in a node under token 8, the same token facetForTest puts in its
  // template. The template made here is held by one reference for the read and let go afterwards.
  // The word starts as null, so a read that stores nothing gives null.
  static ENTITY* word(polygon_vertex* v) {
    const int tokens[1] = {8};
    VERTEX_TEMPLATE* t = nullptr;
    api_create_vertex_template(1, tokens, t);
    t->add_ref();
    void* w = nullptr;
    v->get_parameter_data(t, 8, w);
    t->remove_ref();
    return static_cast<ENTITY*>(w);
  }
  // Mesh edges (by vertex identity) used by one triangle only.
  static std::vector<std::pair<polygon_vertex*, polygon_vertex*>> openEdges(INDEXED_MESH* mesh) {
    // Counts how often each pair of nodes is used as a side. Nodes are compared by address, so two
    // nodes at the same place count as different and a seam that wasn't joined shows up as open.
    std::map<std::pair<polygon_vertex*, polygon_vertex*>, int> uses;
    for (int p = 0; p < mesh->get_num_polygon(); ++p) {
      indexed_polygon* poly = mesh->get_polygon(p);
      for (int j = 0; j < poly->num_vertex(); ++j) {
        polygon_vertex* a = poly->get_vertex(j);
        // The modulo closes the polygon: in a triangle, the side from vertex 2 goes back to vertex
        // 0.
        polygon_vertex* b = poly->get_vertex((j + 1) % poly->num_vertex());
        // Neighbouring triangles run along a shared side in opposite directions, so the pair is
        // ordered to give both the same key. minmax returns references to a and b, which are
        // copied into the key while both are still alive.
        ++uses[std::minmax(a, b)];
      }
    }
    std::vector<std::pair<polygon_vertex*, polygon_vertex*>> open;
    for (auto& [e, n] : uses)
      if (n == 1) open.push_back(e);
    return open;
  }
};

TEST_F(FaceMeshes, EveryFaceOfThePrimitivesCarriesOneMeshWithUnitParametersAndEdgeNodes) {
  for (BODY* body : {box(2, 3, 4), cylinder(), sphere(), torus()}) {
    ASSERT_TRUE(facetForTest(body).ok());
    for (FACE* face : faces(body)) {
      INDEXED_MESH* mesh = meshOf(face);
      ASSERT_NE(mesh, nullptr);
      ASSERT_GT(mesh->get_num_polygon(), 0);
      Darray faceEdges;
      getAllFaceEdges(face, faceEdges, 0);
      // The model edges that bound this face. A node's word must be one of these or the face
      // itself.
      std::set<ENTITY*> edges;
      for (int i = 0; i < faceEdges.count(); ++i) edges.insert(static_cast<ENTITY*>(faceEdges[i]));
      for (int i = 0; i < mesh->get_num_vertex(); ++i) {
        polygon_vertex* v = mesh->get_vertex(i);
        EXPECT_GE(v->get_uv().u, 0.0);
        EXPECT_LE(v->get_uv().u, 1.0);
        EXPECT_GE(v->get_uv().v, 0.0);
        EXPECT_LE(v->get_uv().v, 1.0);
        ENTITY* w = word(v);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w == face || edges.count(w)) << "a node names an entity not of its face";
      }
      // Every open mesh edge runs along a model edge of the face: no open seam.
      for (auto& [a, b] : openEdges(mesh)) {
        EXPECT_TRUE(edges.count(word(a))) << "open mesh edge off the face's edges";
        EXPECT_TRUE(edges.count(word(b))) << "open mesh edge off the face's edges";
      }
      for (int p = 0; p < mesh->get_num_polygon(); ++p) EXPECT_EQ(mesh->get_polygon(p)->num_vertex(), 3);
    }
  }
}

TEST_F(FaceMeshes, ABoxHasTwelveTrianglesAndASphereIsClosed) {
  BODY* b = box(1, 1, 1);
  ASSERT_TRUE(facetForTest(b).ok());
  int triangles = 0;
  // Six faces of two triangles each.
  for (FACE* f : faces(b)) triangles += meshOf(f)->get_num_polygon();
  EXPECT_EQ(triangles, 12);

  BODY* s = sphere();
  ASSERT_TRUE(facetForTest(s).ok());
  INDEXED_MESH* mesh = meshOf(faces(s)[0]);
  // A sphere's face has no edges to end at, so each mesh side must be shared by two triangles,
  // also along the seam and at the poles.
  EXPECT_TRUE(openEdges(mesh).empty()) << "seam or pole left open";
}

TEST_F(FaceMeshes, TheNormalsComeFromTheSurfaceAndPointOutward) {
  BODY* s = sphere();
  ASSERT_TRUE(facetForTest(s).ok());
  INDEXED_MESH* mesh = meshOf(faces(s)[0]);
  for (int i = 0; i < mesh->get_num_vertex(); ++i) {
    polygon_vertex* v = mesh->get_vertex(i);
    const position& p = v->get_position();
    const unit_vector& n = v->get_normal();
    // On a unit sphere round the origin, the position is itself the outward normal, so their dot
    // product is 1. A normal pointing inward would give -1.
    EXPECT_NEAR(p.x() * n.x() + p.y() * n.y() + p.z() * n.z(), 1.0, 1e-6);
  }
  // Triangles wound outward: (b - a) x (c - a) points away from the centre.
  for (int t = 0; t < mesh->get_num_polygon(); ++t) {
    indexed_polygon* poly = mesh->get_polygon(t);
    const position a = poly->get_vertex(0)->get_position(), b = poly->get_vertex(1)->get_position(),
                   c = poly->get_vertex(2)->get_position();
    // Between vectors, * is the cross product and % the dot product.
    const vector n = (b - a) * (c - a);
    // This is three times the centroid. Only the sign of the dot product is tested, so the
    // division is left out.
    const vector centroid = (vector(a.x(), a.y(), a.z()) + vector(b.x(), b.y(), b.z()) + vector(c.x(), c.y(), c.z()));
    EXPECT_GT(n % centroid, 0);
  }
}

TEST_F(FaceMeshes, AFinerDeviationGivesMoreTrianglesAndTheRunIsRecorded) {
  BODY* s = sphere();
  ASSERT_TRUE(facetForTest(s, 0.1, 30).ok());
  const int coarse = meshOf(faces(s)[0])->get_num_polygon();
  // Kept as a copy, so the second run below can't change the values compared here.
  auto run = standin::kernel::test::last_facet_run();
  EXPECT_TRUE(run.had_refinement);
  EXPECT_DOUBLE_EQ(run.surface_deviation, 0.1);
  EXPECT_DOUBLE_EQ(run.deflection, 0.1);
  ASSERT_TRUE(facetForTest(s, 0.01, 30).ok());
  EXPECT_GT(meshOf(faces(s)[0])->get_num_polygon(), coarse);
  EXPECT_DOUBLE_EQ(standin::kernel::test::last_facet_run().deflection, 0.01);
}

TEST_F(FaceMeshes, AnAbortedFaceLeavesNoMeshAndTheOthersStay) {
  BODY* b = box(1, 1, 1);
  // Two faces are meshed before the abort, so the third one, index 2, is the one that loses its
  // mesh. The run as a whole still succeeds.
  standin::kernel::test::abort_face_after_counts(2);
  ASSERT_TRUE(facetForTest(b).ok());
  std::vector<FACE*> fs = faces(b);
  for (size_t i = 0; i < fs.size(); ++i) EXPECT_EQ(meshOf(fs[i]) == nullptr, i == 2) << "face " << i;
  // The last face aborted: the manager's destructor frees its mesh.
  BODY* other = box(1, 1, 1);
  // Index 5 is the last of the box's six faces, so no later face begins after the aborted one.
  standin::kernel::test::abort_face_after_counts(5);
  ASSERT_TRUE(facetForTest(other).ok());
  EXPECT_EQ(meshOf(faces(other)[5]), nullptr);
  EXPECT_NE(meshOf(faces(other)[4]), nullptr);
}

TEST_F(FaceMeshes, SettingsAreUseCountedAndResetFreesThem) {
  BODY* b = box(1, 1, 1);
  auto* r = new REFINEMENT;
  ASSERT_TRUE(api_set_default_refinement(r).ok());
  ASSERT_TRUE(api_set_body_refinement(b, r, true).ok());
  // One use for the default setting and one for the body. Neither setter takes the object over
  // alone; it lives until both have let go.
  EXPECT_EQ(r->use_count(), 2);
  REFINEMENT* got = nullptr;
  ASSERT_TRUE(api_get_body_refinement(b, got).ok());
  EXPECT_EQ(got, r);
  // Setting null gives up the body's use and leaves the default's, so r may still be read on the
  // next line but not once the default is cleared.
  ASSERT_TRUE(api_set_body_refinement(b, nullptr, true).ok());
  EXPECT_EQ(r->use_count(), 1);
  ASSERT_TRUE(api_set_default_refinement(nullptr).ok());  // frees it (the leak check sees otherwise)
  ASSERT_TRUE(api_get_default_refinement(got).ok());
  EXPECT_EQ(got, nullptr);
}

TEST_F(FaceMeshes, AMeshGoesWithAChangeOfItsFaceAndWithTheBodysFacets) {
  BODY* b = box(1, 1, 1);
  ASSERT_TRUE(facetForTest(b).ok());
  EXPECT_TRUE(IsFacetted(b));
  ASSERT_TRUE(api_delete_body_facets(b).ok());
  EXPECT_FALSE(IsFacetted(b));
  for (FACE* f : faces(b)) EXPECT_EQ(meshOf(f), nullptr);
  ASSERT_TRUE(facetForTest(b).ok());
  transf shift = translate_transf(vector(1, 0, 0));
  // Even a plain shift drops the meshes, so code that moves a body must facet it again before
  // drawing.
  ASSERT_TRUE(api_apply_transf(b, shift).ok());
  for (FACE* f : faces(b)) EXPECT_EQ(meshOf(f), nullptr);
}

TEST_F(FaceMeshes, OnlyUnfacetedFacesAreFacetedWhenAsked) {
  BODY* b = box(1, 1, 1);
  ASSERT_TRUE(facetForTest(b).ok());
  FACE* first = faces(b)[0];
  INDEXED_MESH* kept = meshOf(first);
  // Updating with a null mesh removes the one attached, which leaves exactly one face without a
  // mesh.
  af_update(faces(b)[1], kFaceMeshKey, kFaceMeshKey, nullptr);
  OvMeshMgr manager;
  api_set_mesh_manager(&manager);
  ASSERT_TRUE(api_facet_unfaceted_entity(b).ok());
  // The manager is a local of this test, so it is unregistered before it goes out of scope and the
  // kernel isn't left with a dangling pointer.
  api_set_mesh_manager(nullptr);
  // The same pointer as before shows that the first face was skipped, not meshed again with an
  // equal result.
  EXPECT_EQ(meshOf(first), kept);
  EXPECT_NE(meshOf(faces(b)[1]), nullptr);
  EXPECT_EQ(standin::kernel::test::last_facet_run().faces, 1);
}

TEST_F(FaceMeshes, AUserBreakEndsTheRunWithTheBreakCode) {
  startModeler();
  ASSERT_TRUE(modlintf::session().initialised);
  BODY* b = sphere();
  // Runs after the settings are in place and just before the faceting call. Because a callback is
  // given, facetForTest also ends the polling that is begun here.
  outcome r = facetForTest(b, 0.05, 15, [] {
    sbtest::record().breakAnswer = 1;
    beginAcisProgressPolling(false);
  });
  EXPECT_EQ(r.error_number(), sbtest::userBreakCode());
  EXPECT_EQ(meshOf(faces(b)[0]), nullptr);
}

TEST_F(FaceMeshes, BadArgumentsAreRefused) {
  OvMeshMgr manager;
  // Registered first so that the two null calls are refused for their argument and not for want of
  // a manager. The box below is then refused for the manager alone.
  api_set_mesh_manager(&manager);
  EXPECT_FALSE(api_facet_body(nullptr).ok());
  EXPECT_FALSE(api_facet_entity(nullptr).ok());
  api_set_mesh_manager(nullptr);
  EXPECT_FALSE(api_facet_body(box()).ok()) << "no mesh manager";
  EXPECT_FALSE(api_q_edges_around_vertex(nullptr, nullptr).ok());
  MESH* m = nullptr;
  EXPECT_FALSE(af_query(nullptr, kFaceMeshKey, kFaceMeshKey, m));
  EXPECT_FALSE(af_update(nullptr, kFaceMeshKey, kFaceMeshKey, nullptr));
}

TEST_F(FaceMeshes, AManagerHoldingNoMeshIgnoresNodesAndPolygons) {
  OvMeshMgr manager;
  manager.begin_mesh_output(nullptr, nullptr, nullptr);
  // No announce_counts: no mesh is held.
  EXPECT_EQ(manager.announce_indexed_node(0, par_pos(0, 0), position(), unit_vector(0, 0, 1)), nullptr);
  manager.start_indexed_polygon(0, 3, 0);
  // Both overloads are called, and each must cope with there being no mesh to write to.
  manager.announce_indexed_polynode(nullptr, 0, 0, nullptr);
  manager.announce_indexed_polynode(0, 0, nullptr);
  manager.end_mesh_output(nullptr, nullptr, nullptr);
  manager.save_mesh_output(nullptr, nullptr, nullptr);
  EXPECT_EQ(manager.mesh, nullptr);
}

TEST_F(FaceMeshes, AFaceWhoseMeshWasRefusedKeepsNoMeshOfAnEarlierRun) {
  BODY* b = box(1, 1, 1);
  ASSERT_TRUE(facetForTest(b).ok());
  FACE* face = faces(b)[0];
  ASSERT_NE(meshOf(face), nullptr);
  // A run on the face in which no mesh could be allocated.
  OvMeshMgr manager;
  manager.begin_mesh_output(face, nullptr, nullptr);
  // announce_counts is left out between begin and end, so the manager holds no mesh. Saving must
  // then clear the face's earlier mesh instead of leaving a stale one behind.
  manager.end_mesh_output(face, nullptr, nullptr);
  manager.save_mesh_output(face, nullptr, nullptr);
  EXPECT_EQ(meshOf(face), nullptr);
  EXPECT_NE(meshOf(faces(b)[1]), nullptr);
}

TEST_F(FaceMeshes, TheEdgesAroundAVertexEndThere) {
  BODY* b = box(1, 1, 1);
  Darray vertices;
  getAllVertices(b, vertices);
  auto* v = static_cast<VERTEX*>(vertices[0]);
  ENTITY_LIST edges;
  ASSERT_TRUE(api_q_edges_around_vertex(v, &edges).ok());
  // Three edges meet at each corner of a box.
  EXPECT_EQ(edges.count(), 3);
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    EXPECT_TRUE(e->start() == v || e->end() == v);
  }
}

}  // namespace
