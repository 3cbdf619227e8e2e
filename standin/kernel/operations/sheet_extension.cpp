// Extension of sheets across free iso-line edges: the face's surface over a
// parameter rectangle across the edge (continued analytically, or as a
// B-spline through GeomLib::ExtendSurfByLength), sewn to the sheet.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <algorithm>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/interrupt_poll.h"
#include "kernel/sheet_extension.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/operations/testing_sheets.h"

// Must run before the shape is read: the distance is measured on the geometry, and the new faces
// are sewn to the shape as it stands after the fold.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {

// Written at the start of every extend_edges, before its checks, so a refused call is recorded
// too.
standin::kernel::test::sheet_extension_settings g_last_extension;

// Where an edge lies on its face's parameter plane: on the iso-line u (in_u)
// or v = fixed, at the upper (after) or lower end of the face's range, from
// lo to hi in the other parameter.
struct iso_edge {
  // On a face over 0 to 2 in both parameters, the edge along v = 0 gives in_u false, after false,
  // fixed 0, lo 0 and hi 2; the extension then goes towards negative v.
  bool in_u = true;
  bool after = true;
  double fixed = 0, lo = 0, hi = 0;
};

// Reads the edge's curve in the parameter plane at nine points and judges by their spread: one
// parameter must stand still while the other moves. Anything else is refused as a bad argument, so
// the builders below can rely on a straight edge of a parameter rectangle.
iso_edge iso_line_of(const TopoDS_Edge& edge, const TopoDS_Face& face) {
  double t0 = 0, t1 = 0;
  Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, t0, t1);
  // The samples are spread evenly from t0 to t1, which needs a curve with two finite ends.
  if (pc.IsNull() || Precision::IsInfinite(t0) || Precision::IsInfinite(t1)) raise_api_error(2);
  double umin, umax, vmin, vmax;
  BRepTools::UVBounds(face, umin, umax, vmin, vmax);
  constexpr int samples = 9;
  double us[samples], vs[samples];
  for (int k = 0; k < samples; ++k) {
    // Dividing by samples - 1 includes both ends: k = 0 gives t0 and k = 8 gives t1.
    gp_Pnt2d p = pc->Value(t0 + (t1 - t0) * k / (samples - 1));
    us[k] = p.X();
    vs[k] = p.Y();
  }
  // The tolerance grows with the face's range, so it means the same on small and large parameter
  // boxes: a range of 2 gives 3e-7.
  const double tol_u = 1e-7 * (1 + umax - umin), tol_v = 1e-7 * (1 + vmax - vmin);
  const auto [u_lo, u_hi] = std::minmax_element(us, us + samples);
  const auto [v_lo, v_hi] = std::minmax_element(vs, vs + samples);
  // The edge on the iso-line of one parameter, at one end of the face's
  // range in it, running along the other.
  auto on_iso = [](bool in_u, double fixed, double lowest, double highest, double tol, double lo, double hi) {
    iso_edge iso;
    iso.in_u = in_u;
    iso.fixed = fixed;
    iso.lo = lo;
    iso.hi = hi;
    // The iso-line must also be one end of the face's range. An edge of a hole runs along an
    // iso-line too, but between the ends, where the face lies on the far side as well, and is
    // refused.
    if (std::fabs(iso.fixed - highest) <= tol)
      iso.after = true;
    else if (std::fabs(iso.fixed - lowest) <= tol)
      iso.after = false;
    else
      raise_api_error(2);
    return iso;
  };
  // Any sample would do for the fixed value, as they agree within the tolerance; the lowest and
  // highest of the other parameter give the edge's extent whichever way its curve runs.
  if (*u_hi - *u_lo <= tol_u && *v_hi - *v_lo > tol_v) return on_iso(true, us[0], umin, umax, tol_u, *v_lo, *v_hi);
  if (*v_hi - *v_lo <= tol_v && *u_hi - *u_lo > tol_u) return on_iso(false, vs[0], vmin, vmax, tol_v, *u_lo, *u_hi);
  raise_api_error(2);  // no iso-line
}

