// Rebuilding a body whose planar faces take new planes and whose vertices
// take new positions, the topology kept: corners are found again where the
// planes around them meet, and faces around moved corners are fitted with
// planes through their new boundary. Internal to the kernel stand-in
// (includes OCCT).
#pragma once

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <map>
#include <utility>
#include <vector>

struct graph_state;

struct face_moves {
  // New planes by face slot (0-based in the body's face table); a plane's
  // normal keeps the sense of the old surface's.
  std::map<int, gp_Pln> planes;
  // New positions by vertex slot; these win over the planes' meeting points.
  std::map<int, gp_Pnt> points;
  // A face that can no longer be planar becomes planar triangles (a fan from
  // its first corner) instead of failing.
  bool triangulate = false;
};

struct rebuilt_shape {
  TopoDS_Shape shape;
  Handle(BRepTools_History) history;
};

// The body's shape rebuilt with the moves. Fails with topology error 7 where
// a face around a moved corner is curved, an edge to a moved corner is not
// straight, the planes at a corner do not meet in one point, a face that
// must stay planar cannot, or an edge would shrink to nothing; with geometry
// error 1 where the result is not a valid shape.
rebuilt_shape rebuild_with_moves(const graph_state& body, const face_moves& moves);

class BODY;
class FACE;
namespace Yvk {
class transf;
}
// Moves the faces of the body, each by its transform, and the corners that
// moves.points gives (slots of the body's vertex table), the neighbours
// following: faces alone moved along their normals are offset (curved ones
// too); otherwise the planar rebuild above, each face on its moved plane.
// The body's transform must be folded in. (local_ops.cpp)
void move_faces_and_corners(BODY* body, const std::vector<std::pair<FACE*, Yvk::transf>>& faces, face_moves moves);
// Offsets every face of the body (a solid or a sheet) by distance, edges
// joined by arcs, the faces keeping their entities. (local_ops.cpp)
void offset_whole_in_place(BODY* body, double distance);
