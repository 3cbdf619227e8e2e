// Face tessellation: a face's indexed mesh turned into the arrays of the
// host's shell primitive, with edge visibility, selection markers, edge
// colours and vertex normals.
#include <new>
#include <unordered_map>
#include <vector>

#include "host/appservices.h"
#include "host/cmcolor.h"
#include "host/dbdatabase.h"
#include "host/gegbl.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/gigeometry.h"
#include "host/perflog.h"
#include "kernel/api.h"
#include "kernel/faceter.h"
#include "kernel/topology.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/meshmgr.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/solidgsmarker.h"

namespace {

// A null colour gives the shared static default, so the returned reference outlives the call;
// otherwise it refers to the caller's object and lives only as long as that does.
const OvCmEntityColor& colorOr(const OvCmEntityColor* color) {
  static const OvCmEntityColor byLayer;
  return color ? *color : byLayer;
}

// A colour that the edge-colour pass treats as not set.
bool unsetColor(const OvCmEntityColor& c) {
  // The colour method sits in the top byte of the packed colour, so the shift leaves just that
  // byte to compare.
  const unsigned method = c.color() >> 24;
  return method == 0xC8 || (method == 0xC3 && c.colorIndex() == 257);
}

// The entity's colour over the default; an unset result gives the default.
OvCmEntityColor entityColorOr(ENTITY* e, const OvCmEntityColor& fallback) {
  OvCmEntityColor c = fallback;
  if (e) getEntityColor(e, c);
  return unsetColor(c) ? fallback : c;
}

void printText(const WCHAR* text) {
  if (ModelerPrintFunc print = modlintf::host().print) print(text);
}

// Walks the edges of the face list in order, as the converters split the
// mesh's polygons, giving each edge's two end vertices.
template <class F>
void forEachListEdge(INDEXED_MESH* mesh, int edgeCount, F&& f) {
  // k numbers the edges across all polygons and indexes the visibility, marker and colour arrays,
  // so it must advance exactly as the corners of the shell polygons do. The tests against
  // edgeCount keep it inside arrays of that length.
  int k = 0;
  for (int p = 0; p < mesh->get_num_polygon() && k < edgeCount; ++p) {
    indexed_polygon* poly = mesh->get_polygon(p);
    const int n = poly->num_vertex();
    if (n <= 4) {
      for (int j = 0; j < n && k < edgeCount; ++j, ++k) f(k, poly->get_vertex(j), poly->get_vertex((j + 1) % n));
    } else {
      // The fan must match the one indexedMeshToShell builds. A pentagon gives triangles (0,1,2),
      // (0,2,3) and (0,3,4), so nine edges, with the diagonals 0-2 and 0-3 each visited twice.
      for (int i = 1; i + 1 < n && k < edgeCount; ++i) {
        polygon_vertex* a = poly->get_vertex(0);
        polygon_vertex* b = poly->get_vertex(i);
        polygon_vertex* c = poly->get_vertex(i + 1);
        f(k++, a, b);
        if (k < edgeCount) f(k++, b, c);
        if (k < edgeCount) f(k++, c, a);
      }
    }
  }
}

// The node's data word is read as an entity pointer, which the callers sort with is_EDGE,
// is_VERTEX and is_FACE. It starts as null, so a null vertex gives null.
ENTITY* dataWord(polygon_vertex* v, VERTEX_TEMPLATE* tmpl) {
  void* word = nullptr;
  if (v) v->get_parameter_data(tmpl, kNodeDataToken, word);
  return static_cast<ENTITY*>(word);
}

// Undoes ensureFaceVertexTemplate and takes that function's result as created. A template the face
// already had stays in place; one made here is cleared from both the face and the default, because
// both were set.
void detachTemplate(FACE* face, bool created) {
  if (!created) return;
  api_set_face_vertex_template(face, nullptr);
  api_set_default_vertex_template(nullptr);
}

// Index 0 stands in when there is no id table or the table has no body, so markers can still be
// built from it.
int64_t subentIndex(BodySubentIds* subents, ENTITY* e) {
  return subents && subents->body() ? subents->subentId(e).index() : 0;
}

struct PerfLogScope {
  // The setting is read once per scope, so the start and end events stay paired even if it changes
  // while the face is being converted.
  bool on = modlintf::perfLogShells();
  PerfLogScope() {
    if (on) PerfLog_WriteGetFacePolygonsEvent(true);
  }
  ~PerfLogScope() {
    if (on) PerfLog_WriteGetFacePolygonsEvent(false);
  }
};
}  // namespace

