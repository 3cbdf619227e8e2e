// The edge blend interface object: rounds and sided chamfers set edge by
// edge, computed on its body or previewed on a copy.
#include "standin/kernel/operations/blend_ops.h"
#include "standin/kernel/model/body_rep.h"
#include "kernel/blends.h"

// Collects blend requests for one body and carries them out together. The set calls check their
// input and append to requests_ without touching the body; compute and preview turn that list into
// a plan at the time they are called. compute changes the body in place, clears the requests on
// success and then tells the callback, while preview builds a new body and leaves the requests as
// they are.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
// The list's edges, refused unless each is an edge of the body.
std::vector<EDGE*> body_edges(const ENTITY_LIST& edges, const BODY* body) {
  std::vector<EDGE*> out;
  for (int i = 0; i < edges.count(); ++i) {
    ENTITY* e = edges[i];
    if (!e) raise_api_error(1);
    if (!is_EDGE(e) || static_cast<EDGE*>(e)->owning_body() != body) raise_api_error(2);
    out.push_back(static_cast<EDGE*>(e));
  }
  return out;
}

bool positive(double d) { return d > 0 && std::isfinite(d); }

// The requests as a plan (a later request for an edge replaces an earlier one).
blend_plan plan_of(const QVR_edge_blend& blend) {
  blend_plan plan;
  const QVR_edge_blend::request* r = blend.requests();
  for (int i = 0; i < blend.request_count(); ++i) {
    bool later = false;
    // With requests for edge A, edge B and A again, the first is passed over because k = 2 names
    // the same edge, and the plan keeps B and the second A.
    for (int k = i + 1; k < blend.request_count(); ++k) later = later || r[k].edge == r[i].edge;
    // An edge lost or moved to another body since its request is dropped without an error.
    if (later || r[i].edge->is_lost() || r[i].edge->owning_body() != blend.body()) continue;
    if (r[i].round)
      plan.rounds.push_back({r[i].edge, r[i].first});
    else
      plan.chamfers.push_back({r[i].edge, r[i].first, r[i].second});
  }
  return plan;
}
}  // namespace

// The body is not owned. A null one is accepted here and refused by the set calls, compute and
// preview.
QVR_edge_blend::QVR_edge_blend(BODY* body) : body_(body) { note_call("QVR_edge_blend::QVR_edge_blend"); }

QVR_edge_blend::~QVR_edge_blend() = default;

outcome QVR_edge_blend::reset() {
  return api_call("QVR_edge_blend::reset", bb_none, [&] { requests_.clear(); });
}

outcome QVR_edge_blend::set_const_blends(const ENTITY_LIST& edges, double radius, bool, double) {
  return api_call("QVR_edge_blend::set_const_blends", bb_none, [&] {
    if (!body_) raise_api_error(1);
    if (!positive(radius)) raise_api_error(2);
    for (EDGE* e : body_edges(edges, body_)) requests_.push_back({e, true, radius, 0.0});
  });
}

outcome QVR_edge_blend::set_sided_chamfer(const ENTITY_LIST& edges, double first, double second, FACE*& face1,
                                          FACE*& face2) {
  return api_call("QVR_edge_blend::set_sided_chamfer", bb_none, [&] {
    if (!body_) raise_api_error(1);
    if (!positive(first) || !positive(second)) raise_api_error(2);
    for (EDGE* e : body_edges(edges, body_)) {
      requests_.push_back({e, false, first, second});
      // A further edge overwrites the two faces, so after several edges they belong to the last
      // one; an empty list leaves them as passed in.
      face1 = forward_face(e);
      face2 = nullptr;
      for (COEDGE* c = e->coedge(); c && !face2; c = c->partner()) {
        if (c->loop() && c->loop()->face() != face1) face2 = c->loop()->face();
        // The partner ring closes on itself; without this stop an edge with the same face on both
        // sides would loop for ever.
        if (c->partner() == e->coedge()) break;
      }
    }
  });
}

outcome QVR_edge_blend::compute(blend_callback_object* callback, bool, compute_order, ENTITY_LIST* faces) {
  if (!body_) return outcome(get_kernel_api_errmod().message_code(1));
  // Made outside the api_call because blend_failed needs the number of planned blends after a
  // failure.
  blend_plan plan = plan_of(*this);
  ENTITY_LIST made;
  outcome result = api_call("QVR_edge_blend::compute", bb_normal, [&] {
    // An empty plan counts as success, and the callback then gets an empty list.
    if (plan.empty()) return;
    fold_body_transform(body_);
    blend_result r = compute_blends(body_, plan);
    apply_blends(body_, plan, r);
    for (const TopoDS_Shape& f : r.faces) {
      const graph_state& g = rep_of(body_);
      // A blend face may have been changed by a later step: look it up.
      int slot = g.face_map.FindIndex(f);
      // Map indices start at 1 and 0 means not found, so index 1 is faces[0].
      if (slot > 0 && g.faces[slot - 1]) made.add(g.faces[slot - 1]);
    }
  });
  if (result.ok()) {
    // A failed compute keeps its requests, and the next one tries them again unless they are reset
    // or replaced.
    requests_.clear();
    if (faces) faces->add(made);
    if (callback) callback->blends_made(made);
  } else if (callback) {
    callback->blend_failed(result, static_cast<int>(plan.rounds.size() + plan.chamfers.size()));
  }
  return result;
}

outcome QVR_edge_blend::preview(BODY*& result, bool) const {
  return api_call("QVR_edge_blend::preview", bb_normal, [&] {
    if (!body_) raise_api_error(1);
    blend_plan plan = plan_of(*this);
    // Unlike in compute, an empty plan is an error, since there would be no blended copy to hand
    // back.
    if (plan.empty()) raise_api_error(2);
    result = blended_copy(body_, compute_blends(body_, plan));
  });
}
