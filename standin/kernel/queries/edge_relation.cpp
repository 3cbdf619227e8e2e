// How an edge relates to a body, face, edge or point: it lies in the entity
// when every sample of it does, it meets the entity when the shortest
// distance between them is within resabs, else it misses it.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <algorithm>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/entity_rel.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

namespace {

enum { kMeets = 0, kMisses = 1, kLiesIn = 2 };

TopoDS_Shape moved(const TopoDS_Shape& s, const transf* t) {
  if (!t || t->identity() || s.IsNull()) return s;
  return BRepBuilderAPI_Transform(s, to_occ(*t), Standard_True).Shape();
}

// The entity's shape in model coordinates; null for other kinds.
TopoDS_Shape entity_shape(ENTITY* e, bool& solid) {
  solid = false;
  if (e->identity(0) == APOINT_TYPE)
    return BRepBuilderAPI_MakeVertex(to_occ(static_cast<APOINT*>(e)->coords())).Vertex();
  if (is_BODY(e)) {
    solid = true;
    return model_shape(static_cast<BODY*>(e));
  }
  if (is_FACE(e) && static_cast<FACE*>(e)->owning_body())
    return model_shape(static_cast<FACE*>(e)->owning_body(), bound_shape(static_cast<FACE*>(e)));
  if (is_EDGE(e) && static_cast<EDGE*>(e)->owning_body())
    return model_shape(static_cast<EDGE*>(e)->owning_body(), bound_shape(static_cast<EDGE*>(e)));
  return TopoDS_Shape();
}

bool holds(const TopoDS_Shape& target, bool solid, const gp_Pnt& p, double tol) {
  if (solid) {
    BRepClass3d_SolidClassifier c(target, p, tol);
    if (c.State() != TopAbs_OUT) return true;
  }
  BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), target);
  return d.IsDone() && d.Value() <= tol;
}

// An edge without an end (a ray) cut to the part of it inside the target's
// box, which is all of it that can meet the target; false when no part of
// it is inside.
bool clipped_to(TopoDS_Edge& e, const TopoDS_Shape& target, double tol) {
  double first = 0, last = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
  if (c.IsNull()) return true;
  Bnd_Box b;
  BRepBndLib::Add(target, b);
  b.Enlarge(10 * tol);
  if (b.IsVoid()) return false;
  double x0, y0, z0, x1, y1, z1;
  b.Get(x0, y0, z0, x1, y1, z1);
  BRepAdaptor_Curve a(e);
  if (a.GetType() != GeomAbs_Line) return true;
  const gp_Lin line = a.Line();
  double lo = INFINITY, hi = -INFINITY;
  for (int corner = 0; corner < 8; ++corner) {
    const gp_Pnt p(corner & 1 ? x1 : x0, corner & 2 ? y1 : y0, corner & 4 ? z1 : z0);
    const double t = gp_Vec(line.Location(), p).Dot(gp_Vec(line.Direction()));
    lo = std::min(lo, t), hi = std::max(hi, t);
  }
  lo = std::max(lo, first), hi = std::min(hi, last);
  if (!(hi > lo)) return false;
  e = BRepBuilderAPI_MakeEdge(c, lo, hi).Edge();
  return true;
}

}  // namespace

edge_entity_rel::edge_entity_rel(EDGE* edge, ENTITY* entity, edge_entity_rel*, const transf* edge_t,
                                 const transf* entity_t)
    : first_(edge), second_(nullptr) {
  note_created(this);
  if (!edge || !entity || !edge->owning_body() || !edge->geometry()) {
    error_ = true;
    return;
  }
  const double tol = get_resabs();
  try {
    bool solid = false;
    TopoDS_Shape target = moved(entity_shape(entity, solid), entity_t);
    if (target.IsNull()) {
      error_ = true;
      return;
    }
    TopoDS_Edge e = TopoDS::Edge(moved(model_shape(edge->owning_body(), bound_shape(edge)), edge_t));
    double first = 0, last = 0;
    BRep_Tool::Range(e, first, last);
    const bool endless = Precision::IsInfinite(first) || Precision::IsInfinite(last);
    if (endless && !clipped_to(e, target, tol)) {
      relation_ = kMisses;
      return;
    }
    BRepAdaptor_Curve c(e);
    const int samples = 9;
    bool all = true;
    for (int i = 0; i < samples && all; ++i) {
      double t = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / (samples - 1);
      all = holds(target, solid, c.Value(t), tol);
    }
    // An edge without an end runs on past any bounded entity.
    if (all) {
      relation_ = endless ? kMeets : kLiesIn;
      return;
    }
    BRepExtrema_DistShapeShape d(e, target);
    relation_ = d.IsDone() && d.Value() <= tol ? kMeets : kMisses;
  } catch (const Standard_Failure&) {
    error_ = true;
  }
}
