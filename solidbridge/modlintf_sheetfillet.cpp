// The fillet between two sheets: both sheets in one body, the kernel's
// entity-entity blend between the picked faces, and the result sorted back
// into the fillet and the two trimmed sheets by the surfaces of its faces.
#include <set>
#include <vector>

#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/ent_blends.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlfacequeries.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlraytest.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsheetfillet.h"

namespace {

using crvutil::positionOf;

bool reported(outcome& result, bool flag, int line) {
  return modelerReportOutcome(result, nullptr, flag, modlintf::kSourceFile, line);
}

// Null entries are skipped, so callers can list bodies that may not exist. A body must not be
// listed twice, or it would be deleted twice.
void deleteBodies(std::initializer_list<BODY*> bodies) {
  for (BODY* b : bodies)
    if (b) modelerDeleteEntity(b);
}

// The faces keep the order of the kernel's list; modelerQvrUpdateFilletSurfaces relies on it to
// find a face again in a copied body by its index.
std::vector<FACE*> facesOf(BODY* body) {
  ENTITY_LIST list;
  api_get_faces(body, list);
  std::vector<FACE*> faces;
  for (int i = 0; i < list.count(); ++i) faces.push_back(static_cast<FACE*>(list[i]));
  return faces;
}

// Surfaces are told apart by the address of the SURFACE object, not by shape: two equal planes in
// two objects are two entries, while two faces sharing one object give one. Faces without geometry
// add nothing.
std::set<const SURFACE*> surfacesOf(const std::vector<FACE*>& faces) {
  std::set<const SURFACE*> surfaces;
  for (FACE* f : faces)
    if (SURFACE* s = f ? f->geometry() : nullptr) surfaces.insert(s);
  return surfaces;
}

// The face a pick meets and the point where it meets it: along the
// direction, else against it, else the body's help point.
struct Pick {
  FACE* face = nullptr;
  OvGePoint3d hit;
  // Meaningful only when onSurface is true; otherwise both stay 0.
  double u = 0, v = 0;
  bool onSurface = false;
};
Pick pickFace(BODY* body, const OvGePoint3d& point, const OvGeVector3d& direction) {
  Pick pick;
  double t = 0;
  OvGeVector3d along = direction;
  Vorn::ErrorStatus s = modelerGetNearestFace(point, along, body, t, pick.face);
  // The pick point may lie beyond the sheet as seen along the direction. From (0,0,5) along
  // (0,0,1) a sheet at z = 0 is missed; along (0,0,-1) it is met at t = 5, which gives the hit
  // (0,0,0).
  if (s != Vorn::eOK) {
    along = -direction;
    s = modelerGetNearestFace(point, along, body, t, pick.face);
  }
  // along is the vector of the last try, so t and the direction belong together. When both tries
  // failed, this value is only a placeholder for the help point that follows.
  pick.hit = point + t * along;
  if (s != Vorn::eOK) modelerGetFaceHelpPoint(body, pick.hit, pick.face);
  if (pick.face && pick.face->geometry()) {
    const par_pos uv = pick.face->geometry()->equation().param(positionOf(pick.hit));
    pick.u = uv.u;
    pick.v = uv.v;
    pick.onSurface = true;
  }
  return pick;
}

// One sheet of the faces given (in order), the sheets of the further faces
// combined into the first's; null when none was made.
BODY* sheetOfFaces(const std::vector<FACE*>& faces) {
  BODY* sheet = nullptr;
  for (FACE* face : faces) {
    BODY* made = nullptr;
    outcome result = api_sheet_from_ff(1, &face, made);
    // A face that yields no sheet is passed over and the others are still gathered.
    if (!made) continue;
    reported(result, true, __LINE__);
    if (!sheet) {
      sheet = made;
    } else if (!api_combine_body(made, sheet).ok()) {
      // Only a sheet that could not be combined is deleted here; a combined one has gone into the
      // first sheet.
      modelerDeleteEntity(made);
    }
  }
  return sheet;
}

// The trimmed sheets are set both or not at all. A fillet without them is a valid result, and so
// are three nulls with eOK when the blend produced no body.
struct FilletSheets {
  BODY* fillet = nullptr;
  BODY* trimmed1 = nullptr;
  BODY* trimmed2 = nullptr;
};

QVR_ENT_BLEND::helppoint helpPoint(FACE* face, const OvGePoint3d& point, double u, double v) {
  QVR_ENT_BLEND::helppoint p;
  p.flag = false;
  p.entity = face;
  p.pos = positionOf(point);
  p.uv = par_pos(u, v);
  p.index = 0;
  return p;
}

// The fillet of two sheets that the call owns: body1 is combined into
// body2, the blend works on body2, and every body the call made and does
// not hand out is deleted.
Vorn::ErrorStatus filletTwoSheets(BODY* body1, FACE* face1, const OvGePoint3d& point1, double uA, double vA,
                                  BODY* body2, FACE* face2, const OvGePoint3d& point2, double uB, double vB,
                                  double radius, int trim, FilletSheets& out) {
  out = FilletSheets();
  if (!body2 || !face1 || !face2) return Vorn::eInvalidInput;
  // The surfaces of each sheet must be noted before the combine, because afterwards body2 holds
  // the faces of both and nothing else tells which sheet a face came from.
  const std::set<const SURFACE*> surfaces1 = surfacesOf(facesOf(body1));
  const std::set<const SURFACE*> surfaces2 = surfacesOf(facesOf(body2));
  // Once this succeeds, body1 is part of body2, so the later exits delete body2 and leave body1
  // alone.
  outcome combined = api_combine_body(body1, body2);
  if (!reported(combined, false, __LINE__)) {
    deleteBodies({body1, body2});
    return Vorn::eGeneralModelingFailure;
  }
  // Taken after the combine and before the blend, so that a surface missing from this set can only
  // have come from the blend.
  const std::set<const SURFACE*> before = surfacesOf(facesOf(body2));

  QVR_ENT_ENT_BLEND blend(body2);
  const QVR_ENT_BLEND::helppoint help1 = helpPoint(face1, point1, uA, vA);
  const QVR_ENT_BLEND::helppoint help2 = helpPoint(face2, point2, uB, vB);
  // The sign is dropped and zero becomes -1.0: 2.5 and -2.5 both give 2.5.
  const double r = radius > 0 ? radius : radius < 0 ? -radius : -1.0;
  bool twoSheets = false;
  blend.set_data(1, &help1, 1, &help2, twoSheets, r, QVR_ENT_ENT_BLEND::side_towards_other_help_point,
                 QVR_ENT_ENT_BLEND::side_towards_other_help_point);
  if (!blend.compute().ok()) {
    modelerDeleteEntity(body2);
    return Vorn::eGeneralModelingFailure;
  }
  BODY* result = blend.body();
  // A blend that computes but leaves no body is no error: the fillet stays null and the caller's
  // sheets are not replaced.
  if (!result) {
    modelerDeleteEntity(body2);
    return Vorn::eOK;
  }
  // Faces on a surface the blend made, and those left of either sheet.
  std::vector<FACE*> made, side1, side2;
  // With sheets on surfaces S1 and S2 and a result on S1, S2 and S3, the S3 face is the fillet and
  // the others are what remains of each sheet. A face on an old surface found in neither set is
  // left out.
  for (FACE* f : facesOf(result)) {
    const SURFACE* s = f->geometry();
    if (!s) continue;
    if (!before.count(s))
      made.push_back(f);
    else if (surfaces1.count(s))
      side1.push_back(f);
    else if (surfaces2.count(s))
      side2.push_back(f);
  }
  // The blend's result may be body2 itself, so it is listed only when it differs; otherwise the
  // same body would be deleted twice.
  auto dropAll = [&](BODY* filletSheet) {
    deleteBodies({filletSheet, body2, result != body2 ? result : nullptr});
    return Vorn::eGeneralModelingFailure;
  };
  // The fillet must be exactly one face. None, or two new faces, counts as failure.
  if (made.size() != 1) return dropAll(nullptr);
  BODY* filletSheet = nullptr;
  outcome sheetMade = api_sheet_from_ff(1, &made[0], filletSheet);
  if (!filletSheet) return dropAll(nullptr);
  // Something must remain of both sheets even when trim is 0 and the remains are not handed out.
  if (!reported(sheetMade, true, __LINE__) || side1.empty() || side2.empty()) return dropAll(filletSheet);
  out.fillet = filletSheet;
  if (trim != 0) {
    BODY* trimmed1 = sheetOfFaces(side1);
    BODY* trimmed2 = sheetOfFaces(side2);
    // One trimmed sheet alone is not handed out: it is deleted, and the call still succeeds with
    // the fillet and untrimmed sheets.
    if (trimmed1 && trimmed2) {
      out.trimmed1 = trimmed1;
      out.trimmed2 = trimmed2;
    } else {
      deleteBodies({trimmed1, trimmed2});
    }
  }
  // Must come after the last sheet is made, since made, side1 and side2 point at faces of these
  // bodies.
  deleteBodies({body2, result != body2 ? result : nullptr});
  return Vorn::eOK;
}

// Hands the fillet out and puts the trimmed sheets in place of the caller's.
Vorn::ErrorStatus handOut(Vorn::ErrorStatus status, const FilletSheets& made, BODY*& sheet1, BODY*& sheet2,
                          BODY*& fillet) {
  // Also written on failure, where it is null, because filletTwoSheets sets the fillet only after
  // its last failing exit.
  fillet = made.fillet;
  if (status != Vorn::eOK) return status;
  if (made.trimmed1) sheet1 = made.trimmed1;
  if (made.trimmed2) sheet2 = made.trimmed2;
  return status;
}

// Gives both copies or neither: when one copy fails, the other is deleted and both pointers are
// null. Success is judged by the pointers, not by the returned status.
bool copyBoth(BODY* sheet1, BODY* sheet2, BODY*& c1, BODY*& c2) {
  ENTITY* a = nullptr;
  ENTITY* b = nullptr;
  modelerCopyEntity(sheet1, a);
  modelerCopyEntity(sheet2, b);
  c1 = static_cast<BODY*>(a);
  c2 = static_cast<BODY*>(b);
  if (c1 && c2) return true;
  deleteBodies({c1, c2});
  c1 = c2 = nullptr;
  return false;
}

}  // namespace

