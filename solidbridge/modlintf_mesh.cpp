// Bodies from the host's polygon meshes.
#include "host/dbmodeler.h"
#include "kernel/api.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmesh.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

// Builds a kernel body from a mesh held as a vertex array, an index array and a list of polygon
// starts. YvkIndexMesh shows those arrays to the kernel and does no range check of its own, so
// modelerBodyFromMesh runs wellFormed over the whole mesh before it makes the adapter. Only then
// is the kernel started and the body built.
int64_t YvkIndexMesh::get_num_vertices() const { return mesh_->vertices->length(); }

void YvkIndexMesh::get_vertex_position(int64_t index, position& point) const {
  const OvGePoint3d& p = (*mesh_->vertices)[static_cast<int>(index)];
  point = position(p.x, p.y, p.z);
}

int64_t YvkIndexMesh::get_num_polygons() const { return mesh_->polygonStarts.length(); }

int YvkIndexMesh::get_num_polygon_vertices(int64_t polygon) const {
  // A polygon is stored as its corner count followed by that many vertex indices. With indices 3,
  // 0, 1, 2 and a start of 0, this gives 3, and corner 1 is read from element 0 + 1 + 1, which is
  // vertex 1.
  return (*mesh_->indices)[mesh_->polygonStarts[static_cast<int>(polygon)]];
}

int YvkIndexMesh::get_polygon_vertex_index(int64_t polygon, int corner) const {
  return (*mesh_->indices)[mesh_->polygonStarts[static_cast<int>(polygon)] + 1 + corner];
}

namespace {
// Every polygon's start and count inside the index array, every corner a
// vertex.
bool wellFormed(const IndexMesh& mesh) {
  if (!mesh.indices) return false;
  const OvArray<int>& indices = *mesh.indices;
  // The vertex array is used without a null test here; the caller has to make that test first.
  const int vertexCount = mesh.vertices->length(), length = indices.length();
  for (int i = 0; i < mesh.polygonStarts.length(); ++i) {
    const int start = mesh.polygonStarts[i];
    if (start < 0 || start >= length) return false;
    const int count = indices[start];
    // Subtracting from the length avoids a sum that a huge count could overflow. With 5 indices
    // and a start of 1, at most 5 - 1 - 1 = 3 corners fit. A count of zero passes.
    if (count < 0 || count > length - 1 - start) return false;
    for (int j = 0; j < count; ++j) {
      const int v = indices[start + 1 + j];
      if (v < 0 || v >= vertexCount) return false;
    }
  }
  return true;
}
}  // namespace

Vorn::ErrorStatus modelerBodyFromMesh(IndexMesh& mesh, BODY*& body, size_t faceCount, FACE** faces, size_t,
                                      VERTEX**) {
  if (!mesh.vertices || mesh.vertices->length() == 0 || mesh.polygonStarts.length() == 0) return Vorn::eInvalidInput;
  if (!wellFormed(mesh)) return Vorn::eInvalidInput;
  modelerStart();
  YvkIndexMesh adapter(mesh);
  outcome result = qvr_make_body_from_mesh(adapter, body, faceCount, faces, 0, nullptr);
  if (result.ok()) return modelerMakeRegionDoubleSided(body);
  modelerReportOutcome(result, u"Unable to get body from mesh.\n", true, modlintf::kSourceFile, __LINE__);
  return Vorn::eGeneralModelingFailure;
}