namespace facetfce {

// Writes each polygon as its vertex count followed by its indices: a triangle 0,1,2 and a quad
// 2,1,3,4 become 3,0,1,2,4,2,1,3,4. faceListSize must be the sum of every count plus one, here 9,
// or the writes overrun the list. The polygons are freed at the end, so their edge bits must have
// been used before this call.
int32_t* faceListOf(int polygonCount, ShellPolygon*& polygons, int faceListSize) {
  auto* list = new int32_t[faceListSize > 0 ? faceListSize : 1];
  int k = 0;
  for (int p = 0; p < polygonCount; ++p) {
    list[k++] = polygons[p].vertexCount;
    for (int j = 0; j < polygons[p].vertexCount; ++j) list[k++] = polygons[p].indices[j];
  }
  freePolygons(polygons);
  return list;
}

void freePolygons(ShellPolygon*& polygons) {
  delete[] polygons;
  polygons = nullptr;
}

bool isPlanarFace(FACE* face) {
  SURFACE* s = face ? face->geometry() : nullptr;
  return s && s->identity(2) == PLANE_TYPE;
}

// Drops the visibility array of a curved face unless the database asks for silhouettes. It has to
// run after the markers and colours are computed, since both read that array to find the boundary
// edges.
void silhouetteCleanup(FACE* face, OvGiEdgeData* edgeData, OvDbDatabase* database) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // The host's working database takes precedence; the one passed in is used only when there is no
  // working database.
  OvDbDatabase* db = services && services->workingDatabase() ? services->workingDatabase() : database;
  if (db && db->dispSilh()) return;
  if (isPlanarFace(face) || !edgeData) return;
  delete[] edgeData->visibility();
  edgeData->setVisibility(nullptr);
}
}  // namespace facetfce

// The first pass checks the mesh, numbers its vertices and counts the polygons to come; the second
// fills them. Positions, normals, parameters and polygons are handed over only on success, and the
// caller then owns them. polygonCount is added to rather than set, so the caller must start it at
// 0.
int indexedMeshToShell(INDEXED_MESH* mesh, bool wantNormals, bool wantParameters, int& vertexCount,
                       OvGePoint3d*& positions, OvGeVector3d*& normals, OvGePoint3d*& parameters, int& polygonCount,
                       ShellPolygon*& polygons) {
  if (!mesh || mesh->get_num_polygon() == 0) {
    printText(u"Null Indexed Mesh\n");
    return 150;
  }
  std::vector<polygon_vertex*> distinct;
  std::unordered_map<polygon_vertex*, int> where;
  int added = 0;
  for (int p = 0; p < mesh->get_num_polygon(); ++p) {
    indexed_polygon* poly = mesh->get_polygon(p);
    const int n = poly->num_vertex();
    if (n < 3) return 150;
    // Up to four vertices make one polygon, and more make a fan of n - 2 triangles: a hexagon adds
    // 1 + 3 = 4. The total must equal the number of put calls below, which write into an array of
    // this size.
    added += 1 + (n > 4 ? n - 3 : 0);
    for (int j = 0; j < n; ++j) {
      polygon_vertex* v = poly->get_vertex(j);
      if (!v) return 150;  // a damaged mesh: a polygon slot never set
      // Vertices are numbered in the order first met and told apart by pointer, not by
      // coordinates. Two mesh vertices at the same point therefore stay separate, and an edge
      // between such pairs is not seen as shared.
      if (where.emplace(v, static_cast<int>(distinct.size())).second) distinct.push_back(v);
    }
  }
  ShellPolygon* made = new (std::nothrow) ShellPolygon[added];
  if (!made) return 150;
  int r = 0;
  for (int p = 0; p < mesh->get_num_polygon(); ++p) {
    indexed_polygon* poly = mesh->get_polygon(p);
    const int n = poly->num_vertex();
    auto put = [&](std::initializer_list<int> corners) {
      ShellPolygon& s = made[r++];
      s.vertexCount = static_cast<int32_t>(corners.size());
      for (int c : corners) s.indices.append(where[poly->get_vertex(c)]);
    };
    if (n <= 4) {
      if (n == 3)
        put({0, 1, 2});
      else
        put({0, 1, 2, 3});
    } else {
      for (int i = 1; i + 1 < n; ++i) put({0, i, i + 1});
    }
  }
  const int count = static_cast<int>(distinct.size());
  OvGePoint3d* pos = new (std::nothrow) OvGePoint3d[count];
  OvGeVector3d* nor = wantNormals ? new (std::nothrow) OvGeVector3d[count] : nullptr;
  OvGePoint3d* par = wantParameters ? new (std::nothrow) OvGePoint3d[count] : nullptr;
  // An array that was not asked for is null as well, so only a missing requested one counts as
  // failure. Deleting null does nothing, which lets one path release whatever was allocated.
  if (!pos || (wantNormals && !nor) || (wantParameters && !par)) {
    delete[] made;
    delete[] pos;
    delete[] nor;
    delete[] par;
    polygonCount = 0;
    return 150;
  }
  for (int i = 0; i < count; ++i) {
    const position& p = distinct[i]->get_position();
    pos[i].set(p.x(), p.y(), p.z());
    if (nor) {
      const unit_vector& n = distinct[i]->get_normal();
      nor[i].set(n.x(), n.y(), n.z());
    }
    if (par) par[i].set(distinct[i]->get_uv().u, distinct[i]->get_uv().v, 0);
  }
  vertexCount = count;
  positions = pos;
  normals = nor;
  parameters = par;
  polygonCount += added;
  polygons = made;
  return 0;
}

