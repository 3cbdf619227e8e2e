// Temporary kernel edges of host curves and the kernel's edge relation.
#include "topowalk/kernelside/acis_curve_relation.h"

#include "host/gecurve3d.h"
#include "host/geexternalcurve3d.h"
#include "host/gegbl.h"
#include "host/geinterval.h"
#include "host/gelinearent3d.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/curves.h"
#include "kernel/entity_rel.h"
#include "kernel/frame.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"

namespace topowalk {

namespace {

constexpr int kNotApplicable = 3013;
constexpr int kUnbounded = 3;
constexpr int kOtherCurve = 1;
constexpr int kNoEdge = 6;

position kernelPoint(const OvGePoint3d& p) { return position(p.x, p.y, p.z); }

// A temporary edge on the line through root along direction over the
// interval: a segment between two bounds, or a ray from the one bound.
int straightEdge(const position& root, const unit_vector& direction, const OvGeInterval& range, EDGE*& edge) {
  // Without a direction neither a segment nor a ray can be placed, so this is refused before the
  // kernel is called.
  if (direction.is_zero()) return kNoEdge;
  EDGE* made = nullptr;
  outcome r;
  if (range.isBounded()) {
    // The direction has unit length, so the bounds act as distances from root: with root at the
    // origin, direction x and bounds 2 and 5, the segment runs from (2,0,0) to (5,0,0).
    const position a = root + range.lowerBound() * direction, b = root + range.upperBound() * direction;
    r = kernel_frame(bb_normal, [&] { return api_mk_ed_line(a, b, made); });
  } else if (range.isBoundedBelow()) {
    const position a = root + range.lowerBound() * direction;
    r = kernel_frame(bb_normal, [&] { return api_mk_ed_ray(a, direction, made); });
  } else {
    // With only an upper bound the ray starts there and runs against the direction. This branch
    // takes the upper bound for granted, because acisEdgeFromHostCurve turns away ranges without
    // any bound beforehand.
    const position a = root + range.upperBound() * direction;
    const unit_vector back(-direction.x(), -direction.y(), -direction.z());
    r = kernel_frame(bb_normal, [&] { return api_mk_ed_ray(a, back, made); });
  }
  // Both the outcome and the pointer are checked, and edge is written only after that, so a
  // failure leaves the caller's null in place.
  if (!r.ok() || made == nullptr) return kNoEdge;
  edge = made;
  return 0;
}

}  // namespace

int acisEdgeFromHostCurve(const OvGeCurve3d* curve, EDGE*& edge) {
  edge = nullptr;
  if (curve == nullptr) return kOtherCurve;
  OvGeInterval range(1e-12);
  curve->getInterval(range);
  // Only a range open at both ends is refused; one open at a single end goes on and becomes a ray.
  if (range.isUnBounded()) return kUnbounded;
  const OvGe::EntityId id = curve->type();
  if (id == OvGe::kLine3d || id == OvGe::kLineSeg3d || id == OvGe::kRay3d) {
    const auto* line = static_cast<const OvGeLinearEnt3d*>(curve);
    const OvGeVector3d d = line->direction();
    // The host line's parameter runs along its direction vector: the edge's
    // ends are its points at the bounds.
    const OvGePoint3d lo = range.isBoundedBelow() ? curve->evalPoint(range.lowerBound()) : OvGePoint3d();
    // Each end is evaluated only where the range has a bound. The default point used otherwise
    // never reaches the edge, since root is taken from the bounded end.
    const OvGePoint3d hi = range.isBoundedAbove() ? curve->evalPoint(range.upperBound()) : OvGePoint3d();
    const unit_vector direction(d.x, d.y, d.z);
    const position root = kernelPoint(range.isBoundedBelow() ? lo : hi);
    // Restates the range as distances from root, because straightEdge steps by a unit vector while
    // the host parameter steps by the direction vector. If that vector has length 2, parameters 0
    // to 3 span a distance of 6, so along becomes 0 to 6; passing range on directly would halve
    // the edge.
    OvGeInterval along(1e-12);
    if (range.isBounded())
      along.set(0.0, (kernelPoint(hi) - root).len());
    else if (range.isBoundedBelow())
      along.set(true, 0);
    else
      along.set(false, 0);
    return straightEdge(root, direction, along, edge);
  }
  if (id != OvGe::kExternalCurve3d) return kOtherCurve;
  const auto* external = static_cast<const OvGeExternalCurve3d*>(curve);
  if (external->externalCurveKind() != OvGe::kSolidKernelEntity) return kUnbounded;
  void* native = nullptr;
  external->getExternalCurve(native);
  if (native == nullptr) return kNoGeometry;
  const ::curve* kernelCurve = static_cast<const ::curve*>(native);
  // Only straights can become edges here, and the cast below depends on this test.
  if (kernelCurve->type() != straight_type) return kOtherCurve;
  const auto* s = static_cast<const straight*>(kernelCurve);
  // Unlike the host lines above, the curve's own interval is passed on unchanged, as distances
  // from the straight's root point.
  return straightEdge(s->root_point(), s->direction(), range, edge);
}

int acisCurveRelation(ENTITY* entity, const OvGeCurve3d* curve, int& relation) {
  relation = kRelationUnknown;
  // As with the point relation, a vertex is replaced by its point, and the kind is read only
  // afterwards.
  if (acisEntityKind(entity) == kKindVertex) entity = static_cast<VERTEX*>(entity)->geometry();
  const unsigned kind = acisEntityKind(entity);
  if (kind != kKindBody && kind != kKindFace && kind != kKindEdge && kind != kKindPoint) return kNotApplicable;
  EDGE* edge = nullptr;
  if (acisEdgeFromHostCurve(curve, edge) != 0) return 0;
  if (edge == nullptr) return kNoEdge;
  bool decided = false;
  int code = -1;
  const transf identity;
  // The relation object lives only inside the trial, so its error state and code are copied out.
  // The edge was made in an earlier block, outlives the trial and is deleted at the end.
  kernel_frame(bb_trial, [&] {
    edge_entity_rel* rel = new edge_entity_rel(edge, entity, nullptr, &identity, &identity);
    decided = !rel->error();
    code = rel->relation();
    rel->lose();
  });
  if (decided) {
    // The meaning of a code depends on the kind. For bodies and faces 0 and 2 both give inside,
    // for edges only 0 does, and other codes stay undetermined.
    switch (kind) {
      case kKindBody:
      case kKindFace: relation = code == 0 || code == 2 ? kRelationInside : kRelationUnknown; break;
      case kKindEdge: relation = code == 0 ? kRelationInside : kRelationUnknown; break;
      // Only points arrive here, since other kinds were turned away above; this is the one kind
      // for which outside can be reported.
      default: relation = code == 0 ? kRelationInside : code == 1 ? kRelationOutside : kRelationUnknown; break;
    }
  }
  kernel_frame(bb_normal, [&] { api_del_entity(edge); });
  return 0;
}

}  // namespace topowalk
