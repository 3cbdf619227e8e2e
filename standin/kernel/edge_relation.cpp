// How an edge relates to a body, face, edge or point: it lies in the entity
// when every sample of it does, it meets the entity when the shortest
// distance between them is within resabs, else it misses it.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopoDS.hxx>

#include "body_rep.h"
#include "bulletins.h"
#include "entity_store.h"
#include "kernel/entity_rel.h"
#include "kernel/topology.h"
#include "occt_util.h"

namespace {

// Classifies an edge against another entity while the relation object is being constructed. The
// constructor brings both shapes into place with entity_shape and moved, then asks holds about
// sample points along the edge. Only when a sample falls outside does it measure the distance
// between the two shapes, to tell a meeting from a miss. Unusable input or an OCCT failure sets
// error_ instead of a relation.
enum { kMeets = 0, kMisses = 1, kLiesIn = 2 };

TopoDS_Shape moved(const TopoDS_Shape& s, const transf* t) {
  // A null shape passes straight through, so that the constructor can test for it after the move.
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
  // A face or edge without an owning body falls through to the null shape, which the constructor
  // turns into an error.
  if (is_FACE(e) && static_cast<FACE*>(e)->owning_body())
    return model_shape(static_cast<FACE*>(e)->owning_body(), bound_shape(static_cast<FACE*>(e)));
  if (is_EDGE(e) && static_cast<EDGE*>(e)->owning_body())
    return model_shape(static_cast<EDGE*>(e)->owning_body(), bound_shape(static_cast<EDGE*>(e)));
  return TopoDS_Shape();
}

bool holds(const TopoDS_Shape& target, bool solid, const gp_Pnt& p, double tol) {
  if (solid) {
    BRepClass3d_SolidClassifier c(target, p, tol);
    // A point classed as outside may still be within tol of the boundary, so it goes on to the
    // distance test.
    if (c.State() != TopAbs_OUT) return true;
  }
  BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), target);
  return d.IsDone() && d.Value() <= tol;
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
    BRepAdaptor_Curve c(e);
    const int samples = 9;
    bool all = true;
    for (int i = 0; i < samples && all; ++i) {
      // Dividing by samples - 1 puts both ends among the samples: a range of 0 to 4 is tested at
      // 0, 0.5, 1 and so on up to 4.
      double t = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / (samples - 1);
      all = holds(target, solid, c.Value(t), tol);
    }
    if (all) {
      relation_ = kLiesIn;
      return;
    }
    BRepExtrema_DistShapeShape d(e, target);
    // Crossing and mere touching both count as meeting; a distance that could not be computed
    // counts as a miss.
    relation_ = d.IsDone() && d.Value() <= tol ? kMeets : kMisses;
  } catch (const Standard_Failure&) {
    error_ = true;
  }
}