// A trimmed surface ends at its trim; its basis goes on, which leaves room to continue across the
// edge.
Handle(Geom_Surface) basis_of(const Handle(Geom_Surface)& s) {
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) return t->BasisSurface();
  return s;
}

bool periodic_along(const Handle(Geom_Surface)& s, bool in_u) { return in_u ? s->IsUPeriodic() : s->IsVPeriodic(); }

// The analytic surface itself, its parameter moved across the edge by the
// arc length of its iso-curve through the middle of the edge.
TopoDS_Face natural_face(const Handle(Geom_Surface)& s, const iso_edge& iso, double distance, double face_lo,
                         double face_hi) {
  // The curve across an edge on u = fixed varies u and holds v, so it is the v iso-curve; for an
  // edge on v = fixed it is the u iso-curve.
  const double mid = (iso.lo + iso.hi) / 2;
  Handle(Geom_Curve) across = iso.in_u ? s->VIso(mid) : s->UIso(mid);
  GeomAdaptor_Curve c(across);
  // A negative length walks towards lower parameters. Going round a cylinder of radius 2, a
  // distance of 1 moves the parameter by 0.5, so an edge at 1 is continued to 1.5. Where the
  // iso-curves differ in length, the distance holds at the middle of the edge only.
  GCPnts_AbscissaPoint reach(c, iso.after ? distance : -distance, iso.fixed);
  if (!reach.IsDone()) raise_geometry_error(0);
  const double to = reach.Parameter();
  double u1, u2, v1, v2;
  s->Bounds(u1, u2, v1, v2);
  const double lower = iso.in_u ? u1 : v1, upper = iso.in_u ? u2 : v2;
  if (periodic_along(s, iso.in_u)) {
    // No further round than the period.
    const double period = iso.in_u ? s->UPeriod() : s->VPeriod();
    // Old and new ranges are measured together, since an overlap would lay the new face over the
    // old one. With a period of about 6.283, a face from 0 to 6 may be continued to 6.2 but not to
    // 6.5.
    if (std::max(face_hi, to) - std::min(face_lo, to) > period + Precision::PConfusion()) raise_api_error(2);
  } else if (to < lower - Precision::PConfusion() || to > upper + Precision::PConfusion()) {
    raise_api_error(2);  // past a pole or the end of the surface
  }
  // Only the strip between the edge and the new end becomes a face; the old face stays as it is
  // and is joined by sewing. Sorting the two ends covers extension in both directions.
  const double a = std::min(iso.fixed, to), b = std::max(iso.fixed, to);
  BRepBuilderAPI_MakeFace make = iso.in_u ? BRepBuilderAPI_MakeFace(s, a, b, iso.lo, iso.hi, Precision::Confusion())
                                          : BRepBuilderAPI_MakeFace(s, iso.lo, iso.hi, a, b, Precision::Confusion());
  if (!make.IsDone()) raise_geometry_error(0);
  return make.Face();
}

