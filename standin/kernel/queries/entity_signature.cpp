// A representative point of a face, edge or vertex. A face's point is found
// by classifying points of its parameter box against its boundary, on ever
// finer grids, taking the point nearest the box's centre.
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt2d.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// The finest grid tried has (2^levels - 1)^2 points.
constexpr int grid_levels = 6;

bool point_on_face(const TopoDS_Face& face, bool inside, gp_Pnt& found) {
  Handle(Geom_Surface) s = BRep_Tool::Surface(face);
  if (s.IsNull()) return false;
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  const double tol = BRep_Tool::Tolerance(face);
  BRepClass_FaceClassifier classifier;
  for (int level = 1; level <= grid_levels; ++level) {
    // n points per direction, the centre among them; coarser grids' points
    // are tried again, which costs little beside the finest grid.
    const int n = (1 << level) - 1;
    double best = -1;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double a = (i + 1.0) / (n + 1), b = (j + 1.0) / (n + 1);
        const double off = (a - 0.5) * (a - 0.5) + (b - 0.5) * (b - 0.5);
        if (best >= 0 && off >= best) continue;
        const gp_Pnt2d uv(u0 + a * (u1 - u0), v0 + b * (v1 - v0));
        classifier.Perform(face, uv, tol);
        const TopAbs_State state = classifier.State();
        if (state == TopAbs_IN || (!inside && state == TopAbs_ON)) {
          best = off;
          found = s->Value(uv.X(), uv.Y());
        }
      }
    if (best >= 0) return true;
  }
  return false;
}
}  // namespace

int entity_signature::createEntitySignature(const ENTITY* entity, position& point, bool inside) {
  if (!entity) return 0;
  try {
    if (is_FACE(entity)) {
      auto* face = static_cast<const FACE*>(entity);
      if (!face->owning_body()) return 0;
      gp_Pnt p;
      if (!point_on_face(bound_shape(face), inside, p)) return 0;
      point = model_position(face->owning_body(), from_occ(p));
      return 1;
    }
    if (is_EDGE(entity)) {
      auto* edge = static_cast<const EDGE*>(entity);
      if (!edge->owning_body()) return 0;
      point = model_position(edge->owning_body(), edge->mid_pos());
      return 1;
    }
    if (is_VERTEX(entity)) {
      auto* vertex = static_cast<const VERTEX*>(entity);
      if (!vertex->owning_body() || !vertex->geometry()) return 0;
      point = model_position(vertex->owning_body(), vertex->geometry()->coords());
      return 1;
    }
  } catch (const Standard_Failure&) {
    return 0;
  }
  return 0;
}