// An edge used by two polygons is an inner edge, and one met once is a boundary. For triangles
// 0,1,2 and 2,1,3 the shared edge 1-2 sets bit 1 of the first and bit 0 of the second, so a curved
// face gets 1,2,1,2,1,1 and a planar one 1,0,1,0,1,1.
void computeEdgeVisibility(int vertexCount, int polygonCount, ShellPolygon* polygons, bool planar, int& faceListSize,
                           OvGiEdgeData* edgeData) {
  faceListSize = 0;
  struct Entry {
    int other, polygon, edge;
  };
  // One bucket per vertex, keyed by the smaller end; the newest entry first.
  std::vector<std::vector<Entry>> buckets(vertexCount > 0 ? vertexCount : 0);
  for (int r = 0; r < polygonCount; ++r) {
    ShellPolygon& s = polygons[r];
    for (int j = 0; j < s.vertexCount; ++j) {
      const int a = s.indices[j], b = s.indices[(j + 1) % s.vertexCount];
      const int lo = std::min(a, b), hi = std::max(a, b);
      // An index outside the vertex range has no bucket. Its edge keeps a clear bit and so comes
      // out as a boundary, value 1.
      if (lo < 0 || lo >= vertexCount) continue;
      std::vector<Entry>& bucket = buckets[lo];
      bool found = false;
      for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
        if (it->other == hi) {
          polygons[it->polygon].edgeBits |= 1u << it->edge;
          s.edgeBits |= 1u << j;
          found = true;
          break;
        }
      if (!found) bucket.push_back({hi, r, j});
    }
    faceListSize += s.vertexCount + 1;
  }
  // Each polygon added its corners plus one entry for the count, so taking off one per polygon
  // leaves one edge per corner: two triangles give 8 - 2 = 6.
  const int edges = faceListSize - polygonCount;
  auto* visibility = new uint8_t[edges > 0 ? edges : 1];
  int k = 0;
  for (int r = 0; r < polygonCount; ++r)
    for (int j = 0; j < polygons[r].vertexCount; ++j)
      visibility[k++] = (polygons[r].edgeBits >> j) & 1 ? (planar ? 0 : 2) : 1;
  if (edgeData) edgeData->setVisibility(visibility);
  else
    delete[] visibility;
}