// The face's surface over its parameter box as a B-spline, continued across
// the edge with the continuity asked (1 to 3).
TopoDS_Face spline_face(const Handle(Geom_Surface)& s, const TopoDS_Face& face, const iso_edge& iso, double distance,
                        int mode) {
  double umin, umax, vmin, vmax;
  BRepTools::UVBounds(face, umin, umax, vmin, vmax);
  Handle(Geom_BSplineSurface) spline;
  if (auto b = Handle(Geom_BSplineSurface)::DownCast(s)) {
    // A copy, because the face still uses the surface and the calls below change it in place.
    spline = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    if (spline->IsUPeriodic()) spline->SetUNotPeriodic();
    if (spline->IsVPeriodic()) spline->SetVNotPeriodic();
    double u1, u2, v1, v2;
    spline->Bounds(u1, u2, v1, v2);
    // The surface is cut back to the face's box, or it would be continued from its own end and not
    // from the edge. The ends are clamped to the surface's bounds, since UVBounds may reach
    // slightly past them.
    if (umin > u1 + Precision::PConfusion() || umax < u2 - Precision::PConfusion() ||
        vmin > v1 + Precision::PConfusion() || vmax < v2 - Precision::PConfusion())
      spline->Segment(std::max(umin, u1), std::min(umax, u2), std::max(vmin, v1), std::min(vmax, v2));
  } else {
    // Trimmed before the conversion, because planes and cylinders have no end of their own and a
    // B-spline needs a finite box.
    spline = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(s, umin, umax, vmin, vmax));
  }
  if (spline.IsNull()) raise_geometry_error(0);
  int continuity = mode == QVR_LEGACY::EXTEND_C1 ? 1 : mode == QVR_LEGACY::EXTEND_C2 ? 2 : 0;
  // The natural mode takes the degree across the edge as its continuity, held to 1 to 3: degree 5
  // gives 3.
  if (continuity == 0) continuity = std::clamp(iso.in_u ? spline->UDegree() : spline->VDegree(), 1, 3);
  double before[4];
  spline->Bounds(before[0], before[1], before[2], before[3]);
  // The end that will move, read before the extension; a far end still at this value means that
  // nothing was added.
  const double old = iso.in_u ? (iso.after ? before[1] : before[0]) : (iso.after ? before[3] : before[2]);
  const double mid = (iso.lo + iso.hi) / 2;
  auto at = [&](const Handle(Geom_Surface)& s, double across) {
    return iso.in_u ? s->Value(across, mid) : s->Value(mid, across);
  };
  // The middle of the edge on the surface before extension, from which each attempt's chord is
  // measured.
  const gp_Pnt start = at(spline, iso.fixed);
  // OCCT sizes the extension from the boundary's derivatives; the length
  // asked is corrected until the chord across the middle of the edge is
  // the distance.
  Handle(Geom_BoundedSurface) extended;
  double far = old, asked = distance;
  for (int attempt = 0; attempt < 6; ++attempt) {
    // Each attempt starts again from the surface as it was, or the extensions would add up.
    extended = Handle(Geom_BoundedSurface)::DownCast(spline->Copy());
    GeomLib::ExtendSurfByLength(extended, asked, continuity, iso.in_u, iso.after);
    double u1, u2, v1, v2;
    extended->Bounds(u1, u2, v1, v2);
    far = iso.in_u ? (iso.after ? u2 : u1) : (iso.after ? v2 : v1);
    if (std::fabs(far - old) <= Precision::PConfusion()) raise_geometry_error(0);  // not continued
    const double chord = start.Distance(at(extended, far));
    if (chord <= Precision::Confusion()) raise_geometry_error(0);
    if (std::fabs(chord - distance) <= 1e-9 * (1 + distance)) break;
    // Scales the length by the miss: for a distance of 2 that came out as a chord of 1.6, the next
    // attempt asks for 2.5. There are at most six attempts, and the last surface built is the one
    // used.
    asked *= distance / chord;
  }
  const double a = std::min(iso.fixed, far), b = std::max(iso.fixed, far);
  BRepBuilderAPI_MakeFace make = iso.in_u
                                     ? BRepBuilderAPI_MakeFace(extended, a, b, iso.lo, iso.hi, Precision::Confusion())
                                     : BRepBuilderAPI_MakeFace(extended, iso.lo, iso.hi, a, b, Precision::Confusion());
  if (!make.IsDone()) raise_geometry_error(0);
  return make.Face();
}

// The new face across one edge of the face, oriented and placed as the face.
TopoDS_Face face_across(const TopoDS_Edge& edge, const TopoDS_Face& face, double distance, int mode) {
  const iso_edge iso = iso_line_of(edge, face);
  TopLoc_Location location;
  // The surface comes without the face's location, which is returned beside it. The parameters are
  // the same either way, so the new face is built unplaced and gets the location at the end.
  Handle(Geom_Surface) s = basis_of(BRep_Tool::Surface(face, location));
  const bool spline = !Handle(Geom_BSplineSurface)::DownCast(s).IsNull() ||
                      !Handle(Geom_BezierSurface)::DownCast(s).IsNull();
  // A spline that closes on itself across the edge is refused here; the analytic surfaces that do
  // so are held to their period in natural_face.
  if (periodic_along(s, iso.in_u) && spline) raise_api_error(2);
  TopoDS_Face made;
  // A spline surface has nothing beyond its bounds to use, so it goes through spline_face in the
  // natural mode too.
  if (mode == QVR_LEGACY::EXTEND_NATURAL && !spline) {
    double umin, umax, vmin, vmax;
    BRepTools::UVBounds(face, umin, umax, vmin, vmax);
    made = natural_face(s, iso, distance, iso.in_u ? umin : vmin, iso.in_u ? umax : vmax);
  } else {
    made = spline_face(s, face, iso, distance, mode);
  }
  // The same orientation as the old face makes the normals agree across the edge.
  made.Orientation(face.Orientation());
  return TopoDS::Face(made.Located(location));
}

}  // namespace

