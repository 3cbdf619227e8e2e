// Distances, coedge evaluation and edge-face queries.
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modldistances.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

namespace {
constexpr WCHAR kDistanceContext[] = u"Cannot compute the distance between entity and point.\n";

Vorn::ErrorStatus distanceTo(ENTITY* entity, const OvGePoint3d& point, OvGePoint3d& closest, double& distance,
                             param_info* info) {
  if (!entity) return Vorn::eInvalidInput;
  position c;
  outcome result = kernel_frame(bb_none, [&] {
    return info ? api_entity_point_distance(entity, positionOf(point), c, distance, *info)
                : api_entity_point_distance(entity, positionOf(point), c, distance);
  });
  closest = pointOf(c);
  if (!modelerReportOutcome(result, kDistanceContext, true, modlintf::kSourceFile, __LINE__))
    return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

}  // namespace

double coedgeParam(double t, const EDGE* edge, const COEDGE* coedge) {
  if (edge->sense() == REVERSED) t = -t;
  if (coedge->sense() == REVERSED) t = -t;
  return t;
}

Vorn::ErrorStatus modelerGetEntityPointDistance(ENTITY* entity, OvGePoint3d& point, OvGePoint3d& closest,
                                                double& distance) {
  return distanceTo(entity, point, closest, distance, nullptr);
}

Vorn::ErrorStatus modelerGetEdgePointDistance(EDGE* edge, const OvGePoint3d& point, OvGePoint3d& closest,
                                              double& parameter, double& distance) {
  param_info info(edge_param_info, nullptr, 0, 0);
  const Vorn::ErrorStatus s = distanceTo(edge, point, closest, distance, &info);
  if (s == Vorn::eOK) parameter = info.u();
  return s;
}

Vorn::ErrorStatus modelerEvalCoedge(double t, EDGE* edge, FACE* face, OvGePoint2d& uv, OvGeVector2d& direction) {
  // The edge is needed for its coedge before anything else.
  if (!edge) return Vorn::eInvalidInput;
  COEDGE* coedge = edge->coedge(face);
  if (!coedge) return Vorn::eInvalidInput;
  par_pos p;
  par_vec d[1];
  QVR_FACE_PARAM param(face);
  if (param.evaluate_coedge(coedge, coedgeParam(t, edge, coedge), 0, 1, p, d, nullptr) != 1) return Vorn::eInvalidInput;
  uv = OvGePoint2d(p.u, p.v);
  direction = OvGeVector2d(d[0].du, d[0].dv);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetParamOnAdjSurf(double t, const OvGePoint3d& point, EDGE* edge1, FACE* face1, EDGE* edge2,
                                           FACE* face2, double& u, double& v, bool& sameDominantDirection) {
  if (!edge1 || !face1 || !edge2 || !face2 || face2 == face1) return Vorn::eInvalidInput;
  double t2 = t;
  if (edge2 != edge1) {
    OvGePoint3d closest;
    double distance = 0;
    if (Vorn::ErrorStatus s = modelerGetEdgePointDistance(edge2, point, closest, t2, distance); s != Vorn::eOK)
      return s;
  }
  OvGePoint2d uv1, uv2;
  OvGeVector2d d1, d2;
  if (Vorn::ErrorStatus s = modelerEvalCoedge(t, edge1, face1, uv1, d1); s != Vorn::eOK) return s;
  if (Vorn::ErrorStatus s = modelerEvalCoedge(t2, edge2, face2, uv2, d2); s != Vorn::eOK) return s;
  u = uv2.x;
  v = uv2.y;
  sameDominantDirection = (std::fabs(d1.x) > std::fabs(d1.y)) == (std::fabs(d2.x) > std::fabs(d2.y));
  return Vorn::eOK;
}

bool modelerIsSameSurfaceOrientation(EDGE* edge1, FACE* face1, EDGE* edge2, FACE* face2) {
  if (!edge1 || !face1 || !edge2 || !face2 || face2 == face1) return true;
  const double t = (edge1->start_param() + edge1->end_param()) / 2;
  const OvGePoint3d point = pointOf(edge_param_pos(edge1, t));
  double u = 0, v = 0;
  bool same = true;
  modelerGetParamOnAdjSurf(t, point, edge1, face1, edge2, face2, u, v, same);
  return same;
}

Vorn::ErrorStatus modelerGetEdgeEndPoints(EDGE* edge, FACE* face, OvGePoint3d& start, OvGePoint3d& end,
                                          OvGeVector3d& startDirection, OvGeVector3d& endDirection, bool& constantV,
                                          bool& constantU) {
  if (!edge) return Vorn::eInvalidInput;
  start = pointOf(edge_start_pos(edge));
  end = pointOf(edge_end_pos(edge));
  startDirection = vectorOf(edge_start_dir(edge));
  endDirection = vectorOf(edge_end_dir(edge));
  constantV = constantU = true;
  const double t0 = edge->start_param(), t1 = edge->end_param();
  OvGePoint2d p;
  for (int i = 0; i <= 4 && (constantU || constantV); ++i) {
    OvGePoint2d q;
    OvGeVector2d d;
    if (Vorn::ErrorStatus s = modelerEvalCoedge(t0 + (t1 - t0) * i * 0.25, edge, face, q, d); s != Vorn::eOK) return s;
    if (i >= 1) {
      if (p.isEqualTo(q)) {
        constantU = constantV = false;
      } else {
        if (!OvGePoint2d(p.x, q.y).isEqualTo(q)) constantU = false;
        if (!OvGePoint2d(q.x, p.y).isEqualTo(q)) constantV = false;
      }
    }
    p = q;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetCoedge(EDGE* edge, FACE* face, void*& coedge) {
  if (!edge) return Vorn::eInvalidInput;
  COEDGE* c = face ? edge->coedge(face) : nullptr;
  if (!c) c = edge->coedge();
  coedge = c;
  return c ? Vorn::eOK : Vorn::eInvalidInput;
}

bool modelerIsLoopExternal(LOOP* loop) {
  COEDGE* first = loop ? loop->start() : nullptr;
  EDGE* edge = first ? first->edge() : nullptr;
  if (!edge || !edge->geometry()) return false;
  bool external = false;
  QVR_QUERY::is_loop_external(loop, external);
  return external;
}
