// Bodies from polygon meshes: one planar face per polygon, faces sharing
// the edges of common corner pairs.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <map>
#include <utility>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

// Turns an indexed mesh into one body. The counts and corner indices are checked first; then each
// mesh vertex becomes one shared vertex, each unordered corner pair one shared edge and each
// polygon one planar face in a single shell. The number of uses per edge decides whether that
// shell is wrapped in a solid or kept as an open sheet. The built faces stay in polygon order, so
// that once the body exists the caller's array can be filled by looking each one up. A failure
// while checking or building leaves body null.
outcome qvr_make_body_from_mesh(const index_mesh_interface& mesh, BODY*& body, size_t face_count, FACE** faces,
                                size_t, VERTEX**) {
  body = nullptr;
  return api_call("qvr_make_body_from_mesh", bb_normal, [&] {
    const int64_t nv = mesh.get_num_vertices(), np = mesh.get_num_polygons();
    if (nv <= 0 || np <= 0) raise_api_error(2);
    // Every corner is checked before anything is built.
    for (int64_t i = 0; i < np; ++i) {
      const int n = mesh.get_num_polygon_vertices(i);
      if (n < 3) raise_api_error(2);
      for (int j = 0; j < n; ++j) {
        const int k = mesh.get_polygon_vertex_index(i, j);
        if (k < 0 || k >= nv) raise_api_error(2);
      }
    }
    std::vector<TopoDS_Face> made;
    TopoDS_Shape shape = occt_guard([&] {
      // Edges that meet at a corner share its vertex object; a mesh vertex no polygon names never
      // reaches the shell.
      std::vector<TopoDS_Vertex> vertices(static_cast<size_t>(nv));
      for (int64_t i = 0; i < nv; ++i) {
        position p;
        mesh.get_vertex_position(i, p);
        vertices[i] = BRepBuilderAPI_MakeVertex(to_occ(p)).Vertex();
      }
      // Keyed by lower then higher index, so a side walked 3 to 2 finds the edge made for 2 to 3.
      std::map<std::pair<int, int>, TopoDS_Edge> edges;
      std::map<std::pair<int, int>, int> uses;
      BRep_Builder b;
      TopoDS_Shell shell;
      b.MakeShell(shell);
      for (int64_t i = 0; i < np; ++i) {
        const int n = mesh.get_num_polygon_vertices(i);
        TopoDS_Wire wire;
        b.MakeWire(wire);
        for (int j = 0; j < n; ++j) {
          const int a = mesh.get_polygon_vertex_index(i, j), c = mesh.get_polygon_vertex_index(i, (j + 1) % n);
          if (a == c) raise_api_error(2);
          const std::pair<int, int> key(std::min(a, c), std::max(a, c));
          auto found = edges.find(key);
          if (found == edges.end()) {
            BRepBuilderAPI_MakeEdge e(vertices[key.first], vertices[key.second]);
            if (!e.IsDone()) raise_api_error(2);  // coincident corners
            found = edges.emplace(key, e.Edge()).first;
          }
          ++uses[key];
          // The stored edge runs from the lower index to the higher, so a polygon walking it
          // downwards takes it reversed.
          b.Add(wire, a == key.first ? found->second : TopoDS::Edge(found->second.Reversed()));
        }
        wire.Closed(Standard_True);
        BRepBuilderAPI_MakeFace face(wire, Standard_True);
        if (!face.IsDone()) raise_topology_error(5);  // corners not in one plane
        made.push_back(face.Face());
        b.Add(shell, face.Face());
      }
      // Every edge used by two faces: the shell is closed and bounds a solid.
      TopoDS_Compound all;
      b.MakeCompound(all);
      bool closed = true;
      // One use is a free border and three or more a non-manifold joint; either keeps the shell a
      // sheet.
      for (const auto& [key, n] : uses) closed = closed && n == 2;
      if (closed) {
        shell.Closed(Standard_True);
        TopoDS_Shape solid = BRepBuilderAPI_MakeSolid(shell).Solid();
        GProp_GProps g;
        BRepGProp::VolumeProperties(solid, g);
        // A negative volume means the faces point inwards, so the solid is turned over.
        if (g.Mass() < 0) solid.Reverse();
        b.Add(all, solid);
      } else {
        b.Add(all, shell);
      }
      return TopoDS_Shape(all);
    });
    body = make_body(shape, false);
    const BODY_REP& r = rep_of(body);
    for (size_t i = 0; faces && i < face_count && i < made.size(); ++i) {
      // Slots count from 1, with 0 for a face not found.
      const int slot = r.face_map.FindIndex(made[i]);
      faces[i] = slot ? r.faces[slot - 1] : nullptr;
    }
  });
}