// Needs the visibility array already set in edgeData. Only edges with value 1 are traced to a
// topological edge; the others, or all of them when there is no array, take the face's marker so
// that picking them selects the face.
void computeEdgeMarkers(FACE* face, INDEXED_MESH* mesh, BodySubentIds* subents, int edgeCount, OvGiEdgeData* edgeData,
                        unsigned primitiveIndex) {
  if (!edgeData || !mesh || edgeCount <= 0) return;
  auto* markers = new int64_t[edgeCount]();
  const uint64_t faceMarker = SolidGsMarker::indexToFaceMarker(subentIndex(subents, face), primitiveIndex);
  auto edgeMarker = [&](ENTITY* edge) {
    return static_cast<int64_t>(SolidGsMarker::indexToEdgeMarker(subentIndex(subents, edge), primitiveIndex));
  };
  VERTEX_TEMPLATE* tmpl = nullptr;
  const bool created = ensureFaceVertexTemplate(face, tmpl);
  const uint8_t* visibility = edgeData->visibility();
  forEachListEdge(mesh, edgeCount, [&](int k, polygon_vertex* a, polygon_vertex* b) {
    if (!visibility || visibility[k] != 1) {
      markers[k] = static_cast<int64_t>(faceMarker);
      return;
    }
    // A node on an edge names that edge at once. When both ends are vertices no node lies between
    // them to tell, so the edge joining the two is searched for.
    ENTITY* ea = dataWord(a, tmpl);
    ENTITY* eb = dataWord(b, tmpl);
    if (!ea || !eb)
      markers[k] = 0;
    else if (is_EDGE(ea))
      markers[k] = edgeMarker(ea);
    else if (is_EDGE(eb))
      markers[k] = edgeMarker(eb);
    else if (is_VERTEX(ea) && is_VERTEX(eb)) {
      EDGE* e = findEdgeBetweenVertices(static_cast<VERTEX*>(ea), static_cast<VERTEX*>(eb));
      markers[k] = e ? edgeMarker(e) : 0;
    } else
      markers[k] = static_cast<int64_t>(faceMarker);
  });
  edgeData->setSelectionMarkers(markers);
  detachTemplate(face, created);
}

// Searches the edges around a and takes the first that has b at either end. A failed query is
// reported and gives null, which callers handle like an edge that was not found.
EDGE* findEdgeBetweenVertices(VERTEX* a, VERTEX* b) {
  ENTITY_LIST list;
  outcome result = api_q_edges_around_vertex(a, &list);
  if (!result.ok()) {
    modelerReportOutcome(result, nullptr, true, u"facetfce", 1101);
    return nullptr;
  }
  for (int i = 0; i < list.count(); ++i)
    if (EDGE* e = static_cast<EDGE*>(list[i]); e && (e->start() == b || e->end() == b)) return e;
  return nullptr;
}

// Stops at the first edge whose packed colour differs from the face's, so a face of one colour
// never gets a per-edge colour array. Both sides start from the same fallback, so entities without
// a colour of their own can compare equal.
bool faceEdgesNeedColors(FACE* face, const OvCmEntityColor* defaultColor) {
  const OvCmEntityColor& fallback = colorOr(defaultColor);
  OvCmEntityColor faceColor = fallback;
  getEntityColor(face, faceColor);
  Darray edges;
  getAllFaceEdges(face, edges, 0);
  for (int i = 0; i < edges.count(); ++i) {
    OvCmEntityColor c = fallback;
    if (auto* e = static_cast<ENTITY*>(edges[i])) getEntityColor(e, c);
    if (c.color() != faceColor.color()) return true;
  }
  return false;
}

// Follows the same walk and visibility rule as computeEdgeMarkers, so colour k and marker k
// describe the same list edge. Inner edges take the face's colour.
void computeEdgeColors(FACE* face, INDEXED_MESH* mesh, int edgeCount, const OvCmEntityColor* defaultColor,
                       OvGiEdgeData* edgeData) {
  if (!edgeData || !mesh || edgeCount <= 0) return;
  const OvCmEntityColor& fallback = colorOr(defaultColor);
  auto* colors = new OvCmEntityColor[edgeCount];
  for (int i = 0; i < edgeCount; ++i) colors[i] = fallback;
  const OvCmEntityColor faceColor = entityColorOr(face, fallback);
  VERTEX_TEMPLATE* tmpl = nullptr;
  const bool created = ensureFaceVertexTemplate(face, tmpl);
  const uint8_t* visibility = edgeData->visibility();
  forEachListEdge(mesh, edgeCount, [&](int k, polygon_vertex* a, polygon_vertex* b) {
    if (!visibility || visibility[k] != 1) {
      colors[k] = faceColor;
      return;
    }
    ENTITY* ea = dataWord(a, tmpl);
    ENTITY* eb = dataWord(b, tmpl);
    // This test comes before the edge tests, so one node on the face gives the fallback even when
    // the other lies on an edge; in the marker pass the edge would win there.
    if (!ea || !eb || is_FACE(ea) || is_FACE(eb))
      colors[k] = fallback;
    else if (is_EDGE(ea))
      colors[k] = entityColorOr(ea, fallback);
    else if (is_EDGE(eb))
      colors[k] = entityColorOr(eb, fallback);
    else if (is_VERTEX(ea) && is_VERTEX(eb)) {
      EDGE* e = findEdgeBetweenVertices(static_cast<VERTEX*>(ea), static_cast<VERTEX*>(eb));
      OvCmEntityColor c = fallback;
      if (e) getEntityColor(e, c);
      colors[k] = c;
    } else
      colors[k] = fallback;
  });
  edgeData->setTrueColors(colors);
  detachTemplate(face, created);
}

