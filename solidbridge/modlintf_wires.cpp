// Wires and regions. A region is a sheet of coplanar planar faces; it is
// kept double-sided and made single-sided only while it is being worked on.
#include <cmath>
#include <new>
#include <vector>

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlintf_shared.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

namespace {
constexpr int kInlinePositions = 64;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kAxisLimit = 1.0 / 64;  // 0.015625

// True when the call succeeded. Callers pass their own __LINE__, so the report points at the
// failing kernel call and not at this helper.
bool reported(outcome& result, int line) { return modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, line); }

// The plane of a face, turned with the face.
plane facePlane(FACE* face) {
  // The cast is unchecked, so the face must already be known to lie on a PLANE. p is a local copy,
  // and negating it leaves the surface itself as it was.
  plane p = static_cast<PLANE*>(face->geometry())->equation();
  if (face->sense() == REVERSED) p.negate();
  return p;
}

bool isPlaneFace(FACE* face) { return face && face->geometry() && is_PLANE(face->geometry()); }
}  // namespace

// Crosses the normal with a world axis that cannot be nearly parallel to it: y when the normal's x
// and y are both under 1/64 in size, else z. For (0, 0, 1) w is (0, 1, 0); for (1, 0, 0) it is (0,
// 0, 1).
int arbitraryAxis(const double* normal, double* xAxis) {
  const double w[3] = {0, std::fabs(normal[0]) < kAxisLimit && std::fabs(normal[1]) < kAxisLimit ? 1.0 : 0.0,
                       std::fabs(normal[0]) < kAxisLimit && std::fabs(normal[1]) < kAxisLimit ? 0.0 : 1.0};
  crossProduct(xAxis, w, normal);
  const double lengthSq = xAxis[0] * xAxis[0] + xAxis[1] * xAxis[1] + xAxis[2] * xAxis[2];
  // A unit normal gives at least about 1/4096 here, so only a normal of almost no length gets -1.
  // xAxis then holds the product without being normalized.
  if (lengthSq <= 1e-20) return -1;
  const double length = std::sqrt(lengthSq);
  for (int i = 0; i < 3; ++i) xAxis[i] /= length;
  return 0;
}

