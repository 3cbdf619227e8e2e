// Straight and path extrusion of planar sheets into solids.
#include <cmath>
#include <string>

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlareaprops.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlintf_shared.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsweepsheet.h"
#include "solidbridge/modlsweepsheet_shared.h"
#include "solidbridge/modlwires.h"

namespace modlsweep {

// The text goes in as an argument, not as the format, so a percent sign inside a message prints as
// it stands. Without a print callback the message is dropped silently.
void printMessage(unsigned id) {
  const modlintf::HostCallbacks& host = modlintf::host();
  if (host.print) host.print(u"%s", modelerMessageText(id).c_str());
}

// True lets the caller go on; the sweeps below turn false into eGeneralModelingFailure. The line
// argument comes from the call site so that the report points there, not here.
bool reportedWith(outcome& result, unsigned id, int line) {
  const std::u16string context = modelerMessageText(id);
  return modelerReportOutcome(result, context.c_str(), false, modlintf::kSourceFile, line);
}

// For steps whose failure is reported but does not stop the operation: the callers here ignore the
// returned value.
bool reportedPlainly(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, line);
}

// Takes the bound held on the body first and computes a box only when that one is empty. The
// result can still be empty, so both sweeps test it before measuring.
box sheetBox(BODY* sheet) {
  box b = sheet->bound();
  if (b.empty()) kernel_frame(bb_none, [&] { b = get_body_box(sheet, nullptr); });
  return b;
}

// Looks only into the first shell of the first lump; null when the body, lump, shell or face is
// absent.
FACE* firstFace(BODY* body) {
  if (!body || !body->lump() || !body->lump()->shell()) return nullptr;
  return body->lump()->shell()->first_face();
}

// Gives the surface's own equation. The face's sense is not applied here, and neither is a
// transform on the body, which is why moved bodies get their transform folded into the geometry
// first.
bool planeOf(FACE* face, plane& surface) {
  if (!face || !face->geometry() || !is_PLANE(face->geometry())) return false;
  surface = static_cast<PLANE*>(face->geometry())->equation();
  return true;
}

// A reversed face points against its surface: a plane normal of (0,0,1) comes back as (0,0,-1). On
// false the normal is left untouched.
bool faceNormal(FACE* face, vector& normal) {
  plane p;
  if (!planeOf(face, p)) return false;
  normal = p.normal();
  if (face->sense() == REVERSED) normal = -normal;
  return true;
}
}  // namespace modlsweep

using namespace modlsweep;

