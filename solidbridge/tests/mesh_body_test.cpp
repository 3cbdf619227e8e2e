// Bodies from the host's polygon meshes: the adapter, the checks before
// the kernel sees a mesh, and the faces handed back.
#include <vector>

#include "solidbridge/modlmesh.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

// The unit cube's corners and its twelve triangles, turned outwards.
class MeshBodies : public StartedModelerTest {
 protected:
  void SetUp() override {
    StartedModelerTest::SetUp();
    // A fatal assertion in the base set-up returns from that function only; without this check the
    // mesh would still be built after it.
    if (HasFatalFailure()) return;
    makeCube();
  }
  // Starts from empty arrays and a new IndexMesh, so a test can spoil the mesh and call this again
  // for a whole one.
  void makeCube() {
    vertices_.setLogicalLength(0);
    indices_.setLogicalLength(0);
    mesh_ = IndexMesh();
    // Bits 0, 1 and 2 of i are x, y and z: corner 5, binary 101, is (1, 0, 1).
    for (int i = 0; i < 8; ++i) vertices_.append(OvGePoint3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Splits the quadrilateral along the diagonal from its first to its third corner; both
    // triangles keep its winding and so still face outwards.
    for (const auto& q : quads) {
      addPolygon({q[0], q[1], q[2]});
      addPolygon({q[0], q[2], q[3]});
    }
    mesh_.vertices = &vertices_;
    mesh_.indices = &indices_;
  }
  // The start is noted before the count is appended, so it points at the count and the corners
  // follow it. The first triangle is stored as 3, 0, 2, 3 at start 0, and the second begins at 4.
  void addPolygon(std::initializer_list<int> corners) {
    mesh_.polygonStarts.append(indices_.length());
    indices_.append(static_cast<int>(corners.size()));
    for (int c : corners) indices_.append(c);
  }
  OvArray<OvGePoint3d> vertices_;
  OvArray<int> indices_;
  IndexMesh mesh_;
};

TEST_F(MeshBodies, AUnitCubeMeshGivesOneClosedBodyOfTwelveDoubleSidedFaces) {
  std::vector<FACE*> faces(12, nullptr);
  // A recognisable non-null value that is only compared, to show that the vertex slot passed in is
  // not written.
  VERTEX* untouched = reinterpret_cast<VERTEX*>(this);
  BODY* body = nullptr;
  ASSERT_EQ(modelerBodyFromMesh(mesh_, body, faces.size(), faces.data(), 1, &untouched), Vorn::eOK);
  keep(body);
  const auto n = standin::kernel::test::count_entities(body);
  EXPECT_EQ(n.lumps, 1);
  EXPECT_EQ(n.shells, 1);
  EXPECT_EQ(n.faces, 12);
  // Twelve triangles have 36 sides, and two neighbours share an edge: 18, the cube's 12 edges and
  // 6 diagonals.
  EXPECT_EQ(n.edges, 18);
  EXPECT_NEAR(sbtest::volume(body), 1, 1e-9);
  EXPECT_EQ(untouched, reinterpret_cast<VERTEX*>(this));
  for (int i = 0; i < 12; ++i) {
    ASSERT_NE(faces[i], nullptr);
    EXPECT_EQ(faces[i]->sides(), DOUBLE_SIDED);
    // The face of polygon i has polygon i's centroid.
    double area = 0, achieved = 0;
    position c;
    ASSERT_TRUE(api_planar_face_pr(faces[i], 1e-9, area, c, achieved).ok());
    position expected(0, 0, 0);
    const int start = mesh_.polygonStarts[i];
    for (int j = 0; j < 3; ++j) {
      // The extra 1 steps over the corner count stored at the start.
      const OvGePoint3d& p = vertices_[indices_[start + 1 + j]];
      expected = expected + vector(p.x / 3, p.y / 3, p.z / 3);
    }
    EXPECT_TRUE(same_point(c, expected, 1e-9)) << i;
    EXPECT_NEAR(area, 0.5, 1e-9);
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(MeshBodies, MalformedMeshesGiveInvalidInputWithoutAKernelCall) {
  struct Case {
    const char* what;
    void (*spoil)(IndexMesh&, OvArray<int>&);
  } cases[] = {
      {"no polygons", [](IndexMesh& m, OvArray<int>&) { m.polygonStarts.setLogicalLength(0); }},
      {"no vertices", [](IndexMesh& m, OvArray<int>&) { m.vertices->setLogicalLength(0); }},
      {"start past the indices", [](IndexMesh& m, OvArray<int>& i) { m.polygonStarts[3] = i.length(); }},
      {"negative start", [](IndexMesh& m, OvArray<int>&) { m.polygonStarts[0] = -1; }},
      {"count past the indices", [](IndexMesh&, OvArray<int>& i) { i[i.length() - 4] = 9; }},
      {"vertex index past the vertices", [](IndexMesh&, OvArray<int>& i) { i[2] = 8; }},
      {"negative vertex index", [](IndexMesh&, OvArray<int>& i) { i[1] = -1; }},
      {"no index array", [](IndexMesh& m, OvArray<int>&) { m.indices = nullptr; }},
  };
  for (const Case& c : cases) {
    // The case before left the mesh spoiled, one of them with a null index pointer.
    makeCube();
    // Each case breaks one rule. The last polygon takes four entries, so its count sits at length
    // - 4, and 9 corners would run past the three that follow. Vertex 8 is one past the last, 7.
    c.spoil(mesh_, indices_);
    BODY* body = nullptr;
    record_calls(true);
    EXPECT_EQ(modelerBodyFromMesh(mesh_, body, 0, nullptr, 0, nullptr), Vorn::eInvalidInput) << c.what;
    EXPECT_TRUE(recorded_calls().empty()) << c.what;
    record_calls(false);
    EXPECT_EQ(body, nullptr);
  }
}

TEST_F(MeshBodies, AKernelFailureIsReportedOnce) {
  // A quadrilateral whose corners are not in one plane.
  vertices_.append(OvGePoint3d(0.5, 0.5, 3));
  // Corner 8 is the vertex just appended at z = 3, while 0, 1 and 3 lie at z = 0. Its indices are
  // in range, so the mesh passes the input checks and fails in the kernel.
  addPolygon({0, 1, 3, 8});
  BODY* body = nullptr;
  EXPECT_EQ(modelerBodyFromMesh(mesh_, body, 0, nullptr, 0, nullptr), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(body, nullptr);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Unable to get body from mesh.\n");
  EXPECT_TRUE(sbtest::record().reported[0].flag);
}

}  // namespace
