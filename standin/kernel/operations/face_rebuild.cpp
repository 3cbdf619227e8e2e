// Rebuilding planar faces on new planes and corners at new positions, the
// topology kept (face_rebuild.h).
#include "standin/kernel/operations/face_rebuild.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepLib_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <cmath>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/frame.h"
#include "standin/kernel/model/occt_util.h"

namespace {

// Rebuilds a shape by replacing the vertices, edges and faces that the moves touch and reusing the
// rest. The run places the vertices first, marks the faces to rebuild from them, rebuilds those
// faces and then assembles the shells, solids and compounds around the results. Faces fetch their
// edges through one shared table, so two neighbours get the same new edge and stay joined. Slots
// are 0-based while the OCCT maps count from 1, hence the +1 and -1 at each lookup. Replaced
// vertices, edges and faces go into the history as they are made, and a move that cannot be
// carried out raises an error.
constexpr double kOnPlane = 1e-6;

// The working state of one rebuild. It refers to the graph state and the moves without copying
// them, so both must outlive it. The tables per vertex, edge and face are sized in run(), so the
// methods that read them work only from there on.
struct rebuild {
  const graph_state& g;
  const face_moves& moves;
  TopTools_IndexedDataMapOfShapeListOfShape vertex_faces;
  std::vector<int> vertex_changed;  // 0 no, 1 yes
  std::vector<gp_Pnt> vertex_points;
  std::vector<TopoDS_Vertex> new_vertices;
  std::vector<TopoDS_Edge> new_edges;  // null: the old edge stays
  std::vector<char> edge_done;
  std::vector<char> face_rebuilt;
  std::vector<TopTools_ListOfShape> face_pieces;  // forward new faces per old face
  Handle(BRepTools_History) history = new BRepTools_History;

  rebuild(const graph_state& state, const face_moves& m) : g(state), moves(m) {
    TopExp::MapShapesAndAncestors(g.shape, TopAbs_VERTEX, TopAbs_FACE, vertex_faces);
  }

  // The adaptor applies the face's location, so the plane is in the shape's own space. The test is
  // on the type of surface: a B-spline surface that happens to be flat is not a plane here.
  static bool plane_of(const TopoDS_Face& f, gp_Pln& p) {
    BRepAdaptor_Surface s(f, Standard_False);
    if (s.GetType() != GeomAbs_Plane) return false;
    p = s.Plane();
    return true;
  }

  // The plane a face has before the rebuild's own fitting: its new one when
  // given, else its old one. False for a face that is not planar.
  bool given_plane(int face_slot, gp_Pln& p) const {
    auto it = moves.planes.find(face_slot);
    if (it != moves.planes.end()) {
      p = it->second;
      return true;
    }
    return plane_of(TopoDS::Face(g.face_map(face_slot + 1)), p);
  }

  // The least-squares meeting point of the planes; fails unless they meet
  // in one point on every plane.
  static gp_Pnt meet(const std::vector<gp_Pln>& planes, const gp_Pnt& near) {
    // Solves the normal equations: a sums n times n transposed and b sums n times (n . location)
    // over the planes. The planes x=2, y=3 and z=4 make a the identity and b (2, 3, 4), so the
    // determinant is 1 and the point is (2, 3, 4).
    double a[3][3] = {}, b[3] = {};
    for (const gp_Pln& p : planes) {
      gp_Dir n = p.Axis().Direction();
      double nv[3] = {n.X(), n.Y(), n.Z()};
      double d = n.XYZ().Dot(p.Location().XYZ());
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) a[i][j] += nv[i] * nv[j];
        b[i] += nv[i] * d;
      }
    }
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // With fewer than three independent normals, as at a corner between two planes only, the
    // determinant is zero up to rounding and the division below would have no meaning.
    if (std::fabs(det) < 1e-9) raise_topology_error(7);  // the planes leave the corner free
    double x[3];
    // Cramer's rule: coordinate k is the determinant of a with column k replaced by b, over det.
    for (int k = 0; k < 3; ++k) {
      double m[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = j == k ? b[i] : a[i][j];
      x[k] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
             det;
    }
    gp_Pnt p(x[0], x[1], x[2]);
    // The tolerance grows with the old corner's distance from the origin, since rounding does too:
    // 1e-6 up to distance 1, 5e-4 at distance 500. With four or more planes the least-squares
    // point may miss some of them, which the loop below finds.
    double scale = std::max(1.0, near.Distance(gp_Pnt(0, 0, 0)));
    for (const gp_Pln& q : planes)
      if (q.Distance(p) > kOnPlane * scale) raise_topology_error(7);  // it would need a new face
    return p;
  }

