// Measurement: area, edge length, extents and framed boxes of bodies.
#include <cmath>

#include "host/dbextents.h"
#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlintf_shared.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlreport.h"

namespace {
constexpr int kAreaRetryError = 49018;  // the kernel could not reach the accuracy

bool reported(outcome& result, int line) { return modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, line); }

BODY* bodyOf(ENTITY* entity) {
  if (is_BODY(entity)) return static_cast<BODY*>(entity);
  if (auto* t = dynamic_cast<TOPOLOGY*>(entity)) return t->owning_body();
  return nullptr;
}

// The body's box in model coordinates, computed in a kernel frame when the
// body holds none; empty when it has no geometry.
box bodyBox(BODY* body) {
  box b = body->bound();
  if (!b.empty()) return b;
  kernel_frame(bb_none, [&] {
    if (WIRE* wire = getBodyWire(body))
      b = get_wire_box(wire, nullptr);
    else
      b = get_body_box(body, nullptr);
  });
  box cached = body->bound();
  return cached.empty() ? b : cached;
}
}  // namespace

Vorn::ErrorStatus modelerEntArea(ENTITY* entity, double& area) {
  if (!entity) return Vorn::eGeneralModelingFailure;
  QVR_MASSPROP props;
  props.set_accuracy(0.0001);
  props.set_data(bodyOf(entity));
  double achieved = 0;
  outcome result = props.compute_area(area, achieved);
  if (result.ok()) return Vorn::eOK;
  if (result.error_number() == kAreaRetryError) {
    props.set_accuracy(0.01);
    result = props.compute_area(area, achieved);
    if (reported(result, __LINE__)) return Vorn::eOK;
  }
  area = 0;
  return Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerBodyLength(BODY* body, double& length) {
  length = 0;
  if (!body) return Vorn::eGeneralModelingFailure;
  // A kernel wire handed in as a body is measured as the wire it is.
  if (is_WIRE(body)) {
    double wireLength = 0;
    outcome result = api_wire_len(reinterpret_cast<WIRE*>(body)->body(), wireLength);
    if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
    length = std::fabs(wireLength);
    return Vorn::eOK;
  }
  Darray edges;
  getAllBodyFaceEdges(body, edges);
  double sum = 0;
  kernel_frame(bb_none, [&] {
    for (int i = 0; i < edges.count(); ++i) {
      auto* edge = static_cast<EDGE*>(edges[i]);
      CURVE* c = edge->geometry();
      if (!c) continue;
      // A reversed edge's parameters (-end, -start) are its curve's own
      // negated; the curve is measured over its own range.
      const interval r = edge->param_range();
      sum += std::fabs(c->equation().length(r.start_pt(), r.end_pt()));
    }
  });
  if (TRANSFORM* t = body->transform()) sum *= t->transform().scaling();
  length = sum;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetBodyExtents(BODY* body, OvDbExtents& extents) {
  if (!body) {
    extents.set(OvGePoint3d(0, 0, 0), OvGePoint3d(0, 0, 0));
    return Vorn::eOK;
  }
  box b = bodyBox(body);
  if (b.empty()) b = box(position(1, 1, 1), position(0, 0, 0));
  return extents.set(OvGePoint3d(b.low().x(), b.low().y(), b.low().z()),
                     OvGePoint3d(b.high().x(), b.high().y(), b.high().z()));
}

void modelerGetBoundingBox(BODY* body, double* origin, double* xAxis, double* yAxis, double* out) {
  if (!body) {
    for (int i = 0; i < 6; ++i) out[i] = 0;
    return;
  }
  box b = bodyBox(body);
  if (b.empty()) return;
  if (origin) {
    const unit_vector x = normalise(vector(xAxis[0], xAxis[1], xAxis[2]));
    const unit_vector y = normalise(vector(yAxis[0], yAxis[1], yAxis[2]));
    // Axes that give no frame (zero, or along one line) leave the box as it was.
    if (x.is_zero(get_resnor()) || y.is_zero(get_resnor()) || (x * y).is_zero(get_resnor())) return;
    b = b * coordinate_transf(position(origin[0], origin[1], origin[2]), x, y).inverse();
  }
  for (int i = 0; i < 3; ++i) {
    out[i] = b.low().coordinate(i);
    out[i + 3] = b.high().coordinate(i);
  }
}

double modelerResabs() { return get_resabs(); }
