// Body polygon mesh and face colours.
#include "solidbridge/polymesh.h"

#include <climits>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbhandle.h"
#include "host/getol.h"
#include "host/gigeometry.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/faceter.h"
#include "kernel/topology.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/meshmgr.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

namespace polymesh {

// Cells of four tolerances: every point within the tolerance of p lies in
// p's cell or one next to it.
struct PointMerger::Grid {
  // Edge length of a cell. The PointMerger constructor sets it before placing a point, since keyOf
  // divides by it.
  double cell = 0;
  struct Key {
    long long x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      return static_cast<size_t>(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
    }
  };
  // The cells hold indices into the merger's point array, not points, so the array may grow and
  // move its storage without upsetting the grid.
  std::unordered_map<Key, std::vector<int>, Hash> cells;
  std::vector<int> unplaced;  // points the grid cannot hold (not finite, far out)

  // False for a point that is not finite or whose cell number would pass a quarter of the long
  // long range. That margin keeps both the casts and find's steps to neighbouring cells from
  // overflowing.
  bool keyOf(const OvGePoint3d& p, Key& k) const {
    const double limit = static_cast<double>(LLONG_MAX / 4);
    double c[3] = {p.x / cell, p.y / cell, p.z / cell};
    for (double v : c)
      if (!std::isfinite(v) || std::fabs(v) > limit) return false;
    // Rounding down keeps the cells equally wide across zero: -0.5 goes to cell -1 and 0.5 to cell
    // 0, where a plain cast would put both in cell 0.
    k = {static_cast<long long>(std::floor(c[0])), static_cast<long long>(std::floor(c[1])),
         static_cast<long long>(std::floor(c[2]))};
    return true;
  }
  void place(const OvGePoint3d& p, int index) {
    Key k;
    if (keyOf(p, k))
      cells[k].push_back(index);
    else
      unplaced.push_back(index);
  }
};

// Points already in the array are placed too, so later additions can reuse them. The merger keeps
// a reference: the array must outlive it, and points must not be removed or reordered meanwhile,
// as the grid knows them by index.
PointMerger::PointMerger(OvArray<OvGePoint3d>& points) : mPoints(points), mGrid(new Grid) {
  const double tol = OvGeContext::gTol.equalPoint();
  // A tolerance of zero would give cells of no width, so a small fixed width stands in and keyOf
  // never divides by zero.
  mGrid->cell = tol > 0 ? 4 * tol : 1e-10;
  for (int i = 0; i < points.length(); ++i) mGrid->place(points[i], i);
}

PointMerger::~PointMerger() { delete mGrid; }

// Gives the lowest index of a point equal to p within the host's tolerance, or -1. Cells are
// visited in order of space, not of index, so consider keeps the smallest match; the answer is the
// one a scan from the front would give.
int PointMerger::find(const OvGePoint3d& p) const {
  int best = -1;
  auto consider = [&](int i) {
    if ((best < 0 || i < best) && mPoints[i].isEqualTo(p, OvGeContext::gTol)) best = i;
  };
  // No cell leads to these points, so every search has to look at them separately.
  for (int i : mGrid->unplaced) consider(i);
  Grid::Key k;
  if (!mGrid->keyOf(p, k)) {
    // A point the grid cannot place is compared with every point.
    for (int i = 0; i < mPoints.length(); ++i) consider(i);
    return best;
  }
  // Two equal points can lie on either side of a cell border, so the 26 neighbours are searched
  // along with p's own cell.
  for (long long dx = -1; dx <= 1; ++dx)
    for (long long dy = -1; dy <= 1; ++dy)
      for (long long dz = -1; dz <= 1; ++dz) {
        auto it = mGrid->cells.find({k.x + dx, k.y + dy, k.z + dz});
        if (it != mGrid->cells.end())
          for (int i : it->second) consider(i);
      }
  return best;
}

// Appending to the array and placing in the grid must stay together, or a later find would miss
// the point and add it twice.
int PointMerger::add(const OvGePoint3d& p) {
  const int found = find(p);
  if (found >= 0) return found;
  const int index = mPoints.append(p);
  mGrid->place(p, index);
  return index;
}
}  // namespace polymesh

