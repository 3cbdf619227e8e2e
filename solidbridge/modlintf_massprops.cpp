// Mass properties: kernel volume properties, the region fallback, principal
// moments from the host's moments and a host solid's properties under a
// trial transform.
#include <algorithm>
#include <cmath>

#include "host/db3dsolid.h"
#include "host/dbextents.h"
#include "host/gematrix3d.h"
#include "kernel/api.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmassprops.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlreport.h"

namespace {
// Computes length, area, volume, centroid, inertia and principal axes for kernel bodies and host
// solids. modelerMassProp measures a body with the kernel's volume properties, checks the volume
// against face-based moments and falls back on regionMassProp when the two disagree.
// modelerGetPrincipalMoments works from numbers alone. modelerGetMassProp takes the face meshes
// off a solid's body, transforms and measures it in a trial frame and then puts the meshes back;
// the order of these steps matters.
bool reported(outcome& result, int line) { return modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, line); }

// lo and hi are written before the status is returned, so they hold whatever the extents contain
// even after a failure.
Vorn::ErrorStatus extentsOf(BODY* body, double* lo, double* hi) {
  OvDbExtents extents;
  const Vorn::ErrorStatus status = modelerGetBodyExtents(body, extents);
  for (int i = 0; i < 3; ++i) {
    lo[i] = extents.minPoint()[i];
    hi[i] = extents.maxPoint()[i];
  }
  return status;
}

ATTRIB_EYE_ATTACHED_MESH* meshAttribute(FACE* face) {
  return static_cast<ATTRIB_EYE_ATTACHED_MESH*>(find_attrib(face, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE));
}
}  // namespace

