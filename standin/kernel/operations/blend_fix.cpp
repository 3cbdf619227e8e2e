// Carrying out implicit blend marks: on the body in place, or through a
// blend sheet and its boundary wire.
#include <BRep_Builder.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>

#include "standin/kernel/operations/blend_ops.h"
#include "standin/kernel/model/body_rep.h"
#include "kernel/blends.h"

// Turns implicit blend marks into real blends. plan_of reads the marks of the listed entities into
// a blend_plan, compute_blends works it out, and then either fix binds the result to the body in
// place or api_make_blend_sheet makes a separate sheet body of the blend faces. The stepwise route
// makes the sheet, then its boundary wire, and ends with api_complete_blends, which computes the
// blends again from the marks on the body and consumes the two helper bodies. Making the sheet
// takes no marks off, so the completion can still read them.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
ATTRIB* blend_mark(const ENTITY* e) { return find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE); }

[[noreturn]] void unsupported() { raise_topology_error(7); }

// The marks of the entities (all of one body) as a plan; the vertex blends
// that the rounds' corners make are listed in corners.
struct marked {
  BODY* body = nullptr;
  blend_plan plan;
  std::vector<VERTEX*> corners;
};

// Refuses the whole list at the first bad entry: null gives API error 1; an entity of the wrong
// kind, without a body, of a second body or without a mark gives error 2. An empty list passes
// with a null body and an empty plan, which the callers test for.
marked plan_of(const std::vector<ENTITY*>& entities) {
  marked m;
  std::vector<VERTEX*> vblends;
  for (ENTITY* e : entities) {
    if (!e) raise_api_error(1);
    if (!is_EDGE(e) && !is_VERTEX(e)) raise_api_error(2);
    BODY* b = static_cast<TOPOLOGY*>(e)->owning_body();
    if (!b || (m.body && b != m.body)) raise_api_error(2);
    m.body = b;
    ATTRIB* a = blend_mark(e);
    if (!a) raise_api_error(2);
    // ATTRIB is level 1 and the mark types follow from level 2, so the constant edge marks sit at
    // level 5 and the vertex mark at level 4. Asked for level 5, a vertex mark answers -1 and goes
    // on to the third test.
    if (a->identity(5) == ATTRIB_CONST_ROUND_TYPE) {
      auto* r = static_cast<ATTRIB_CONST_ROUND*>(a);
      if (r->start_setback() != 0 || r->end_setback() != 0) unsupported();
      m.plan.rounds.push_back({static_cast<EDGE*>(e), r->radius()});
    } else if (a->identity(5) == ATTRIB_CONST_CHAMFER_TYPE) {
      auto* c = static_cast<ATTRIB_CONST_CHAMFER*>(a);
      m.plan.chamfers.push_back({static_cast<EDGE*>(e), c->left_range(), c->right_range()});
    } else if (a->identity(4) == ATTRIB_VBLEND_TYPE && is_VERTEX(e)) {
      // Held back until the loop ends, since a vertex may be listed before the edges whose rounds
      // it needs.
      vblends.push_back(static_cast<VERTEX*>(e));
    } else {
      raise_api_error(2);
    }
  }
  // A vertex blend is the corner the fillet builds where every edge at the
  // vertex is rounded; OCCT makes no other.
  for (VERTEX* v : vblends) {
    bool all_rounded = true;
    int count = 0;
    for (EDGE* e : rep_of(m.body).edges)
      if (e && (e->start() == v || e->end() == v)) {
        ++count;
        all_rounded = all_rounded && std::any_of(m.plan.rounds.begin(), m.plan.rounds.end(),
                                                 [&](const blend_plan::round& r) { return r.edge == e; });
      }
    // Three edges at the vertex with two of them rounded in this plan are refused, and so is a
    // vertex with a single edge.
    if (!all_rounded || count < 2) unsupported();
    m.corners.push_back(v);
  }
  return m;
}

std::vector<ENTITY*> entries(const ENTITY_LIST& list) {
  std::vector<ENTITY*> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list[i]);
  return out;
}

