// The kernel's blends: smooth chains, marks that follow the fillet's
// history, deletion bulletins, user breaks, fault injection by name and the
// edge blend object's callbacks.
#include <cmath>
#include <functional>
#include <vector>

#include "kernel/blends.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelBlends = KernelTest;

// Exercises the blend functions on small boxes centred on the origin, finding edges by their
// midpoints and checking counts, volumes, marks and bulletins. The round helper sets marks and
// fixes them in one go; tests that look at the state in between call the setters themselves. The
// user-break test shares a global poll counter with its checker function, and the fault test arms
// failures by the name that the function passes to api_call. Each test builds its own body and
// deletes it at the end.
std::vector<EDGE*> edges_of(const BODY* b) {
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  std::vector<EDGE*> out;
  for (int i = 0; i < edges.count(); ++i) out.push_back(static_cast<EDGE*>(edges[i]));
  return out;
}

// Null means that no edge has its midpoint within 1e-6 of p, which the tests also use to show that
// an edge has moved or gone.
EDGE* edge_at(const BODY* b, const position& p) {
  for (EDGE* e : edges_of(b))
    if ((e->mid_pos() - p).len() < 1e-6) return e;
  return nullptr;
}

ATTRIB* mark_of(const ENTITY* e) { return find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE); }

// The same list serves both calls, so the edges fixed are just those marked here. A failure to
// mark is returned before the fix is tried.
outcome round(const std::vector<EDGE*>& edges, double r) {
  ENTITY_LIST list;
  for (EDGE* e : edges) list.add(e);
  outcome set = api_set_const_rounds(list, r, 0, 0, 0, 0, 1, 1, 0, 0);
  if (!set.ok()) return set;
  return api_fix_blends(list);
}

// A global because the checker is a plain function without state of its own; a test sets it to 0
// before installing the checker.
int g_polls = 0;
void break_on_second_poll(const char*) {
  // The first poll passes and the second raises; the test for equality lets later polls pass
  // again.
  if (++g_polls == 2) sys_error(get_baseutil_errorbase_errmod().message_code(12));
}

TEST_F(KernelBlends, ASmoothSequenceRunsFromOneEndAndStopsAtCorners) {
  BODY* b = cuboid(10, 10, 10);
  std::vector<EDGE*> vertical;
  for (double x : {-5.0, 5.0})
    for (double y : {-5.0, 5.0}) vertical.push_back(edge_at(b, position(x, y, 0)));
  ASSERT_TRUE(round(vertical, 1).ok());
  // A round's straight boundary meets no tangent edge: its own chain.
  ENTITY_LIST side;
  // With radius 1 the round about the corner (5,5) meets the side y=5 at x = 5 - 1 = 4. The line
  // runs vertically there, at right angles to the outline edges at its ends.
  EDGE* line = edge_at(b, position(4, 5, 0));  // where a round meets a side
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(api_smooth_edge_seq(line, side).ok());
  EXPECT_EQ(side.count(), 1);
  // The bottom outline: a closed chain of eight starting at the edge given.
  EDGE* bottom = edge_at(b, position(0, -5, -5));
  ENTITY_LIST chain;
  ASSERT_TRUE(api_smooth_edge_seq(bottom, chain).ok());
  // Four straight sides, shortened to run from -4 to 4, and four arcs of the rounds.
  ASSERT_EQ(chain.count(), 8);
  // The forward walk takes the whole loop, so nothing is put before the edge given.
  EXPECT_EQ(chain[0], bottom);
  EXPECT_FALSE(api_smooth_edge_seq(nullptr, chain).ok());
  ENTITY_LIST graph;
  ASSERT_TRUE(api_blend_graph(bottom, graph).ok());
  EXPECT_EQ(graph.count(), 8 + 8);  // the chain and its eight vertices
  api_del_entity(b);
}

TEST_F(KernelBlends, AnOpenChainStartsAtItsEnd) {
  BODY* b = cuboid(10, 10, 10);
  ASSERT_TRUE(round({edge_at(b, position(5, 5, 0))}, 2).ok());
  // The top edges beside the round: line, arc, line, ending at corners.
  ASSERT_EQ(edge_at(b, position(0, 5, 5)), nullptr);  // shortened by the round
  // With radius 2 the edge that ran from x=-5 to 5 now ends at x=3, so its midpoint is (-5 + 3) /
  // 2 = -1.
  EDGE* shortened = edge_at(b, position(-1, 5, 5));
  ASSERT_NE(shortened, nullptr);
  ENTITY_LIST chain;
  ASSERT_TRUE(api_smooth_edge_seq(shortened, chain).ok());
  ASSERT_EQ(chain.count(), 3);
  EDGE* first = static_cast<EDGE*>(chain[0]);
  EDGE* last = static_cast<EDGE*>(chain[2]);
  // Which line comes first depends on the direction of the edge given, so either end is accepted;
  // the arc is in the middle both ways.
  EXPECT_TRUE(first == shortened || last == shortened);
  EXPECT_TRUE(is_ELLIPSE(static_cast<EDGE*>(chain[1])->geometry()));
  api_del_entity(b);
}