namespace {

// Whether a polygon of n vertices stays whole for the mesh type.
bool keptWhole(int meshType, int n) { return meshType == 1 || meshType == 2 ? n <= 4 : n <= 5; }

// some is set to true but never to false, so a caller can pass one flag through all faces and
// learn whether one of them had a colour. A face without one is marked by colour method 200.
OvCmEntityColor faceColor(FACE* face, bool& some) {
  OvCmEntityColor color;
  color.setColor(0xC2000000u);
  if (getEntityColor(face, color) == Vorn::eOK)
    some = true;
  else
    color.setColorMethod(static_cast<OvCmEntityColor::ColorMethod>(200));
  return color;
}

// Gives a null id unless the face has a material whose handle resolves in the database; only then
// is some set.
OvDbObjectId faceMaterial(FACE* face, OvDbDatabase* database, bool& some) {
  OvDbObjectId id;
  OvDbHandle handle;
  if (!database || !hasMaterial(face) || getMaterial(face, handle) != Vorn::eOK) return id;
  OvDbObjectId resolved;
  if (database->getOvDbObjectId(resolved, false, handle, 0) == Vorn::eOK) {
    id = resolved;
    some = true;
  }
  return id;
}
}  // namespace

// The caller must supply exactly as many entries as the splitting yields, and vertices must
// contain each vertex of the mesh: a missing one would silently get index 0 from the map.
void splitMeshPolygons(int meshType, INDEXED_MESH* mesh, const OvArray<polygon_vertex*>& vertices,
                       ShellPolygon* polygons) {
  std::unordered_map<polygon_vertex*, int> where;
  for (int i = 0; i < vertices.length(); ++i) where.emplace(vertices[i], i);
  int r = 0;
  for (int p = 0; p < mesh->get_num_polygon(); ++p) {
    indexed_polygon* poly = mesh->get_polygon(p);
    const int n = poly->num_vertex();
    if (keptWhole(meshType, n)) {
      polygons[r].vertexCount = n;
      for (int j = 0; j < n; ++j) polygons[r].indices.append(where[poly->get_vertex(j)]);
      ++r;
    } else {
      // A fan around vertex 0: a pentagon of mesh type 1 becomes the triangles 0 1 2, 0 2 3 and 0
      // 3 4, one entry each.
      for (int i = 1; i + 1 < n; ++i, ++r) {
        polygons[r].vertexCount = 3;
        for (int c : {0, i, i + 1}) polygons[r].indices.append(where[poly->get_vertex(c)]);
      }
    }
  }
}

// Works in two passes: the first checks the mesh, counts the resulting polygons and numbers the
// distinct vertices; the second fills arrays of exactly that size. Vertices are told apart by
// pointer, not position. Returns 0, or 150 on failure. On success the caller owns both arrays.
int indexedMeshToPolygons(INDEXED_MESH* mesh, int meshType, int& vertexCount, OvGePoint3d*& positions,
                          int& polygonCount, ShellPolygon*& polygons) {
  if (!mesh || mesh->get_num_polygon() == 0) {
    if (ModelerPrintFunc print = modlintf::host().print) print(u"Null Indexed Mesh\n");
    return 150;
  }
  OvArray<polygon_vertex*> distinct;
  std::unordered_map<polygon_vertex*, int> seen;
  int added = 0;
  for (int p = 0; p < mesh->get_num_polygon(); ++p) {
    indexed_polygon* poly = mesh->get_polygon(p);
    const int n = poly->num_vertex();
    if (n < 3) return 150;
    // Must agree with the fan in splitMeshPolygons: six vertices count 1 + 3 = 4 triangles, a
    // polygon kept whole counts 1.
    added += 1 + (keptWhole(meshType, n) ? 0 : n - 3);
    for (int j = 0; j < n; ++j) {
      polygon_vertex* v = poly->get_vertex(j);
      if (!v) return 150;  // a damaged mesh
      // Insertion succeeds only at the first sight of a vertex, so distinct lists each once, in
      // order of first use.
      if (seen.emplace(v, distinct.length()).second) distinct.append(v);
    }
  }
  ShellPolygon* made = new (std::nothrow) ShellPolygon[added];
  OvGePoint3d* pos = new (std::nothrow) OvGePoint3d[distinct.length() > 0 ? distinct.length() : 1];
  if (!made || !pos) {
    delete[] made;
    delete[] pos;
    polygonCount = 0;
    return 150;
  }
  splitMeshPolygons(meshType, mesh, distinct, made);
  for (int i = 0; i < distinct.length(); ++i) {
    const position& p = distinct[i]->get_position();
    pos[i].set(p.x(), p.y(), p.z());
  }
  vertexCount = distinct.length();
  positions = pos;
  // The count is added to, unlike the other outputs, so the caller has to start it at zero.
  polygonCount += added;
  polygons = made;
  return 0;
}

