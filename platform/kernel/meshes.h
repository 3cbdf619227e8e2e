// Polygon meshes of faces: a POLYGON is one closed polygon of points, a
// POLYGON_POINT_MESH the polygons of one face, which it owns. Both live on
// the kernel heap.
#pragma once

#include <vector>

#include "kernel/geometry.h"
#include "kernel/heap.h"

// Base of the meshes the kernel attaches to entities.
class MESH : public ACIS_OBJECT {
 public:
  MESH() = default;
  virtual ~MESH() = default;
  MESH(const MESH&) = delete;
  MESH& operator=(const MESH&) = delete;
};

class POLYGON : public ACIS_OBJECT {
 public:
  POLYGON() = default;
  POLYGON(const POLYGON&) = delete;
  POLYGON& operator=(const POLYGON&) = delete;
  void add_point(const position& p) { points_.push_back(p); }
  int point_count() const { return static_cast<int>(points_.size()); }
  const position& point(int i) const { return points_[i]; }
  POLYGON* next() const { return next_; }

 private:
  friend class POLYGON_POINT_MESH;
  std::vector<position> points_;
  POLYGON* next_ = nullptr;
};

class POLYGON_POINT_MESH : public MESH {
 public:
  POLYGON_POINT_MESH() = default;
  // Frees the polygons.
  ~POLYGON_POINT_MESH() override;
  POLYGON_POINT_MESH(const POLYGON_POINT_MESH&) = delete;
  POLYGON_POINT_MESH& operator=(const POLYGON_POINT_MESH&) = delete;
  // Appends a polygon, which the mesh takes (nothing for null).
  void add_polygon(POLYGON* polygon);
  POLYGON* first_polygon() const { return first_; }
  int polygon_count() const { return count_; }

 private:
  POLYGON* first_ = nullptr;
  POLYGON* last_ = nullptr;
  int count_ = 0;
};
