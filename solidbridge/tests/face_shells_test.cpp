// Face meshes turned into shell arrays: distinct vertices, fans, edge
// visibility, selection markers, edge colours, normals and the silhouette
// clean-up, on hand-made meshes and on a faceted box.
#include <cmath>
#include <set>

#include "face_meshes.h"
#include "host/cmcolor.h"
#include "host/dbdatabase.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/gigeometry.h"
#include "kernel_bodies.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/collectors.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/solidgsmarker.h"
#include "standin/host/rx/testing_perflog.h"

namespace {

using sbtest::attachMesh;

// The outputs of one getFacePolygons call, freed as the drawing code does.
struct Shell {
  Vorn::ErrorStatus status = Vorn::eOK;
  // Start at -1, a value no call should give, so a test that finds 0 knows the call wrote it.
  int vertexCount = -1, listSize = -1;
  OvGePoint3d* positions = nullptr;
  int32_t* list = nullptr;
  OvGiVertexData* vertexData = nullptr;
  OvGiEdgeData* edgeData = nullptr;
  // Filled with 7 so that a test can tell that the call set both entries to 0.
  int32_t reserved[2] = {7, 7};
  // Frees whatever the call handed over, also when a test returns early. A copy of a Shell would
  // free the same arrays again, so shells are passed by reference.
  ~Shell() { facetfce::freeShellArrays(positions, list, vertexData, edgeData); }
  // The list holds, for each polygon, its vertex count and then its indices, so each step skips
  // the count and that many entries. In 3,0,1,2,3,0,2,3 the walk goes 0, 4, 8 and finds two. With
  // the starting size of -1 it finds none.
  int polygons() const {
    int n = 0;
    for (int k = 0; k < listSize; k += list[k] + 1) ++n;
    return n;
  }
  // A polygon has as many edges as vertices, so the edges are the entries left once the counts are
  // taken out: 16 - 4 = 12 for the hexagon.
  int edges() const { return listSize - polygons(); }
};

// Each test attaches or facets a mesh, turns it into a Shell with shell(), and compares the arrays
// edge by edge in list order. The database is the working one for the whole test, with silhouettes
// on unless a test turns them off.
class FaceShells : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    services_.setWorkingDatabase(&db_);
    db_.setDispSilh(true);
  }
  void TearDown() override {
    // Cleared before the base class tears down, so the services don't keep a pointer to a member
    // about to be destroyed.
    services_.setWorkingDatabase(nullptr);
    KernelBodiesTest::TearDown();
  }
  void shell(Shell& s, FACE* face, bool normals = false, BodySubentIds* ids = nullptr,
             const OvCmEntityColor* color = nullptr, unsigned primitive = 0) {
    s.status = getFacePolygons(face, normals, ids, color, s.vertexCount, s.positions, s.listSize, s.list,
                               s.vertexData, s.edgeData, s.reserved, primitive, &db_);
  }
  static FACE* planarFace(BODY* b) { return firstFace(b); }
  static FACE* curvedFace(BODY* sphere) { return firstFace(sphere); }
  static FACE* firstFace(BODY* b) { return b->lump()->shell()->first_face(); }
  // Six points on the unit circle at z = 0, 60 degrees apart and in counter-clockwise order, so
  // consecutive indices make the outline.
  static std::vector<position> hexagon() {
    std::vector<position> p;
    for (int i = 0; i < 6; ++i) p.emplace_back(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0);
    return p;
  }
  OvDbDatabase db_;
};

TEST_F(FaceShells, AHexagonBecomesFourTrianglesWithInteriorEdgesHiddenOrSilhouette) {
  struct Case {
    bool planar;
    // Visibility expected for the edges the fan adds inside the polygon: hidden (0) on a planar
    // face, silhouette (2) on a curved one. Outline edges are 1 on both.
    uint8_t interior;
  } cases[] = {{true, 0}, {false, 2}};
  for (const Case& c : cases) {
    FACE* face = c.planar ? planarFace(box()) : curvedFace(sphere());
    attachMesh(face, hexagon(), {{0, 1, 2, 3, 4, 5}});
    Shell s;
    shell(s, face);
    ASSERT_EQ(s.status, Vorn::eOK);
    EXPECT_EQ(s.vertexCount, 6);
    EXPECT_EQ(s.polygons(), 4);
    EXPECT_EQ(s.listSize, 16);
    EXPECT_EQ(s.reserved[0], 0);
    EXPECT_EQ(s.reserved[1], 0);
    // A fan from node 0: a polygon of n vertices gives n - 2 triangles, here four, each stored as
    // 3 and its indices.
    const int32_t expected[16] = {3, 0, 1, 2, 3, 0, 2, 3, 3, 0, 3, 4, 3, 0, 4, 5};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(s.list[k], expected[k]) << k;
    ASSERT_NE(s.edgeData, nullptr);
    ASSERT_NE(s.edgeData->visibility(), nullptr);
    // Fan edges: 0-1, 1-2, 2-0 | 0-2, 2-3, 3-0 | 0-3, 3-4, 4-0 | 0-4, 4-5, 5-0.
    const bool interior[12] = {0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0};
    // Each diagonal occurs twice, once in each triangle beside it, and both entries must be marked
    // as interior.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(s.edgeData->visibility()[k], interior[k] ? c.interior : 1) << k;
  }
}