  // Settles every vertex before any edge or face is touched. A position given in the moves comes
  // first, then the meeting point of the surrounding planes if one of those faces has a new plane;
  // otherwise the vertex stays.
  void place_vertices() {
    int nv = g.vertex_map.Extent();
    vertex_changed.assign(nv, 0);
    vertex_points.resize(nv);
    new_vertices.resize(nv);
    for (int i = 0; i < nv; ++i) {
      const TopoDS_Vertex& v = TopoDS::Vertex(g.vertex_map(i + 1));
      gp_Pnt old = BRep_Tool::Pnt(v);
      // Set for unmoved vertices too, because point_now reads this table for any corner of a face.
      vertex_points[i] = old;
      auto given = moves.points.find(i);
      bool moved_face = false;
      const TopTools_ListOfShape* faces = vertex_faces.Seek(v);
      if (faces)
        for (const TopoDS_Shape& f : *faces)
          if (moves.planes.count(g.face_map.FindIndex(f) - 1)) moved_face = true;
      if (given != moves.points.end()) {
        vertex_points[i] = given->second;
      } else if (moved_face) {
        std::vector<gp_Pln> planes;
        // The ancestor list can name a face more than once for a vertex; each plane should weigh
        // once in the least-squares sum.
        TopTools_MapOfShape seen;
        for (const TopoDS_Shape& f : *faces) {
          if (!seen.Add(f)) continue;
          gp_Pln p;
          if (!given_plane(g.face_map.FindIndex(f) - 1, p)) raise_topology_error(7);  // a curved neighbour
          planes.push_back(p);
        }
        vertex_points[i] = meet(planes, old);
      } else {
        continue;
      }
      // A move within OCCT's confusion distance (1e-7) counts as none: the old vertex is kept, and
      // this vertex alone causes no rebuild of the faces around it.
      if (vertex_points[i].Distance(old) <= Precision::Confusion()) continue;
      vertex_changed[i] = 1;
      new_vertices[i] = BRepBuilderAPI_MakeVertex(vertex_points[i]);
      history->AddModified(v, new_vertices[i]);
    }
  }

  TopoDS_Vertex vertex_now(const TopoDS_Vertex& v) const {
    int i = g.vertex_map.FindIndex(v) - 1;
    return vertex_changed[i] ? new_vertices[i] : v;
  }
  gp_Pnt point_now(const TopoDS_Vertex& v) const { return vertex_points[g.vertex_map.FindIndex(v) - 1]; }

  // The edge as the rebuilt faces use it (forward).
  TopoDS_Edge edge_now(const TopoDS_Edge& e) {
    int i = g.edge_map.FindIndex(e) - 1;
    // The second face that asks gets the first one's answer. A null entry on a finished edge means
    // that the old edge is kept; callers set the orientation themselves.
    if (edge_done[i]) return new_edges[i].IsNull() ? TopoDS::Edge(g.edge_map(i + 1)) : new_edges[i];
    edge_done[i] = 1;
    // Taken forward so that a and b are the start and end along the curve. The new edge is built
    // from a to b as well, so the orientation each wire gave the old edge still fits it.
    TopoDS_Edge fwd = TopoDS::Edge(g.edge_map(i + 1).Oriented(TopAbs_FORWARD));
    TopoDS_Vertex a = TopExp::FirstVertex(fwd), b = TopExp::LastVertex(fwd);
    bool moved = vertex_changed[g.vertex_map.FindIndex(a) - 1] || vertex_changed[g.vertex_map.FindIndex(b) - 1];
    if (!moved) return fwd;
    // Tested only after the moved check, so curved edges between unmoved corners pass through
    // unchanged.
    if (BRepAdaptor_Curve(fwd).GetType() != GeomAbs_Line) raise_topology_error(7);  // a curved edge would bend
    gp_Pnt pa = point_now(a), pb = point_now(b);
    if (pa.Distance(pb) <= Precision::Confusion()) raise_topology_error(7);  // the edge would vanish
    BRepLib_MakeEdge made(vertex_now(a), vertex_now(b));
    if (!made.IsDone()) raise_geometry_error(0);
    new_edges[i] = made.Edge();
    history->AddModified(fwd, new_edges[i]);
    return new_edges[i];
  }

