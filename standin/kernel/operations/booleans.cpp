// Booleans of two bodies: the result replaces the blank, the tool is lost.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <Message_ProgressIndicator.hxx>
#include <TopTools_ListOfShape.hxx>
#include <algorithm>
#include <optional>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/interrupt_poll.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

// Combines two bodies with OCCT and binds the result to the blank's graph. Full booleans go
// through run_boolean, which brings both bodies into the same coordinates, runs the operation,
// tidies sheet results, syncs the graph by the operation's history and then loses the tool.
// Imprints take another path: section_edges finds the intersection curves, and imprint_edges_on
// splits a body's faces by them. In both, the OCCT work is finished and checked before sync_bodies
// changes a graph.
void fold_body_transform(BODY* body);  // transforms.cpp
void join_wire_edges(TopoDS_Shape& result);  // wire_joins.cpp

namespace {

// Sheets (bodies without solids) combine into sheets whose faces form
// shells and whose coplanar pieces are merged into single faces, as the
// faces of one region are.
void join_sheet_faces(TopoDS_Shape& result, const Handle(BRepTools_History)& history) {
  // A null result or one with a solid in it is left alone, and the next line does the same for a
  // result of wires without faces.
  if (result.IsNull() || TopExp_Explorer(result, TopAbs_SOLID).More()) return;
  if (!TopExp_Explorer(result, TopAbs_FACE).More()) return;
  BRep_Builder b;
  TopoDS_Compound joined;
  b.MakeCompound(joined);
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (TopExp_Explorer x(result, TopAbs_FACE); x.More(); x.Next()) b.Add(shell, x.Current());
  b.Add(joined, shell);
  // Edges outside any face are carried over separately; with the faces alone in the compound they
  // would be dropped.
  for (TopExp_Explorer x(result, TopAbs_EDGE, TopAbs_FACE); x.More(); x.Next()) b.Add(joined, x.Current());
  ShapeUpgrade_UnifySameDomain unify(joined, Standard_True, Standard_True, Standard_False);
  unify.Build();
  result = unify.Shape();
  // The merge changes the caller's history in place, so that it leads from the operands to the
  // unified faces and not to pieces that are no longer in the result.
  history->Merge(unify.History());
}

// A wire body has no solid either and counts as a sheet, which is how api_unite_wires comes to
// join_wire_edges.
bool is_sheet(const BODY* body) { return !TopExp_Explorer(rep_of(body).shape, TopAbs_SOLID).More(); }

// One body as both operands is refused, because the tool is lost while the blank has to hold the
// result.
void check_operands(BODY* tool, BODY* blank) {
  if (!tool || !blank) raise_api_error(1);
  if (!is_BODY(tool) || !is_BODY(blank) || tool == blank) raise_api_error(3);
}

// Runs one OCCT boolean on the two bodies and binds the result to blank.
template <class Op>
void run_boolean(BODY* tool, BODY* blank) {
  check_operands(tool, blank);
  fold_body_transform(tool);
  fold_body_transform(blank);
  Handle(interrupt_poll) poll = new interrupt_poll;
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  const bool sheets = is_sheet(tool) && is_sheet(blank);
  occt_guard([&] {
    Op op;
    TopTools_ListOfShape args, tools;
    // The blank is the argument and the tool the tool, so a cut gives blank minus tool.
    args.Append(rep_of(blank).shape);
    tools.Append(rep_of(tool).shape);
    op.SetArguments(args);
    op.SetTools(tools);
    op.SetRunParallel(Standard_False);
    op.Build(poll->Start());
    // Asked before IsDone, so that a user break is raised as a break and not as a geometry error.
    poll->raise_if_broken();
    if (!op.IsDone() || op.HasErrors()) raise_geometry_error(0);
    result = op.Shape();
    history = op.History();
    if (sheets) join_sheet_faces(result, history);
    if (sheets) join_wire_edges(result);
  });
  sync_bodies(blank, {blank, tool}, result, history);
  // Lost last, since sync_bodies still takes the tool as one of the sources.
  tool->lose();
}
}  // namespace

// The api_call names are those of the public functions, not of this method. An unknown type
// returns API error 2 without entering api_call.
outcome QVR_BOOLEAN::do_full_boolean(BODY* tool, BODY* blank, int type, void*) {
  switch (type) {
    case UNION:
      return api_call("api_unite", bb_normal, [&] { run_boolean<BRepAlgoAPI_Fuse>(tool, blank); });
    case INTERSECTION:
      return api_call("api_intersect", bb_normal, [&] { run_boolean<BRepAlgoAPI_Common>(tool, blank); });
    case SUBTRACTION:
      return api_call("api_subtract", bb_normal, [&] { run_boolean<BRepAlgoAPI_Cut>(tool, blank); });
  }
  return outcome(get_kernel_api_errmod().message_code(2));
}