TEST_F(FaceShells, MeshesThatCannotBeDrawnGiveTheirStatus) {
  BODY* b = box();
  FACE* face = planarFace(b);
  struct Case {
    std::vector<std::vector<int>> polygons;
    Vorn::ErrorStatus status;
  } cases[] = {
      {{{0, 1}}, Vorn::eGeneralModelingFailure},  // a polygon of two vertices
      {{}, Vorn::eOK},                            // no polygons: nothing to draw
  };
  for (const Case& c : cases) {
    attachMesh(face, hexagon(), c.polygons);
    Shell s;
    shell(s, face);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.edgeData, nullptr);
    EXPECT_EQ(s.positions, nullptr);
    // The count starts at -1, so 0 shows that the outputs are reset even when there is nothing to
    // draw or the mesh is refused.
    EXPECT_EQ(s.vertexCount, 0);
  }
  // No mesh, no face.
  af_update(face, kFaceMeshKey, kFaceMeshKey, nullptr);
  Shell none, null;
  shell(none, face);
  EXPECT_EQ(none.status, Vorn::eOK);
  EXPECT_EQ(none.list, nullptr);
  // A null face counts as nothing to draw, not as an error.
  shell(null, nullptr);
  EXPECT_EQ(null.status, Vorn::eOK);
  // The converter prints its message for an empty mesh.
  INDEXED_MESH empty(0, 0, 0);
  int count = 0, polygons = 0;
  OvGePoint3d* pos = nullptr;
  OvGeVector3d* nor = nullptr;
  OvGePoint3d* par = nullptr;
  ShellPolygon* polys = nullptr;
  EXPECT_EQ(indexedMeshToShell(&empty, true, true, count, pos, nor, par, polygons, polys), 150);
  EXPECT_EQ(sbtest::printedText(), u"Null Indexed Mesh\n");
}

TEST_F(FaceShells, VisibleEdgesWithoutDataWordsGetMarkerZeroAndHiddenOnesTheFaceMarker) {
  BODY* b = box();
  FACE* face = planarFace(b);
  // Indexes the body itself, so the face's id below is the one the converter finds when given the
  // same index.
  BodySubentIds ids(b);
  attachMesh(face, hexagon(), {{0, 1, 2, 3, 4, 5}});
  Shell s;
  shell(s, face, false, &ids, nullptr, 3);
  ASSERT_EQ(s.status, Vorn::eOK);
  // The marker carries both the face's index and the primitive number, so the 3 must match the one
  // passed to shell().
  const uint64_t faceMarker = SolidGsMarker::indexToFaceMarker(ids.subentId(face).index(), 3);
  ASSERT_NE(s.edgeData->selectionMarkers(), nullptr);
  for (int k = 0; k < s.edges(); ++k)
    EXPECT_EQ(static_cast<uint64_t>(s.edgeData->selectionMarkers()[k]),
              s.edgeData->visibility()[k] == 1 ? 0 : faceMarker)
        << k;
}

TEST_F(FaceShells, WithoutSilhouettesACurvedFaceLosesItsVisibilityAndAPlanarOneKeepsIt) {
  db_.setDispSilh(false);
  for (bool planar : {true, false}) {
    FACE* face = planar ? planarFace(box()) : curvedFace(sphere());
    attachMesh(face, hexagon(), {{0, 1, 2, 3, 4, 5}});
    Shell s;
    shell(s, face);
    ASSERT_EQ(s.status, Vorn::eOK);
    ASSERT_NE(s.edgeData, nullptr);
    // Silhouette edges mean nothing when silhouettes are off, so a curved face drops the whole
    // visibility array. The edge data itself is still there, and a planar face keeps its hidden
    // diagonals.
    EXPECT_EQ(s.edgeData->visibility() != nullptr, planar);
  }
}

