// New B-spline data for a spline (spline::set_sur), written through to the
// face whose equation it is: the face in its body's shape gets the new
// surface, each of its edges keeps its parameter-space curves on it and has
// its curve made again from them, and the vertices move to the curves'
// ends. A roll-back puts surface, curves and points back and drops the
// geometry entities, which are then made again from the shape.
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/spline_surfaces.h"
#include "standin/kernel/model/occt_util.h"

struct face_surface_change : bulletin_change {
  struct edge_state {
    TopoDS_Edge shape;  // as the face holds it
    EDGE* edge;
    Handle(Geom_Curve) curve;
    TopLoc_Location curve_loc;
    double t0 = 0, t1 = 0;
    Handle(Geom2d_Curve) pcurve, pcurve_reversed;  // the second only on a seam
    double p0 = 0, p1 = 0;
  };
  struct vertex_state {
    TopoDS_Vertex shape;
    gp_Pnt point;
    APOINT* apoint;
    position coords;
  };
  FACE* face = nullptr;
  TopoDS_Face shape;
  Handle(Geom_Surface) old_surface, new_surface;
  TopLoc_Location loc;
  std::vector<edge_state> edges;
  std::vector<vertex_state> vertices;

  // A roll-back of the frame: the face's spline is made again from the
  // shape too.
  void rollback() override {
    restore_shape();
    if (face->geometry_) entity_store::destroy(face->geometry_);
    face->geometry_ = nullptr;
  }

  // Surface, curves and points back as they were.
  void restore_shape() {
    BRep_Builder b;
    const double tol = BRep_Tool::Tolerance(shape);
    b.UpdateFace(shape, old_surface, inner(), tol);
    for (edge_state& e : edges) {
      const double etol = BRep_Tool::Tolerance(e.shape);
      if (!new_surface.IsNull()) b.UpdateEdge(e.shape, Handle(Geom2d_Curve)(), new_surface, loc, etol);
      put_pcurves(b, e, etol);
      b.UpdateEdge(e.shape, e.curve, e.curve_loc, etol);
      b.Range(e.shape, e.t0, e.t1);
      drop(e.edge);
    }
    for (vertex_state& v : vertices) {
      b.UpdateVertex(v.shape, v.point, BRep_Tool::Tolerance(v.shape));
      if (v.apoint) v.apoint->p_ = v.coords;
    }
  }

  static void drop(EDGE* e) {
    if (!e) return;
    if (e->geometry_) entity_store::destroy(e->geometry_);
    e->geometry_ = nullptr;
  }

  // The edge's parameter-space curves on the face's present surface.
  void put_pcurves(BRep_Builder& b, const edge_state& e, double tol) const {
    const TopoDS_Face forward = TopoDS::Face(shape.Oriented(TopAbs_FORWARD));
    if (e.pcurve_reversed.IsNull())
      b.UpdateEdge(e.shape, e.pcurve, forward, tol);
    else
      b.UpdateEdge(e.shape, e.pcurve, e.pcurve_reversed, forward, tol);
    b.Range(e.shape, forward, e.p0, e.p1);
  }

  // The face's own location (within its sub-shape's).
  TopLoc_Location inner() const { return shape.Location().Inverted() * loc; }

  template <class T>
  static T* graph_entity(const TopTools_IndexedMapOfShape& map, const std::vector<T*>& list, const TopoDS_Shape& s) {
    const int i = map.FindIndex(s);
    return i > 0 && i <= static_cast<int>(list.size()) ? list[size_t(i - 1)] : nullptr;
  }

