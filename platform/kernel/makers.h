// Small body makers: pyramids, thickened sheets and bodies from polygon
// meshes.
#pragma once

#include <cstdint>

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class BODY;
class FACE;
class VERTEX;

// A pyramid of the given height (> 0) from z = -height/2 to height/2 with
// sides (>= 3) planar faces: its base a polygon whose corners lie on the
// ellipse of radii radius1 (along x) and radius2 (along y), the first on the
// x axis; its top the same polygon scaled by top / radius1 (0: an apex).
outcome api_make_pyramid(double height, double radius1, double radius2, double top, int sides, BODY*& body);

// Thickens a sheet into a solid in place: by thickness along its faces'
// normals (against them when negative), or by half of it on each side when
// both_sides. The box corners, options and the last flag are kept.
outcome api_sheet_thicken(BODY* sheet, double thickness, bool both_sides, const position& box_low,
                          const position& box_high, void* options = nullptr, bool approx = false);

// What the kernel asks of a polygon mesh: counts, vertex positions and the
// zero-based vertex indices of each polygon's corners, in order.
class index_mesh_interface {
 public:
  virtual ~index_mesh_interface() = default;
  virtual int64_t get_num_vertices() const = 0;
  virtual void get_vertex_position(int64_t index, position& point) const = 0;
  virtual int64_t get_num_polygons() const = 0;
  virtual int get_num_polygon_vertices(int64_t polygon) const = 0;
  virtual int get_polygon_vertex_index(int64_t polygon, int corner) const = 0;
};
// A body of one planar face per polygon (of three or more distinct corners,
// all in one plane), faces sharing the edges of common corner pairs and
// sewn into shells. faces (face_count entries, when given) receives at
// index i the face made of polygon i; entries past the polygon count are
// left as they are. The vertex outputs are not filled. A polygon with a
// corner index outside the vertices, or fewer than three corners, fails.
outcome qvr_make_body_from_mesh(const index_mesh_interface& mesh, BODY*& body, size_t face_count, FACE** faces,
                                size_t vertex_count, VERTEX** vertices);
