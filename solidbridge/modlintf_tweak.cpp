// The tweak of body sub-entities. Regions are tweaked through a slab
// extruded from a copy and built again from the slab's face in the region
// plane; bodies far out or very large are brought into a box of 6000 units
// about the origin for the kernel and moved back afterwards.
#include <algorithm>
#include <cmath>

#include "host/dbextents.h"
#include "host/geplane.h"
#include "kernel/api.h"
#include "kernel/faceter.h"
#include "kernel/lumps.h"
#include "kernel/tweak.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/matrixtransf.h"
#include "solidbridge/modlBool.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlmakers.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsweepsheet.h"
#include "solidbridge/modltweak.h"
#include "solidbridge/modlwires.h"

namespace {

// A limit on the absolute value of each coordinate, so the box runs from -6000 to 6000 on each
// axis.
constexpr double kNormalBox = 6000.0;

// Filled by prepareRegionTweak when the entries belong to a region. For other bodies slab stays
// null, which tells rebuildRegionFromTweak to do nothing. The region's plane is held twice, in
// host types for the matrices and in kernel types for the topology.
struct RegionTweakContext {
  BODY* region = nullptr;
  BODY* slab = nullptr;  // the extruded copy, deleted with the context
  OvGePoint3d origin;
  OvGeVector3d normal;
  OvGePlane regionPlane;
  plane kernelPlane;
  ~RegionTweakContext() {
    if (slab) modelerDeleteEntity(slab);
  }
};

// The test per coordinate is a quick way out; the distance decides. Offsets of 0.9 resabs on all
// three axes pass the loop but lie about 1.56 resabs apart, so the points differ.
bool samePosition(const position& a, const position& b) {
  double resabs = get_resabs();
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a.coordinate(i) - b.coordinate(i)) > resabs) return false;
  return distance_to_point(a, b) <= resabs;
}