namespace {
vector toVector(const position& p) { return vector(p.x(), p.y(), p.z()); }

// The option is looked up on the first call and the pointer kept; its value is still read afresh
// by the caller each time.
option_header* mergeOption() {
  static option_header* const option = find_option("merge");
  return option;
}

// The centroid of one face's area, in model coordinates.
Vorn::ErrorStatus faceAreaCentroid(FACE* face, position& point) {
  // Regions are integrated to a much finer accuracy than other faces.
  const double accuracy = isRegion(face) ? 1e-12 : 0.0001;
  kernel_frame(bb_none, [&] {
    double achieved = 0;
    position origin;
    unit_vector x, y;
    area_property props = face_area_prop(face, accuracy, achieved, origin, x, y);
    // The moments are relative to the frame the kernel returns in origin, x and y. With no area
    // the division is skipped and the local point (0,0,0) maps to that frame's origin.
    const double area = props.area();
    const position local(area != 0 ? props.first_moment_a() / area : 0, area != 0 ? props.first_moment_b() / area : 0,
                         0);
    point = local * Yvk::coordinate_transf(origin, x, y);
  });
  return Vorn::eOK;
}

// The area centroid of the sheet, in model coordinates.
Vorn::ErrorStatus sheetReferencePoint(BODY* sheet, position& point) {
  Darray faces;
  if (getAllFaces(sheet, faces) != Vorn::eOK || faces.count() == 0) return Vorn::eGeneralModelingFailure;
  // A lone face takes the direct route; several faces need the combined properties of the body.
  if (faces.count() == 1) return faceAreaCentroid(static_cast<FACE*>(faces[0]), point);
  double area = 0, perimeter = 0, product = 0, accuracy = 0;
  double centroid[2], lo[2], hi[2], moments[2], origin[3], x[3], y[3];
  const Vorn::ErrorStatus status =
      modelerAreaProps(sheet, area, perimeter, centroid, lo, hi, moments, product, origin, x, y, accuracy);
  if (status != Vorn::eOK) return status;
  // The centroid is two-dimensional, in the plane frame of origin, x and y, so it is lifted to z =
  // 0 and carried through that frame into model space.
  point = position(centroid[0], centroid[1], 0) *
          Yvk::coordinate_transf(position(origin[0], origin[1], origin[2]), unit_vector(x[0], x[1], x[2]),
                                 unit_vector(y[0], y[1], y[2]));
  return Vorn::eOK;
}

// Turns the body about the pivot so that from points along to; failures
// are reported and the next step still runs.
Vorn::ErrorStatus rotateBodyOnto(BODY* body, const unit_vector& from, const unit_vector& to, const position& pivot) {
  // Rotation works about the origin, so the pivot is brought there first and taken back together
  // with the turn below.
  outcome result = api_apply_transf(body, Yvk::translate_transf(-toVector(pivot)));
  reportedPlainly(result, __LINE__);
  vector axis = from * to;
  // Rounding can push the product of two unit vectors just past 1 or -1, where acos gives NaN;
  // hence the clamp to 0 and pi on the next line.
  const double c = from % to;
  const double angle = c > 1 ? 0 : c < -1 ? M_PI : std::acos(c);
  // Opposite directions have no common normal: any axis across them serves.
  if (axis.len() < get_resnor()) {
    double a[3];
    const double f[3] = {from.x(), from.y(), from.z()};
    arbitraryAxis(f, a);
    axis = vector(a[0], a[1], a[2]);
  }
  // Points multiply from the left in the kernel, so the left factor acts first: turn about the
  // origin, then shift back to the pivot.
  result = api_apply_transf(body, Yvk::rotate_transf(angle, normalise(axis)) * Yvk::translate_transf(toVector(pivot)));
  reportedPlainly(result, __LINE__);
  // Folds the body's transform into its geometry without moving it. Later reads of plane equations
  // ignore the transform and would otherwise see the sheet as it was before the turn.
  result = api_change_body_trans(body, nullptr, false);
  reportedPlainly(result, __LINE__);
  return Vorn::eOK;
}

// A path this operation may move: copied once, deleted on every return.
struct PathCopy {
  // The caller's body until copied is set, then one owned here. Hand the struct on by reference,
  // since a second instance would delete the same copy again.
  BODY* path;
  bool copied = false;
  explicit PathCopy(BODY* p) : path(p) {}
  ~PathCopy() {
    if (copied) modelerDeleteEntity(path);
  }
  // Later calls reuse the first copy. On failure path still names the caller's body and copied
  // stays false, so the destructor deletes nothing.
  bool ensureCopy() {
    if (copied) return true;
    ENTITY* copy = nullptr;
    if (modelerCopyEntity(path, copy) != Vorn::eOK || !copy) return false;
    path = static_cast<BODY*>(copy);
    copied = true;
    return true;
  }
  // Moves the path by offset; false when the move failed.
  bool move(const vector& offset, int line) {
    if (!ensureCopy()) return false;
    outcome result = api_apply_transf(path, Yvk::translate_transf(offset));
    if (!modelerReportOutcome(result, u"", false, modlintf::kSourceFile, line)) return false;
    // As with the sheet, the shift is folded into the geometry so that curves read from the path
    // give moved coordinates. A failure here is only reported; the move counts as done.
    result = api_change_body_trans(path, nullptr, false);
    reportedPlainly(result, line);
    printMessage(modlmsg::kPathMoved);
    return true;
  }
};

// Turns the sheet so that from points along to, choosing the pivot by where the path starts. With
// relation code 0 or 1 the sheet turns about the path's start and the path stays put. Otherwise
// the sheet turns about its own reference point, and a path that does not start there is moved to
// it first. The path ends are in-out.
Vorn::ErrorStatus alignSheetToPath(BODY* sheet, PathCopy& path, const unit_vector& from, const unit_vector& to,
                                   position& pathStart, position& pathEnd, const position& sheetPoint) {
  point_entity_rel* relation = nullptr;
  APOINT* point = nullptr;
  kernel_frame(bb_normal, [&] {
    point = new APOINT(pathStart);
    return api_ptent_rel(point, sheet, relation);
  });
  // No relation gives -1, which falls through to the distance test. The code is read before the
  // next frame discards the relation and the temporary point.
  const int code = relation ? relation->relation() : -1;
  kernel_frame(bb_normal, [&] {
    if (relation) relation->lose();
    if (point) point->lose();
  });
  if (code == 0 || code == 1) return rotateBodyOnto(sheet, from, to, pathStart);
  if ((pathStart - sheetPoint).len() < get_resabs()) return rotateBodyOnto(sheet, from, to, sheetPoint);
  const vector offset = sheetPoint - pathStart;
  if (!path.move(offset, __LINE__)) return Vorn::eGeneralModelingFailure;
  // Both ends follow the move, because the caller goes on to measure the gap between them to
  // detect a closed path.
  pathStart = sheetPoint;
  pathEnd = pathEnd + offset;
  return rotateBodyOnto(sheet, from, to, sheetPoint);
}

// Position and first derivative of the edge's curve at t.
void evalEdge(EDGE* edge, double t, position& p, vector& d) {
  kernel_frame(bb_none, [&] { edge->geometry()->equation().eval(t, p, &d); });
}
}  // namespace

