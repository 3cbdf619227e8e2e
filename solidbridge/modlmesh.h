// Bodies from the host's polygon meshes.
#pragma once

#include <cstddef>

#include "host/errorstatus.h"
#include "host/solidbridgetypes.h"
#include "kernel/makers.h"

class BODY;
class FACE;
class VERTEX;

// Answers the kernel's questions about a host mesh from the mesh itself,
// without copying it; indices are not checked here.
class YvkIndexMesh : public index_mesh_interface {
 public:
  explicit YvkIndexMesh(const IndexMesh& mesh) : mesh_(&mesh) {}
  int64_t get_num_vertices() const override;
  void get_vertex_position(int64_t index, position& point) const override;
  int64_t get_num_polygons() const override;
  int get_num_polygon_vertices(int64_t polygon) const override;
  int get_polygon_vertex_index(int64_t polygon, int corner) const override;

 private:
  const IndexMesh* mesh_;
};

// A double-sided body of one face per polygon; faces (faceCount entries)
// receives the face of polygon i at index i. The vertex outputs are not
// filled. eInvalidInput, without a kernel call, for a mesh without vertices
// or polygons or with a polygon start, count or vertex index outside the
// arrays.
Vorn::ErrorStatus modelerBodyFromMesh(IndexMesh& mesh, BODY*& body, size_t faceCount, FACE** faces,
                                      size_t vertexCount, VERTEX** vertices);
