// Polygon meshes of faces: a POLYGON is one closed polygon of vertices (a
// point, and the normal and surface parameters where the faceter gave them),
// a POLYGON_POINT_MESH the polygons of one face, which it owns. Both live on
// the kernel heap.
#pragma once

#include <vector>

#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/splines.h"

// Base of the meshes the kernel attaches to entities.
class MESH : public ACIS_OBJECT {
 public:
  MESH() = default;
  virtual ~MESH() = default;
  MESH(const MESH&) = delete;
  MESH& operator=(const MESH&) = delete;
};

class VERTEX_TEMPLATE;

// Token of a vertex template for a vertex's surface parameters (u, v).
constexpr int kSurfaceParametersToken = 5;

// One vertex of a polygon.
class POLYGON_VERTEX {
 public:
  explicit POLYGON_VERTEX(const position& p) : point_(p) {}
  const position& point() const { return point_; }
  void set_normal(const unit_vector& n) {
    normal_ = n;
    has_normal_ = true;
  }
  void set_parameters(const par_pos& uv) {
    uv_ = uv;
    has_uv_ = true;
  }
  // The unit surface normal: null without a template, when the template
  // carries no normals (token 1) or the vertex was given none.
  const unit_vector* normal(const VERTEX_TEMPLATE* tmpl) const;
  // The data of a token into data: for token 5 the surface parameters u and
  // v (two doubles). False, and data untouched, without a template, when the
  // template lacks the token or the vertex has no such data.
  bool get_parameter_data(const VERTEX_TEMPLATE* tmpl, int token, double* data) const;

 private:
  position point_;
  unit_vector normal_;
  par_pos uv_;
  bool has_normal_ = false, has_uv_ = false;
};

class POLYGON : public ACIS_OBJECT {
 public:
  POLYGON() = default;
  POLYGON(const POLYGON&) = delete;
  POLYGON& operator=(const POLYGON&) = delete;
  // A vertex of the point alone.
  void add_point(const position& p) { vertices_.emplace_back(p); }
  void add_vertex(const POLYGON_VERTEX& v) { vertices_.push_back(v); }
  int point_count() const { return static_cast<int>(vertices_.size()); }
  const position& point(int i) const { return vertices_[i].point(); }
  // Null out of range.
  const POLYGON_VERTEX* vertex(int i) const {
    return i >= 0 && i < point_count() ? &vertices_[i] : nullptr;
  }
  POLYGON* next() const { return next_; }

 private:
  friend class POLYGON_POINT_MESH;
  std::vector<POLYGON_VERTEX> vertices_;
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
  // Frees every polygon.
  void clear();
  POLYGON* first_polygon() const { return first_; }
  int polygon_count() const { return count_; }

 private:
  POLYGON* first_ = nullptr;
  POLYGON* last_ = nullptr;
  int count_ = 0;
};
