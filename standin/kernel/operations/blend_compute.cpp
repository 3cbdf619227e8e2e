// Rounds and chamfers of a body's edges over OCCT's fillet and chamfer
// builders, bound back to the body or made into a new one.
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>

#include <optional>

#include "standin/kernel/operations/blend_ops.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/interrupt_poll.h"

namespace {
// A sub-shape of the input after the first step: itself, or what it became.
template <class Op>
TopoDS_Shape after(Op& op, const TopoDS_Shape& s) {
  if (op.IsDeleted(s)) raise_geometry_error(0);
  // An empty list means the operation left the sub-shape as it was; otherwise its first image
  // stands for it.
  const TopTools_ListOfShape& m = op.Modified(s);
  return m.IsEmpty() ? s : m.First();
}

// The faces the operation made from the edges and vertices of from, each once.
template <class Op>
void collect_generated(Op& op, const TopoDS_Shape& from, TopTools_ListOfShape& faces) {
  // The explorer meets a shared edge once per face using it, so the map keeps its generated faces
  // from being listed again.
  TopTools_MapOfShape seen;
  for (TopAbs_ShapeEnum kind : {TopAbs_EDGE, TopAbs_VERTEX})
    for (TopExp_Explorer x(from, kind); x.More(); x.Next())
      for (const TopoDS_Shape& g : op.Generated(x.Current()))
        if (g.ShapeType() == TopAbs_FACE && seen.Add(g)) faces.Append(g);
}

template <class Op>
void build(Op& op, interrupt_poll& poll) {
  op.Build(poll.Start());
  // Checked before IsDone so that an interrupted build is reported as an interrupt, not as a
  // geometry failure.
  poll.raise_if_broken();
  if (!op.IsDone()) raise_geometry_error(0);
}
}  // namespace

// Walks the partners for a FORWARD coedge that lies in a loop, and falls back to the first
// coedge's face. The result is null when the edge has no coedge, or when neither search finds a
// loop, as on a wire edge.
FACE* forward_face(const EDGE* edge) {
  COEDGE* first = edge->coedge();
  for (COEDGE* c = first; c; c = c->partner()) {
    if (c->sense() == FORWARD && c->loop()) return c->loop()->face();
    if (c->partner() == first) break;
  }
  return first && first->loop() ? first->loop()->face() : nullptr;
}

// Works on shapes only and leaves the body alone; apply_blends or blended_copy uses the result.
// Rounds come first and chamfers are cut on the rounded shape.
blend_result compute_blends(const BODY* body, const blend_plan& plan) {
  blend_result out;
  const TopoDS_Shape& shape = rep_of(body).shape;
  out.shape = shape;
  TopTools_ListOfShape args;
  args.Append(shape);
  occt_guard([&] {
    Handle(interrupt_poll) poll = new interrupt_poll("blend");
    TopoDS_Shape current = shape;
    // Declared outside the rounds block because the chamfers still ask it what their edges and
    // faces became.
    std::optional<BRepFilletAPI_MakeFillet> fillet;
    if (!plan.rounds.empty()) {
      fillet.emplace(current);
      for (const auto& r : plan.rounds) {
        acis_check_interrupt("blend");
        fillet->Add(r.radius, bound_shape(r.edge));
      }
      build(*fillet, *poll);
      out.history = new BRepTools_History(args, *fillet);
      // Must run before current moves on, as Generated is asked about sub-shapes of the
      // operation's input.
      collect_generated(*fillet, current, out.faces);
      current = fillet->Shape();
    }
    if (!plan.chamfers.empty()) {
      BRepFilletAPI_MakeChamfer chamfer(current);
      for (const auto& c : plan.chamfers) {
        acis_check_interrupt("blend");
        // The chamfer builder measures its first distance on the face it is given, so this choice
        // decides which side gets c.left.
        FACE* face = forward_face(c.edge);
        if (!face) raise_geometry_error(0);
        TopoDS_Shape e = bound_shape(c.edge), f = bound_shape(face);
        // The plan's edges and faces are bound to the original shape; after rounding, the chamfer
        // builder needs their images in the new one.
        if (fillet) {
          e = after(*fillet, e);
          f = after(*fillet, f);
        }
        chamfer.Add(c.left, c.right, TopoDS::Edge(e), TopoDS::Face(f));
      }
      build(chamfer, *poll);
      TopTools_ListOfShape chamfer_args;
      chamfer_args.Append(current);
      if (out.history.IsNull())
        out.history = new BRepTools_History(chamfer_args, chamfer);
      else
        out.history->Merge(chamfer_args, chamfer);
      collect_generated(chamfer, current, out.faces);
      current = chamfer.Shape();
    }
    if (!BRepCheck_Analyzer(current).IsValid()) raise_geometry_error(1);
    out.shape = current;
  });
  return out;
}

namespace {
// The deletion bulletin of a blended edge; the body's change undoes and
// frees the edge itself.
struct deletion_note : bulletin_change {
  void rollback() override {}
};
}  // namespace

void apply_blends(BODY* body, const blend_plan& plan, const blend_result& result) {
  // Comes before the notes, which test whether each planned edge was lost in this step.
  sync_bodies(body, {body}, result.shape, result.history);
  auto note = [&](EDGE* e) {
    if (e->is_lost() && bulletin_log::open()) bulletin_log::add(e, nullptr, new deletion_note);
  };
  for (const auto& r : plan.rounds) note(r.edge);
  for (const auto& c : plan.chamfers) note(c.edge);
}

BODY* blended_copy(const BODY* body, const blend_result& result) {
  BODY* copy = make_body(result.shape, false);
  // The result shape is in the body's own space, so the copy needs the same transform, held in a
  // TRANSFORM of its own.
  if (TRANSFORM* t = body->transform()) body_builder::set_transform(copy, new TRANSFORM(t->transform()));
  return copy;
}
