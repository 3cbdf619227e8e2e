// Where a point lies with respect to a body, face, edge or point.
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/api.h"
#include "kernel/sweeps.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Classifies a point as inside, on the boundary of or outside an entity, using OCCT distance and
// classifier tools with resabs as the tolerance. The point_entity_rel constructor picks the test
// by entity type and stores either a relation or an error flag; api_ptent_rel turns that flag into
// an API error.
constexpr int kInside = 0, kBoundary = 1, kOutside = 2;

// A null shape or a distance search without a solution counts as not near; a distance equal to tol
// counts as near.
bool near(const gp_Pnt& p, const TopoDS_Shape& s, double tol) {
  if (s.IsNull()) return false;
  BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), s);
  return d.IsDone() && d.NbSolution() > 0 && d.Value() <= tol;
}

// Inside, on the boundary of or off a face.
int face_relation(const gp_Pnt& p, const TopoDS_Face& f, double tol) {
  // The distance test comes first because the face classifier works on the point's projection, so
  // a point high above the middle of a face could otherwise pass as inside.
  if (!near(p, f, tol)) return kOutside;
  BRepClass_FaceClassifier c(f, p, tol);
  // Once the point is near the face, any state but IN is taken as boundary, including OUT by less
  // than the tolerance.
  return c.State() == TopAbs_IN ? kInside : kBoundary;
}

int shape_relation(const gp_Pnt& p, const TopoDS_Shape& s, double tol) {
  int best = kOutside;
  for (TopExp_Explorer x(s, TopAbs_SOLID); x.More(); x.Next()) {
    BRepClass3d_SolidClassifier c(x.Current(), p, tol);
    if (c.State() == TopAbs_IN) return kInside;
    // Only remembered, since a later solid may still contain the point.
    if (c.State() == TopAbs_ON) best = kBoundary;
  }
  // The third argument skips faces that belong to solids, which the loop above has settled.
  for (TopExp_Explorer x(s, TopAbs_FACE, TopAbs_SOLID); x.More(); x.Next()) {
    int r = face_relation(p, TopoDS::Face(x.Current()), tol);
    if (r == kInside) return kInside;
    if (r == kBoundary) best = kBoundary;
  }
  // Edges outside any face have no interior, so they can only yield a boundary.
  if (best == kOutside)
    for (TopExp_Explorer x(s, TopAbs_EDGE, TopAbs_FACE); x.More(); x.Next())
      if (near(p, x.Current(), tol)) return kBoundary;
  return best;
}
}  // namespace

point_entity_rel::point_entity_rel(APOINT* point, ENTITY* entity, point_entity_rel*, const transf* t) {
  note_created(this);
  if (!point || !entity) {
    error_ = true;
    return;
  }
  position at = point->coords();
  // The transform moves the point alone; the entity stays where it is.
  if (t) at = at * *t;
  const double tol = get_resabs();
  try {
    const gp_Pnt p = to_occ(at);
    if (entity->identity(0) == APOINT_TYPE) {
      relation_ = (static_cast<APOINT*>(entity)->coords() - at).len() <= tol ? kInside : kOutside;
    } else if (is_BODY(entity)) {
      relation_ = shape_relation(p, model_shape(static_cast<BODY*>(entity)), tol);
    } else if (is_FACE(entity) && static_cast<FACE*>(entity)->owning_body()) {
      const FACE* f = static_cast<FACE*>(entity);
      relation_ = face_relation(p, TopoDS::Face(model_shape(f->owning_body(), bound_shape(f))), tol);
    } else if (is_EDGE(entity) && static_cast<EDGE*>(entity)->owning_body()) {
      const EDGE* e = static_cast<EDGE*>(entity);
      // An edge reports boundary for any point on it, never inside.
      relation_ = near(p, model_shape(e->owning_body(), bound_shape(e)), tol) ? kBoundary : kOutside;
    } else {
      error_ = true;
    }
  } catch (const Standard_Failure&) {
    error_ = true;
  }
}

int point_entity_rel::identity(int level) const {
  return identity_in_chain(level, {ENTITY_TYPE, POINT_ENTITY_REL_TYPE});
}

outcome api_ptent_rel(APOINT* point, ENTITY* entity, point_entity_rel*& relation) {
  relation = nullptr;
  return api_call("api_ptent_rel", bb_normal, [&] {
    if (!point || !entity) raise_api_error(1);
    point_entity_rel* made = new point_entity_rel(point, entity, nullptr, nullptr);
    if (made->error()) {
      // The failed relation is discarded before raising, and the output stays null.
      made->lose();
      raise_api_error(2);
    }
    relation = made;
  });
}