// Returns true only when it made a template and attached it, which is the caller's cue to detach
// it later. False covers both a template already present and a failed creation.
bool ensureFaceVertexTemplate(FACE* face, VERTEX_TEMPLATE*& tmpl) {
  tmpl = nullptr;
  if (api_get_face_vertex_template(face, tmpl).ok() && tmpl) return false;
  const int tokens[3] = {0, 1, kNodeDataToken};
  if (!api_create_vertex_template(3, tokens, tmpl).ok()) return false;
  api_set_default_vertex_template(tmpl);
  api_set_face_vertex_template(face, tmpl);
  return true;
}

// Clears every output first, so an early return leaves nulls and zeros. The steps then depend on
// each other: visibility gives the list size and edge bits, the list consumes the polygons,
// markers and colours read the visibility, and the silhouette step may finally discard it.
Vorn::ErrorStatus getFacePolygons(FACE* face, bool needNormals, BodySubentIds* subents,
                                  const OvCmEntityColor* defaultColor, int& vertexCount, OvGePoint3d*& positions,
                                  int& faceListSize, int32_t*& faceList, OvGiVertexData*& vertexData,
                                  OvGiEdgeData*& edgeData, int32_t (&reserved)[2], unsigned primitiveIndex,
                                  OvDbDatabase* database) {
  PerfLogScope perfLog;
  vertexCount = 0;
  positions = nullptr;
  faceListSize = 0;
  faceList = nullptr;
  vertexData = nullptr;
  edgeData = nullptr;
  reserved[0] = reserved[1] = 0;
  if (!face || !face->geometry()) return Vorn::eOK;
  INDEXED_MESH* mesh = nullptr;
  // A failure to mesh is an error, whereas a face that meshes to nothing is reported as success
  // with empty arrays.
  if (!faceMesh(face, mesh)) return Vorn::eGeneralModelingFailure;
  if (!mesh || mesh->get_num_polygon() == 0) return Vorn::eOK;
  int polygonCount = 0;
  ShellPolygon* polygons = nullptr;
  OvGeVector3d* normals = nullptr;
  OvGePoint3d* parameters = nullptr;
  if (indexedMeshToShell(mesh, needNormals, false, vertexCount, positions, normals, parameters, polygonCount,
                         polygons) != 0)
    return Vorn::eGeneralModelingFailure;
  const bool planar = facetfce::isPlanarFace(face);
  edgeData = new OvGiEdgeData;
  computeEdgeVisibility(vertexCount, polygonCount, polygons, planar, faceListSize, edgeData);
  faceList = facetfce::faceListOf(polygonCount, polygons, faceListSize);
  // Taken from polygonCount, which stays valid although faceListOf has already freed the polygons
  // themselves.
  const int edgeCount = faceListSize - polygonCount;
  computeEdgeMarkers(face, mesh, subents, edgeCount, edgeData, primitiveIndex);
  if (needNormals) {
    vertexData = new OvGiVertexData;
    vertexData->setNormals(normals);
  }
  if (faceEdgesNeedColors(face, defaultColor)) computeEdgeColors(face, mesh, edgeCount, defaultColor, edgeData);
  facetfce::silhouetteCleanup(face, edgeData, database);
  return Vorn::eOK;
}
