// Stitching, face-face intersection checks and repairs of bodies.
#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BOPAlgo_CheckResult.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Shell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/heal.h"
#include "standin/kernel/model/occt_util.h"

// Repairs bodies with OCCT's sewing and shape-fixing tools and checks them for self-intersection.
// Each repair folds the body's transform, works on the shape inside occt_guard, takes the tool's
// own history and gives both to sync_bodies, so that entities follow their shapes. Failures are
// raised before that call. The intersection check leaves the body as it is and reports what it
// finds through its arguments.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
BODY* checked_body(ENTITY* entity) {
  if (!entity) raise_api_error(1);
  if (!is_BODY(entity)) raise_api_error(2);
  return static_cast<BODY*>(entity);
}

// Closed shells become solids, turned outwards.
TopoDS_Shape solids_of_closed_shells(const TopoDS_Shape& sewn) {
  // Sewn cube faces show the cases: all six give a closed shell, which becomes a solid, while five
  // give an open one, which is kept as a shell.
  BRep_Builder b;
  TopoDS_Compound out;
  b.MakeCompound(out);
  TopTools_MapOfShape in_shells;
  for (TopExp_Explorer x(sewn, TopAbs_SHELL); x.More(); x.Next()) {
    const TopoDS_Shell& shell = TopoDS::Shell(x.Current());
    for (TopExp_Explorer f(shell, TopAbs_FACE); f.More(); f.Next()) in_shells.Add(f.Current());
    // Both tests are needed, as a volume has meaning just for a shell that is closed and sound.
    if (!BRepCheck_Analyzer(shell).IsValid() || !shell.Closed()) {
      b.Add(out, shell);
      continue;
    }
    BRepBuilderAPI_MakeSolid solid(shell);
    TopoDS_Shape s = solid.Solid();
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    // A negative volume means the shell faces inwards. Reversing the solid turns it the right way
    // without touching the surfaces.
    if (g.Mass() < 0) s.Reverse();
    b.Add(out, s);
  }
  // Faces that sewing joined to nothing lie outside all shells and would be lost from the body if
  // they were not added here.
  for (TopExp_Explorer f(sewn, TopAbs_FACE); f.More(); f.Next())
    if (!in_shells.Contains(f.Current())) b.Add(out, f.Current());
  return out;
}
}  // namespace

// The result goes into blank, and tool is given up. The last parameter is ignored.
outcome api_stitch(BODY* tool, BODY* blank, int) {
  return api_call("api_stitch", bb_normal, [&] {
    checked_body(tool);
    checked_body(blank);
    if (tool == blank) raise_api_error(3);
    // The sewing compares positions, so both shapes must first be in the same coordinates.
    fold_body_transform(tool);
    fold_body_transform(blank);
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    occt_guard([&] {
      BRepBuilderAPI_Sewing sewing(get_resabs() * 10);
      sewing.Add(rep_of(blank).shape);
      sewing.Add(rep_of(tool).shape);
      sewing.Perform();
      // Raising here, ahead of sync_bodies, leaves both bodies with their own faces.
      if (sewing.NbContigousEdges() == 0) raise_topology_error(4);  // nothing to sew along
      result = solids_of_closed_shells(sewing.SewedShape());
      // The sewing history is enough although solids were made afterwards: wrapping a shell in a
      // solid or reversing it keeps the same faces, edges and vertices.
      history = sewing.GetContext()->History();
    });
    // Both bodies are named as sources so that the entities of tool can pass into blank, which is
    // why tool is lost just after this.
    sync_bodies(blank, {blank, tool}, result, history);
    tool->lose();
  });
}

// The count is added to, not reset, so the caller sets its starting value. The faces list and the
// file may each be null, and a body without a shape succeeds with nothing reported.
outcome api_check_entity_ff_ints(ENTITY* entity, ENTITY_LIST* faces, int& count, FILE* file, int, int, int) {
  return api_call("api_check_entity_ff_ints", bb_none, [&] {
    BODY* body = checked_body(entity);
    const BODY_REP& r = rep_of(body);
    if (r.shape.IsNull()) return;
    occt_guard([&] {
      BOPAlgo_ArgumentAnalyzer analyzer;
      // Taking the moved shape instead of folding the transform leaves the body unchanged, in
      // keeping with bb_none.
      analyzer.SetShape1(model_shape(body));
      analyzer.ArgumentTypeMode() = Standard_False;
      analyzer.SelfInterMode() = Standard_True;
      analyzer.SmallEdgeMode() = Standard_False;
      analyzer.Perform();
      for (BOPAlgo_ListIteratorOfListOfCheckResult it(analyzer.GetCheckResult()); it.More(); it.Next()) {
        if (it.Value().GetCheckStatus() != BOPAlgo_SelfIntersect) continue;
        // Counts findings, not faces: one finding that lists two faces adds 1 here and reports
        // both below. A finding that names no face is counted too.
        ++count;
        for (TopTools_ListIteratorOfListOfShape s(it.Value().GetFaultyShapes1()); s.More(); s.Next()) {
          if (s.Value().ShapeType() != TopAbs_FACE) continue;
          // The analyzer works on the moved shape: its faces are found by location-free identity.
          for (int i = 1; i <= r.face_map.Extent(); ++i)
            if (r.face_map(i).TShape() == s.Value().TShape() && r.faces[i - 1]) {
              // The map counts from 1 and the faces vector from 0; the printed number is the one
              // counted from 0.
              if (faces) faces->add(r.faces[i - 1]);
              if (file) std::fprintf(file, "face %d intersects another face\n", i - 1);
            }
        }
      }
    });
  });
}

