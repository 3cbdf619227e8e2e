// A face moved onto a new surface as the face of a new sheet body, and
// surfaces limited to a parameter box.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/construct.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/model/testing.h"

namespace {
// Gives surfaces and faces new limits or a new support. One operation cuts a surface down to a
// parameter box in place; the other sets a copy of a face on a copy of a surface, repairs it and
// returns it in a new sheet body, so the given face and surface keep their own geometry. The flag
// here is a one-shot switch that makes the second operation return two faces.
bool g_extra_face_next = false;  // set by the test interface

// The made face and a copy of it one unit along z, in one sheet body.
BODY* two_face_body(const TopoDS_Face& made) {
  TopoDS_Compound all = occt_guard([&] {
    gp_Trsf up;
    up.SetTranslation(gp_Vec(0, 0, 1));
    const TopoDS_Shape copy = BRepBuilderAPI_Transform(made, up, true).Shape();
    BRep_Builder b;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    b.Add(shell, made);
    b.Add(shell, copy);
    TopoDS_Compound c;
    b.MakeCompound(c);
    b.Add(c, shell);
    return c;
  });
  return make_body(all, false);
}

// The box's bounded interval of a direction cut down to [lo, hi].
void cut(const interval& range, double& lo, double& hi) {
  // An empty or unbounded range leaves the interval alone. For [0, 10], a range [2, 15] gives [2,
  // 10], while [12, 15] gives 12 and 10 and raises the error, as does an interval of zero width.
  if (range.empty() || range.type() != interval_finite) return;
  lo = std::max(lo, range.start_pt());
  hi = std::min(hi, range.end_pt());
  if (!(hi > lo)) raise_api_error(2);
}

// True when the face's boundary (its parameter-space box) stays within the
// surface's bounded, non-periodic directions.
bool boundary_on_surface(const TopoDS_Face& f, const Handle(Geom_Surface) & s) {
  double u0, u1, v0, v1, fu0, fu1, fv0, fv1;
  s->Bounds(u0, u1, v0, v1);
  BRepTools::UVBounds(f, fu0, fu1, fv0, fv1);
  const double tol = Precision::PConfusion() * 10;
  // A periodic direction wraps around, so any parameter is valid there. Otherwise the box may
  // overshoot by 1e-8 at most: u from 0 to 5 fails on a surface that ends at 4.
  const bool u_ok = s->IsUPeriodic() || (fu0 >= u0 - tol && fu1 <= u1 + tol);
  const bool v_ok = s->IsVPeriodic() || (fv0 >= v0 - tol && fv1 <= v1 + tol);
  return u_ok && v_ok;
}
}  // namespace

void surface::limit(const par_box& range) {
  api_entry("surface::limit");
  const Handle(Geom_Surface)& given = rep().s;
  if (given.IsNull()) raise_api_error(2);
  occt_guard([&] {
    double u0, u1, v0, v1;
    given->Bounds(u0, u1, v0, v1);
    // The bounds are kept for an exact comparison: cut returns an untouched bound unchanged, so
    // equality means that the box removes nothing and the surface can stay as it is.
    const double a0 = u0, a1 = u1, b0 = v0, b1 = v1;
    cut(range.u_range(), u0, u1);
    cut(range.v_range(), v0, v1);
    if (u0 == a0 && u1 == a1 && v0 == b0 && v1 == b1) return;
    if (auto b = Handle(Geom_BSplineSurface)::DownCast(given)) {
      // Segment changes the surface it is called on, so it works on a copy and other holders of
      // the original see no change.
      Handle(Geom_BSplineSurface) seg = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
      seg->Segment(u0, u1, v0, v1);
      if (auto* sp = dynamic_cast<spline*>(this); sp && sp->sur()) {
        sp->set_sur(make_bs3_surface(seg));
        return;
      }
      rep().s = seg;
      return;
    }
    rep().s = new Geom_RectangularTrimmedSurface(given, u0, u1, v0, v1);
  });
}

outcome QVR_CONSTRUCT::modify_face_to_surface(FACE* face, BODY*& body, const surface& new_surface,
                                              int illegal_geometry_mode) {
  // Cleared first, so a failed call leaves the caller with null.
  body = nullptr;
  return api_call("QVR_CONSTRUCT::modify_face_to_surface", bb_normal, [&] {
    if (!face || !face->owning_body() || (illegal_geometry_mode != 0 && illegal_geometry_mode != 1))
      raise_api_error(2);
    const Handle(Geom_Surface)& s = new_surface.rep().s;
    if (s.IsNull()) raise_api_error(2);
    TopoDS_Face made = occt_guard([&] {
      const TopoDS_Face& old = bound_shape(face);
      BRepBuilderAPI_Copy copier(old, true, false);
      TopoDS_Face copy = TopoDS::Face(copier.Shape());
      Handle(Geom_Surface) own = Handle(Geom_Surface)::DownCast(s->Copy());
      // This must come before the surface is replaced: the copy still has its old surface, so its
      // old parameter box is compared with the range of the new one.
      if (!boundary_on_surface(copy, own)) raise_geometry_error(0);
      put_surface_on_face(copy, own);
      ShapeFix_Face fix(copy);
      fix.Perform();
      TopoDS_Face fixed = fix.Face();
      // Mode 1 refuses a face that is still invalid after the repair; mode 0 returns it without
      // this check.
      if (illegal_geometry_mode == 1 && !BRepCheck_Analyzer(fixed).IsValid()) raise_geometry_error(0);
      return fixed;
    });
    if (g_extra_face_next) {
      // Reset only once a face has been made, so a call that fails earlier leaves the switch on
      // for the next.
      g_extra_face_next = false;
      body = two_face_body(made);
      return;
    }
    body = make_face_sheet_body(made)->owning_body();
  });
}

namespace standin::kernel::test {
void add_face_to_next_face_to_surface() { g_extra_face_next = true; }
}  // namespace standin::kernel::test