  // Reads the face's edges before anything changes (r: the graph whose
  // entities drop their geometry; null for a face outside any body).
  void record(const graph_state* r) {
    old_surface = BRep_Tool::Surface(shape, loc);
    TopTools_IndexedMapOfShape seen;
    for (TopExp_Explorer x(shape.Oriented(TopAbs_FORWARD), TopAbs_EDGE); x.More(); x.Next()) {
      if (seen.Contains(x.Current())) continue;
      seen.Add(x.Current());
      edge_state e;
      e.shape = TopoDS::Edge(x.Current().Oriented(TopAbs_FORWARD));
      e.edge = r ? graph_entity(r->edge_map, r->edges, e.shape) : nullptr;
      e.curve = BRep_Tool::Curve(e.shape, e.curve_loc, e.t0, e.t1);
      const TopoDS_Face forward = TopoDS::Face(shape.Oriented(TopAbs_FORWARD));
      e.pcurve = BRep_Tool::CurveOnSurface(e.shape, forward, e.p0, e.p1);
      if (BRep_Tool::IsClosed(e.shape, forward)) {
        double a, c;
        e.pcurve_reversed = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.shape.Reversed()), forward, a, c);
      }
      if (e.pcurve.IsNull()) raise_geometry_error(0);
      edges.push_back(e);
    }
    TopTools_IndexedMapOfShape points;
    TopExp::MapShapes(shape, TopAbs_VERTEX, points);
    for (int i = 1; i <= points.Extent(); ++i) {
      const TopoDS_Vertex v = TopoDS::Vertex(points(i));
      VERTEX* graph = r ? graph_entity(r->vertex_map, r->vertices, v) : nullptr;
      APOINT* p = graph ? graph->geometry() : nullptr;
      vertices.push_back({v, BRep_Tool::Pnt(v), p, p ? p->coords() : position()});
    }
  }

  // Puts the new surface on the face and remakes what hangs on it.
  void apply() {
    BRep_Builder b;
    shape.Locked(Standard_False);
    b.UpdateFace(shape, new_surface, inner(), BRep_Tool::Tolerance(shape));
    for (edge_state& e : edges) {
      e.shape.Locked(Standard_False);
      const double tol = BRep_Tool::Tolerance(e.shape);
      put_pcurves(b, e, tol);
      b.UpdateEdge(e.shape, Handle(Geom2d_Curve)(), old_surface, loc, tol);
      // The curve is made again from the parameter-space curve on the face.
      b.UpdateEdge(e.shape, Handle(Geom_Curve)(), TopLoc_Location(), tol);
      if (!BRepLib::BuildCurve3d(e.shape, Max(tol, 1e-7))) raise_geometry_error(0);
      drop(e.edge);
    }
    for (vertex_state& v : vertices) {
      // The vertex goes to where its first edge's new curve ends there.
      gp_Pnt at = v.point;
      for (edge_state& e : edges) {
        TopoDS_Vertex first, last;
        TopExp::Vertices(e.shape, first, last);
        if (!first.IsSame(v.shape) && !last.IsSame(v.shape)) continue;
        double t0, t1;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e.shape, t0, t1);
        if (c.IsNull()) continue;
        at = c->Value(first.IsSame(v.shape) ? t0 : t1);
        break;
      }
      v.shape.Locked(Standard_False);
      b.UpdateVertex(v.shape, at, BRep_Tool::Tolerance(v.shape));
      if (v.apoint) v.apoint->p_ = from_occ(at);
    }
  }
};

namespace {
// The new surface as the face's own: in the face's location's frame.
Handle(Geom_Surface) in_face_frame(const Handle(Geom_Surface) & s, const TopLoc_Location& loc) {
  if (loc.IsIdentity()) return Handle(Geom_Surface)(s);
  Handle(Geom_Surface) moved = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation().Inverted()));
  return moved;
}

void write_face(FACE* face, const Handle(Geom_BSplineSurface) & s) {
  BODY* body = face->owning_body();
  auto* change = new face_surface_change;
  change->face = face;
  change->shape = bound_shape(face);
  try {
    occt_guard([&] {
      change->record(&rep_of(body));
      change->new_surface = in_face_frame(s, change->loc);
      change->apply();
    });
  } catch (...) {
    // Whatever was changed before the failure is put back at once; the
    // spline being set stays (it has not changed yet).
    try {
      occt_guard([&] { change->restore_shape(); });
    } catch (...) {
    }
    delete change;
    throw;
  }
  bulletin_log::add(face, face, change);
  note_body_change(body);
}
}  // namespace

void put_surface_on_face(const TopoDS_Face& face, const Handle(Geom_Surface) & s) {
  face_surface_change change;
  change.shape = face;
  change.record(nullptr);
  change.new_surface = in_face_frame(s, change.loc);
  change.apply();
}

surface& SURFACE::equation_for_update() {
  if (!equation_) raise_api_error(2);
  return *equation_;
}

void spline::set_sur(bs3_surface data, double) {
  note_call("spline::set_sur");
  if (!data) raise_api_error(2);
  const Handle(Geom_BSplineSurface) s = data->rep().s;
  try {
    if (face_ && face_->owning_body() && face_->geometry() && &face_->geometry()->equation() == this)
      write_face(face_, s);
  } catch (...) {
    bs3_surface_delete(data);
    throw;
  }
  if (sur_ != data) delete sur_;
  sur_ = data;
  made_ = true;
  rep().s = s;
}