outcome api_fix_parallel_derivatives(BODY* body, double tolerance) {
  return api_call("api_fix_parallel_derivatives", bb_normal, [&] {
    checked_body(body);
    // The negated comparison refuses NaN as well as zero and negative tolerances.
    if (!(tolerance > 0)) raise_api_error(2);
    fold_body_transform(body);
    const TopoDS_Shape shape = rep_of(body).shape;
    if (shape.IsNull()) return;
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    occt_guard([&] {
      ShapeFix_Shape fix(shape);
      fix.SetPrecision(tolerance);
      // Lets the fixer loosen tolerances up to ten times the request, so 1e-4 allows at most 1e-3.
      fix.SetMaxTolerance(tolerance * 10);
      fix.Perform();
      result = fix.Shape();
      // A shape that is still invalid is refused before sync_bodies, so the body keeps its old
      // one.
      if (!BRepCheck_Analyzer(result).IsValid()) raise_geometry_error(1);  // what it cannot mend
      history = fix.Context()->History();
    });
    sync_bodies(body, {body}, result, history);
  });
}

namespace {
// ShapeFix_Shell on the shell's faces, the body's graph following.
void fix_shell_faces(SHELL* shell) {
  if (!shell) raise_api_error(1);
  if (!is_SHELL(shell) || !shell->owning_body()) raise_api_error(2);
  BODY* body = shell->owning_body();
  // An empty shell has nothing to orient and counts as success. The test also protects the
  // bound_shape call below, which needs a face.
  if (!shell->first_face()) return;
  fold_body_transform(body);
  const TopoDS_Shape shape = rep_of(body).shape;
  const TopoDS_Face& face = bound_shape(shell->first_face());
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  occt_guard([&] {
    // The SHELL entity is matched to a shell of the shape through its first face; IsSame ignores
    // orientation, which may be the very thing that is wrong.
    for (TopExp_Explorer x(shape, TopAbs_SHELL); x.More(); x.Next()) {
      bool holds = false;
      for (TopExp_Explorer f(x.Current(), TopAbs_FACE); f.More() && !holds; f.Next()) holds = f.Current().IsSame(face);
      if (!holds) continue;
      ShapeFix_Shell fix(TopoDS::Shell(x.Current()));
      fix.FixFaceOrientation(TopoDS::Shell(x.Current()));
      TopoDS_Shape fixed = fix.Shell();
      // A closed shell faces outwards.
      if (fixed.Closed()) {
        // This solid serves just to measure the signed volume; the shell itself is what gets
        // reversed and put back.
        TopoDS_Shape solid = BRepBuilderAPI_MakeSolid(TopoDS::Shell(fixed)).Solid();
        GProp_GProps g;
        BRepGProp::VolumeProperties(solid, g);
        if (g.Mass() < 0) fixed.Reverse();
      }
      Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
      // The replacement is applied to the whole shape, so solids and compounds around the shell
      // are rebuilt to hold the new one and other shells stay.
      reshape->Replace(x.Current(), fixed);
      result = reshape->Apply(shape);
      history = reshape->History();
      // Leaves just the lambda; sync_bodies below still runs.
      return;
    }
    // Reached when no shell of the shape holds the face, as with free faces. Raising keeps an
    // empty result from reaching sync_bodies.
    raise_api_error(2);
  });
  sync_bodies(body, {body}, result, history);
}
}  // namespace

// Does the same work as QVR_HEAL::fix_shell_orient; the second parameter is ignored.
outcome api_fix_faces_orient(SHELL* shell, int) {
  return api_call("api_fix_faces_orient", bb_normal, [&] { fix_shell_faces(shell); });
}

outcome QVR_HEAL::fix_shell_orient(SHELL* shell) {
  return api_call("QVR_HEAL::fix_shell_orient", bb_normal, [&] { fix_shell_faces(shell); });
}