// Whether the transform mapping the body's extents and the entries' moved
// copies of them reach past the box of 6000; if so, N brings them into it.
bool tweakNormalizationTransform(const OvDbExtents& extents, const TweakEntries& entries, OvGeMatrix3d& n) {
  const OvGePoint3d& lo = extents.minPoint();
  const OvGePoint3d& hi = extents.maxPoint();
  // The body is treated as a sphere about its box centre. A rotation cannot enlarge a sphere, so
  // each entry needs only the moved centre and the scaled radius: r = 10 under a scale of 2
  // reaches 20 around it.
  OvGePoint3d c((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
  double r = (hi - lo).length() / 2;
  if (r < get_resabs()) return false;
  double emin[3] = {lo.x, lo.y, lo.z}, emax[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < entries.length(); ++i) {
    const OvGeMatrix3d& m = entries[i].transform;
    OvGePoint3d moved = m * c;
    double rr = std::fabs(m.scale() * r);
    const double mc[3] = {moved.x, moved.y, moved.z};
    for (int k = 0; k < 3; ++k) {
      emin[k] = std::min(emin[k], mc[k] - rr);
      emax[k] = std::max(emax[k], mc[k] + rr);
    }
  }
  bool inside = true;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(emin[k]) >= kNormalBox || std::fabs(emax[k]) >= kNormalBox) inside = false;
  if (inside) return false;
  OvGeVector3d half((emax[0] - emin[0]) / 2, (emax[1] - emin[1]) / 2, (emax[2] - emin[2]) / 2);
  // The half diagonal, not a side, is brought down to 6000, so the corners fit however the body is
  // turned. A half diagonal of 12000 gives 0.5; a small body far out gives 1 and is only moved.
  // The length is not zero, since r was tested above.
  double s = std::min(1.0, kNormalBox / half.length());
  OvGeVector3d centre((emin[0] + emax[0]) / 2, (emin[1] + emax[1]) / 2, (emin[2] + emax[2]) / 2);
  // The rightmost factor acts first: centre on the origin, then scale about it. The matrix is
  // written only when true is returned.
  n = OvGeMatrix3d::scaling(s) * OvGeMatrix3d::translation(-centre);
  return true;
}

// The in-plane part of a region entry's matrix; false when it tilts or
// skews the region plane.
bool adjustRegionTweakMatrix(OvGeMatrix3d& m, const RegionTweakContext& ctx) {
  const OvGeVector3d& n = ctx.normal;
  OvGeVector3d u = n.perpVector().normal();
  OvGeVector3d v = n.crossProduct(u).normal();
  const OvGePoint3d& o = ctx.origin;
  // The origin and one unit step along each in-plane axis show what the matrix does to the
  // region's plane.
  OvGePoint3d p0 = m * o, p1 = m * (o + u), p2 = m * (o + v);
  double d0 = ctx.regionPlane.signedDistanceTo(p0), d1 = ctx.regionPlane.signedDistanceTo(p1),
         d2 = ctx.regionPlane.signedDistanceTo(p2);
  // Equal distances mean the plane stays parallel to itself. Distances 3, 3 and 3 pass with a = 3;
  // 3, 3 and 4 deviate by about 1.33 in sum and are refused as a tilt.
  double a = (d0 + d1 + d2) / 3;
  if (std::fabs(a - d0) + std::fabs(a - d1) + std::fabs(a - d2) > OvGeContext::gTol.equalPoint()) return false;
  // Normalised first, so scaling within the plane passes while a skew, which breaks the right
  // angle, does not.
  OvGeVector3d e1 = (p1 - p0).normal(), e2 = (p2 - p0).normal();
  if (!e1.isPerpendicularTo(e2) || !e1.crossProduct(e2).isParallelTo(n)) return false;
  // Takes out the lift along the normal after the matrix has acted, so the moved plane falls back
  // onto the region's. The matrix is changed only on success.
  m = OvGeMatrix3d::translation(-a * n) * m;
  return true;
}

// The slab's entity that stands for a region vertex (the edge through it
// along the normal) or a region edge (the side face on it); null when none.
ENTITY* findRegionExtrusionEntity(ENTITY* entity, const RegionTweakContext& ctx) {
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(ctx.slab, faces, edges, vertices);
  const unit_vector& normal = ctx.kernelPlane.normal();
  if (is_VERTEX(entity)) {
    // Vertex coordinates are local to their body, so both sides are brought into model space
    // before they are compared.
    position p = static_cast<VERTEX*>(entity)->geometry()->coords();
    if (BODY* b = static_cast<VERTEX*>(entity)->owning_body(); b && b->transform()) p = p * b->transform()->transform();
    for (int i = 0; i < vertices.count(); ++i) {
      auto* v = static_cast<VERTEX*>(vertices[i]);
      position q = v->geometry()->coords();
      if (ctx.slab->transform()) q = q * ctx.slab->transform()->transform();
      if (!samePosition(p, q)) continue;
      // The first vertex at this place settles the answer. Of the edges around it only the one
      // along the normal will do, because moving it shifts the corner through the slab's whole
      // thickness.
      ENTITY_LIST around;
      api_q_edges_around_vertex(v, &around);
      for (int j = 0; j < around.count(); ++j) {
        auto* e = static_cast<EDGE*>(around[j]);
        if (biparallel(normalise(e->end_pos() - e->start_pos()), normal, get_resnor())) return e;
      }
      return nullptr;
    }
    return nullptr;
  }
  if (!is_EDGE(entity)) return nullptr;
  auto* edge = static_cast<EDGE*>(entity);
  position s = edge->start_pos(), e = edge->end_pos(), m = edge->mid_pos();
  for (int i = 0; i < edges.count(); ++i) {
    auto* k = static_cast<EDGE*>(edges[i]);
    // The slab's edge may run the other way, so both orders of the ends count. The midpoints must
    // agree as well, since two arcs can share their ends.
    bool ends = (samePosition(k->start_pos(), s) && samePosition(k->end_pos(), e)) ||
                (samePosition(k->start_pos(), e) && samePosition(k->end_pos(), s));
    if (!ends || !samePosition(k->mid_pos(), m)) continue;
    COEDGE* first = k->coedge();
    // Goes round the faces on the edge and skips planar ones parallel to the region, which leaves
    // the side face. The ring ends at a null partner or back at the first coedge.
    for (COEDGE* c = first; c; c = c->partner()) {
      FACE* f = c->loop() ? c->loop()->face() : nullptr;
      SURFACE* g = f ? f->geometry() : nullptr;
      if (g && (!is_PLANE(g) || !biparallel(static_cast<PLANE*>(g)->normal(), normal, get_resnor()))) return f;
      if (c->partner() == first) break;
    }
    return nullptr;
  }
  return nullptr;
}

// Redirects the entries from the region to a slab made from a copy of it. Only the first entry's
// owner is examined. For anything but a region the entries stay as they are and eOK is returned.
Vorn::ErrorStatus prepareRegionTweak(TweakEntries& copy, RegionTweakContext& ctx) {
  if (copy.length() == 0) return Vorn::eOK;
  BODY* owner = modelerGetTopBody(copy[0].subentity);
  if (!isRegion(owner)) return Vorn::eOK;
  ctx.region = owner;
  double origin[3], normal[3];
  if (Vorn::ErrorStatus s = modelerGetRegionOriginAndNormal(owner, origin, normal); s != Vorn::eOK) return s;
  ctx.origin = OvGePoint3d(origin[0], origin[1], origin[2]);
  ctx.normal = OvGeVector3d(normal[0], normal[1], normal[2]);
  ctx.regionPlane = OvGePlane(ctx.origin, ctx.normal);
  ctx.kernelPlane = plane(position(origin[0], origin[1], origin[2]), unit_vector(normal[0], normal[1], normal[2]));
  ENTITY* copied = nullptr;
  if (!api_copy_entity(owner, copied).ok() || !copied) return Vorn::eGeneralModelingFailure;
  // Owned by the context from here on, so the early returns below delete it too.
  ctx.slab = static_cast<BODY*>(copied);
  {
    // A merge setting of 0 keeps modelerExtrudeSheet from cleaning the slab, so neighbouring side
    // faces are not merged and region edges can still find theirs. The height of -1 grows the slab
    // against the normal, leaving its face in the region's plane looking along the normal.
    auto_option merge("merge", 0);
    if (Vorn::ErrorStatus s = modelerExtrudeSheet(ctx.slab, -1.0, normal, 0.0); s != Vorn::eOK) return s;
  }
  for (int i = 0; i < copy.length(); ++i) {
    if (!adjustRegionTweakMatrix(copy[i].transform, ctx)) return Vorn::eGeneralModelingFailure;
    ENTITY* mapped = findRegionExtrusionEntity(copy[i].subentity, ctx);
    if (!mapped) return Vorn::eGeneralModelingFailure;
    // The order of the entries is kept, so an index into the copy still means the caller's entry.
    copy[i].subentity = mapped;
  }
  return Vorn::eOK;
}

// The slab's faces in the region plane, facing the region's way.
bool facesRegionPlane(FACE* f, const RegionTweakContext& ctx) {
  SURFACE* g = f->geometry();
  if (!g || !is_PLANE(g)) return false;
  plane p = static_cast<PLANE*>(g)->equation();
  if (f->sense() == REVERSED) p.negate();
  const unit_vector& n = ctx.kernelPlane.normal();
  // The unit normals are compared as points, which also rejects a face looking the opposite way.
  if (!samePosition(position(p.normal().x(), p.normal().y(), p.normal().z()), position(n.x(), n.y(), n.z())))
    return false;
  // Each plane must contain the other's root point; together with equal normals this makes them
  // coincide within tolerance.
  return p.test_point(ctx.kernelPlane.root_point()) && ctx.kernelPlane.test_point(p.root_point());
}

// Copies the slab's faces lying in the region's plane into sheets, combines them, and puts the
// outcome into the region. The slab itself is left to the context. The region is not touched until
// the combined sheet is complete, so a failure before that leaves it as it was.
Vorn::ErrorStatus rebuildRegionFromTweak(RegionTweakContext& ctx) {
  if (!ctx.slab) return Vorn::eOK;
  BODY* result = nullptr;
  for (LUMP* l = ctx.slab->lump(); l; l = l->next())
    for (SHELL* s = l->shell(); s; s = s->next())
      for (FACE* f = s->first_face(); f; f = f->next_face()) {
        if (!facesRegionPlane(f, ctx)) continue;
        BODY* sheet = nullptr;
        if (!api_sheet_from_ff(1, &f, sheet).ok() || !sheet) {
          if (sheet) modelerDeleteEntity(sheet);
          if (result) modelerDeleteEntity(result);
          return Vorn::eGeneralModelingFailure;
        }
        modelerMakeRegionDoubleSided(sheet);
        if (!result) {
          result = sheet;
        } else if (!doBoolean(sheet, result, 0).ok()) {
          modelerDeleteEntity(result);
          return Vorn::eGeneralModelingFailure;
        }
      }
  // The tweak left no face in the plane: the region keeps its old shape and the call still
  // succeeds.
  if (!result) return Vorn::eOK;
  BODY* region = ctx.region;
  // The contents are exchanged inside the same body, so pointers to the region stay good. Its
  // boxes are reset because they were computed for the old lumps.
  kernel_frame(bb_normal, [&] {
    while (region->lump()) delete_lump(region->lump());
    move_lump(result->lump(), region);
    reset_boxes(region);
  });
  modelerDeleteEntity(result);
  return Vorn::eOK;
}

}  // namespace

