// Polygon meshes: a mesh owns its polygons.
#include "kernel/meshes.h"

#include "standin/kernel/model/chain.h"
#include "kernel/faceter.h"

// Hands out vertex data only when the template asks for it and the vertex holds it, and keeps a
// mesh's polygons on a chain that is deleted with the mesh.
const unit_vector* POLYGON_VERTEX::normal(const VERTEX_TEMPLATE* tmpl) const {
  return tmpl != nullptr && tmpl->has_token(1) && has_normal_ ? &normal_ : nullptr;
}

bool POLYGON_VERTEX::get_parameter_data(const VERTEX_TEMPLATE* tmpl, int token, double* data) const {
  if (tmpl == nullptr || data == nullptr || !tmpl->has_token(token)) return false;
  if (token != kSurfaceParametersToken || !has_uv_) return false;
  data[0] = uv_.u;
  data[1] = uv_.v;
  return true;
}

POLYGON_POINT_MESH::~POLYGON_POINT_MESH() { clear(); }

void POLYGON_POINT_MESH::clear() {
  delete_chain(first_, &POLYGON::next_);
  first_ = last_ = nullptr;
  count_ = 0;
}

// The mesh takes over the polygon. Its old link is cut to make it the tail, so a polygon must not
// be on another chain or added twice.
void POLYGON_POINT_MESH::add_polygon(POLYGON* polygon) {
  if (!polygon) return;
  polygon->next_ = nullptr;
  if (last_)
    last_->next_ = polygon;
  else
    first_ = polygon;
  last_ = polygon;
  ++count_;
}
