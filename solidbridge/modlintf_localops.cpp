// Local face operations: each runs with the local-operation options pushed
// and reports a failed kernel operation with no context.
#include <cmath>
#include <new>
#include <vector>

#include "host/db3dsolid.h"
#include "kernel/api.h"
#include "kernel/local_ops.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlBool.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlfacequeries.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modllocalops.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsweepsheet.h"

namespace {

// Runs the kernel's local operations on faces and bodies and extrudes faces of a host solid. The
// direct operations hold an options object that pushes four kernel options on entry and pops them
// on every way out, and they turn the kernel outcome into a host status. Extrusion works
// differently: it sweeps a copy of each planar face into a temporary host solid, and then unites
// those solids with the target or subtracts them from it.
constexpr const char* kLocalOpOptions[] = {"lop_ff_int", "lop_repair_self_int", "lop_check_invert",
                                           "rbi_remove_inv_face"};
// Matched to kLocalOpOptions by index, so both arrays must keep the same order and length;
// lop_repair_self_int, for example, is set to 1.
constexpr int kLocalOpValues[] = {0, 1, 0, 1};

// Each option looked up once per process.
option_header* localOpOption(int i) {
  static option_header* const found[] = {find_option(kLocalOpOptions[0]), find_option(kLocalOpOptions[1]),
                                         find_option(kLocalOpOptions[2]), find_option(kLocalOpOptions[3])};
  return found[i];
}

// The options stay pushed for the lifetime of the object.
struct LocalOpOptions {
  // Pairing push with the constructor and pop with the destructor restores the options on early
  // returns too.
  LocalOpOptions() { modlintf::pushLocalOpOptions(); }
  ~LocalOpOptions() { modlintf::popLocalOpOptions(); }
  LocalOpOptions(const LocalOpOptions&) = delete;
  LocalOpOptions& operator=(const LocalOpOptions&) = delete;
};

// The local operations get no limiting box.
const position kNoBoxLow(0, 0, 0), kNoBoxHigh(0, 0, 0);

Vorn::ErrorStatus reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, line) ? Vorn::eOK
                                                                                   : Vorn::eGeneralModelingFailure;
}

// A count of zero or less is not an error here, even with a null pointer.
bool isNullArray(int n, FACE** faces) { return n > 0 && !faces; }

}  // namespace

namespace modlintf {

void pushLocalOpOptions() {
  for (int i = 0; i < 4; ++i)
    if (option_header* o = localOpOption(i)) o->push(kLocalOpValues[i]);
}

void popLocalOpOptions() {
  for (int i = 0; i < 4; ++i)
    if (option_header* o = localOpOption(i)) o->pop();
}

bool pointsEqualResabs(const double* a, const double* b) {
  double resabs = get_resabs();
  double sq = 0;
  for (int i = 0; i < 3; ++i) {
    double d = a[i] - b[i];
    // A cheap early exit; the summed test below is still needed. With a tolerance of 1e-6,
    // differences of 0.8e-6 on two axes pass here, but their squares sum to 1.28e-12 and fail
    // against 1e-12.
    if (std::fabs(d) > resabs) return false;
    sq += d * d;
  }
  return sq <= resabs * resabs;
}

bool isPlaneFixedByTransf(const plane& surface, const transf& transform) {
  position root = surface.root_point();
  plane moved(root * transform, normalise(vector(surface.normal()) * transform));
  // The root is dropped onto the moved plane and stays put only if it already lies there. For the
  // plane z = 0, a shift along x leaves the foot at the root, while a shift of 1 along z puts it
  // one unit away.
  position foot = moved.point_perp(root);
  const double r[3] = {root.x(), root.y(), root.z()};
  const double f[3] = {foot.x(), foot.y(), foot.z()};
  if (!pointsEqualResabs(r, f)) return false;
  const unit_vector& n = surface.normal();
  const unit_vector& m = moved.normal();
  const double a[3] = {n.x(), n.y(), n.z()};
  const double b[3] = {m.x(), m.y(), m.z()};
  const double c[3] = {-m.x(), -m.y(), -m.z()};
  // The opposite normal counts as well: half a turn about an axis in the plane flips the normal
  // but maps the plane onto itself.
  return pointsEqualResabs(a, b) || pointsEqualResabs(a, c);
}

}  // namespace modlintf

