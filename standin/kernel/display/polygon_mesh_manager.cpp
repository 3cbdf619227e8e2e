// The mesh manager that builds polygon meshes: the faceter's indexed nodes
// become the vertices of each polygon, with the data the face's template
// asks for.
#include <cstdint>

#include "kernel/faceter.h"

POLYGON_POINT_MESH_MANAGER::~POLYGON_POINT_MESH_MANAGER() { delete polygon_; }

void POLYGON_POINT_MESH_MANAGER::begin_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE* format) {
  delete polygon_;
  polygon_ = nullptr;
  nodes_.clear();
  format_ = format;
  mesh_ = new POLYGON_POINT_MESH();
}

void POLYGON_POINT_MESH_MANAGER::abort_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {
  delete polygon_;
  polygon_ = nullptr;
  if (mesh_) mesh_->clear();
}

void POLYGON_POINT_MESH_MANAGER::announce_counts(int, int nodes, int) {
  if (nodes > 0) nodes_.reserve(nodes);
}

// Node ids are the node's place in the face's list plus one, so that no
// node reads as the null id.
void* POLYGON_POINT_MESH_MANAGER::announce_indexed_node(int, const par_pos& uv, const position& p,
                                                       const unit_vector& n) {
  nodes_.push_back({p, n, uv});
  return reinterpret_cast<void*>(static_cast<uintptr_t>(nodes_.size()));
}

void POLYGON_POINT_MESH_MANAGER::start_indexed_polygon(int, int, int) {
  delete polygon_;
  polygon_ = new POLYGON();
}

void POLYGON_POINT_MESH_MANAGER::announce_indexed_polynode(ENTITY*, int polygon, int position, void* node) {
  announce_indexed_polynode(polygon, position, node);
}

void POLYGON_POINT_MESH_MANAGER::announce_indexed_polynode(int, int, void* id) {
  const uintptr_t index = reinterpret_cast<uintptr_t>(id);
  if (!polygon_ || index == 0 || index > nodes_.size()) return;
  const node& n = nodes_[index - 1];
  POLYGON_VERTEX v(n.p);
  if (format_ && format_->has_token(1)) v.set_normal(n.n);
  if (format_ && format_->has_token(kSurfaceParametersToken)) v.set_parameters(n.uv);
  polygon_->add_vertex(v);
}

void POLYGON_POINT_MESH_MANAGER::end_indexed_polygon(int) {
  if (mesh_ && polygon_)
    mesh_->add_polygon(polygon_);
  else
    delete polygon_;
  polygon_ = nullptr;
}