namespace QVR_LEGACY {

outcome EXTEND_SHEET_ADVANCED::set_sheet(BODY* sheet) {
  return api_call("QVR_LEGACY::EXTEND_SHEET_ADVANCED::set_sheet", bb_none, [&] {
    if (!sheet) raise_api_error(1);
    if (!is_BODY(sheet)) raise_api_error(3);
    sheet_ = sheet;
  });
}

outcome EXTEND_SHEET_ADVANCED::set_edges(const ENTITY_LIST& edges) {
  return api_call("QVR_LEGACY::EXTEND_SHEET_ADVANCED::set_edges", bb_none, [&] {
    // Every entry is checked before the list is stored, so a bad one leaves the earlier edges in
    // place. An empty list passes here and is refused by extend_edges.
    for (int i = 0; i < edges.count(); ++i)
      if (!edges[i] || !is_EDGE(edges[i])) raise_api_error(3);
    edges_ = edges;
  });
}

outcome EXTEND_SHEET_ADVANCED::set_side_edge_extension_type(int type) {
  return api_call("QVR_LEGACY::EXTEND_SHEET_ADVANCED::set_side_edge_extension_type", bb_none, [&] {
    // The type goes into the recorded settings. The new faces are parameter rectangles, so their
    // side edges are iso-lines for both types.
    if (type != SIDE_EDGES_ISO_LINES && type != SIDE_EDGES_ISO_LINES_1) raise_api_error(2);
    side_type_ = type;
  });
}

outcome EXTEND_SHEET_ADVANCED::set_extension_mode(int mode) {
  return api_call("QVR_LEGACY::EXTEND_SHEET_ADVANCED::set_extension_mode", bb_none, [&] {
    if (mode != EXTEND_C1 && mode != EXTEND_C2 && mode != EXTEND_NATURAL) raise_api_error(2);
    mode_ = mode;
  });
}

// Builds one new face for each edge, sews them all to the sheet in one go, and binds the sheet's
// graph to the sewn shape. The body is given its new shape only after every face has been made and
// the sewing has succeeded. The second argument has no effect.
outcome EXTEND_SHEET_ADVANCED::extend_edges(double distance, double) {
  // Cleared first, so that after a failed call get_new_faces doesn't give the faces of an earlier
  // one.
  new_faces_.clear();
  g_last_extension = {side_type_, mode_, distance, edges_.count()};
  std::vector<FACE*> made;
  outcome result = api_call("QVR_LEGACY::EXTEND_SHEET_ADVANCED::extend_edges", bb_normal, [&] {
    if (!sheet_) raise_api_error(1);
    if (!std::isfinite(distance) || distance <= 0 || edges_.count() < 1) raise_api_error(2);
    for (int i = 0; i < edges_.count(); ++i)
      if (static_cast<EDGE*>(edges_[i])->owning_body() != sheet_) raise_api_error(3);
    fold_body_transform(sheet_);
    const BODY_REP& r = rep_of(sheet_);
    // A copy of the shape handle, because sync_bodies gives the body another shape.
    const TopoDS_Shape shape = r.shape;
    std::vector<FACE*> sources;
    TopoDS_Shape sewn;
    Handle(BRepTools_History) history = new BRepTools_History;
    std::vector<TopoDS_Shape> images;
    occt_guard([&] {
      TopTools_IndexedDataMapOfShapeListOfShape users;
      TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, users);
      std::vector<TopoDS_Face> faces;
      for (int i = 0; i < edges_.count(); ++i) {
        acis_check_interrupt("extend");
        const EDGE* edge = static_cast<EDGE*>(edges_[i]);
        const TopoDS_Edge& e = bound_shape(edge);
        const int index = users.FindIndex(e);
        if (index == 0) raise_api_error(3);
        // A seam edge is listed with its face twice, so distinct faces are counted and not
        // entries. An edge between two faces counts 2 and is refused.
        TopTools_IndexedMapOfShape distinct;
        for (const TopoDS_Shape& f : users(index)) distinct.Add(f);
        if (distinct.Extent() != 1) raise_api_error(2);  // not a free edge
        const TopoDS_Face& face = TopoDS::Face(users(index).First());
        faces.push_back(face_across(e, face, distance, mode_));
        // OCCT's maps count from 1 and the faces from 0, hence the - 1. The sources stand in the
        // order of the edges, as do the faces and the images below.
        sources.push_back(r.faces[r.face_map.FindIndex(face) - 1]);
      }
      Handle(interrupt_poll) poll = new interrupt_poll("extend");
      // The new face's edge and the sheet's are separate curves; sewing joins them when they lie
      // within 1e-5 of each other.
      BRepBuilderAPI_Sewing sewing(1e-5);
      sewing.Add(shape);
      for (const TopoDS_Face& f : faces) sewing.Add(f);
      sewing.Perform(poll->Start());
      // A break ends the sewing early without raising anything itself, so it has to be asked for
      // before the result is used.
      poll->raise_if_broken();
      sewn = sewing.SewedShape();
      if (sewn.IsNull()) raise_geometry_error(0);
      // Sewing may give a single face or shell; wrapped, the result is a compound in every case.
      if (sewn.ShapeType() != TopAbs_COMPOUND) {
        BRep_Builder b;
        TopoDS_Compound c;
        b.MakeCompound(c);
        b.Add(c, sewn);
        sewn = c;
      }
      // The sheet's sub-shapes that sewing replaced.
      for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape subs;
        TopExp::MapShapes(shape, type, subs);
        for (int i = 1; i <= subs.Extent(); ++i)
          if (sewing.IsModifiedSubShape(subs(i))) {
            const TopoDS_Shape& image = sewing.ModifiedSubShape(subs(i));
            if (!image.IsSame(subs(i))) history->AddModified(subs(i), image);
          }
      }
      for (const TopoDS_Face& f : faces)
        images.push_back(sewing.IsModifiedSubShape(f) ? sewing.ModifiedSubShape(f) : TopoDS_Shape(f));
    });
    sync_bodies(sheet_, {sheet_}, sewn, history);
    // Taken again after the sync, which has rebuilt what the body holds.
    const BODY_REP& after = rep_of(sheet_);
    for (size_t i = 0; i < images.size(); ++i) {
      const int slot = after.face_map.FindIndex(images[i]);
      if (slot == 0 || !after.faces[slot - 1]) raise_geometry_error(0);
      FACE* face = after.faces[slot - 1];
      // The new face continues its source, so it takes over the same sidedness and containment.
      if (sources[i]) face->set_sides(sources[i]->sides(), sources[i]->cont());
      made.push_back(face);
    }
  });
  // The faces are handed on only once the frame has succeeded; a frame rolled back would leave
  // pointers to faces that no longer belong to the sheet.
  if (result.ok())
    for (FACE* f : made) new_faces_.add(f);
  return result;
}

outcome EXTEND_SHEET_ADVANCED::get_new_faces(ENTITY_LIST& faces) const {
  // Adds to the caller's list without clearing it first.
  return api_call("QVR_LEGACY::EXTEND_SHEET_ADVANCED::get_new_faces", bb_none, [&] { faces.add(new_faces_); });
}

}  // namespace QVR_LEGACY

namespace standin::kernel::test {
sheet_extension_settings last_sheet_extension() { return g_last_extension; }
}  // namespace standin::kernel::test