// Each face is swept along its own normal, so direction only picks which faces take part and
// guards against an edge-on sheet. It must point to three doubles. The sheet body is changed in
// place, and a failure partway through leaves earlier sweeps in it.
Vorn::ErrorStatus modelerExtrudeSheet(BODY*& sheet, double height, double* direction, double taperAngle) {
  const double resabs = get_resabs();
  if (std::fabs(height) < resabs) return Vorn::eGeneralModelingFailure;
  modelerMakeRegionSingleSided(sheet);
  if (!sheet) return Vorn::eGeneralModelingFailure;
  const box b = sheetBox(sheet);
  if (b.empty()) return Vorn::eGeneralModelingFailure;
  // Two axes across the direction measure the sheet as seen along it. For direction (0,0,1) with
  // axes x and y, a sheet in the XZ plane has a box of no width along y and is refused.
  double a1[3];
  arbitraryAxis(direction, a1);
  double a2[3];
  crossProduct(a2, direction, a1);
  if ((b % unit_vector(a1[0], a1[1], a1[2])).length() < resabs ||
      (b % unit_vector(a2[0], a2[1], a2[2])).length() < resabs) {
    printMessage(modlmsg::kSheetEdgeOn);
    return Vorn::eGeneralModelingFailure;
  }
  plane surface;
  if (!planeOf(firstFace(sheet), surface)) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST covers;
  outcome result = api_cover_sheet(sheet, surface, covers, false);
  if (!reportedWith(result, modlmsg::kExtrusionFailed, __LINE__)) return Vorn::eGeneralModelingFailure;
  // Collected after covering, so that faces the cover adds are swept too.
  Darray faces;
  if (getAllFaces(sheet, faces) != Vorn::eOK) return Vorn::eGeneralModelingFailure;
  const vector along(direction[0], direction[1], direction[2]);
  for (int i = 0; i < faces.count(); ++i) {
    FACE* face = static_cast<FACE*>(faces[i]);
    // A face that an earlier sweep took into its solid is gone.
    if (face->is_lost()) continue;
    vector n;
    if (!faceNormal(face, n)) continue;
    const double d = n % along;
    // With direction +z, a height of 5 takes faces whose normal leans to +z and a height of -5
    // those leaning to -z. The sign is used up by this choice, hence the absolute distance in the
    // sweep.
    if ((height > 0 && d < resabs) || (height < 0 && d > resabs)) continue;
    result = api_sw_face_norm(face, false, std::fabs(height), -taperAngle, 2);
    if (!reportedWith(result, modlmsg::kExtrusionFailed, __LINE__)) return Vorn::eGeneralModelingFailure;
  }
  // Cleaning merges needless edges and faces, and runs only while the integer option is nonzero.
  // The region tweak sets it to 0 around its call to keep side faces separate.
  if (option_header* merge = mergeOption(); merge && merge->type() == int_option && merge->count() != 0) {
    result = api_clean_body(sheet);
    if (!reportedWith(result, modlmsg::kExtrusionFailed, __LINE__)) return Vorn::eGeneralModelingFailure;
  }
  return Vorn::eOK;
}

