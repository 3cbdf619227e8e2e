// The modeler's mesh manager.
#include "solidbridge/meshmgr.h"

#include <new>

#include "host/appservices.h"
#include "kernel/topology.h"
#include "solidbridge/modlreport.h"

// Collects the faceter's callbacks into one mesh per face and switches the faceting settings on
// and off around a run. begin_mesh_output stores the format and entity that the node and polygon
// callbacks use, and announce_counts must follow it, since nodes and polygons are dropped while
// mesh is null. The manager owns the mesh until save_mesh_output attaches it to the face.
// facetBodyWithRefinement leaves its defaults and body settings in place, so clearFacetSettings
// has to follow it.
OvMeshMgr::~OvMeshMgr() { delete mesh; }

void OvMeshMgr::begin_mesh_output(ENTITY* e, ENTITY*, VERTEX_TEMPLATE* f) {
  // A mesh that was never handed over belongs to an aborted face.
  delete mesh;
  mesh = nullptr;
  entity = e;
  format = f;
}

void OvMeshMgr::end_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {
  if (mesh) mesh->map_uv_into_01();
}

// Without a mesh (its allocation was refused) the face's mesh of an earlier
// run is cleared, so that no reader takes it for this run's.
void OvMeshMgr::save_mesh_output(ENTITY* e, ENTITY*, VERTEX_TEMPLATE*) {
  af_update(e, kFaceMeshKey, kFaceMeshKey, mesh, true);
  // The face holds the mesh from here on, so the pointer is dropped to keep the next face from
  // deleting it.
  mesh = nullptr;
}

void OvMeshMgr::announce_counts(int polygons, int nodes, int polynodes) {
  delete mesh;
  mesh = nullptr;
  try {
    mesh = new INDEXED_MESH(nodes, polygons, polynodes);
  } catch (const std::bad_alloc&) {
    mesh = nullptr;  // the heap refused it: the face gets no mesh
  }
}

void* OvMeshMgr::announce_indexed_node(int, const par_pos& uv, const position& p, const unit_vector& n) {
  if (!mesh) return nullptr;
  polygon_vertex* v = mesh->add_vertex(p, n, uv);
  // The data word starts as null, which the polynode callback reads as not yet assigned.
  v->set_parameter_data(format, kNodeDataToken, nullptr);
  return v;
}

void OvMeshMgr::announce_indexed_polynode(ENTITY* e, int polygon, int position, void* node) {
  if (!mesh || !node) return;
  auto* v = static_cast<polygon_vertex*>(node);
  if (e && is_COEDGE(e)) {
    // An edge overwrites whatever is there, while the face only fills an empty word. A node first
    // met inside the face and later on a coedge therefore ends with the edge, in either order.
    v->set_parameter_data(format, kNodeDataToken, static_cast<COEDGE*>(e)->edge());
  } else {
    void* word = nullptr;
    v->get_parameter_data(format, kNodeDataToken, word);
    if (!word) v->set_parameter_data(format, kNodeDataToken, entity);
  }
  mesh->set_poly_vertex(polygon, position, v);
}

void OvMeshMgr::announce_indexed_polynode(int polygon, int position, void* node) {
  if (!mesh || !node) return;
  mesh->set_poly_vertex(polygon, position, static_cast<polygon_vertex*>(node));
}

void OvMeshMgr::start_indexed_polygon(int polygon, int count, int) {
  if (mesh) mesh->add_polygon(polygon, count, format, -2);
}

bool faceMesh(ENTITY* face, INDEXED_MESH*& mesh) {
  mesh = nullptr;
  MESH* m = nullptr;
  if (!af_query(face, kFaceMeshKey, kFaceMeshKey, m)) return false;
  mesh = dynamic_cast<INDEXED_MESH*>(m);
  return true;
}

int16_t hostFacetRatio() {
  static int16_t* kept = nullptr;
  // A null answer is not kept, so the host is asked again on the next call.
  if (!kept)
    if (OvDbHostApplicationServices* services = ovdbHostApplicationServices())
      kept = static_cast<int16_t*>(services->vornInternalGetvar(u"facetratio"));
  return kept ? *kept : 0;
}

outcome facetBodyWithRefinement(BODY* body, REFINEMENT* refinement) {
  api_set_default_refinement(refinement);
  const int tokens[3] = {0, 1, kNodeDataToken};
  VERTEX_TEMPLATE* tmpl = nullptr;
  api_create_vertex_template(3, tokens, tmpl);
  api_set_default_vertex_template(tmpl);
  api_set_body_vertex_template(body, tmpl, true);
  api_set_body_refinement(body, refinement, true);
  beginAcisProgressPolling(true);
  outcome faceted = api_facet_body(body);
  endAcisProgressPolling();
  return faceted;
}

void clearFacetSettings(BODY* body) {
  // The settings go from the body as well as from the defaults, because both were set for the run.
  api_set_body_refinement(body, nullptr, true);
  api_set_body_vertex_template(body, nullptr, true);
  api_set_default_refinement(nullptr);
  api_set_default_vertex_template(nullptr);
  api_set_mesh_manager(nullptr);
}
