// Boxes, shell and loop types and the kernel check of kernel entities.
#include "topowalk/kernelside/acis_entity_queries.h"

#include <cmath>
#include <cstdio>

#include "host/geboundblock3d.h"
#include "kernel/api.h"
#include "kernel/checks.h"
#include "kernel/construct.h"
#include "kernel/entity_boxes.h"
#include "kernel/frame.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"

namespace topowalk {

namespace {

constexpr int kNoBox = 5;
constexpr int kNotApplicable = 3013;

// Equal bounds pass, so a flat face or a single point still has a box. The default AcisBox, with
// low 1 above high 0, fails, which is how a box that was never filled is noticed.
bool goodRange(double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi) && lo <= hi; }

}  // namespace

int acisEntityBox(ENTITY* entity, AcisBox& out) {
  if (entity == nullptr) return kNoFirstElement;
  int status = 0;
  outcome r = kernel_frame(bb_trial, [&] {
    box b;
    switch (acisEntityKind(entity)) {
      case kKindBody: b = get_body_box(static_cast<BODY*>(entity)); break;
      case kKindLump: b = get_lump_box(static_cast<LUMP*>(entity)); break;
      case kKindShell: b = get_shell_box(static_cast<SHELL*>(entity)); break;
      case kKindFace: b = get_face_box(static_cast<FACE*>(entity)); break;
      case kKindLoop: b = get_loop_box(static_cast<LOOP*>(entity)); break;
      case kKindEdge: b = get_edge_box(static_cast<EDGE*>(entity)); break;
      case kKindVertex: {
        VERTEX* v = static_cast<VERTEX*>(entity);
        if (v->geometry() == nullptr) {
          // The return leaves only the lambda, so the reason travels out in status and is examined
          // after the kernel's outcome.
          status = kNoBox;
          return;
        }
        position p = v->geometry()->coords();
        // The point's coordinates are carried into model space by hand here; low and high then
        // coincide, giving a box of zero size.
        if (const transf* t = acisModelTransf(v)) p *= *t;
        b = box(p, p);
        break;
      }
      default: status = kNotApplicable; return;
    }
    // Nothing is written for an empty box. The range test below then yields kNoBox, which relies
    // on out arriving with its default, inverted ranges, as acisBoundBlock passes it.
    if (b.empty()) return;
    out = {b.low().x(), b.high().x(), b.low().y(), b.high().y(), b.low().z(), b.high().z()};
  });
  // A failed kernel call takes precedence, because status and out mean nothing after it.
  if (!r.ok()) return r.error_number();
  if (status != 0) return status;
  if (!goodRange(out.xlo, out.xhi) || !goodRange(out.ylo, out.yhi) || !goodRange(out.zlo, out.zhi)) return kNoBox;
  return 0;
}

int acisBoundBlock(ENTITY* entity, OvGeBoundBlock3d& block) {
  if (entity == nullptr) return kNoFirstElement;
  AcisBox b;
  // A failure returns before block is set, so the caller's block keeps its old value.
  if (int status = acisEntityBox(entity, b); status != 0) return status;
  block.set(OvGePoint3d(b.xlo, b.ylo, b.zlo), OvGePoint3d(b.xhi, b.yhi, b.zhi));
  return 0;
}

int acisShellType(SHELL* shell) {
  if (shell == nullptr || acisEntityKind(shell) != kKindShell) return kShellUndetermined;
  // The lump's shells counted from the given one round to it again.
  AcisComplexShellTraverser shells;
  shells.setRoot(shell->lump());
  // When the walk starting at this shell counts just one, the lump has no other shell and this one
  // must be its outside, so the kernel need not be asked. With two or more the kernel decides.
  if (shells.seek(shell) == 1) {
    int count = 0;
    while (!shells.done()) {
      ++count;
      shells.next();
    }
    if (count == 1) return kShellExterior;
  }
  // Starts at a value that is neither answer, so that a call which succeeds without setting it
  // ends as undetermined.
  int external = -1;
  outcome r = kernel_frame(bb_trial, [&] { return api_shell_external(shell, external); });
  if (!r.ok()) return kShellUndetermined;
  if (external == 1) return kShellExterior;
  if (external == 0) return kShellInterior;
  return kShellUndetermined;
}

// Classifies the loop through the kernel inside a trial block; a null pointer, an entity of
// another kind and an unlisted class all give 0.
int acisLoopType(LOOP* loop) {
  if (loop == nullptr || acisEntityKind(loop) != kKindLoop) return 0;
  int type = 0;
  kernel_frame(bb_trial, [&] {
    switch (classify_loop_box(loop)) {
      case loop_periphery: type = 1; break;
      case loop_hole: type = 2; break;
      case loop_u_separation: {
        SURFACE* s = loop->face() != nullptr ? loop->face()->geometry() : nullptr;
        // A loop that separates in u gets type 3 only on a face whose surface is a cone type; on
        // other surfaces, or without a face or surface, it stays 0.
        type = s != nullptr && s->identity(2) == CONE_TYPE ? 3 : 0;
        break;
      }
      default: type = 0;
    }
  });
  return type;
}

int acisCheckEntity(ENTITY* entity) {
  if (entity == nullptr) return 0;
  ENTITY_LIST problems;
  // The kernel writes its findings to standard output as well as to the list.
  outcome r = api_check_entity(entity, problems, stdout, 1);
  // Success needs both a completed call and an empty problem list, so 0 can mean a faulty entity,
  // a check that could not run or a null entity.
  return r.ok() && problems.iteration_count() == 0 ? 1 : 0;
}

}  // namespace topowalk