Vorn::ErrorStatus modelerTweakBodySubentities(TweakEntries& entries, int triangulateDistortedFaces,
                                              int repairSelfIntersections, int checkResult, const char*) {
  // Sub-entities and matrices are rewritten for a region, so that happens on a copy; the caller's
  // entries only get their status set to 0.
  TweakEntries copy(entries);
  RegionTweakContext ctx;
  if (Vorn::ErrorStatus s = prepareRegionTweak(copy, ctx); s != Vorn::eOK) return s;
  QVR_TWEAK tweak(true, false);
  if (copy.length() == 0) return Vorn::eInvalidInput;

  BODY* body = nullptr;
  bool normalised = false;
  OvGeMatrix3d n, nInverse;
  // Brings the body back from the 6000 box. Clearing the flag makes a second call harmless; each
  // return after normalisation must come after this.
  auto undo = [&] {
    if (normalised) modelerTransformBody(body, nInverse);
    normalised = false;
  };
  bool any = false;
  for (int i = 0; i < copy.length(); ++i) {
    // Counts from 1 and still advances over skipped entries, so the index given to the kernel
    // matches the place in the caller's list.
    const int index = i + 1;
    if (i < entries.length()) entries[i].status = 0;
    ENTITY* e = copy[i].subentity;
    // An entity that cannot be tweaked is passed over, not treated as an error; only when none is
    // left does the call fail.
    if (!modelerCanBodySubentityBeTweaked(e)) continue;
    if (!any) {
      any = true;
      body = modelerGetTopBody(e);
      OvDbExtents extents;
      // Done once, at the first usable entry, but with the matrices of the whole list. If the body
      // cannot be transformed, the flag stays false and the tweak runs in the original
      // coordinates.
      if (modelerGetBodyExtents(body, extents) == Vorn::eOK && tweakNormalizationTransform(extents, copy, n)) {
        nInverse = n.inverse();
        normalised = modelerTransformBody(body, n) == Vorn::eOK;
      }
    }
    // In the scaled space the motion reads: go back, apply the entry, come forward again. With a
    // scale of 0.5, a shift by 100 becomes a shift by 50.
    OvGeMatrix3d m = normalised ? n * copy[i].transform * nInverse : copy[i].transform;
    transf t;
    if (matrixToTransf(m, t) != Vorn::eOK) {
      undo();
      return Vorn::eGeneralModelingFailure;
    }
    if (is_FACE(e)) {
      SURFACE* g = static_cast<FACE*>(e)->geometry();
      // The entry's flag is passed on only for planar faces; edges below take it as it is.
      tweak.add_face(static_cast<FACE*>(e), t, g && is_PLANE(g) && copy[i].flag, index, true, nullptr);
    } else if (is_EDGE(e)) {
      tweak.add_edge(static_cast<EDGE*>(e), t, copy[i].flag, index);
    } else if (is_VERTEX(e)) {
      tweak.add_vertex(static_cast<VERTEX*>(e), t, index);
    } else {
      undo();
      return Vorn::eInvalidInput;
    }
  }
  if (!any) return Vorn::eInvalidInput;
  tweak.set_triangulate_distorted_faces(triangulateDistortedFaces);
  tweak.set_repair_selfintersections(repairSelfIntersections);
  tweak.set_check_result(checkResult);
  beginAcisProgressPolling(true);
  outcome result = tweak.compute(false, nullptr);
  endAcisProgressPolling();
  // Comes before the outcome is looked at, because the body must return after a failure too. The
  // rebuild also compares the slab with the region's plane in original coordinates.
  undo();
  if (result.ok()) return rebuildRegionFromTweak(ctx);
  // An interrupt still pending goes on past the export.
  kernel_frame(bb_none, [] {});
  // One kernel error code is told apart, so that a user's break is not returned as a modelling
  // failure.
  return result.error_number() == get_baseutil_errorbase_errmod().message_code(12) ? Vorn::eUserBreak
                                                                                    : Vorn::eGeneralModelingFailure;
}
