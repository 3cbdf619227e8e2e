// Distances from points to bodies, faces, edges and vertices.
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// The entity's shape in its body's coordinates.
TopoDS_Shape body_shape_of(ENTITY* e, BODY*& body) {
  // A body carries its own shape, so it is handled before the lookup of an owner that the other
  // kinds need.
  if (is_BODY(e)) {
    body = static_cast<BODY*>(e);
    return rep_of(body).shape;
  }
  // An entity that is not topology casts to null and ends in the same error as topology without a
  // body.
  auto* t = dynamic_cast<TOPOLOGY*>(e);
  body = t ? t->owning_body() : nullptr;
  if (!body) raise_api_error(2);
  if (is_FACE(e)) return bound_shape(static_cast<FACE*>(e));
  if (is_EDGE(e)) return bound_shape(static_cast<EDGE*>(e));
  if (is_VERTEX(e)) {
    APOINT* p = static_cast<VERTEX*>(e)->geometry();
    if (!p) raise_api_error(2);
    return BRepBuilderAPI_MakeVertex(to_occ(p->coords())).Vertex();
  }
  raise_api_error(2);
}

outcome distance(ENTITY* entity, const position& point, position& closest, double& dist, param_info* info) {
  return api_call("api_entity_point_distance", bb_none, [&] {
    if (!entity) raise_api_error(1);
    // NaN and infinite coordinates are refused before they reach the distance solver.
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(point.coordinate(i))) raise_api_error(2);
    BODY* body = nullptr;
    const TopoDS_Shape shape = body_shape_of(entity, body);
    if (shape.IsNull()) raise_api_error(2);
    const transf t = body->transform() ? body->transform()->transform() : transf();
    occt_guard([&] {
      // The shape is in body coordinates, so the point is brought there by the inverse transform
      // and the results are carried back. With a scaling of 2, a point 10 from a vertex in model
      // space is 5 away here, and 5 * 2 gives 10 again.
      const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(to_occ(point * t.inverse())).Vertex();
      BRepExtrema_DistShapeShape d(shape, v);
      // Errors up to this point leave closest and dist as the caller had them. Solutions count
      // from 1, and where several points are equally near, the first one found is reported.
      if (!d.IsDone() || d.NbSolution() == 0) raise_geometry_error(0);
      closest = from_occ(d.PointOnShape1(1)) * t;
      dist = d.Value() * t.scaling();
      if (!info) return;
      if (is_EDGE(entity)) {
        const TopoDS_Edge& e = TopoDS::Edge(shape);
        double u = 0;
        // The solver gives an edge parameter only when the nearest point is inside the edge. At an
        // end the support is a vertex, so the parameter is looked up from that vertex.
        if (d.SupportTypeShape1(1) == BRepExtrema_IsOnEdge)
          d.ParOnEdgeS1(1, u);
        else if (d.SupportTypeShape1(1) == BRepExtrema_IsVertex)
          u = BRep_Tool::Parameter(TopoDS::Vertex(d.SupportOnShape1(1)), e);
        info->set(edge_param_info, entity, u, 0);
      } else if (is_VERTEX(entity)) {
        info->set(vertex_param_info, entity, 0, 0);
      }
    });
  });
}
}  // namespace

outcome api_entity_point_distance(ENTITY* entity, const position& point, position& closest, double& dist,
                                  param_info& info) {
  return distance(entity, point, closest, dist, &info);
}

outcome api_entity_point_distance(ENTITY* entity, const position& point, position& closest, double& dist) {
  return distance(entity, point, closest, dist, nullptr);
}