// Installs the mesh manager, refinement and vertex template, facets the body and takes all of them
// out again. The meshes are left for the caller to fetch face by face.
Vorn::ErrorStatus facetBodyWithSettings(BODY* body, const OvDbMeshFaceterSettings& settings) {
  OvMeshMgr manager;
  bool noBox = false;
  outcome faceted;
  kernel_frame(bb_none, [&] {
    api_set_mesh_manager(&manager);
    box extent = body ? body->bound() : box();
    if (extent.empty() && body) extent = get_body_box(body);
    if (extent.empty()) {
      noBox = true;
      // Leaves only the lambda; the clean-up after the frame still runs.
      return;
    }
    auto* refinement = new REFINEMENT;
    refinement->set_max_grid_lines(settings.faceterMaxGrid);
    const int type = settings.faceterMeshType;
    // Types 1 and 2 take their tolerances and grid limits from the settings. Other types use fixed
    // values, and only the grid line maximum and the edge length come from the settings.
    if (type == 1 || type == 2) {
      refinement->set_triang_mode(type == 1 ? 2 : 1);
      refinement->set_grid_mode(1);
      refinement->set_normal_tol(settings.faceterDevNormal);
      refinement->set_surface_tol(settings.faceterDevSurface);
      refinement->set_grid_aspect_ratio(settings.faceterGridRatio);
      refinement->set_max_edge_length(settings.faceterMaxEdgeLength);
      refinement->set_min_u_grid_lines(settings.faceterMinUGrid);
      refinement->set_min_v_grid_lines(settings.faceterMinVGrid);
    } else {
      refinement->set_conversion_mode(1);
      refinement->set_triang_mode(0);
      refinement->set_grid_mode(1);
      refinement->set_normal_tol(40.0);
      refinement->set_surface_tol(0.0);
      refinement->set_grid_aspect_ratio(0.0);
      refinement->set_min_u_grid_lines(0);
      refinement->set_min_v_grid_lines(0);
      refinement->set_max_edge_length(settings.faceterMaxEdgeLength);
    }
    api_set_default_refinement(refinement);
    const int tokens[3] = {0, 1, kNodeDataToken};
    VERTEX_TEMPLATE* tmpl = nullptr;
    api_create_vertex_template(3, tokens, tmpl);
    api_set_default_vertex_template(tmpl);
    api_set_body_vertex_template(body, tmpl, true);
    api_set_body_refinement(body, refinement, true);
    beginAcisProgressPolling(true);
    faceted = api_facet_body(body);
    endAcisProgressPolling();
  });
  // These resets stand outside the frame so that the early return reaches them too. The manager is
  // a local object, so the kernel must not keep its address after this function returns.
  api_set_body_refinement(body, nullptr, true);
  api_set_body_vertex_template(body, nullptr, true);
  api_set_default_refinement(nullptr);
  api_set_default_vertex_template(nullptr);
  api_set_mesh_manager(nullptr);
  return noBox || !faceted.ok() ? Vorn::eGeneralModelingFailure : Vorn::eOK;
}