// The marked edges and vertices of a body, in graph order.
std::vector<ENTITY*> marked_entities(const BODY* body) {
  std::vector<ENTITY*> out;
  for (EDGE* e : rep_of(body).edges)
    if (e && blend_mark(e)) out.push_back(e);
  for (VERTEX* v : rep_of(body).vertices)
    if (v && blend_mark(v)) out.push_back(v);
  return out;
}

void fix(const std::vector<ENTITY*>& entities) {
  marked m = plan_of(entities);
  if (!m.body || m.plan.empty()) return;
  // Folding comes before compute_blends because the result's history starts from the shape the
  // body has at that moment.
  fold_body_transform(m.body);
  blend_result result = compute_blends(m.body, m.plan);
  // The corners' marks go with the fix; the edges' go with their edges.
  for (VERTEX* v : m.corners)
    while (ATTRIB* a = blend_mark(v)) a->lose();
  apply_blends(m.body, m.plan, result);
}
}  // namespace

outcome api_fix_blends(const ENTITY_LIST& entities) {
  return api_call("api_fix_blends", bb_normal, [&] { fix(entries(entities)); });
}

outcome api_make_blend_sheet(const ENTITY_LIST& entities, BODY*& sheet) {
  return api_call("api_make_blend_sheet", bb_normal, [&] {
    marked m = plan_of(entries(entities));
    if (!m.body || m.plan.empty()) raise_api_error(2);
    blend_result result = compute_blends(m.body, m.plan);
    // One shell holds the blend faces, so an edge that two of them share is not a free bound when
    // api_make_blend_wire looks for the outline.
    TopoDS_Shape faces = occt_guard([&] {
      BRep_Builder b;
      TopoDS_Shell shell;
      b.MakeShell(shell);
      for (const TopoDS_Shape& f : result.faces) b.Add(shell, f);
      return TopoDS_Shape(shell);
    });
    sheet = make_body(faces, false);
    // The transform is not folded on this route, so the faces are in body coordinates and the
    // sheet needs a TRANSFORM of its own with the same value.
    if (TRANSFORM* t = m.body->transform()) body_builder::set_transform(sheet, new TRANSFORM(t->transform()));
  });
}

outcome api_make_blend_wire(BODY* sheet, BODY* body, BODY*& wire) {
  return api_call("api_make_blend_wire", bb_normal, [&] {
    if (!sheet || !body) raise_api_error(1);
    if (!is_BODY(sheet) || !is_BODY(body)) raise_api_error(3);
    TopoDS_Shape wires = occt_guard([&] {
      ShapeAnalysis_FreeBounds bounds(rep_of(sheet).shape);
      TopoDS_Compound closed = bounds.GetClosedWires(), open = bounds.GetOpenWires();
      BRep_Builder b;
      TopoDS_Compound all;
      b.MakeCompound(all);
      for (TopExp_Explorer x(closed, TopAbs_WIRE); x.More(); x.Next()) b.Add(all, x.Current());
      for (TopExp_Explorer x(open, TopAbs_WIRE); x.More(); x.Next()) b.Add(all, x.Current());
      return TopoDS_Shape(all);
    });
    // A sheet without free bounds, such as a closed shell, has no outline to return.
    if (!TopExp_Explorer(wires, TopAbs_EDGE).More()) raise_geometry_error(0);
    wire = make_body(wires, false);
    if (TRANSFORM* t = sheet->transform()) body_builder::set_transform(wire, new TRANSFORM(t->transform()));
  });
}

outcome api_complete_blends(BODY* wire, BODY* sheet, BODY* body) {
  return api_call("api_complete_blends", bb_normal, [&] {
    if (!wire || !sheet || !body) raise_api_error(1);
    if (!is_BODY(wire) || !is_BODY(sheet) || !is_BODY(body)) raise_api_error(3);
    // The blends come from the marks found on the body, not from the sheet or the wire. A fix that
    // raises leaves before those two are lost.
    fix(marked_entities(body));
    wire->lose();
    sheet->lose();
  });
}
