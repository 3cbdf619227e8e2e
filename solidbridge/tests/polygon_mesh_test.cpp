// A body as one merged polygon mesh, with face colours and materials; the
// point merge against the literal first-equal search; user breaks.
#include <cmath>
#include <map>
#include <random>
#include <utility>

#include "face_meshes.h"
#include "host/dbdatabase.h"
#include "host/gigeometry.h"
#include "host/getol.h"
#include "kernel_bodies.h"
#include "solidbridge/collectors.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/polymesh.h"
#include "standin/kernel/display/testing_faceter.h"

namespace {

// Merges the faces of a body into one list of shared vertices and polygons, and checks the result
// by counting how often each edge is used. Mesh holds one set of outputs, unpacks the polygon list
// and frees the face data. The fixture installs host services that can answer a break query with
// yes after a set number of calls, and get passes everything to the bridge. Colours, splitting by
// mesh type and the point merge are tested separately, the merge against a plain linear search.
struct Mesh {
  OvArray<OvGePoint3d> vertices;
  // Flat list in which each polygon is its vertex count followed by that many indices: 3, 0, 1, 2
  // is one triangle.
  OvArray<long> list;
  OvGiFaceData* faceData = nullptr;
  // A non-null marker that is never followed or freed. It lets a test see that the call sets the
  // pointer to null.
  OvGiEdgeData* edgeData = reinterpret_cast<OvGiEdgeData*>(1);
  OvGiVertexData* vertexData = reinterpret_cast<OvGiVertexData*>(1);
  // The colour and material arrays are deleted first, because they are reached through the face
  // data.
  ~Mesh() {
    if (faceData) {
      delete[] faceData->trueColors();
      delete[] faceData->materials();
    }
    delete faceData;
  }
  std::vector<std::vector<long>> polygons() const {
    std::vector<std::vector<long>> out;
    // Steps over the count and its indices together. With 3, 0, 1, 2, 3, 2, 1, 3 the counts are
    // read at 0 and 4.
    for (int k = 0; k < list.length(); k += list[k] + 1) out.emplace_back(list.begin() + k + 1, list.begin() + k + 1 + list[k]);
    return out;
  }
};

// Answers the host's break query with true from the n-th query on.
class BreakingServices : public sbtest::RecordingServices {
 public:
  bool userBreak(bool) const override { return ++queries_ >= breakAt; }
  int breakAt = 1 << 30;
  // Mutable because the query that counts itself is const in the host's interface.
  mutable int queries_ = 0;
};

class PolygonMesh : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // The host takes the address of the member, so the counter a test sets up is the one the
    // bridge asks.
    standin::host::test::setHostApplicationServices(&services);
  }
  Vorn::ErrorStatus get(BODY* b, Mesh& m, const OvDbMeshFaceterSettings& s = {}, bool withFaceData = true) {
    return modelerGetBodyPolygonMesh(b, &db, s, m.vertices, m.list, m.faceData, m.edgeData, m.vertexData,
                                     withFaceData);
  }
  BreakingServices services;
  OvDbDatabase db;
};

TEST_F(PolygonMesh, ABoxGivesEightSharedVerticesAndTwelveTriangles) {
  Mesh m;
  ASSERT_EQ(get(box(1, 2, 3), m), Vorn::eOK);
  EXPECT_EQ(m.vertices.length(), 8);
  auto polys = m.polygons();
  EXPECT_EQ(polys.size(), 12u);
  // Every mesh edge is shared by two triangles: the faces refer to one vertex
  // where they meet.
  std::map<std::pair<long, long>, int> uses;
  for (auto& p : polys) {
    ASSERT_EQ(p.size(), 3u);
    // The smaller index goes first, so the two triangles that run along an edge in opposite
    // directions count under one key. Twelve triangles have 36 sides, which pair up into 18 edges.
    for (size_t j = 0; j < 3; ++j) ++uses[std::minmax(p[j], p[(j + 1) % 3])];
  }
  for (auto& [e, n] : uses) EXPECT_EQ(n, 2);
  EXPECT_EQ(m.faceData, nullptr) << "no face has a colour or material";
  EXPECT_EQ(m.edgeData, nullptr);
  EXPECT_EQ(m.vertexData, nullptr);
}

