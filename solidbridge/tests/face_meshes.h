// Faceting runs and hand-made meshes for the tessellation tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "kernel/api.h"
#include "kernel/faceter.h"
#include "solidbridge/meshmgr.h"
#include "solidbridge/modlreport.h"

namespace sbtest {

// A faceting run as the modeler's runs make one: the mesh manager, a
// template of tokens 0, 1 and 8 and a refinement of the surface deviation
// (and normal tolerance), reset afterwards.
inline outcome facetForTest(BODY* body, double deviation = 0.05, double normalTol = 15,
                            const std::function<void()>& beforeFacet = {}) {
  OvMeshMgr manager;
  api_set_mesh_manager(&manager);
  auto* refinement = new REFINEMENT;
  refinement->set_surface_deviation(deviation);
  refinement->set_normal_tol(normalTol);
  const int tokens[3] = {0, 1, 8};
  VERTEX_TEMPLATE* tmpl = nullptr;
  api_create_vertex_template(3, tokens, tmpl);
  api_set_default_refinement(refinement);
  api_set_default_vertex_template(tmpl);
  api_set_body_vertex_template(body, tmpl, true);
  api_set_body_refinement(body, refinement, true);
  if (beforeFacet) beforeFacet();
  outcome result = api_facet_body(body);
  if (beforeFacet) endAcisProgressPolling();
  api_set_body_refinement(body, nullptr, true);
  api_set_body_vertex_template(body, nullptr, true);
  api_set_default_refinement(nullptr);
  api_set_default_vertex_template(nullptr);
  api_set_mesh_manager(nullptr);
  return result;
}

inline INDEXED_MESH* meshOf(FACE* face) {
  INDEXED_MESH* mesh = nullptr;
  EXPECT_TRUE(faceMesh(face, mesh));
  return mesh;
}

// A mesh of polygons over points (indices into them), each node's data word
// the entity given for it (null: 0), attached to the face under the mesh key.
inline INDEXED_MESH* attachMesh(FACE* face, const std::vector<position>& points,
                                const std::vector<std::vector<int>>& polygons, const std::vector<ENTITY*>& words = {}) {
  auto* mesh = new INDEXED_MESH(static_cast<int>(points.size()), static_cast<int>(polygons.size()), 0);
  const int tokens[3] = {0, 1, 8};
  VERTEX_TEMPLATE* tmpl = nullptr;
  api_create_vertex_template(3, tokens, tmpl);
  tmpl->add_ref();
  std::vector<polygon_vertex*> nodes;
  for (size_t i = 0; i < points.size(); ++i) {
    polygon_vertex* v = mesh->add_vertex(points[i], unit_vector(0, 0, 1), par_pos(0, 0));
    v->set_parameter_data(tmpl, 8, i < words.size() ? words[i] : nullptr);
    nodes.push_back(v);
  }
  for (size_t p = 0; p < polygons.size(); ++p) {
    mesh->add_polygon(static_cast<int>(p), static_cast<int>(polygons[p].size()), tmpl, 0);
    for (size_t k = 0; k < polygons[p].size(); ++k)
      mesh->set_poly_vertex(static_cast<int>(p), static_cast<int>(k), nodes[polygons[p][k]]);
  }
  tmpl->remove_ref();
  af_update(face, kFaceMeshKey, kFaceMeshKey, mesh, true);
  return mesh;
}

}  // namespace sbtest
