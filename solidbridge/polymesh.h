// A body as one merged polygon mesh (shared vertices, one face list, optional
// colours and materials per polygon), and the colours and materials of its
// faces.
#pragma once

#include "host/cmcolor.h"
#include "host/dbid.h"
#include "host/dbmeshfacet.h"
#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"

class BODY;
class INDEXED_MESH;
class OvDbDatabase;
class OvGiEdgeData;
class OvGiFaceData;
class OvGiVertexData;
class polygon_vertex;
struct ShellPolygon;

// 0, 3 without a body, 180 when the host breaks off the vertex merge (the
// arrays then empty).
Vorn::ErrorStatus modelerGetBodyPolygonMesh(BODY* body, OvDbDatabase* database, const OvDbMeshFaceterSettings& settings,
                                            OvArray<OvGePoint3d>& vertices, OvArray<long>& faceList,
                                            OvGiFaceData*& faceData, OvGiEdgeData*& edgeData,
                                            OvGiVertexData*& vertexData, bool withFaceData);
// 0, or 3 without a body.
Vorn::ErrorStatus modelerGetAllFaceColorsMaterials(BODY* body, OvDbDatabase* database,
                                                   OvArray<OvCmEntityColor>& colors,
                                                   OvArray<OvDbObjectId>& materials);
// Facets the body with the settings: 0 or 150.
Vorn::ErrorStatus facetBodyWithSettings(BODY* body, const OvDbMeshFaceterSettings& settings);
// The mesh's distinct vertices' positions and its polygons, kept or split by
// the mesh type; polygonCount is added to. 0 or 150.
int indexedMeshToPolygons(INDEXED_MESH* mesh, int meshType, int& vertexCount, OvGePoint3d*& positions,
                          int& polygonCount, ShellPolygon*& polygons);
void splitMeshPolygons(int meshType, INDEXED_MESH* mesh, const OvArray<polygon_vertex*>& vertices,
                       ShellPolygon* polygons);

namespace polymesh {
// The index of the first of points equal to p within the global tolerance,
// or -1; the grid finds it without comparing every point.
class PointMerger {
 public:
  explicit PointMerger(OvArray<OvGePoint3d>& points);
  ~PointMerger();
  PointMerger(const PointMerger&) = delete;
  PointMerger& operator=(const PointMerger&) = delete;
  int find(const OvGePoint3d& p) const;
  // Appends p unless an equal point is there; the index either way.
  int add(const OvGePoint3d& p);

 private:
  struct Grid;
  OvArray<OvGePoint3d>& mPoints;
  Grid* mGrid;
};
}  // namespace polymesh