TEST_F(PolygonMesh, ASphereOfMeshTypeOneIsClosedWithinItsSurfaceDeviation) {
  OvDbMeshFaceterSettings s;
  s.faceterMeshType = 1;
  s.faceterDevSurface = 0.01;
  s.faceterDevNormal = 30;
  Mesh m;
  ASSERT_EQ(get(sphere(), m, s), Vorn::eOK);
  auto run = standin::kernel::test::last_facet_run();
  EXPECT_EQ(run.triang_mode, 2);
  EXPECT_DOUBLE_EQ(run.surface_tol, 0.01);
  std::map<std::pair<long, long>, int> uses;
  for (auto& p : m.polygons()) {
    OvGePoint3d c(0, 0, 0);
    for (size_t j = 0; j < p.size(); ++j) {
      ++uses[std::minmax(p[j], p[(j + 1) % p.size()])];
      c.x += m.vertices[p[j]].x / p.size();
      c.y += m.vertices[p[j]].y / p.size();
      c.z += m.vertices[p[j]].z / p.size();
    }
    // The centre of a flat polygon lies inside the unit sphere, and its distance from the surface
    // must stay within the tolerance asked for.
    EXPECT_LE(1 - std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), 0.01 + 1e-9);
  }
  for (auto& [e, n] : uses) EXPECT_EQ(n, 2) << "open edge";
  for (const OvGePoint3d& v : m.vertices)
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0, 1e-7);
}

TEST_F(PolygonMesh, OneColouredFaceColoursItsPolygonsAndLeavesTheOthersUnset) {
  BODY* b = box();
  Darray faces;
  getAllFaces(b, faces, 0);
  OvCmColor green;
  green.setRGB(0, 255, 0);
  ASSERT_EQ(setColor(static_cast<ENTITY*>(faces[2]), green, 1), Vorn::eOK);
  Mesh m;
  ASSERT_EQ(get(b, m), Vorn::eOK);
  ASSERT_NE(m.faceData, nullptr);
  ASSERT_NE(m.faceData->trueColors(), nullptr);
  EXPECT_EQ(m.faceData->materials(), nullptr);
  for (int p = 0; p < 12; ++p) {
    const OvCmEntityColor& c = m.faceData->trueColors()[p];
    // Each box face gives two triangles in face order, so face 2 owns polygons 4 and 5.
    if (p / 2 == 2)
      EXPECT_EQ(c.color(), OvCmEntityColor(0, 255, 0).color());
    else
      EXPECT_EQ(c.colorMethod(), 200) << p;
  }
  // Colours are present on the body, but the caller did not ask for face data.
  Mesh without;
  ASSERT_EQ(get(b, without, {}, false), Vorn::eOK);
  EXPECT_EQ(without.faceData, nullptr);

  OvArray<OvCmEntityColor> colors;
  OvArray<OvDbObjectId> materials;
  ASSERT_EQ(modelerGetAllFaceColorsMaterials(b, &db, colors, materials), Vorn::eOK);
  // One coloured face is enough to get an entry for all six faces, while materials stay empty as
  // none is set.
  ASSERT_EQ(colors.length(), 6);
  EXPECT_EQ(colors[2].color(), OvCmEntityColor(0, 255, 0).color());
  EXPECT_EQ(colors[0].colorMethod(), 200);
  EXPECT_EQ(materials.length(), 0);
  // The arrays still hold the first body's results, so a length of zero shows that they are
  // emptied.
  ASSERT_EQ(modelerGetAllFaceColorsMaterials(box(), &db, colors, materials), Vorn::eOK);
  EXPECT_EQ(colors.length(), 0);
}

