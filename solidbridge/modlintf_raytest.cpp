// Ray tests and picking over the kernel's ray tests.
#include "kernel/api.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlraytest.h"
#include "solidbridge/modlreport.h"

using crvutil::positionOf;
using crvutil::vectorOf;

namespace {
// Finds what a ray hits on a body or on a single face. The body test keeps faces, edges and
// vertices together with their ray parameters; modelerGetNearestFace searches those hits for the
// smallest parameter, and the pick function builds on its result. The face test makes its own
// kernel call and keeps each hit as it comes.
bool keptKind(ENTITY* e) { return e && (e->identity(0) == FACE_TYPE || is_EDGE(e) || is_VERTEX(e)); }
}  // namespace

Vorn::ErrorStatus modelerRayTestBody(OvGePoint3d& start, OvGeVector3d& direction, double radius, BODY* body,
                                     OvArray<ENTITY*>& hits, OvArray<double>& parameters) {
  if (!body) return Vorn::eInvalidInput;
  ENTITY_LIST list;
  double* params = nullptr;
  outcome result =
      api_ray_test_body(positionOf(start), unit_vector(vectorOf(direction)), radius, 0, body, list, params);
  const bool ok = modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, __LINE__);
  if (ok)
    for (int i = 0; i < list.count(); ++i)
      if (keptKind(list[i])) {
        // Both arrays grow together, so that hits[k] belongs to parameters[k]. The parameter is
        // taken by the position in list: if the second of three entities is dropped, the third
        // still gets params[2].
        hits.append(list[i]);
        parameters.append(params[i]);
      }
  // The kernel allocates this array and the caller has to free it, whether or not the test
  // succeeded.
  if (params) acis_discard(params, eDeleteArray);
  return ok ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerRayTestFace(const OvGePoint3d& start, const OvGeVector3d& direction, double radius, FACE* face,
                                     OvArray<ENTITY*>& hits, OvArray<double>& parameters) {
  // A zero radius is replaced by a hundred times the kernel's distance tolerance: 1e-4 when
  // get_resabs gives 1e-6.
  if (radius == 0.0) radius = get_resabs() * 100;
  const ray r(positionOf(start), unit_vector(vectorOf(direction)), radius, 0);
  hit* list = nullptr;
  kernel_frame(bb_none, [&] { list = raytest_face(r, face); });
  if (!list) return Vorn::eNotApplicable;
  for (hit* h = list; h; h = h->next) {
    hits.append(h->entity_hit);
    parameters.append(h->ray_param);
  }
  delete_hit_list(list);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetNearestFace(const OvGePoint3d& start, const OvGeVector3d& direction, BODY* body,
                                        double& parameter, FACE*& face) {
  OvArray<ENTITY*> hits;
  OvArray<double> parameters;
  // Copies, because the body test takes its start and direction by non-const reference.
  OvGePoint3d s = start;
  OvGeVector3d d = direction;
  if (Vorn::ErrorStatus status = modelerRayTestBody(s, d, 0.001, body, hits, parameters); status != Vorn::eOK)
    return status;
  double best = 1e20;
  bool found = false;
  for (int i = 0; i < hits.length() && i < parameters.length(); ++i) {
    ENTITY* e = hits[i];
    const double t = parameters[i];
    if (e->identity(0) == FACE_TYPE) {
      // The comparison is strict, so of two hits with equal parameters the one listed first wins.
      if (t < best) face = static_cast<FACE*>(e), best = t, found = true;
    } else if (is_EDGE(e) && t < best) {
      COEDGE* c = static_cast<EDGE*>(e)->coedge();
      // An edge hit counts for the face whose loop owns the edge's coedge. An edge without such a
      // face leaves best alone, so a farther face can still be chosen.
      if (c && is_LOOP(c->owner()) && static_cast<LOOP*>(c->owner())->face())
        face = static_cast<LOOP*>(c->owner())->face(), best = t, found = true;
    }
  }
  // Vertex hits name no face, so a ray that met only vertices ends here, with parameter and face
  // unchanged.
  if (!found) return Vorn::eGeneralModelingFailure;
  parameter = best;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetPointOnBodyNearestToPickPoint(BODY* body, const OvGePoint3d& pick,
                                                          const OvGeVector3d& direction, OvGePoint3d& point) {
  if (!body) return Vorn::eInvalidInput;
  double t = 0;
  FACE* face = nullptr;
  if (Vorn::ErrorStatus s = modelerGetNearestFace(pick, direction, body, t, face); s != Vorn::eOK) return s;
  point = pick + t * direction;
  return Vorn::eOK;
}