Vorn::ErrorStatus modelerTransformFaces(int n, FACE** faces, const OvGeMatrix3d& matrix) {
  LocalOpOptions options;
  double rows[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rows[i * 3 + j] = matrix(j, i);
  vector translation(matrix(0, 3), matrix(1, 3), matrix(2, 3));
  transf transform;
  // A matrix that is no uniformly scaled rotation cannot become a transform.
  outcome made = kernel_frame(bb_none, [&] { transform = restore_transf(rows, translation, 1.0, true, false, false); });
  if (!made.ok()) return reported(made, __LINE__);
  if (n < 1) return Vorn::eGeneralModelingFailure;
  if (isNullArray(n, faces)) return Vorn::eInvalidInput;
  bool allFixed = true;
  for (int i = 0; i < n && allFixed; ++i) {
    SURFACE* g = faces[i] ? faces[i]->geometry() : nullptr;
    // A missing or curved face ends the test with false, so the move goes on to the kernel.
    allFixed = g && is_PLANE(g) && modlintf::isPlaneFixedByTransf(static_cast<PLANE*>(g)->equation(), transform);
  }
  if (allFixed) return Vorn::eGeneralModelingFailure;  // nothing would move
  outcome result = api_move_faces(n, faces, transform, kNoBoxLow, kNoBoxHigh);
  return reported(result, __LINE__);
}

Vorn::ErrorStatus modelerTaperFaces(int n, FACE** faces, const OvGePoint3d& point, const OvGeVector3d& direction,
                                    double angle) {
  LocalOpOptions options;
  if (isNullArray(n, faces)) return Vorn::eInvalidInput;
  OvGeVector3d unit = direction;
  unit.normalize(OvGeContext::gTol);
  outcome result = api_taper_faces(n, faces, position(point.x, point.y, point.z), unit_vector(unit.x, unit.y, unit.z),
                                   angle, kNoBoxLow, kNoBoxHigh);
  return reported(result, __LINE__);
}

Vorn::ErrorStatus modelerOffsetBody(BODY* body, double distance) {
  LocalOpOptions options;
  outcome result = api_offset_body(body, distance, kNoBoxLow, kNoBoxHigh);
  return reported(result, __LINE__);
}

Vorn::ErrorStatus modelerOffsetFaces(int n, FACE** faces, double distance) {
  LocalOpOptions options;
  if (isNullArray(n, faces)) return Vorn::eInvalidInput;
  outcome result = api_offset_faces(n, faces, distance, kNoBoxLow, kNoBoxHigh, 0);
  return reported(result, __LINE__);
}

Vorn::ErrorStatus modelerRemoveFacesFromBody(int n, FACE** faces) {
  LocalOpOptions options;
  if (isNullArray(n, faces)) return Vorn::eInvalidInput;
  ENTITY_LIST list;
  for (int i = 0; i < n; ++i) list.add(faces[i]);
  QVR_REMOVE_AND_REPAIR remover;
  remover.add_faces(list);
  remover.set_bound(kNoBoxLow, kNoBoxHigh);
  outcome result = remover.compute();
  return reported(result, __LINE__);
}

// The unnamed last argument has no effect.
Vorn::ErrorStatus modelerHollowBody(BODY* body, int n, FACE** openFaces, double thickness, int) {
  LocalOpOptions options;
  if (isNullArray(n, openFaces)) return Vorn::eInvalidInput;
  outcome result = api_hollow_body(body, n, openFaces, thickness, kNoBoxLow, kNoBoxHigh);
  return reported(result, __LINE__);
}

namespace {

// The host solids made for the extruded faces; deleted with the list, each
// with a body it still holds (one no boolean took).
struct NewSolids {
  std::vector<OvDb3dSolid*> solids;
  ~NewSolids() {
    for (OvDb3dSolid* s : solids) {
      if (BODY* body = s->imp().body()) modelerDeleteEntity(body);
      delete s;
    }
  }
};

// Whether the sweep overlaps the solid: the intersection of copies of both
// bodies is a solid.
bool overlaps(OvDb3dSolid* solid, OvDb3dSolid* made) {
  // Works on copies because the boolean changes its operands, and both bodies are needed
  // afterwards for the real operation.
  BODY* a = nullptr;
  BODY* b = nullptr;
  bool overlap = false;
  if (solid->copyBody(a) == Vorn::eOK && made->copyBody(b) == Vorn::eOK && a && b) {
    // The intersection is read from b. A failed copy or boolean, or a result with neither lump nor
    // wire, counts as no overlap.
    if (modelerBoolOperBodies(OvDb::kBoolIntersect, a, b) == Vorn::eOK && b && (b->lump() || b->wire()))
      overlap = isSolid(b, 0) != 0;
  }
  if (a) modelerDeleteEntity(a);
  if (b) modelerDeleteEntity(b);
  return overlap;
}

Vorn::ErrorStatus extrudeSolidFaces(OvDb3dSolid* solid, int n, OvDbSubentId** ids, BODY* path, double height,
                                    double taper) {
  if (!solid) return Vorn::eInvalidInput;
  OvCmColor solidColor = solid->color();
  solid->assertWriteEnabled(true, true);
  // Starting from failure means that a call with no faces does not report success.
  Vorn::ErrorStatus status = Vorn::eGeneralModelingFailure;
  NewSolids made;
  // All faces are looked up and swept before the first boolean, since a boolean changes the solid
  // that the ids refer to.
  for (int i = 0; i < n; ++i) {
    FACE* face = ids && ids[i] ? solid->faceOfSubentId(*ids[i]) : nullptr;
    if (!face) {
      status = Vorn::eGeneralModelingFailure;
      break;
    }
    SURFACE* g = face->geometry();
    if (!g || !is_PLANE(g)) {
      status = Vorn::eInvalidInput;
      // A curved face is skipped and the loop goes on, whereas the other errors end it.
      continue;
    }
    OvGeVector3d normal;
    if (Vorn::ErrorStatus s = modelerGetFaceNormal(face, OvGePoint3d(0, 0, 0), normal); s != Vorn::eOK) {
      status = s;
      break;
    }
    OvCmEntityColor faceColor;
    faceColor.setColorIndex(0);
    // The extruded solid takes the face's own colour if it has one, and otherwise the solid's.
    const bool ownColor = getEntityColor(face, faceColor) == Vorn::eOK;
    ENTITY* copy = nullptr;
    if (Vorn::ErrorStatus s = modelerCopyEntity(face, copy); s != Vorn::eOK || !copy) {
      status = s != Vorn::eOK ? s : Vorn::eGeneralModelingFailure;
      break;
    }
    FACE* copied[] = {static_cast<FACE*>(copy)};
    BODY* sheet = nullptr;
    outcome result = api_sheet_from_ff(1, copied, sheet);
    modelerDeleteEntity(copy);
    if (!modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, __LINE__) || !sheet) {
      if (sheet) modelerDeleteEntity(sheet);
      status = Vorn::eGeneralModelingFailure;
      break;
    }
    double direction[3] = {normal.x, normal.y, normal.z};
    Vorn::ErrorStatus swept = path ? modelerExtrudeSheetAlongPath(sheet, path, 0.0, 0, 0)
                                   : modelerExtrudeSheet(sheet, height, direction, taper);
    if (swept != Vorn::eOK) {
      modelerDeleteEntity(sheet);
      status = swept;
      break;
    }
    OvDb3dSolid* extruded = new (std::nothrow) OvDb3dSolid;
    if (!extruded) {
      modelerDeleteEntity(sheet);  // no solid took it
      status = Vorn::eOutOfMemory;
      break;
    }
    if (ownColor) {
      OvCmColor c;
      c.setColor(faceColor.color());
      extruded->setColor(c, true);
    } else {
      extruded->setColor(solidColor, true);
    }
    // Listed before takeBody, so the host solid is deleted with the list even if it refuses the
    // body.
    made.solids.push_back(extruded);
    if (Vorn::ErrorStatus s = extruded->takeBody(sheet); s != Vorn::eOK) {
      modelerDeleteEntity(sheet);
      status = s;
      break;
    }
    status = Vorn::eOK;
  }
  // An error is final here only when no solid was made. If the first face was swept and the second
  // failed, the first is still combined with the solid, and success there sets status back to eOK.
  if (status != Vorn::eOK && made.solids.empty()) return status;
  // The sign of the height picks the operation: 5 adds a boss and -5 cuts a pocket.
  const OvDb::BoolOperType code = height < 0 ? OvDb::kBoolSubtract : OvDb::kBoolUnite;
  for (OvDb3dSolid* extruded : made.solids) {
    OvDb::BoolOperType op = code;
    // Along a path there is no signed height, so a sweep that runs into the solid is subtracted
    // and any other is united. The test sees the solid as earlier booleans in this loop left it.
    if (path) op = overlaps(solid, extruded) ? OvDb::kBoolSubtract : OvDb::kBoolUnite;
    if (Vorn::ErrorStatus s = solid->booleanOper(op, extruded); s != Vorn::eOK) return s;
    if (solid->updateImplementation() != 0) return Vorn::eGeneralModelingFailure;
    status = Vorn::eOK;
  }
  return status;
}

}  // namespace

Vorn::ErrorStatus modelerExtrudeFaces(OvDb3dSolid* solid, int n, OvDbSubentId** ids, double height, double taper) {
  return extrudeSolidFaces(solid, n, ids, nullptr, height, taper);
}

Vorn::ErrorStatus modelerExtrudeFacesAlongPath(OvDb3dSolid* solid, int n, OvDbSubentId** ids, BODY* path) {
  // The zero height and taper are placeholders; with a path neither affects the sweep or the
  // choice of operation.
  return extrudeSolidFaces(solid, n, ids, path, 0, 0);
}
