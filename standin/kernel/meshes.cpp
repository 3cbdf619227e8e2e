// Polygon meshes: a mesh owns its polygons.
#include "kernel/meshes.h"

#include "chain.h"

POLYGON_POINT_MESH::~POLYGON_POINT_MESH() { delete_chain(first_, &POLYGON::next_); }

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