// Settles the path's start and the sheet's position first, then covers the sheet and sweeps its
// faces. Reversing, moving or splitting the path is done on a copy, while the sheet is turned in
// place and stays turned if a later step fails.
Vorn::ErrorStatus modelerExtrudeSheetAlongPath(BODY*& sheet, BODY* path, double taperAngle, int draftOption, int) {
  const double resabs = get_resabs(), resnor = get_resnor();
  WIRE* wire = getBodyWire(path);
  // A single wire may have no next or link back to itself; only a different next wire means
  // several.
  if (wire && wire->next() && wire->next() != wire) {
    printMessage(modlmsg::kPathHasWires);
    return Vorn::eGeneralModelingFailure;
  }
  if (!sheet) return Vorn::eGeneralModelingFailure;
  const box b = sheetBox(sheet);
  if (b.empty()) {
    printMessage(modlmsg::kExtrusionFailed);
    return Vorn::eGeneralModelingFailure;
  }
  const vector extent = b.high() - b.low();
  if (extent.x() < resabs && extent.y() < resabs && extent.z() < resabs) {
    printMessage(modlmsg::kSheetEdgeOn);
    return Vorn::eGeneralModelingFailure;
  }
  modelerMakeRegionSingleSided(sheet);
  FACE* F = firstFace(sheet);
  if (!F) return Vorn::eGeneralModelingFailure;

  PathCopy used(path);
  EDGE* firstEdge = nullptr;
  EDGE* lastEdge = nullptr;
  if (getWireEnds(path, firstEdge, lastEdge) == 0 || !firstEdge->geometry() || !lastEdge->geometry())
    return Vorn::eGeneralModelingFailure;
  position P0, P1;
  vector T0, T1;
  // Both ends are evaluated before any change, since the reversal and the moves below are decided
  // from P0, P1 and the sheet's reference point S.
  evalEdge(firstEdge, firstEdge->start_param(), P0, T0);
  evalEdge(lastEdge, lastEdge->end_param(), P1, T1);
  position S;
  if (Vorn::ErrorStatus status = sheetReferencePoint(sheet, S); status != Vorn::eOK) return status;
  vector N;
  if (!faceNormal(F, N)) return Vorn::eGeneralModelingFailure;

  // The path leaves from its end nearer the sheet.
  if ((P1 - S).len() < (P0 - S).len() && (P1 - P0).len() > resabs) {
    if (!used.ensureCopy()) return Vorn::eGeneralModelingFailure;
    outcome result = api_reverse_wire(getBodyWire(used.path));
    if (!reportedWith(result, modlmsg::kPathReverseFailed, __LINE__)) return Vorn::eGeneralModelingFailure;
    getWireEnds(used.path, firstEdge, lastEdge);
    // After the reversal the path begins at the first edge's end parameter, where the derivative
    // points back along the edge, so it is negated. T1 needs no such care: it is read only for
    // closed paths, which do not get here.
    evalEdge(firstEdge, firstEdge->end_param(), P0, T0);
    T0 = -T0;
    evalEdge(lastEdge, lastEdge->start_param(), P1, T1);
  }
  unit_vector n(N), t(T0);
  // A start tangent lying in the sheet's plane would sweep the sheet within itself.
  if (std::fabs(n % t) < resnor) {
    printMessage(modlmsg::kPathAlongSheet);
    return Vorn::eGeneralModelingFailure;
  }
  // N has unit length, so the product is the start's distance from the sheet's plane. For S at the
  // origin and N along z, a start at (3,4,0) gives 0 and stays, though off the centroid; (3,4,5)
  // gives 5 and the path is shifted by (-3,-4,-5).
  if (std::fabs(N % (P0 - S)) > resabs) {
    const vector offset = S - P0;
    if (!used.move(offset, __LINE__)) return Vorn::eGeneralModelingFailure;
    P1 = P1 + offset;
    P0 = S;
  }
  // The edge may still belong to the caller's path rather than the moved copy. Only the kind of
  // curve is asked for, and a translation does not change that.
  const curve& firstCurve = firstEdge->geometry()->equation();
  const bool bent = firstCurve.type() == intcurve_type ||
                    (firstCurve.type() == ellipse_type &&
                     static_cast<const ellipse&>(firstCurve).radius_ratio() != 1.0);
  // A product of 1 or -1 means the path already leaves square to the sheet. Lines and circular
  // arcs skip this turn whatever their angle.
  if (bent && std::fabs(std::fabs(n % t) - 1) > resnor) {
    if (Vorn::ErrorStatus status = alignSheetToPath(sheet, used, n, t, P0, P1, S); status != Vorn::eOK) return status;
    if (!faceNormal(F, N)) return Vorn::eGeneralModelingFailure;
    printMessage(modlmsg::kSheetTurnedToPath);
  }
  if ((P1 - P0).len() < resabs) {
    n = unit_vector(N);
    // At the joint of a closed path the sheet should halve the corner. Tangents (1,0,0) and
    // (0,1,0) give a normal of about (0.71,0.71,0); on a smooth joint the bisector is the common
    // tangent.
    const unit_vector bisector(unit_vector(T0) + unit_vector(T1));
    if (std::fabs(std::fabs(bisector % n) - 1) > resnor) {
      if (Vorn::ErrorStatus status = alignSheetToPath(sheet, used, n, bisector, P0, P1, S); status != Vorn::eOK)
        return status;
      printMessage(modlmsg::kSheetTurnedToClosedPath);
    }
  }
  // Read only now, because the turns above may have changed the plane the covers must lie in.
  plane surface;
  if (!planeOf(F, surface)) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST covers;
  outcome result = api_cover_sheet(sheet, surface, covers, false);
  if (!reportedWith(result, modlmsg::kCoverFailed, __LINE__)) return Vorn::eGeneralModelingFailure;

  // A spline edge with breaks in its tangent is replaced by a wire split at them. An earlier copy
  // is deleted first, the caller's own path is not, and the pieces are then owned by used.
  EDGE* edge = entityToEdge(used.path);
  if (edge && edge->geometry() && edge->geometry()->identity(0) == INTCURVE_TYPE) {
    int split = 0;
    BODY* pieces = nullptr;
    if (Vorn::ErrorStatus status = modelerC1DiscontinuousEdgeToWireBody(edge, 0, split, pieces); status != Vorn::eOK)
      return status;
    if (split) {
      if (used.copied) modelerDeleteEntity(used.path);
      used.path = pieces;
      used.copied = true;
    }
  }
  Darray faces;
  if (getAllFaces(sheet, faces) != Vorn::eOK) return Vorn::eGeneralModelingFailure;
  for (int i = 0; i < faces.count(); ++i) {
    FACE* face = static_cast<FACE*>(faces[i]);
    if (face->is_lost()) continue;  // taken into the solid of an earlier sweep
    vector normal;
    // Only the sign counts, so T0 need not have unit length. Faces looking against the start of
    // the path are left out.
    if (!faceNormal(face, normal) || normal % T0 < 0) continue;
    result = api_sw_face_wire(face, false, used.path, -taperAngle, draftOption);
    if (!reportedWith(result, modlmsg::kExtrusionFailed, __LINE__)) return Vorn::eGeneralModelingFailure;
  }
  return Vorn::eOK;
}