Vorn::ErrorStatus regionMassProp(BODY* body, double& length, double& area, double& volume, double* centroid,
                                 double (*inertia)[3], double* principalMoments, double (*principalAxes)[3],
                                 double* extentsMin, double* extentsMax, double& accuracy) {
  length = 0;
  if (Vorn::ErrorStatus s = modelerBodyLength(body, length); s != Vorn::eOK) return s;
  QVR_MASSPROP props;
  props.set_data(body);
  double a = 0;
  props.compute_area(area, a);
  accuracy = a;
  position c;
  vector m, p;
  outcome result = props.compute_moments_inertia(volume, c, m, p, a);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  // When both the moments and the products vanish within the kernel's tolerance there is no
  // inertia to find axes for.
  if (m.is_zero(get_resabs()) && p.is_zero(get_resabs())) return Vorn::eGeneralModelingFailure;
  // The reported accuracy is the worse of the area's and the moments'.
  accuracy = std::max(accuracy, a);
  double principal[3];
  unit_vector axes[3];
  result = QVR_MASSPROP::principal_moments_inertia(volume, c, m, p, principal, axes);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  // The principal moments above need the products with their own sign, while the tensor has them
  // negated off the diagonal, so the sign changes only here. Products (1, 2, 3) put -1 at [0][1],
  // -2 at [0][2] and -3 at [1][2], mirrored below the diagonal.
  p = -p;
  if (Vorn::ErrorStatus s = extentsOf(body, extentsMin, extentsMax); s != Vorn::eOK) return s;
  for (int i = 0; i < 3; ++i) centroid[i] = c.coordinate(i);
  const double rows[3][3] = {{m.x(), p.x(), p.y()}, {p.x(), m.y(), p.z()}, {p.y(), p.z(), m.z()}};
  for (int i = 0; i < 3; ++i) {
    principalMoments[i] = principal[i];
    for (int j = 0; j < 3; ++j) {
      inertia[i][j] = rows[i][j];
      principalAxes[i][j] = axes[i].component(j);
    }
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerMassProp(BODY* body, double& length, double& area, double& volume, double* centroid,
                                  double (*inertia)[3], double* principalMoments, double (*principalAxes)[3],
                                  double* extentsMin, double* extentsMax, double& accuracy) {
  accuracy = 0;
  if (!body) return Vorn::eGeneralModelingFailure;
  extentsOf(body, extentsMin, extentsMax);
  length = area = volume = 0;
  if (Vorn::ErrorStatus s = modelerBodyLength(body, length); s != Vorn::eOK) return s;
  double achieved = 0;
  // A region is measured with a far tighter area tolerance than a solid.
  outcome result = api_ent_area(body, isRegion(body) ? 1e-12 : 0.0001, area, achieved);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  accuracy = achieved;

  position root;
  // The reference point is the middle of the extents: 2 to 10 on an axis gives 2 + 0.5 * 8 = 6.
  for (int i = 0; i < 3; ++i) root.coordinate(i) = extentsMin[i] + 0.5 * (extentsMax[i] - extentsMin[i]);
  position centre;
  tensor tensorOfInertia;
  unit_vector axes[3];
  double q = 0.001;
  achieved = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      if (!(achieved > q)) break;
      // A second pass runs only when the first missed the requested accuracy, and asks for more by
      // the factor it missed by. Asked for 0.001 and achieving 0.004, it requests 0.001 * 0.001 /
      // 0.004 = 0.00025. There is no third pass.
      q = q * q / achieved;
    }
    beginAcisProgressPolling(true);
    result = api_body_mass_pr(body, root, unit_vector(0, 0, 1), 0, q, volume, centre, tensorOfInertia,
                              principalMoments, axes, achieved, false);
    endAcisProgressPolling();
    // An interruption is told apart before the report, so that a user break is not reported as an
    // error.
    if (result.error_number() == get_baseutil_errorbase_errmod().message_code(12)) return Vorn::eUserBreak;
    if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  }
  accuracy = std::max(accuracy, achieved);
  for (int i = 0; i < 3; ++i) {
    centroid[i] = centre.coordinate(i);
    for (int j = 0; j < 3; ++j) {
      inertia[i][j] = tensorOfInertia.element(i, j);
      principalAxes[i][j] = axes[i].component(j);
    }
  }

  // The kernel's face-based moments: a body whose volume disagrees with
  // their mass (a region has no volume) is measured as a region.
  QVR_MASSPROP props;
  props.set_data(body);
  double mass = 0, checkAccuracy = 0;
  position c2;
  vector m2, p2;
  result = props.compute_moments_inertia(mass, c2, m2, p2, checkAccuracy);
  // This is only a cross-check: if it cannot be computed, the results already stored stand and the
  // call succeeds.
  if (!reported(result, __LINE__)) return Vorn::eOK;
  double t = std::max(achieved, checkAccuracy);
  if (!(t > get_resabs())) t = get_resabs();
  // The allowed difference is at least one percent of the larger value. With small accuracies, a
  // volume of 100 against a mass of 98 differs by 2, more than 1, and is measured again; 99.5 is
  // accepted.
  t = std::max(t, 0.01 * std::max(std::fabs(volume), std::fabs(mass)));
  if (std::fabs(volume - mass) > t) {
    // The fallback writes into locals because it can fail after filling some of them. The caller's
    // values are replaced only as a complete set.
    double l = 0, a = 0, v = 0, c[3], in[3][3], pm[3], pa[3][3], lo[3], hi[3], acc = 0;
    if (regionMassProp(body, l, a, v, c, in, pm, pa, lo, hi, acc) == Vorn::eOK) {
      length = l, area = a, volume = v, accuracy = acc;
      for (int i = 0; i < 3; ++i) {
        centroid[i] = c[i], principalMoments[i] = pm[i], extentsMin[i] = lo[i], extentsMax[i] = hi[i];
        for (int j = 0; j < 3; ++j) inertia[i][j] = in[i][j], principalAxes[i][j] = pa[i][j];
      }
    }
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetPrincipalMoments(double mass, double* centroid, double* moments, double* products,
                                             double* principalMoments, double (*principalAxes)[3]) {
  mass_property props;
  // A negative mass is worked out as a positive one: sign flips the moments and products on the
  // way in, and flips the principal moments back at the end.
  const double m = std::fabs(mass);
  props.set_volume(m);
  props.set_first_moment(vector(m * centroid[0], m * centroid[1], m * centroid[2]));
  // Second moments from the moments of inertia; products in the tensor's
  // order (yz, zx, xy).
  const double sign = mass < 0 ? -1 : 1;
  // A moment of inertia is the sum of the second moments along the two other axes, so half of such
  // a sum and difference isolates one. Moments 5, 4, 3 give a = (4 + 3 - 5) / 2 = 1, b = 2 and c =
  // 3.
  const double a = (moments[1] + moments[2] - moments[0]) / 2;
  const double b = (moments[0] + moments[2] - moments[1]) / 2;
  const double c = (moments[0] + moments[1] - moments[2]) / 2;
  props.set_second_moment(
      symmetric_tensor(sign * a, sign * b, sign * c, sign * products[1], sign * products[2], sign * products[0]));
  vector q;
  tensor axes;
  outcome result = kernel_frame(bb_none, [&] {
    q = props.princ_inertias(true);
    axes = props.princ_axes(true);
  });
  if (!result.ok()) return Vorn::eGeneralModelingFailure;
  // The reverse of the step above: principal second moments 1, 2, 3 give back 5, 4, 3.
  principalMoments[0] = sign * (q.y() + q.z());
  principalMoments[1] = sign * (q.z() + q.x());
  principalMoments[2] = sign * (q.x() + q.y());
  for (int i = 0; i < 3; ++i) {
    const vector row(axes.element(i, 0), axes.element(i, 1), axes.element(i, 2));
    const double length = row.len();
    // A row too short to have a direction cannot be scaled to unit length. The principal moments
    // are already written by then, so the outputs count only with eOK.
    if (length < get_resnor()) return Vorn::eGeneralModelingFailure;
    for (int j = 0; j < 3; ++j) principalAxes[i][j] = row.component(j) / length;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus detachFaceMeshes(BODY* body, ENTITY_LIST*& faces, VOID_LIST*& meshes) {
  faces = nullptr;
  meshes = nullptr;
  kernel_frame(bb_none, [&] {
    faces = new ENTITY_LIST;
    meshes = new VOID_LIST;
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next())
      for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) {
          ATTRIB_EYE_ATTACHED_MESH* a = meshAttribute(f);
          if (!a || !a->mesh()) continue;
          // The face and its mesh are added together, as reattachFaceMeshes pairs the lists by
          // index. The mesh is noted before the attribute lets go of it.
          faces->add(f);
          meshes->add(a->mesh());
          a->set_mesh(nullptr);
        }
  });
  // A null body gives two empty lists and eOK. The caller owns the lists until reattachFaceMeshes
  // deletes them.
  return faces && meshes ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus reattachFaceMeshes(ENTITY_LIST*& faces, VOID_LIST*& meshes) {
  if (!faces || !meshes) return Vorn::eGeneralModelingFailure;
  kernel_frame(bb_none, [&] {
    // The attribute is looked up again for each face, and a face that no longer has one is
    // skipped.
    for (int i = 0; i < faces->count() && i < meshes->count(); ++i)
      if (ATTRIB_EYE_ATTACHED_MESH* a = meshAttribute(static_cast<FACE*>((*faces)[i])))
        a->set_mesh(static_cast<MESH*>((*meshes)[i]));
    delete faces;
    delete meshes;
    // Null pointers make a second call fail at the check above instead of deleting the lists
    // twice.
    faces = nullptr;
    meshes = nullptr;
  });
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetMassProp(OvDb3dSolid* solid, OvGeMatrix3d& matrix, double& volume, OvGePoint3d& centroid,
                                     double* momInertia, double* prodInertia, double* prinMoments, OvGeVector3d* axes,
                                     double* radiiGyration, OvDbExtents& extents) {
  if (!solid) return Vorn::eInvalidInput;
  OvDbImp3dSolid* imp = solid->openImp();
  BODY* body = imp ? imp->body() : nullptr;
  ENTITY_LIST* faces = nullptr;
  VOID_LIST* meshes = nullptr;
  Vorn::ErrorStatus status = body ? detachFaceMeshes(body, faces, meshes) : Vorn::eGeneralModelingFailure;
  if (status == Vorn::eOK) {
    // A trial frame: everything the transform changed is rolled back.
    kernel_frame(bb_trial, [&] {
      // The body is transformed only inside this frame, so it must be measured here too. The
      // results are plain values of the caller and outlast the rollback.
      status = modelerTransformBody(body, matrix);
      if (status == Vorn::eOK)
        status = solid->getMassProp(volume, centroid, momInertia, prodInertia, prinMoments, axes, radiiGyration,
                                    extents);
    });
    // The meshes return after the trial frame has closed, since a change made inside would be
    // rolled back with the rest. This runs even when the measuring failed.
    if (reattachFaceMeshes(faces, meshes) != Vorn::eOK) status = Vorn::eGeneralModelingFailure;
  }
  // The imp is closed on every path that opened it, also when it has no body.
  if (imp) solid->closeImp(imp);
  return status;
}