// Joins n points with n - 1 straight edges, so 4 points give 3. n must be at least 2, which
// modelerMakeWire checks before calling.
Vorn::ErrorStatus makePolylineWire(int n, const double (*points)[3], BODY*& wire) {
  std::vector<EDGE*> edges;
  try {
    edges.reserve(n - 1);
  } catch (const std::bad_alloc&) {
    return Vorn::eGeneralModelingFailure;
  }
  // Edges made before a failure belong to nobody else: they are deleted.
  auto failed = [&](outcome& result, int line) {
    // Returns true on failure, after reporting it and deleting the edges collected so far. The
    // edge vector is captured by reference, so each call sees its current contents.
    if (modelerReportOutcome(result, u"", false, modlintf::kSourceFile, line)) return false;
    for (EDGE* e : edges) api_del_entity(e);
    return true;
  };
  for (int i = 0; i + 1 < n; ++i) {
    EDGE* edge = nullptr;
    outcome result = api_mk_ed_line(position(points[i][0], points[i][1], points[i][2]),
                                    position(points[i + 1][0], points[i + 1][1], points[i + 1][2]), edge);
    if (failed(result, __LINE__)) return Vorn::eGeneralModelingFailure;
    edges.push_back(edge);
  }
  outcome result = api_make_ewire(n - 1, edges.data(), wire, nullptr);
  if (failed(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

// Points off the z = 0 plane with no bulge go edge by edge through makePolylineWire. Everything
// else goes to api_make_kwire with +z as the normal, including off-plane points once a single
// bulge exceeds resabs. bulges may be null, which means straight segments.
Vorn::ErrorStatus modelerMakeWire(int n, double (*points)[3], double* bulges, BODY*& wire) {
  wire = nullptr;
  if (n < 2 || !points) return Vorn::eGeneralModelingFailure;
  position inlinePositions[kInlinePositions];
  position* positions = inlinePositions;
  // Up to 64 points use the stack array; the 65th moves them all to the kernel heap.
  if (n > kInlinePositions) {
    try {
      positions = static_cast<position*>(acis_allocate(sizeof(position) * n, eDefault, eNewArray));
    } catch (const std::bad_alloc&) {
      return Vorn::eOutOfMemory;
    }
  }
  for (int i = 0; i < n; ++i) positions[i] = position(points[i][0], points[i][1], points[i][2]);
  const double resabs = get_resabs();
  bool offPlane = false, bent = false;
  for (int i = 0; i < n; ++i) offPlane = offPlane || std::fabs(points[i][2]) > resabs;
  for (int i = 0; bulges && i < n; ++i) bent = bent || std::fabs(bulges[i]) > resabs;

  Vorn::ErrorStatus status = Vorn::eOK;
  if (offPlane && !bent) {
    status = makePolylineWire(n, points, wire);
  } else {
    outcome result = api_make_kwire(nullptr, unit_vector(0, 0, 1), n, positions, bulges, wire);
    if (!reported(result, __LINE__)) status = Vorn::eGeneralModelingFailure;
  }
  // The pointer comparison tells whether the heap was used. Both branches above set status instead
  // of returning, so that this release is reached.
  if (positions != inlinePositions) acis_discard(positions, eDeleteArray);
  return status;
}

Vorn::ErrorStatus modelerMakeWire(const Darray& edges, BODY*& wire) {
  wire = nullptr;
  const int count = edges.count();
  if (count == 0) return Vorn::eGeneralModelingFailure;
  EDGE** array = nullptr;
  kernel_frame(bb_none, [&] {
    array = static_cast<EDGE**>(acis_allocate(sizeof(EDGE*) * count, eDefault, eNewArray));
    // api_make_ewire wants a plain EDGE* array, so the untyped entries are cast one by one. Every
    // entry must really be an EDGE.
    for (int i = 0; i < count; ++i) array[i] = static_cast<EDGE*>(edges[i]);
  });
  if (!array) return Vorn::eGeneralModelingFailure;
  outcome result = api_make_ewire(count, array, wire, nullptr);
  // The result is kept in a bool so that the array is freed on success and failure alike.
  const bool ok = reported(result, __LINE__);
  kernel_frame(bb_none, [&] { acis_discard(array, eDeleteArray); });
  return ok ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

// Makes a one-edge wire from a circular arc, with angles in radians. Angle zero lies along the
// axis that arbitraryAxis derives from the normal, so the caller's angles must be measured from
// that same axis.
Vorn::ErrorStatus makeArcWire(double* normal, double* centre, double radius, double startAngle, double endAngle,
                              BODY*& wire) {
  wire = nullptr;
  if (radius < get_resabs()) return Vorn::eGeneralModelingFailure;
  double axis[3];
  arbitraryAxis(normal, axis);
  const vector major(axis[0] * radius, axis[1] * radius, axis[2] * radius);
  // Equal angles mean a full circle: a start and end of 1.0 become 1.0 to about 7.283.
  const double end = endAngle == startAngle ? startAngle + kTwoPi : endAngle;
  EDGE* edge = nullptr;
  // The length of major is the radius, and the ratio 1.0 makes the ellipse a circle.
  outcome result = api_mk_ed_ellipse(position(centre[0], centre[1], centre[2]),
                                     unit_vector(normal[0], normal[1], normal[2]), major, 1.0, startAngle, end, edge);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  result = api_make_ewire(1, &edge, wire, nullptr);
  if (!reported(result, __LINE__)) {
    // No wire took the edge over, so it is deleted here.
    api_del_entity(edge);
    return Vorn::eGeneralModelingFailure;
  }
  return Vorn::eOK;
}

// A nonzero quiet gives the same status without reporting a failure. The list of new faces is not
// handed back.
Vorn::ErrorStatus modelerCoverWire(BODY* wire, int quiet) {
  if (!wire) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST faces;
  outcome result = api_cover_wires(wire, faces);
  if (quiet) return result.ok() ? Vorn::eOK : Vorn::eGeneralModelingFailure;
  return reported(result, __LINE__) ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerFaceToSheet(FACE* face, BODY*& sheet) {
  if (!face) return Vorn::eGeneralModelingFailure;
  BODY* made = nullptr;
  outcome result = api_sheet_from_ff(1, &face, made);
  if (!made) return Vorn::eGeneralModelingFailure;
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  // sheet is written only on success; a failure leaves the caller's pointer unchanged.
  sheet = made;
  return Vorn::eOK;
}

// Takes the normal from the first face with geometry, looking only at the first face of each
// lump's first shell. The origin is the start vertex of that face's first loop, not a centre. No
// body transform is applied, and both outputs stay untouched on failure.
Vorn::ErrorStatus modelerGetRegionOriginAndNormal(BODY* region, double* origin, double* normal) {
  LUMP* lump = region ? region->lump() : nullptr;
  if (!lump || !lump->shell() || !lump->shell()->first_face()) return Vorn::eGeneralModelingFailure;
  FACE* face = nullptr;
  for (LUMP* l = lump; l && !face; l = l->next()) {
    SHELL* s = l->shell();
    FACE* f = s ? s->first_face() : nullptr;
    if (f && f->geometry()) face = f;
  }
  if (!face || !is_PLANE(face->geometry())) return Vorn::eGeneralModelingFailure;
  LOOP* loop = face->loop();
  VERTEX* start = loop && loop->start() ? loop->start()->start() : nullptr;
  if (!start) return Vorn::eGeneralModelingFailure;
  const position& p = start->geometry()->coords();
  // The face's sense is applied here, so a REVERSED face gives the opposite of its surface normal.
  const plane pl = facePlane(face);
  for (int i = 0; i < 3; ++i) {
    origin[i] = p.coordinate(i);
    normal[i] = pl.normal().component(i);
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerMakeRegionDoubleSided(BODY* region) {
  if (!region) return Vorn::eOK;
  outcome result = api_body_to_2d(region);
  return reported(result, __LINE__) ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerMakeRegionSingleSided(BODY* region) {
  if (!region) return Vorn::eOK;
  kernel_frame(bb_normal, [&] {
    // Visits each shell of each lump, since a region may consist of separate pieces.
    for (LUMP* l = region->lump(); l; l = l->next())
      for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) f->set_sides(SINGLE_SIDED, BOTH_INSIDE);
  });
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerReverseRegionNormal(BODY* region) {
  if (!region) return Vorn::eOK;
  modelerMakeRegionSingleSided(region);
  api_reverse_body(region);
  modelerMakeRegionDoubleSided(region);
  return Vorn::eOK;
}

// Turns faces to agree with the first one, whose normal is the reference. Every exit makes the
// region double-sided again. Faces reversed before a failure stay reversed.
Vorn::ErrorStatus modelerOrientRegionFaces(BODY* region) {
  modelerMakeRegionSingleSided(region);
  FaceIterator faces(region);
  FACE* first = faces.nextFace();
  if (!isPlaneFace(first)) {
    modelerMakeRegionDoubleSided(region);
    return Vorn::eGeneralModelingFailure;
  }
  // Taken once from the first face. The loop continues with the same iterator and so starts at the
  // second face.
  const plane reference = facePlane(first);
  // The faces go one by one; reversing a face does not move it in the list.
  for (FACE* face = faces.nextFace(); face; face = faces.nextFace()) {
    if (!isPlaneFace(face)) {
      modelerMakeRegionDoubleSided(region);
      return Vorn::eGeneralModelingFailure;
    }
    // Only -1 leads to a reversal; a face with any other comparison result is left as it is.
    if (comparePlanes(reference, facePlane(face)) != -1) continue;
    outcome result = api_reverse_face(face);
    if (!reported(result, __LINE__)) {
      modelerMakeRegionDoubleSided(region);
      return Vorn::eGeneralModelingFailure;
    }
  }
  return modelerMakeRegionDoubleSided(region);
}

// Returns 0 as soon as an edge lies on an intcurve or a non-circular ellipse, otherwise 1.
// Straight lines and circular arcs pass, and so does a sheet without edges.
int modelerIsSheetValidForTaperedExtrusion(BODY* sheet) {
  Darray edges;
  getAllBodyFaceEdges(sheet, edges);
  // Adds the wire edges to the same array, so one loop tests both kinds.
  getAllWireEdges(sheet, edges, 1);
  for (int i = 0; i < edges.count(); ++i) {
    CURVE* c = static_cast<EDGE*>(edges[i])->geometry();
    // An edge without a curve has no shape to test and does not rule the sheet out.
    if (!c) continue;
    if (c->identity(0) == INTCURVE_TYPE) return 0;
    // The comparison is exact: a ratio of 0.5 is refused, and so is 0.999999.
    if (c->identity(0) == ELLIPSE_TYPE && static_cast<ELLIPSE*>(c)->radius_ratio() != 1.0) return 0;
  }
  return 1;
}