  // The corners of the face as they will be: all of them, and those of its
  // outer wire in the order it runs.
  std::vector<gp_Pnt> corners(const TopoDS_Face& f) const {
    // Corners of inner wires are included and may appear more than once, which does no harm to a
    // test of distance from a plane.
    std::vector<gp_Pnt> pts;
    for (TopExp_Explorer x(f, TopAbs_VERTEX); x.More(); x.Next()) pts.push_back(point_now(TopoDS::Vertex(x.Current())));
    return pts;
  }
  // The order matters here because fit_plane sums over consecutive points, so the corners come
  // from a walk along the wire.
  std::vector<gp_Pnt> outer_ring(const TopoDS_Face& f) const {
    std::vector<gp_Pnt> pts;
    for (BRepTools_WireExplorer x(BRepTools::OuterWire(f), f); x.More(); x.Next())
      pts.push_back(point_now(x.CurrentVertex()));
    return pts;
  }

  // The plane through the points (Newell's normal about their centroid),
  // facing the way old faces; fails for points on a line.
  static bool fit_plane(const std::vector<gp_Pnt>& pts, const gp_Dir& old, gp_Pln& out) {
    // The summed cross products give a normal as long as twice the enclosed area. For the unit
    // square in the xy plane each of the four sides adds (0, 0, 0.5), giving (0, 0, 2); points on
    // a line add up to zero and are refused.
    gp_XYZ c(0, 0, 0), n(0, 0, 0);
    for (const gp_Pnt& p : pts) c += p.XYZ();
    c /= static_cast<double>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      const gp_XYZ& a = pts[i].XYZ() - c;
      const gp_XYZ& b = pts[(i + 1) % pts.size()].XYZ() - c;
      n += a.Crossed(b);
    }
    if (n.Modulus() < 1e-12) return false;
    gp_Dir d(n);
    // The sum follows the direction in which the points run, which may be against the old normal.
    // Reversing it keeps the sense of the surface, so the face's stored orientation remains right.
    if (d.Dot(old) < 0) d.Reverse();
    out = gp_Pln(gp_Pnt(c), d);
    return true;
  }

  static bool holds(const gp_Pln& p, const std::vector<gp_Pnt>& pts) {
    // The tolerance scales per point: 1e-6 within distance 1 of the origin, 1e-3 at distance 1000.
    for (const gp_Pnt& q : pts)
      if (p.Distance(q) > kOnPlane * std::max(1.0, q.Distance(gp_Pnt(0, 0, 0)))) return false;
    return true;
  }

  // A new face on the surface with the old face's wires rebuilt (the old
  // face taken forward).
  TopoDS_Face face_on(const Handle(Geom_Surface) & surface, const TopoDS_Face& fwd) {
    // Copies the wire structure one for one, holes included, and swaps each edge for its current
    // version. The old face must be forward, so that the orientations read from it are the stored
    // ones; assemble applies the face's own orientation later.
    BRep_Builder b;
    TopoDS_Face nf;
    b.MakeFace(nf, surface, Precision::Confusion());
    TopTools_ListOfShape edges;
    for (TopoDS_Iterator w(fwd); w.More(); w.Next()) {
      TopoDS_Wire nw;
      b.MakeWire(nw);
      for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
        TopoDS_Edge ne = edge_now(TopoDS::Edge(e.Value()));
        // Oriented sets the orientation outright, so whatever edge_now returned is overridden by
        // the old use of the edge in this wire.
        b.Add(nw, ne.Oriented(e.Value().Orientation()));
        edges.Append(ne);
      }
      nw.Closed(Standard_True);
      b.Add(nf, nw.Oriented(w.Value().Orientation()));
    }
    // Done after the loop, when the face has its surface and the list holds the edges of all its
    // wires.
    BRepLib::BuildPCurveForEdgesOnPlane(edges, nf);
    return nf;
  }

  // Fan triangles of a distorted face of one wire of straight edges.
  void triangulate(int slot, const TopoDS_Face& fwd, const gp_Dir& old_normal) {
    int wires = 0;
    for (TopoDS_Iterator w(fwd); w.More(); w.Next()) ++wires;
    // A fan from one corner cannot go around a hole, so a face with inner wires is refused.
    if (wires != 1) raise_topology_error(7);
    std::vector<TopoDS_Edge> ring;  // oriented as the wire runs
    TopoDS_Iterator w(fwd);
    for (BRepTools_WireExplorer x(TopoDS::Wire(w.Value()), fwd); x.More(); x.Next()) {
      TopoDS_Edge ne = edge_now(x.Current());
      ring.push_back(TopoDS::Edge(ne.Oriented(x.Current().Orientation())));
    }
    // A triangle is always planar and has nothing to split. From four corners on, n corners give n
    // - 2 triangles.
    if (ring.size() < 4) raise_topology_error(7);
    std::vector<TopoDS_Vertex> corner;
    for (const TopoDS_Edge& e : ring) corner.push_back(TopExp::FirstVertex(e, Standard_True));
    BRep_Builder b;
    TopoDS_Vertex apex = corner[0];
    TopoDS_Edge prev_diag;  // from apex to corner[i]
    size_t n = ring.size();
    // Triangle i joins the apex, corner[i] and corner[i + 1]. With four corners, the first takes
    // ring[0], ring[1] and a new diagonal, and the second takes that diagonal reversed, ring[2]
    // and ring[3].
    for (size_t i = 1; i + 1 < n; ++i) {
      std::vector<TopoDS_Edge> sides;
      sides.push_back(i == 1 ? ring[0] : prev_diag);
      sides.push_back(ring[i]);
      TopoDS_Edge closing;
      if (i + 2 == n) {
        closing = ring[n - 1];
      } else {
        BRepLib_MakeEdge d(corner[i + 1], apex);
        if (!d.IsDone()) raise_topology_error(7);
        closing = d.Edge();
        // The next triangle uses this same edge the other way round; sharing it, rather than
        // making a second one, is what joins the two triangles.
        prev_diag = TopoDS::Edge(closing.Reversed());
      }
      sides.push_back(closing);
      std::vector<gp_Pnt> pts = {BRep_Tool::Pnt(apex), BRep_Tool::Pnt(corner[i]), BRep_Tool::Pnt(corner[i + 1])};
      gp_Pln p;
      if (!fit_plane(pts, old_normal, p)) raise_topology_error(7);
      // The triangle runs as the old face did: its normal must agree.
      gp_Vec tn = gp_Vec(pts[0], pts[1]).Crossed(gp_Vec(pts[0], pts[2]));
      // fit_plane has already turned its normal to the old side, so a triangle that folds over
      // shows only in the cross product of its own corners.
      if (tn.Dot(gp_Vec(old_normal)) <= 0) raise_topology_error(7);
      TopoDS_Face tri;
      b.MakeFace(tri, new Geom_Plane(p), Precision::Confusion());
      TopoDS_Wire tw;
      b.MakeWire(tw);
      TopTools_ListOfShape es;
      for (const TopoDS_Edge& e : sides) {
        b.Add(tw, e);
        es.Append(e);
      }
      tw.Closed(Standard_True);
      b.Add(tri, tw);
      BRepLib::BuildPCurveForEdgesOnPlane(es, tri);
      face_pieces[slot].Append(tri);
      history->AddModified(g.face_map(slot + 1), tri);
    }
  }

  // Chooses the surface in a fixed order: the given plane, the old plane if the corners still lie
  // on it, a plane fitted to the outer wire, then triangles if the moves allow them. Whichever
  // plane is taken must hold all corners, those of holes included.
  void rebuild_face(int slot) {
    const TopoDS_Face fwd = TopoDS::Face(g.face_map(slot + 1).Oriented(TopAbs_FORWARD));
    gp_Pln old;
    if (!plane_of(fwd, old)) raise_topology_error(7);  // a curved face around a moved corner
    gp_Dir old_normal = old.Axis().Direction();
    std::vector<gp_Pnt> pts = corners(fwd);
    Handle(Geom_Surface) surface;
    auto given = moves.planes.find(slot);
    if (given != moves.planes.end()) {
      if (!holds(given->second, pts)) raise_topology_error(7);
      surface = new Geom_Plane(given->second);
    } else if (holds(old, pts)) {
      TopLoc_Location loc;
      surface = BRep_Tool::Surface(fwd, loc);
      // The surface comes back without the face's location, and the new face has none, so a
      // located plane is replaced by one already in place.
      if (!loc.IsIdentity()) surface = new Geom_Plane(old);
    } else {
      gp_Pln fitted;
      if (fit_plane(outer_ring(fwd), old_normal, fitted) && holds(fitted, pts)) {
        surface = new Geom_Plane(fitted);
      } else if (moves.triangulate) {
        triangulate(slot, fwd, old_normal);
        return;
      } else {
        raise_topology_error(7);  // the face would no longer be planar
      }
    }
    TopoDS_Face nf = face_on(surface, fwd);
    face_pieces[slot].Append(nf);
    history->AddModified(g.face_map(slot + 1), nf);
  }

  TopoDS_Shape assemble(const TopoDS_Shape& s) {
    BRep_Builder b;
    switch (s.ShapeType()) {
      case TopAbs_SHELL: {
        TopoDS_Shell sh;
        b.MakeShell(sh);
        // Orientations are not accumulated while iterating: each child keeps its stored one, and
        // the container's own is put back on return. Accumulating as well would apply it twice.
        for (TopoDS_Iterator it(s, Standard_False); it.More(); it.Next()) {
          const TopoDS_Shape& f = it.Value();
          int slot = f.ShapeType() == TopAbs_FACE ? g.face_map.FindIndex(f) - 1 : -1;
          if (slot >= 0 && face_rebuilt[slot]) {
            // One old face can give several pieces. They were built forward, so each takes the
            // orientation the old face has in this shell.
            for (const TopoDS_Shape& piece : face_pieces[slot]) b.Add(sh, piece.Oriented(f.Orientation()));
          } else {
            b.Add(sh, f);
          }
        }
        sh.Closed(BRep_Tool::IsClosed(sh));
        return sh.Oriented(s.Orientation());
      }
      case TopAbs_SOLID: {
        TopoDS_Solid so;
        b.MakeSolid(so);
        for (TopoDS_Iterator it(s, Standard_False); it.More(); it.Next()) b.Add(so, assemble(it.Value()));
        return so.Oriented(s.Orientation());
      }
      case TopAbs_COMPOUND:
      case TopAbs_COMPSOLID: {
        TopoDS_Compound c;
        b.MakeCompound(c);
        for (TopoDS_Iterator it(s, Standard_False); it.More(); it.Next()) b.Add(c, assemble(it.Value()));
        return c.Oriented(s.Orientation());
      }
      default:
        return s;
    }
  }

  rebuilt_shape run() {
    place_vertices();
    int nf = g.face_map.Extent();
    face_rebuilt.assign(nf, 0);
    face_pieces.assign(nf, TopTools_ListOfShape());
    new_edges.assign(g.edge_map.Extent(), TopoDS_Edge());
    edge_done.assign(g.edge_map.Extent(), 0);
    // Marks the faces with a new plane or a changed corner. This needs the finished vertex table,
    // and the marks tell assemble which faces to swap.
    for (int i = 0; i < nf; ++i) {
      bool touched = moves.planes.count(i) > 0;
      for (TopExp_Explorer x(g.face_map(i + 1), TopAbs_VERTEX); x.More() && !touched; x.Next())
        touched = vertex_changed[g.vertex_map.FindIndex(x.Current()) - 1];
      face_rebuilt[i] = touched;
    }
    for (int i = 0; i < nf; ++i) {
      if (!face_rebuilt[i]) continue;
      acis_check_interrupt("local operation");
      rebuild_face(i);
    }
    rebuilt_shape out;
    out.shape = assemble(g.shape);
    out.history = history;
    // The plane tests look at one face's corners at a time and would miss, for instance, a
    // boundary that now crosses itself, so the assembled shape is checked as a whole.
    if (!BRepCheck_Analyzer(out.shape).IsValid()) raise_geometry_error(1);
    return out;
  }
};

}  // namespace

rebuilt_shape rebuild_with_moves(const graph_state& body, const face_moves& moves) {
  rebuild r(body, moves);
  return r.run();
}
