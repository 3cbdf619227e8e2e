// Face iteration over a body: lump by lump, shell by shell, in the kernel's
// own order.
#pragma once

#include <cstdint>

class BODY;
class FACE;

class FaceIterator {
 public:
  explicit FaceIterator(BODY* body) : currentBody(body) {}

  // The next face, or null after the last (the following call starts over
  // at the first). Without a body it prints a message and returns null.
  FACE* nextFace();
  FACE* currentFace() const { return mFace; }
  // The 0-based number of the current face; -1 before the first and after
  // the last.
  int32_t index() const { return mIndex; }

  BODY* currentBody;  // not owned

 private:
  FACE* mFace = nullptr;
  int32_t mIndex = -1;
};

// --- Face tessellation into shell arrays -------------------------------------

#include "host/errorstatus.h"
#include "host/ovarray.h"

class BodySubentIds;
class EDGE;
class ENTITY;
class INDEXED_MESH;
class OvCmEntityColor;
class OvDbDatabase;
class OvGeVector3d;
class OvGePoint3d;
class OvGiEdgeData;
class OvGiVertexData;
class VERTEX;
class VERTEX_TEMPLATE;

// One polygon of a face tessellation: bit j of edgeBits set when edge j
// (vertex j to vertex j + 1 mod count) is also an edge of another polygon.
struct ShellPolygon {
  int32_t vertexCount = 0;
  OvArray<int32_t> indices{0, 8};
  uint32_t edgeBits = 0;
};

// The shell arrays of the face's mesh (see the definitions for ownership):
// 0, also with every output empty when the face has nothing to draw, or 150.
Vorn::ErrorStatus getFacePolygons(FACE* face, bool needNormals, BodySubentIds* subents,
                                  const OvCmEntityColor* defaultColor, int& vertexCount, OvGePoint3d*& positions,
                                  int& faceListSize, int32_t*& faceList, OvGiVertexData*& vertexData,
                                  OvGiEdgeData*& edgeData, int32_t (&reserved)[2], unsigned primitiveIndex,
                                  OvDbDatabase* database);
// The mesh's distinct vertices (first-seen order) and its polygons, those of
// five or more vertices split into fans; polygonCount is added to. 0 or 150.
int indexedMeshToShell(INDEXED_MESH* mesh, bool wantNormals, bool wantParameters, int& vertexCount,
                       OvGePoint3d*& positions, OvGeVector3d*& normals, OvGePoint3d*& parameters, int& polygonCount,
                       ShellPolygon*& polygons);
void computeEdgeVisibility(int vertexCount, int polygonCount, ShellPolygon* polygons, bool planar, int& faceListSize,
                           OvGiEdgeData* edgeData);
void computeEdgeMarkers(FACE* face, INDEXED_MESH* mesh, BodySubentIds* subents, int edgeCount, OvGiEdgeData* edgeData,
                        unsigned primitiveIndex);
bool faceEdgesNeedColors(FACE* face, const OvCmEntityColor* defaultColor);
void computeEdgeColors(FACE* face, INDEXED_MESH* mesh, int edgeCount, const OvCmEntityColor* defaultColor,
                       OvGiEdgeData* edgeData);
EDGE* findEdgeBetweenVertices(VERTEX* a, VERTEX* b);
bool ensureFaceVertexTemplate(FACE* face, VERTEX_TEMPLATE*& tmpl);

// Helpers shared with the analysis colouring and the polygon mesh.
namespace facetfce {
// The fill of the face list from the polygons, which are then freed.
int32_t* faceListOf(int polygonCount, ShellPolygon*& polygons, int faceListSize);
// Frees a polygon array made by the converters.
void freePolygons(ShellPolygon*& polygons);
// Whether the face's surface is a plane.
bool isPlanarFace(FACE* face);
// The silhouette clean-up of a curved face's edge visibility.
void silhouetteCleanup(FACE* face, OvGiEdgeData* edgeData, OvDbDatabase* database);
}  // namespace facetfce