// Types 0 and 7 keep the five-sided polygon whole, while 1 and 2 split it into 5 - 2 = 3
// triangles. The hexagon becomes 6 - 2 = 4 triangles in every case, which gives 5 or 7 polygons
// over the same six points.
TEST_F(PolygonMesh, PolygonsAreKeptOrSplitByMeshType) {
  FACE* face = box()->lump()->shell()->first_face();
  std::vector<position> points;
  for (int i = 0; i < 6; ++i) points.emplace_back(std::cos(i), std::sin(i), 0);
  INDEXED_MESH* mesh = sbtest::attachMesh(face, points, {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}});
  struct Case {
    int type, polygons;
  } cases[] = {{0, 1 + 4}, {7, 1 + 4}, {1, 3 + 4}, {2, 3 + 4}};
  for (const Case& c : cases) {
    int count = 0, polygons = 0;
    OvGePoint3d* pos = nullptr;
    ShellPolygon* polys = nullptr;
    ASSERT_EQ(indexedMeshToPolygons(mesh, c.type, count, pos, polygons, polys), 0);
    EXPECT_EQ(polygons, c.polygons) << c.type;
    EXPECT_EQ(count, 6);
    EXPECT_EQ(polys[0].vertexCount, c.type == 0 || c.type == 7 ? 5 : 3);
    // The two outputs are released differently: the points as a plain array, the polygons by their
    // own function.
    delete[] pos;
    facetfce::freePolygons(polys);
  }
  int count = 0, polygons = 0;
  OvGePoint3d* pos = nullptr;
  ShellPolygon* polys = nullptr;
  // A polygon of two points encloses nothing and must give an error code instead of a mesh.
  INDEXED_MESH* two = sbtest::attachMesh(face, points, {{0, 1}});
  EXPECT_EQ(indexedMeshToPolygons(two, 0, count, pos, polygons, polys), 150);
}

TEST_F(PolygonMesh, ABreakDuringTheMergeEmptiesTheArrays) {
  // The first four queries answer no and the fifth yes, so the break comes once work is under way.
  services.breakAt = 5;
  Mesh m;
  EXPECT_EQ(get(sphere(), m), Vorn::eUserBreak);
  EXPECT_EQ(m.vertices.length(), 0);
  EXPECT_EQ(m.list.length(), 0);
  EXPECT_EQ(m.faceData, nullptr);
  // The services still answer yes here, so the null body must be refused ahead of any break.
  EXPECT_EQ(get(nullptr, m), Vorn::eInvalidInput);
  OvArray<OvCmEntityColor> colors;
  OvArray<OvDbObjectId> materials;
  EXPECT_EQ(modelerGetAllFaceColorsMaterials(nullptr, &db, colors, materials), Vorn::eInvalidInput);
}

TEST_F(PolygonMesh, TheMergeFindsTheFirstEqualPointAsTheLiteralSearchDoes) {
  // A fixed seed keeps the point sequence the same from run to run.
  std::mt19937 random(7);
  const double tol = OvGeContext::gTol.equalPoint();
  std::uniform_int_distribution<int> pick(0, 40);
  // Jitter of 1.5 tolerances puts points of one site up to 3 apart along an axis. A point may then
  // equal two earlier ones that do not equal each other, so finding the first match matters.
  std::uniform_real_distribution<double> jitter(-1.5 * tol, 1.5 * tol);
  OvArray<OvGePoint3d> fast, literal;
  polymesh::PointMerger merger(fast);
  for (int i = 0; i < 3000; ++i) {
    // Points near a few lattice sites, so that many fall within the
    // tolerance of earlier ones, some across cell borders.
    OvGePoint3d p(pick(random) * 4 * tol + jitter(random), pick(random) * 0.1 + jitter(random), jitter(random));
    int expected = -1;
    for (int k = 0; k < literal.length(); ++k)
      if (literal[k].isEqualTo(p, OvGeContext::gTol)) {
        expected = k;
        break;
      }
    // A point with no match is appended and its own index becomes the expected answer.
    if (expected < 0) expected = literal.append(p);
    // Stops at the first disagreement, since after it the two lists would no longer share their
    // numbering.
    ASSERT_EQ(merger.add(p), expected) << i;
  }
  EXPECT_EQ(fast.length(), literal.length());
}

}  // namespace
