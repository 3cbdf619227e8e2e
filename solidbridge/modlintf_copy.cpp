// Entity copy and transform.
#include "host/gematrix3d.h"
#include "kernel/api.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/matrixtransf.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

namespace {
// Reports a failed outcome; eGeneralModelingFailure then.
bool reported(outcome result, int line) {
  return modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, line);
}

template <class Copy>
Vorn::ErrorStatus copyWith(ENTITY* entity, ENTITY*& copy, Copy&& make, int line) {
  copy = nullptr;
  if (!entity) return Vorn::eOK;
  ENTITY* made = nullptr;
  if (!reported(make(entity, made), line)) return Vorn::eGeneralModelingFailure;
  copy = made;
  return Vorn::eOK;
}
}  // namespace

Vorn::ErrorStatus modelerCopyEntity(ENTITY* entity, ENTITY*& copy) {
  return copyWith(
      entity, copy, [](ENTITY* e, ENTITY*& c) { return api_copy_entity(e, c); }, __LINE__);
}

Vorn::ErrorStatus modelerDeepCopyEntity(ENTITY* entity, ENTITY*& copy) {
  return copyWith(
      entity, copy, [](ENTITY* e, ENTITY*& c) { return api_deep_copy_entity(e, c, false); }, __LINE__);
}

Vorn::ErrorStatus modeler_copy_single_ent(ENTITY* entity, ENTITY*& copy, const OvGeMatrix3d& matrix) {
  copy = nullptr;
  transf t;
  if (matrixToTransf(matrix, t) != Vorn::eOK || !is_EDGE(entity)) return Vorn::eGeneralModelingFailure;
  EDGE* made = nullptr;
  // A failed copy is reported here and again below; a failed move, once.
  // The frame rolls back a copy whose move failed.
  outcome result = kernel_frame(bb_normal, [&] {
    QVR_COPY copier;
    outcome copied = copier.copy_edge(static_cast<EDGE*>(entity), made);
    if (!reported(copied, __LINE__)) return copied;
    return api_apply_transf(made, t);
  });
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  copy = made;
  return made ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerTransformBody(BODY* body, const OvGeMatrix3d& matrix) {
  if (!body) return Vorn::eOK;
  if (!body->transform() && matrix.isEqualTo(OvGeMatrix3d::kIdentity, OvGeContext::gTol)) return Vorn::eOK;
  transf t;
  if (matrixToTransf(matrix, t) != Vorn::eOK) return Vorn::eCannotScaleNonUniformly;
  if (!reported(api_apply_transf(body, t), __LINE__)) return Vorn::eGeneralModelingFailure;
  // Folds the body transform into the geometry.
  if (!reported(api_change_body_trans(body, nullptr, false), __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerTransformBodyGraphRep(BodyGraphRep& graph, const OvGeMatrix3d& matrix, int keep) {
  transf t;
  if (matrixToTransf(matrix, t) != Vorn::eOK) return Vorn::eGeneralModelingFailure;
  graph.transformBy(t, keep);
  return Vorn::eOK;
}

void modelerApplyMatrix(BODY* body, double* xAxis, double* yAxis, double* origin) {
  if (!xAxis || !yAxis || !origin) return;
  const transf frame =
      Yvk::coordinate_transf(position(origin[0], origin[1], origin[2]), unit_vector(xAxis[0], xAxis[1], xAxis[2]),
                             unit_vector(yAxis[0], yAxis[1], yAxis[2]));
  api_apply_transf(body, frame);
}

OvGePoint3d modelerGetVertexCoordinates(const VERTEX* vertex) {
  if (!vertex || !vertex->geometry()) return OvGePoint3d::kOrigin;
  const position& p = vertex->geometry()->coords();
  return OvGePoint3d(p.x(), p.y(), p.z());
}