Vorn::ErrorStatus modelerGetNearestFaceAndUVPoint(BODY* body, const OvGePoint3d& point, const OvGeVector3d& direction,
                                                  FACE*& face, double& u, double& v) {
  // Cleared before any test, so each failing return leaves a null face and zero parameters.
  u = v = 0;
  face = nullptr;
  if (!body) return Vorn::eNullPtr;
  const Pick pick = pickFace(body, point, direction);
  if (!pick.onSurface) return Vorn::eInvalidInput;
  face = pick.face;
  u = pick.u;
  v = pick.v;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerQvrFillet2Surfaces(BODY*& sheet1, const OvGePoint3d& pick1, BODY*& sheet2,
                                            const OvGePoint3d& pick2, double radius, int trim,
                                            const OvGeVector3d& viewDirection, BODY*& fillet) {
  fillet = nullptr;
  if (!sheet1 || !sheet2) return Vorn::eInvalidInput;
  BODY *c1 = nullptr, *c2 = nullptr;
  if (!copyBoth(sheet1, sheet2, c1, c2)) return Vorn::eGeneralModelingFailure;
  // The picks run on the copies, because the blend needs faces of the bodies it works on, not
  // those of the caller's sheets.
  const Pick p1 = pickFace(c1, pick1, viewDirection);
  const Pick p2 = pickFace(c2, pick2, viewDirection);
  // Until filletTwoSheets is called the copies belong to this function and must be deleted on each
  // early return; after that call they must not be touched.
  if (!p1.face || !p2.face) {
    deleteBodies({c1, c2});
    return Vorn::eGeneralModelingFailure;
  }
  FilletSheets made;
  Vorn::ErrorStatus status =
      filletTwoSheets(c1, p1.face, p1.hit, p1.u, p1.v, c2, p2.face, p2.hit, p2.u, p2.v, radius, trim, made);
  return handOut(status, made, sheet1, sheet2, fillet);
}

Vorn::ErrorStatus modelerQvrUpdateFilletSurfaces(BODY*& sheet1, FACE* face1, double uA, double vA, BODY*& sheet2,
                                                 FACE* face2, double uB, double vB, double radius, int trim,
                                                 BODY*& fillet) {
  fillet = nullptr;
  if (!sheet1 || !sheet2) return Vorn::eInvalidInput;
  const std::vector<FACE*> faces1 = facesOf(sheet1), faces2 = facesOf(sheet2);
  if (faces1.empty() || faces2.empty()) return Vorn::eInvalidInput;
  auto positionIn = [](const std::vector<FACE*>& faces, FACE* face) -> size_t {
    // A null face, or one that is not in the sheet, falls back to index 0. That index exists
    // because sheets without faces were refused above.
    for (size_t i = 0; face && i < faces.size(); ++i)
      if (faces[i] == face) return i;
    return 0;
  };
  const size_t i1 = positionIn(faces1, face1), i2 = positionIn(faces2, face2);
  BODY *c1 = nullptr, *c2 = nullptr;
  if (!copyBoth(sheet1, sheet2, c1, c2)) return Vorn::eGeneralModelingFailure;
  // A face is carried over to the copy by its index: the face at index 2 of sheet1 becomes
  // copied1[2]. This needs the copy to list its faces in the same order.
  const std::vector<FACE*> copied1 = facesOf(c1), copied2 = facesOf(c2);
  if (i1 >= copied1.size() || i2 >= copied2.size()) {
    deleteBodies({c1, c2});
    return Vorn::eInvalidInput;
  }
  FACE* g1 = copied1[i1];
  FACE* g2 = copied2[i2];
  if (!g1 || !g2) {
    deleteBodies({c1, c2});
    return Vorn::eGeneralModelingFailure;
  }
  OvGePoint3d point1, point2;
  // The help points come from the stored parameters, not from a ray, so they follow a sheet whose
  // shape has changed since the fillet was first made.
  modelerSurfaceEvaluatePoint(g1, uA, vA, point1);
  modelerSurfaceEvaluatePoint(g2, uB, vB, point2);
  FilletSheets made;
  Vorn::ErrorStatus status = filletTwoSheets(c1, g1, point1, uA, vA, c2, g2, point2, uB, vB, radius, trim, made);
  return handOut(status, made, sheet1, sheet2, fillet);
}