TEST_F(FaceShells, EdgeColoursComeOnlyWhenAnEdgeDiffersAndUnsetFaceColoursFallBack) {
  BODY* b = box();
  FACE* face = planarFace(b);
  Darray edges;
  getAllFaceEdges(face, edges, 0);
  auto* edge = static_cast<EDGE*>(edges[0]);
  const OvCmEntityColor byDefault(10, 20, 30);
  // Only nodes 0 and 1 name the edge. An edge of the mesh belongs to a model edge when both its
  // ends do, so 0-1 is the one side that can take its colour; 1-2 and 5-0 touch it at one end
  // only.
  attachMesh(face, hexagon(), {{0, 1, 2, 3, 4, 5}}, {edge, edge, nullptr, nullptr, nullptr, nullptr});
  {
    Shell s;
    shell(s, face, false, nullptr, &byDefault);
    EXPECT_EQ(s.edgeData->trueColors(), nullptr) << "every edge has the face's colour";
  }
  OvCmColor red;
  red.setRGB(255, 0, 0);
  // Coloured only after the first shell was made, so the two shells differ in nothing but this
  // edge's colour.
  ASSERT_EQ(setColor(edge, red, 1), Vorn::eOK);
  Shell s;
  shell(s, face, false, nullptr, &byDefault);
  ASSERT_NE(s.edgeData->trueColors(), nullptr);
  const OvCmEntityColor* colors = s.edgeData->trueColors();
  // Once the array exists it has an entry for each edge, not just for the one that differs.
  for (int k = 0; k < s.edges(); ++k) {
    if (k == 0)  // 0-1: both nodes on the red edge
      EXPECT_EQ(colors[k].color(), OvCmEntityColor(255, 0, 0).color());
    else  // hidden edges take the face's colour (none: the default); others the default
      EXPECT_EQ(colors[k].color(), byDefault.color()) << k;
  }
}

TEST_F(FaceShells, NormalsComeWithVertexDataWhenAskedFor) {
  FACE* face = curvedFace(sphere());
  attachMesh(face, hexagon(), {{0, 1, 2}, {0, 2, 3}});
  Shell with, without;
  shell(with, face, true);
  shell(without, face, false);
  ASSERT_NE(with.vertexData, nullptr);
  ASSERT_NE(with.vertexData->normals(), nullptr);
  // The mesh has six nodes but its two triangles use only nodes 0 to 3, so the unused ones don't
  // reach the shell.
  EXPECT_EQ(with.vertexCount, 4);
  // attachMesh gives each node the normal (0, 0, 1), whatever the face's surface is, so this value
  // can only come from the mesh.
  EXPECT_DOUBLE_EQ(with.vertexData->normals()[0].z, 1.0);
  EXPECT_EQ(without.vertexData, nullptr);
}

TEST_F(FaceShells, OnAFacetedBoxEveryMarkerLeadsBackToItsFaceOrEdge) {
  BODY* b = box(1, 2, 3);
  ASSERT_TRUE(sbtest::facetForTest(b).ok());
  BodySubentIds ids(b);
  Darray faces;
  getAllFaces(b, faces, 0);
  int visible = 0;
  for (int i = 0; i < faces.count(); ++i) {
    auto* face = static_cast<FACE*>(faces[i]);
    Darray faceEdges;
    getAllFaceEdges(face, faceEdges, 0);
    std::set<ENTITY*> own;
    for (int j = 0; j < faceEdges.count(); ++j) own.insert(static_cast<ENTITY*>(faceEdges[j]));
    Shell s;
    shell(s, face, true, &ids, nullptr, 5);
    ASSERT_EQ(s.status, Vorn::eOK);
    // A rectangle gives two triangles with six edges: four on the outline and the diagonal twice.
    EXPECT_EQ(s.polygons(), 2);
    for (int k = 0; k < s.edges(); ++k) {
      const uint64_t m = static_cast<uint64_t>(s.edgeData->selectionMarkers()[k]);
      // The primitive number must come back out of edge and face markers alike.
      EXPECT_EQ(SolidGsMarker::primitiveIndexFromGsMarker(m), 5u);
      if (s.edgeData->visibility()[k] == 1) {
        ++visible;
        // Goes the whole way from marker to index to entity, and the entity must be an edge of
        // this very face, not just some edge of the box.
        ENTITY* e = ids.subentPtr(OvDbSubentId(OvDb::kEdgeSubentType, SolidGsMarker::edgeMarkerToIndex(m)));
        EXPECT_TRUE(own.count(e)) << "face " << i << " edge " << k;
      } else {
        EXPECT_EQ(ids.subentPtr(OvDbSubentId(OvDb::kFaceSubentType, SolidGsMarker::faceMarkerToIndex(m))), face);
      }
    }
  }
  // Six faces with four outline edges each. The box has 12 edges, and each is met once from either
  // of its two faces.
  EXPECT_EQ(visible, 24);
}

}  // namespace