namespace {
// The intersection curves of two shapes (in the same coordinates) as edges.
TopTools_ListOfShape section_edges(const TopoDS_Shape& a, const TopoDS_Shape& b, interrupt_poll& poll) {
  TopTools_ListOfShape out;
  if (a.IsNull() || b.IsNull()) return out;
  occt_guard([&] {
    // Standard_False holds back the computation, so that the options below are in place before
    // Build runs.
    BRepAlgoAPI_Section sec(a, b, Standard_False);
    // Curves in the parameter space of both shapes' faces are asked for, since the same edges may
    // go on to split the blank and the tool.
    sec.ComputePCurveOn1(Standard_True);
    sec.ComputePCurveOn2(Standard_True);
    sec.Approximation(Standard_True);
    sec.SetRunParallel(Standard_False);
    sec.Build(poll.Start());
    poll.raise_if_broken();
    if (!sec.IsDone() || sec.HasErrors()) raise_geometry_error(0);
    for (TopExp_Explorer ex(sec.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) out.Append(ex.Current());
  });
  return out;
}

// Splits the faces (and edges) of body's shape by the edges lying on them and
// re-binds the graph; the body's new edges that come from the imprint are
// added to made (when given).
void imprint_edges_on(BODY* body, const TopTools_ListOfShape& cuts, interrupt_poll& poll, ENTITY_LIST* made) {
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  occt_guard([&] {
    BRepAlgoAPI_Splitter op;
    TopTools_ListOfShape args;
    args.Append(rep_of(body).shape);
    op.SetArguments(args);
    op.SetTools(cuts);
    op.SetRunParallel(Standard_False);
    op.Build(poll.Start());
    poll.raise_if_broken();
    if (!op.IsDone() || op.HasErrors()) raise_geometry_error(0);
    result = op.Shape();
    history = op.History();
    if (result.IsNull() || !BRepCheck_Analyzer(result).IsValid()) raise_geometry_error(0);
  });
  // Taken before sync_bodies rebinds the graph, and sorted for the binary search in take; an edge
  // already in this list is not reported as made.
  std::vector<EDGE*> before = rep_of(body).edges;
  std::sort(before.begin(), before.end());
  sync_bodies(body, {body}, result, history);
  if (!made) return;
  const BODY_REP& rep = rep_of(body);
  auto take = [&](const TopoDS_Shape& s) {
    // The index starts at 1, and 0 means that the shape is not among the body's edges.
    int j = rep.edge_map.FindIndex(s);
    EDGE* e = j ? rep.edges[j - 1] : nullptr;
    if (e && !std::binary_search(before.begin(), before.end(), e)) made->add(e);
  };
  for (TopTools_ListIteratorOfListOfShape it(cuts); it.More(); it.Next()) {
    // The splitter may have replaced a cut edge. One split into two pieces is looked up by both
    // pieces, and one without modifications by itself.
    const TopTools_ListOfShape& mods = history.IsNull() ? TopTools_ListOfShape() : history->Modified(it.Value());
    if (mods.IsEmpty()) take(it.Value());
    for (TopTools_ListIteratorOfListOfShape m(mods); m.More(); m.Next()) take(m.Value());
  }
}
}  // namespace

outcome QVR_BOOLEAN::do_imprint(BODY* tool, BODY* blank, bool split_tool, bool split_blank, bool keep_tool,
                                ENTITY_LIST& edges, void*) {
  return api_call("do_imprint", bb_normal, [&] {
    check_operands(tool, blank);
    if (split_tool || split_blank) raise_topology_error(7);  // separating the pieces is not built
    Handle(interrupt_poll) poll = new interrupt_poll;
    fold_body_transform(blank);
    // A tool that is kept is not altered: model_shape supplies its shape for the section without
    // folding the body's transform.
    if (!keep_tool) fold_body_transform(tool);
    TopTools_ListOfShape cuts = section_edges(rep_of(blank).shape, model_shape(tool), *poll);
    // Bodies that do not meet are no error; the call succeeds and edges stays as it was.
    if (cuts.IsEmpty()) return;
    ENTITY_LIST made;
    imprint_edges_on(blank, cuts, *poll, &made);
    if (!keep_tool) imprint_edges_on(tool, cuts, *poll, nullptr);
    // Added once both imprints have succeeded, and made up of the blank's new edges alone.
    edges.add(made);
  });
}

// The tool comes first in these three, so api_subtract(hole, block) leaves the block with the hole
// cut out and loses hole.
outcome api_unite(BODY* tool, BODY* blank) { return QVR_BOOLEAN().do_full_boolean(tool, blank, UNION); }
outcome api_intersect(BODY* tool, BODY* blank) { return QVR_BOOLEAN().do_full_boolean(tool, blank, INTERSECTION); }
outcome api_subtract(BODY* tool, BODY* blank) { return QVR_BOOLEAN().do_full_boolean(tool, blank, SUBTRACTION); }

outcome api_unite_wires(BODY* tool, BODY* blank) {
  return api_call("api_unite_wires", bb_normal, [&] {
    // Comes first because the next line already dereferences both bodies. run_boolean is called
    // directly, so the work runs under this function's own name and not as api_unite.
    check_operands(tool, blank);
    if (tool->lump() || blank->lump() || !tool->wire() || !blank->wire()) raise_topology_error(4);
    run_boolean<BRepAlgoAPI_Fuse>(tool, blank);
  });
}
