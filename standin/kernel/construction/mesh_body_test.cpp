// Bodies from indexed polygon meshes.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/api.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// A mesh held in plain arrays.
class ArrayMesh : public index_mesh_interface {
 public:
  std::vector<position> points;
  std::vector<std::vector<int>> polygons;
  int64_t get_num_vertices() const override { return static_cast<int64_t>(points.size()); }
  void get_vertex_position(int64_t i, position& p) const override { p = points[i]; }
  int64_t get_num_polygons() const override { return static_cast<int64_t>(polygons.size()); }
  int get_num_polygon_vertices(int64_t i) const override { return static_cast<int>(polygons[i].size()); }
  int get_polygon_vertex_index(int64_t i, int j) const override { return polygons[i][j]; }
};

class MeshBody : public KernelTest {
 protected:
  // Two unit squares side by side in z = 0, as quadrilaterals.
  static ArrayMesh strip() {
    ArrayMesh m;
    // Column i puts (i, 0) at index 2i and (i, 1) at 2i + 1, so the valid indices are 0 to 5.
    for (int i = 0; i < 3; ++i) {
      m.points.push_back(position(i, 0, 0));
      m.points.push_back(position(i, 1, 0));
    }
    // Both run counter-clockwise seen from +z; the common side is walked 2 to 3 by the first and 3
    // to 2 by the second.
    m.polygons = {{0, 2, 3, 1}, {2, 4, 5, 3}};
    return m;
  }
};

TEST_F(MeshBody, AnOpenMeshIsASheetWhoseFacesShareTheirCommonEdge) {
  ArrayMesh m = strip();
  BODY* body = nullptr;
  // The third slot holds a marker address that is compared but never dereferenced.
  FACE* faces[3] = {nullptr, nullptr, reinterpret_cast<FACE*>(&m)};
  ASSERT_TRUE(qvr_make_body_from_mesh(m, body, 3, faces, 0, nullptr).ok());
  const auto n = standin::kernel::test::count_entities(body);
  EXPECT_EQ(n.faces, 2);
  // Two quadrilaterals have eight sides, and the common one is counted once.
  EXPECT_EQ(n.edges, 7);
  EXPECT_EQ(n.shells, 1);
  ASSERT_TRUE(faces[0] && faces[1]);
  EXPECT_LT(get_face_box(faces[0]).high().x(), 1 + 1e-9);  // polygon 0's face at index 0
  EXPECT_GT(get_face_box(faces[1]).low().x(), 1 - 1e-9);
  EXPECT_EQ(faces[2], reinterpret_cast<FACE*>(&m));  // past the polygons: left alone
  api_del_entity(body);
}

// The first three cases fail in the index and count checks, the last two while wires and faces are
// being built. The body is null either way, since it is assigned only after the whole shape
// exists.
TEST_F(MeshBody, BadCornersFailBeforeAnythingIsMade) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> polygons;
  } cases[] = {{"index past the vertices", {{0, 2, 6, 1}}},
               {"negative index", {{0, -1, 3}}},
               {"two corners", {{0, 2}}},
               {"repeated corner", {{0, 0, 3}}},
               {"corners off one plane", {}}};
  for (const Case& c : cases) {
    ArrayMesh m = strip();
    m.polygons = c.polygons;
    // An empty list marks the case that needs an extra point: it becomes index 6, two units above
    // the plane of the other three corners.
    if (m.polygons.empty()) {
      m.points.push_back(position(0.5, 0.5, 2));
      m.polygons = {{0, 2, 3, 6}};
    }
    BODY* body = nullptr;
    EXPECT_FALSE(qvr_make_body_from_mesh(m, body, 0, nullptr, 0, nullptr).ok()) << c.what;
    EXPECT_EQ(body, nullptr);
  }
}

}  // namespace
