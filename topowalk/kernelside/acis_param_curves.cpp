// Parameter-space geometry: vertex parameters on a loop's face and coedge
// curves in the face's parameter plane, as host 2D points and curves.
#include <memory>
#include <new>

#include "host/geexternalcurve2d.h"
#include "host/genurbcurve2d.h"
#include "host/gepoint2d.h"
#include "kernel/frame.h"
#include "kernel/pcurves.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"

namespace topowalk {

namespace {

constexpr int kNothingMade = 5;
constexpr int kNoMemory = 6;

bool inverted(const interval& r) { return r.empty() && r.start_pt() > r.end_pt(); }

// The walker's current vertex in its root loop's face's parameters.
int vertexParam(AcisLoopVertexTraverser& walker, par_pos& uv, int noPoint) {
  VERTEX* vertex = static_cast<VERTEX*>(walker.current());
  if (vertex == nullptr) return kNoFirstElement;
  if (vertex->geometry() == nullptr) return noPoint;
  LOOP* loop = acisEntityKind(walker.root()) == kKindLoop ? static_cast<LOOP*>(walker.root()) : nullptr;
  FACE* face = loop != nullptr ? loop->face() : nullptr;
  if (face == nullptr) return kNoFirstElement;
  SURFACE* s = face->geometry();
  if (s == nullptr) return kNoGeometry;
  const surface* eq = nullptr;
  outcome r = kernel_frame(bb_normal, [&] { eq = &s->equation(); });
  if (!r.ok() || eq == nullptr) return kNoGeometry;
  const position at = vertex->geometry()->coords();
  r = kernel_frame(bb_normal, [&] { uv = eq->param(at); });
  return r.ok() ? 0 : kNoGeometry;
}

// The coedge's parameter curve, computed when it has none.
int coedgePcurve(COEDGE* coedge, PCURVE*& p) {
  p = nullptr;
  if (coedge == nullptr) return kNoFirstElement;
  if (coedge->geometry() == nullptr)
    kernel_frame(bb_normal, [&] { sg_add_pcurve_to_coedge(coedge, 0, 0, 0, nullptr, 0); });
  p = coedge->geometry();
  return p != nullptr ? 0 : kNoGeometry;
}

// What the coedge's curve gives for a new one: a copy of its equation, the
// 2D spline of the part the edge uses, and whether the curve runs as its
// spline (keep) or against it.
struct CoedgeSpline {
  std::unique_ptr<pcurve> equation;
  bs2_curve spline = nullptr;
  bool keep = true;
  par_vec offset;  // the PCURVE entity's
  ~CoedgeSpline() { bs2_curve_delete(spline); }
};

int coedgeSpline2d(AcisLoopEdgeTraverser& walker, COEDGE* coedge, const PCURVE* p, CoedgeSpline& out) {
  out.equation.reset(new pcurve(p->equation()));
  out.offset = p->offset();
  const pcurve& eq = *out.equation;
  out.keep = !eq.reversed();
  if (p->index() != 0) {
    out.spline = bs2_curve_copy(eq.cur());
    return 0;
  }
  EDGE* edge = static_cast<EDGE*>(walker.current());
  if (edge == nullptr) return kNoFirstElement;
  interval edgeRange = acisEdgeParamRange(edge);
  if (inverted(edgeRange)) return kNothingMade;
  const interval own = eq.param_range();
  if (inverted(own)) return kNothingMade;
  const auto negated = [](const interval& r) { return interval(-r.end_pt(), -r.start_pt()); };
  if (edge->sense() != coedge->sense()) edgeRange = negated(edgeRange);
  bool whole = edgeRange.start_pt() == own.start_pt() && edgeRange.end_pt() == own.end_pt();
  if (!whole) {
    const surface& on = eq.surf();
    const auto at = [&](double t) { return on.eval_position(eq.eval_position(t)); };
    whole = same_point(at(edgeRange.start_pt()), at(own.start_pt()), get_resabs()) &&
            same_point(at(edgeRange.end_pt()), at(own.end_pt()), get_resabs());
  }
  if (whole) {
    out.spline = bs2_curve_copy(eq.cur());
    return 0;
  }
  if (!out.keep) edgeRange = negated(edgeRange);
  out.spline = bs2_curve_subset(eq.cur(), edgeRange);
  return out.spline != nullptr ? 0 : kNothingMade;
}

// The coedge's curve as a new kernel pcurve the way the coedge runs (with
// the parameter offset when asked), made inside a trial block so that a
// parameter curve computed for it is undone.
int coedgeParamPcurve(AcisLoopEdgeTraverser& walker, bool withOffset, std::unique_ptr<pcurve>& made) {
  COEDGE* coedge = static_cast<COEDGE*>(walker.currentCoedge());
  CoedgeSpline spline;
  int status = 0;
  outcome r = kernel_frame(bb_trial, [&] {
    PCURVE* p = nullptr;
    status = coedgePcurve(coedge, p);
    if (status == 0) status = coedgeSpline2d(walker, coedge, p, spline);
  });
  if (status != 0) return status;
  if (!r.ok() || spline.spline == nullptr) return kNothingMade;
  r = kernel_frame(bb_normal, [&] {
    made.reset(new pcurve(spline.spline, spline.equation->fitol(), spline.equation->surf(), -1, -1, -1, -1));
    if (withOffset) {
      const par_vec offset(spline.offset.du + spline.equation->offset().du,
                           spline.offset.dv + spline.equation->offset().dv);
      if (len(offset) > get_resabs())
        made->set_offset(par_vec(made->offset().du + offset.du, made->offset().dv + offset.dv));
    }
    if (!spline.keep) made->negate();
  });
  if (!r.ok() || made == nullptr) return kNothingMade;
  return 0;
}

}  // namespace

int acisVertexParamPoint(AcisLoopVertexTraverser& walker, OvGePoint2d*& point) {
  par_pos uv;
  int status = vertexParam(walker, uv, kNoGeometry);
  if (status != 0) return status;
  OvGePoint2d* made = new (std::nothrow) OvGePoint2d(uv.u, uv.v);
  if (made == nullptr) return kNoMemory;
  point = made;
  return 0;
}

int acisVertexParamPoint(AcisLoopVertexTraverser& walker, OvGePoint2d& point) {
  par_pos uv;
  int status = vertexParam(walker, uv, kNothingMade);
  if (status == 0) point = OvGePoint2d(uv.u, uv.v);
  return status;
}

int acisCoedgeParamCurve(AcisLoopEdgeTraverser& walker, OvGeCurve2d*& curve) {
  std::unique_ptr<pcurve> made;
  int status = coedgeParamPcurve(walker, true, made);
  if (status != 0) return status;
  OvGeExternalCurve2d* wrapped = new (std::nothrow) OvGeExternalCurve2d(made.get(), OvGe::kSolidKernelEntity, true);
  kernel_frame(bb_normal, [&] { made.reset(); });
  if (wrapped == nullptr) return kNoMemory;
  curve = wrapped;
  return 0;
}

int acisCoedgeParamCurveAsNurb(AcisLoopEdgeTraverser& walker, OvGeNurbCurve2d& nurb, double& achieved) {
  std::unique_ptr<pcurve> made;
  int status = coedgeParamPcurve(walker, false, made);
  if (status != 0) return status;
  achieved = made->fitol();
  OvGeExternalCurve2d temporary(made.get(), OvGe::kSolidKernelEntity, false);
  const bool converted = temporary.isNurbCurve(nurb);
  return converted ? 0 : kNothingMade;
}

}  // namespace topowalk
