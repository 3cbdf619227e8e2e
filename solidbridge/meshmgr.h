// The mesh manager the modeler installs in the kernel's faceter: one
// INDEXED_MESH per face, each node's data word (token 8 of the format) the
// model entity it lies on, parameters mapped into 0..1, the finished mesh
// attached to its face under the mesh key.
#pragma once

#include <cstdint>

#include "kernel/faceter.h"

// Application and user id of the face meshes.
constexpr unsigned kFaceMeshKey = 0x494458;
// The token of the per-node data word.
constexpr int kNodeDataToken = 8;

class OvMeshMgr : public MESH_MANAGER {
 public:
  ~OvMeshMgr() override;
  int query_search_order() override { return 2; }
  void begin_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format) override;
  void end_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format) override;
  void save_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format) override;
  void announce_counts(int polygons, int nodes, int polynodes) override;
  bool need_indexed_polygons() override { return true; }
  void* announce_indexed_node(int node, const par_pos& uv, const position& p, const unit_vector& n) override;
  using MESH_MANAGER::announce_indexed_node;
  bool need_coedge_pointers_on_polyedges() override { return true; }
  void announce_indexed_polynode(ENTITY* entity, int polygon, int position, void* node) override;
  void announce_indexed_polynode(int polygon, int position, void* node) override;
  using MESH_MANAGER::announce_indexed_polynode;
  void start_indexed_polygon(int polygon, int count, int share) override;

  INDEXED_MESH* mesh = nullptr;      // the face's mesh while it is made
  VERTEX_TEMPLATE* format = nullptr;  // from begin_mesh_output
  ENTITY* entity = nullptr;           // the face being meshed
};

// The mesh a faceting run left on the face (null when none); false when the
// face's attachments cannot be queried.
bool faceMesh(ENTITY* face, INDEXED_MESH*& mesh);

// The host's "facetratio": the pointer the host gives is kept for the
// process; no pointer reads as 0.
int16_t hostFacetRatio();
