// Temporary kernel edges of host curves and the kernel's edge relation.
#include "topowalk/kernelside/acis_curve_relation.h"

#include "host/gecurve3d.h"
#include "host/gegbl.h"
#include "host/geinterval.h"
#include "kernel/api.h"
#include "kernel/entity_rel.h"
#include "kernel/frame.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_queries.h"

namespace topowalk {

namespace {

constexpr int kNotApplicable = 3013;
constexpr int kUnbounded = 3;
constexpr int kOtherCurve = 1;
constexpr int kNoEdge = 6;

}  // namespace

int acisEdgeFromHostCurve(const OvGeCurve3d* curve, EDGE*& edge) {
  edge = nullptr;
  if (curve == nullptr) return kOtherCurve;
  OvGeInterval interval(1e-12);
  curve->getInterval(interval);
  if (interval.isUnBounded()) return kUnbounded;
  const OvGe::EntityId id = curve->type();
  if (id == OvGe::kLine3d || id == OvGe::kRay3d) return kUnbounded;
  if (id != OvGe::kLineSeg3d) return kOtherCurve;
  OvGePoint3d a = curve->evalPoint(interval.lowerBound()), b = curve->evalPoint(interval.upperBound());
  position ends[2] = {position(a.x, a.y, a.z), position(b.x, b.y, b.z)};
  BODY* wire = nullptr;
  outcome r = kernel_frame(bb_normal, [&] { return api_make_wire(nullptr, 2, ends, wire); });
  if (!r.ok() || wire == nullptr || wire->wire() == nullptr || wire->wire()->coedge() == nullptr) {
    if (wire != nullptr) kernel_frame(bb_normal, [&] { api_del_entity(wire); });
    return kNoEdge;
  }
  edge = wire->wire()->coedge()->edge();
  return 0;
}

int acisCurveRelation(ENTITY* entity, const OvGeCurve3d* curve, int& relation) {
  relation = kRelationUnknown;
  if (acisEntityKind(entity) == kKindVertex) entity = static_cast<VERTEX*>(entity)->geometry();
  const unsigned kind = acisEntityKind(entity);
  if (kind != kKindBody && kind != kKindFace && kind != kKindEdge && kind != kKindPoint) return kNotApplicable;
  EDGE* edge = nullptr;
  if (acisEdgeFromHostCurve(curve, edge) != 0) return 0;
  if (edge == nullptr) return kNoEdge;
  bool decided = false;
  int code = -1;
  const transf identity;
  kernel_frame(bb_trial, [&] {
    edge_entity_rel* rel = new edge_entity_rel(edge, entity, nullptr, &identity, &identity);
    decided = !rel->error();
    code = rel->relation();
    rel->lose();
  });
  if (decided) {
    switch (kind) {
      case kKindBody:
      case kKindFace: relation = code == 0 || code == 2 ? kRelationInside : kRelationUnknown; break;
      case kKindEdge: relation = code == 0 ? kRelationInside : kRelationUnknown; break;
      default: relation = code == 0 ? kRelationInside : code == 1 ? kRelationOutside : kRelationUnknown; break;
    }
  }
  kernel_frame(bb_normal, [&] { api_del_entity(edge); });
  return 0;
}

}  // namespace topowalk
