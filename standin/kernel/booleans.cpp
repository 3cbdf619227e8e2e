// Booleans of two bodies: the result replaces the blank, the tool is lost.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <Message_ProgressIndicator.hxx>
#include <TopTools_ListOfShape.hxx>
#include <optional>

#include "body_rep.h"
#include "kernel/api.h"
#include "occt_util.h"

void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
// Polls the kernel's interrupt checker while OCCT works; a kernel error it
// raises stops the operation and is raised again once OCCT has returned.
class interrupt_poll : public Message_ProgressIndicator {
 public:
  // Once an error is kept, the checker is not called again and each later poll asks OCCT to stop,
  // so the first error is the one reported.
  Standard_Boolean UserBreak() override {
    if (raised_) return Standard_True;
    try {
      acis_check_interrupt("boolean");
    } catch (const acis_exception& e) {
      raised_.emplace(e);
      return Standard_True;
    }
    return Standard_False;
  }
  // The base class requires this method; no progress is displayed.
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
  void raise_if_broken() const {
    if (raised_) throw *raised_;
  }

 private:
  std::optional<acis_exception> raised_;
};

// Null is tested before the type. One body cannot play both parts, because the tool is lost at the
// end while the blank carries the result.
void check_operands(BODY* tool, BODY* blank) {
  if (!tool || !blank) raise_api_error(1);
  if (!is_BODY(tool) || !is_BODY(blank) || tool == blank) raise_api_error(3);
}

// Runs one OCCT boolean on the two bodies and binds the result to blank.
template <class Op>
void run_boolean(BODY* tool, BODY* blank) {
  check_operands(tool, blank);
  // Folding has to come before the shapes are read below, since OCCT sees only the shapes it is
  // handed.
  fold_body_transform(tool);
  fold_body_transform(blank);
  Handle(interrupt_poll) poll = new interrupt_poll;
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  occt_guard([&] {
    Op op;
    TopTools_ListOfShape args, tools;
    args.Append(rep_of(blank).shape);
    // The roles matter for a cut, which takes the tool away from the argument: the result is blank
    // minus tool.
    tools.Append(rep_of(tool).shape);
    op.SetArguments(args);
    op.SetTools(tools);
    // Running on one thread keeps the polls, and with them the interrupt checker, on the calling
    // thread.
    op.SetRunParallel(Standard_False);
    op.Build(poll->Start());
    // The interrupt is looked at first; a stopped build would otherwise be reported as a geometry
    // error.
    poll->raise_if_broken();
    if (!op.IsDone() || op.HasErrors()) raise_geometry_error(0);
    result = op.Shape();
    history = op.History();
  });
  // Reached only when OCCT has succeeded, so a failed operation neither rebinds the blank nor
  // loses the tool. The tool is lost last because the synchronisation still works with both
  // bodies.
  sync_bodies(blank, {blank, tool}, result, history);
  tool->lose();
}
}  // namespace

outcome QVR_BOOLEAN::do_full_boolean(BODY* tool, BODY* blank, int type, void*) {
  switch (type) {
    case UNION:
      return api_call("api_unite", bb_normal, [&] { run_boolean<BRepAlgoAPI_Fuse>(tool, blank); });
    case INTERSECTION:
      return api_call("api_intersect", bb_normal, [&] { run_boolean<BRepAlgoAPI_Common>(tool, blank); });
    case SUBTRACTION:
      return api_call("api_subtract", bb_normal, [&] { run_boolean<BRepAlgoAPI_Cut>(tool, blank); });
  }
  // An unknown type gives an error outcome directly, and neither body is touched.
  return outcome(get_kernel_api_errmod().message_code(2));
}

outcome QVR_BOOLEAN::do_imprint(BODY* tool, BODY* blank, bool, bool, bool, ENTITY_LIST&, void*) {
  return api_call("do_imprint", bb_normal, [&] {
    // Operands are checked first, so null or unsuitable bodies get their own error.
    check_operands(tool, blank);
    raise_topology_error(7);  // imprinting is not built yet
  });
}

outcome api_unite(BODY* tool, BODY* blank) { return QVR_BOOLEAN().do_full_boolean(tool, blank, UNION); }
outcome api_intersect(BODY* tool, BODY* blank) { return QVR_BOOLEAN().do_full_boolean(tool, blank, INTERSECTION); }
outcome api_subtract(BODY* tool, BODY* blank) { return QVR_BOOLEAN().do_full_boolean(tool, blank, SUBTRACTION); }

outcome api_unite_wires(BODY* tool, BODY* blank) {
  return api_call("api_unite_wires", bb_normal, [&] {
    // This check is repeated inside run_boolean() but is needed here too, because the next line
    // reads through both pointers.
    check_operands(tool, blank);
    // Both bodies must consist of wires alone: a lump in either one, or a missing wire, is refused
    // before anything changes.
    if (tool->lump() || blank->lump() || !tool->wire() || !blank->wire()) raise_topology_error(4);
    run_boolean<BRepAlgoAPI_Fuse>(tool, blank);
  });
}