TEST_F(KernelBlends, TheFixLeavesDeletionBulletinsAndUndoesOnFailure) {
  BODY* b = cuboid(10, 8, 6);
  EDGE* e = edge_at(b, position(0, 4, 3));
  EDGE* kept = edge_at(b, position(0, -4, -3));
  ASSERT_TRUE(round({e}, 1).ok());
  // Looked up straight after the fix, because find_bulletin searches the current board alone.
  BULLETIN* bulletin = find_bulletin(e);
  ASSERT_NE(bulletin, nullptr);
  EXPECT_EQ(bulletin->type(), DELETE_BULLETIN);
  EXPECT_TRUE(e->is_lost());
  // An edge that the round does not touch gets no bulletin, so the match above is not a matter of
  // chance.
  EXPECT_EQ(find_bulletin(kept), nullptr);
  EXPECT_EQ(find_bulletin(nullptr), nullptr);

  // A user break while the fix works rolls it back, marks and all.
  EDGE* next = edge_at(b, position(0, -4, 3));
  ENTITY_LIST list;
  list.add(next);
  // The mark is set in a call of its own, before the one that breaks. Undoing the fix therefore
  // goes back to a body that still has the mark.
  ASSERT_TRUE(api_set_const_rounds(list, 1, 0, 0, 0, 0, 1, 1, 0, 0).ok());
  double before = volume(b);
  g_polls = 0;
  acis_interrupt_checker previous = set_acis_interrupt_checker(break_on_second_poll);
  outcome broken = api_fix_blends(list);
  // The old checker goes back before the first expectation, so that no later call is broken by
  // this one.
  set_acis_interrupt_checker(previous);
  EXPECT_EQ(broken.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  EXPECT_NEAR(volume(b), before, 1e-9);
  EXPECT_NE(mark_of(next), nullptr);
  EXPECT_FALSE(next->is_lost());
  api_del_entity(b);
}

// The fault stops each call before its work, so the cases can share one body and pass arguments
// that would not do in earnest, such as the same body three times to api_complete_blends.
TEST_F(KernelBlends, EachBlendFunctionTakesAnInjectedFault) {
  BODY* b = cuboid(10, 8, 6);
  EDGE* e = edge_at(b, position(0, 4, 3));
  ENTITY_LIST list;
  list.add(e);
  const int fault = get_kernel_geometry_errmod().message_code(0);
  QVR_edge_blend blend(b);
  FACE *f1 = nullptr, *f2 = nullptr;
  BODY* out = nullptr;
  struct Case {
    const char* name;
    std::function<outcome()> call;
  };
  // The names must match the strings given to api_call, or the armed fault is not met and the case
  // fails.
  const Case cases[] = {
      {"api_smooth_edge_seq", [&] { ENTITY_LIST l; return api_smooth_edge_seq(e, l); }},
      {"api_blend_graph", [&] { ENTITY_LIST l; return api_blend_graph(e, l); }},
      {"api_set_const_rounds", [&] { return api_set_const_rounds(list, 1, 0, 0, 0, 0, 1, 1, 0, 0); }},
      {"api_set_const_chamfers", [&] { return api_set_const_chamfers(list, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0); }},
      {"api_set_vblend", [&] { return api_set_vblend(e->start(), 1, 0, 2, 0); }},
      {"api_set_vblend_autoblend", [&] { return api_set_vblend_autoblend(e->start(), 1, 2, 0); }},
      {"api_delete_blends", [&] { return api_delete_blends(list); }},
      {"api_fix_blends", [&] { return api_fix_blends(list); }},
      {"api_make_blend_sheet", [&] { return api_make_blend_sheet(list, out); }},
      {"api_make_blend_wire", [&] { return api_make_blend_wire(b, b, out); }},
      {"api_complete_blends", [&] { return api_complete_blends(b, b, b); }},
      {"QVR_edge_blend::reset", [&] { return blend.reset(); }},
      {"QVR_edge_blend::set_const_blends", [&] { return blend.set_const_blends(list, 1); }},
      {"QVR_edge_blend::set_sided_chamfer", [&] { return blend.set_sided_chamfer(list, 1, 1, f1, f2); }},
      {"QVR_edge_blend::compute", [&] { return blend.compute(nullptr, false, order_default, nullptr); }},
      {"QVR_edge_blend::preview", [&] { return blend.preview(out, false); }},
  };
  for (const Case& c : cases) {
    standin::kernel::test::fail_next_call(c.name, fault);
    EXPECT_EQ(c.call().error_number(), fault) << c.name;
  }
  // The sheet, wire and preview cases all write to out, so a null here shows that none of them got
  // as far as making a body.
  EXPECT_EQ(out, nullptr);
  // 10 * 8 * 6 = 480, the volume of the untouched box.
  EXPECT_NEAR(volume(b), 480, 1e-9);
  api_del_entity(b);
}

TEST_F(KernelBlends, MarksRefuseNullAndWrongKindsAndReplaceEachOther) {
  BODY* b = cuboid(2, 2, 2);
  EDGE* e = edges_of(b)[0];
  ENTITY_LIST none;
  // An empty list is no error: the radius is still checked, but there is no edge to mark.
  EXPECT_TRUE(api_set_const_rounds(none, 1, 0, 0, 0, 0, 1, 1, 0, 0).ok());
  ENTITY_LIST face;
  face.add(b->lump()->shell()->first_face());
  EXPECT_FALSE(api_set_const_chamfers(face, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0).ok());
  EXPECT_FALSE(api_delete_blends(face).ok());
  EXPECT_FALSE(api_set_vblend(nullptr, 1, 0, 2, 0).ok());
  ENTITY_LIST one;
  one.add(e);
  ASSERT_TRUE(api_set_const_rounds(one, 1, 0, 0, 0, 0, 1, 1, 0, 0).ok());
  ASSERT_TRUE(api_set_const_chamfers(one, 0.5, 0.25, 0, 0, 0, 0, 1, 1, 0, 0).ok());
  ATTRIB* a = mark_of(e);
  ASSERT_NE(a, nullptr);
  // Level 5 is the deepest level of a chamfer mark, level 2 the first type below ATTRIB, and level
  // 1 is answered by ATTRIB itself.
  EXPECT_EQ(a->identity(5), ATTRIB_CONST_CHAMFER_TYPE);
  EXPECT_EQ(a->identity(2), ATTRIB_SYS_TYPE);
  EXPECT_EQ(a->identity(1), ATTRIB_TYPE);
  EXPECT_EQ(a->next(), nullptr);  // replaced, not added
  ASSERT_TRUE(api_delete_blends(one).ok());
  EXPECT_EQ(mark_of(e), nullptr);
  // The fix needs a mark on every entity listed, so an unmarked edge is refused rather than passed
  // over.
  EXPECT_FALSE(api_fix_blends(one).ok());  // nothing marked
  api_del_entity(b);
}

// Keeps one number for each callback, so comparing with {1} checks both that there was a single
// call and what it reported. The outcomes returned do not matter to compute, which ignores them.
class Recorder : public QVR_edge_blend::blend_callback_object {
 public:
  outcome blends_made(ENTITY_LIST faces) override {
    made.push_back(faces.count());
    return outcome();
  }
  outcome blend_failed(outcome failure, int edges) override {
    failed.push_back(edges);
    return failure;
  }
  std::vector<int> made, failed;
};

TEST_F(KernelBlends, TheBlendObjectReportsWhatItMadeOrWhatFailed) {
  BODY* b = cuboid(10, 8, 6);
  auto* blend = new QVR_edge_blend(b);
  ENTITY_LIST one;
  one.add(edge_at(b, position(0, 4, 3)));
  // The setter accepts 50 because it is positive and finite; that it cannot fit a box of 10 by 8
  // by 6 shows in compute.
  ASSERT_TRUE(blend->set_const_blends(one, 50).ok());
  Recorder recorder;
  EXPECT_FALSE(blend->compute(&recorder, false, order_default, nullptr).ok());
  EXPECT_EQ(recorder.failed, std::vector<int>{1});
  EXPECT_NEAR(volume(b), 480, 1e-9);
  // The failed compute has kept its request, so it is cleared before a radius that fits is set.
  ASSERT_TRUE(blend->reset().ok());
  ASSERT_TRUE(blend->set_const_blends(one, 1).ok());
  ENTITY_LIST faces;
  ASSERT_TRUE(blend->compute(&recorder, false, order_default, &faces).ok());
  EXPECT_EQ(recorder.made, std::vector<int>{1});
  ASSERT_EQ(faces.count(), 1);
  EXPECT_EQ(static_cast<FACE*>(faces[0])->owning_body(), b);
  delete blend;
  api_del_entity(b);
}

}  // namespace
