// The tweak of faces, edges and vertices over the face moves of
// local_ops.cpp and the planar rebuild.
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/operations/face_rebuild.h"
#include "kernel/api.h"
#include "kernel/tweak.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/operations/testing_tweak.h"

// Collects rigid motions for faces, edges and vertices of one body, then applies them in a single
// step. Each add checks its entity and appends an entry, and the first accepted entry fixes the
// body that later ones must share. The compute step sorts the entries into face motions and target
// points for corners, an edge counting as its two ends, and hands both to move_faces_and_corners.
// The indices of the latest compute stay in a file-wide record that the test accessor reads.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
std::vector<int> g_last_indices;

bool has_faces(const BODY* body) { return body && body->lump() && body->lump()->shell() && body->lump()->shell()->face(); }
}  // namespace

namespace standin::kernel::test {
std::vector<int> last_tweak_indices() { return g_last_indices; }
}  // namespace standin::kernel::test

// Scans the vertex's edges for one without a curve whose coedge lies on a conical face. A cylinder
// is also held as a CONE, so the cylinder() test keeps it out.
bool cone_apex(const VERTEX* vertex) {
  if (!vertex || !vertex->owning_body()) return false;
  for (int i = 0;; ++i) {
    EDGE* e = vertex->edge(i);
    if (!e) return false;
    if (e->geometry()) continue;
    COEDGE* c = e->coedge();
    FACE* f = c && c->loop() ? c->loop()->face() : nullptr;
    SURFACE* s = f ? f->geometry() : nullptr;
    if (s && is_CONE(s) && !static_cast<CONE*>(s)->cylinder()) return true;
  }
}

QVR_TWEAK::QVR_TWEAK(bool, bool) {}

bool QVR_TWEAK::can_be_tweaked(const ENTITY* entity) {
  if (!entity || !(is_FACE(entity) || is_EDGE(entity) || is_VERTEX(entity))) return false;
  const BODY* body = static_cast<const TOPOLOGY*>(entity)->owning_body();
  if (is_FACE(entity)) return body && static_cast<const FACE*>(entity)->geometry();
  // Edges and vertices need a body with faces, so those of a pure wire body are refused.
  if (is_EDGE(entity)) return body && has_faces(body) && static_cast<const EDGE*>(entity)->geometry();
  if (is_VERTEX(entity)) return body && has_faces(body);
  return false;
}

outcome QVR_TWEAK::add(ENTITY* entity, const transf& t, int index) {
  return api_call("QVR_TWEAK::add", bb_none, [&] {
    if (!entity) raise_api_error(1);
    if (!can_be_tweaked(entity)) raise_api_error(2);
    BODY* body = static_cast<TOPOLOGY*>(entity)->owning_body();
    if (body_ && body != body_) raise_api_error(2);
    body_ = body;
    entries_.push_back({entity, t, index});
  });
}

outcome QVR_TWEAK::add_face(FACE* face, const transf& t, bool, int index, bool, bool* added) {
  // A null face goes through to add, which reports error 1 for it; an entity of the wrong type
  // gets error 2.
  outcome r = is_FACE(face) || !face ? add(face, t, index) : outcome(get_kernel_api_errmod().message_code(2));
  if (added) *added = r.ok();
  return r;
}
outcome QVR_TWEAK::add_edge(EDGE* edge, const transf& t, bool, int index) {
  return is_EDGE(edge) || !edge ? add(edge, t, index) : outcome(get_kernel_api_errmod().message_code(2));
}
outcome QVR_TWEAK::add_vertex(VERTEX* vertex, const transf& t, int index) {
  return is_VERTEX(vertex) || !vertex ? add(vertex, t, index) : outcome(get_kernel_api_errmod().message_code(2));
}

std::vector<int> QVR_TWEAK::indices() const {
  std::vector<int> out;
  for (const entry& e : entries_) out.push_back(e.index);
  return out;
}

outcome QVR_TWEAK::compute(bool, outcome* detail) {
  // Recorded ahead of the guarded call, so a compute that fails still leaves its indices behind.
  g_last_indices = indices();
  outcome result = api_call("QVR_TWEAK::compute", bb_normal, [&] {
    if (entries_.empty() || !body_) raise_api_error(2);
    // Must run before any corner is read, because the targets below are computed from the
    // coordinates as they stand afterwards.
    fold_body_transform(body_);
    const BODY_REP& r = rep_of(body_);
    std::vector<std::pair<FACE*, transf>> faces;
    face_moves moves;
    moves.triangulate = triangulate_;
    auto move_corner = [&](VERTEX* v, const transf& t) {
      if (!v) return;
      int slot = body_builder::slot_of(v);
      gp_Pnt now = to_occ(v->geometry()->coords() * t);
      auto [it, fresh] = moves.points.emplace(slot, now);
      // The first target for a corner is kept and later ones must agree with it. Two edges sharing
      // a corner may both move it by 5 along z, but 5 from one and 6 from the other is an error.
      if (!fresh && it->second.Distance(now) > get_resabs()) raise_topology_error(7);  // two places at once
    };
    for (const entry& e : entries_) {
      acis_check_interrupt("tweak");
      // An entity accepted by add may have been lost since then.
      if (e.entity->is_lost()) raise_api_error(2);
      if (is_FACE(e.entity)) {
        faces.emplace_back(static_cast<FACE*>(e.entity), e.motion);
      } else if (is_EDGE(e.entity)) {
        move_corner(static_cast<EDGE*>(e.entity)->start(), e.motion);
        move_corner(static_cast<EDGE*>(e.entity)->end(), e.motion);
      } else {
        move_corner(static_cast<VERTEX*>(e.entity), e.motion);
      }
    }
    (void)r;
    move_faces_and_corners(body_, faces, moves);
  });
  if (detail) *detail = result;
  return result;
}