// Facets the body, then turns each face's mesh into polygons and merges their points into one
// vertex list shared by all faces. Faces without a usable mesh are skipped, so eOK can come with
// empty arrays. edgeData and vertexData come back null.
Vorn::ErrorStatus modelerGetBodyPolygonMesh(BODY* body, OvDbDatabase* database, const OvDbMeshFaceterSettings& settings,
                                            OvArray<OvGePoint3d>& vertices, OvArray<long>& faceList,
                                            OvGiFaceData*& faceData, OvGiEdgeData*& edgeData,
                                            OvGiVertexData*& vertexData, bool withFaceData) {
  if (!body) return Vorn::eInvalidInput;
  facetBodyWithSettings(body, settings);
  faceData = nullptr;
  edgeData = nullptr;
  vertexData = nullptr;
  vertices.setLogicalLength(0);
  faceList.setLogicalLength(0);
  struct FaceValues {
    OvCmEntityColor color;
    OvDbObjectId material;
    int polygons;
  };
  std::vector<FaceValues> values;
  bool someColor = false, someMaterial = false;
  // Has to follow the emptying of vertices, because the constructor indexes whatever the array
  // holds.
  polymesh::PointMerger merger(vertices);
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  FaceIterator faces(body);
  while (FACE* face = faces.nextFace()) {
    INDEXED_MESH* mesh = nullptr;
    if (!face->geometry() || !faceMesh(face, mesh) || !mesh || mesh->get_num_polygon() == 0) continue;
    int count = 0, polygonCount = 0;
    OvGePoint3d* positions = nullptr;
    ShellPolygon* polygons = nullptr;
    if (indexedMeshToPolygons(mesh, settings.faceterMeshType, count, positions, polygonCount, polygons) != 0) continue;
    // The face's polygons in flat form, each a vertex count followed by that many indices, still
    // numbered within this face.
    std::vector<long> local;
    for (int p = 0; p < polygonCount; ++p) {
      local.push_back(polygons[p].vertexCount);
      for (int j = 0; j < polygons[p].vertexCount; ++j) local.push_back(polygons[p].indices[j]);
    }
    facetfce::freePolygons(polygons);
    vertices.setGrowLength(count > 0 ? count : 1);
    faceList.setGrowLength(local.empty() ? 1 : static_cast<int>(local.size()));
    // One entry per face that gave polygons, in faceList order, with the polygon count needed to
    // spread its values later.
    FaceValues v{faceColor(face, someColor), faceMaterial(face, database, someMaterial), polygonCount};
    values.push_back(v);
    std::vector<long> index(count);
    for (int i = 0; i < count; ++i) {
      // On a break both lists are emptied and faceData is still null, so no partial mesh reaches
      // the caller.
      if (services && services->userBreak(true)) {
        delete[] positions;
        vertices.setPhysicalLength(0);
        faceList.setPhysicalLength(0);
        return Vorn::eUserBreak;
      }
      // Maps the face's own vertex number to the shared one; points where faces meet within
      // tolerance get the same number.
      index[i] = merger.add(positions[i]);
    }
    delete[] positions;
    // Steps from count to count: with a triangle first, k goes from 0 to 4, past the count and its
    // three indices.
    for (size_t k = 0; k < local.size(); k += local[k] + 1) {
      faceList.append(local[k]);
      for (long j = 1; j <= local[k]; ++j) faceList.append(index[local[k + j]]);
    }
  }
  int total = 0;
  for (const FaceValues& v : values) total += v.polygons;
  // Colours and materials are stored per polygon, not per face: faces of 2 and 3 polygons need 5
  // entries, the first two alike. A face without a value still fills its places, which keeps the
  // order in step with faceList.
  if (withFaceData && (someColor || someMaterial) && total > 0) {
    if (someColor) {
      auto* colors = new OvCmEntityColor[total];
      int k = 0;
      for (const FaceValues& v : values)
        for (int p = 0; p < v.polygons; ++p) colors[k++] = v.color;
      faceData = new OvGiFaceData;
      faceData->setTrueColors(colors);
    }
    if (someMaterial) {
      auto* materials = new OvDbObjectId[total];
      int k = 0;
      for (const FaceValues& v : values)
        for (int p = 0; p < v.polygons; ++p) materials[k++] = v.material;
      if (!faceData) faceData = new OvGiFaceData;
      faceData->setMaterials(materials);
    }
  }
  return Vorn::eOK;
}

// Entry i belongs to the i-th face of the iterator, and no face is skipped, even one without a
// mesh. Either array comes back empty when no face has such a value, so callers must check its
// length before indexing.
Vorn::ErrorStatus modelerGetAllFaceColorsMaterials(BODY* body, OvDbDatabase* database,
                                                   OvArray<OvCmEntityColor>& colors,
                                                   OvArray<OvDbObjectId>& materials) {
  if (!body) return Vorn::eInvalidInput;
  OvArray<OvCmEntityColor> faceColors;
  OvArray<OvDbObjectId> faceMaterials;
  bool someColor = false, someMaterial = false;
  FaceIterator faces(body);
  while (FACE* face = faces.nextFace()) {
    faceColors.append(faceColor(face, someColor));
    faceMaterials.append(faceMaterial(face, database, someMaterial));
  }
  colors.setLogicalLength(0);
  materials.setLogicalLength(0);
  if (someColor) colors = faceColors;
  if (someMaterial) materials = faceMaterials;
  return Vorn::eOK;
}
