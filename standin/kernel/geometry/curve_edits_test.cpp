// Edits of an edge's B-spline written through to the edge, and undone by a
// failed frame; the bs3 routines on their own.
#include <cmath>

#include "kernel/construct.h"
#include "kernel/curve_edits.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// Each test builds its own edge or splines and deletes them at the end. Values read from an edge's
// equation are checked against values read through a copied edge, so a change that reached just
// one of the two would show.
class CurveEdits : public KernelTest {
 protected:
  // A cubic edge of six control points over [0, 1], the edge of a wire body.
  EDGE* cubic() {
    const position p[] = {position(0, 0, 0), position(1, 2, 0), position(2, 2, 0),
                          position(3, 0, 0), position(4, 0, 1), position(5, 1, 1)};
    // Ten knots for six points of degree 3 (6 + 3 + 1). The ends are repeated four times, and the
    // inner knots at 1/3 and 2/3 divide the curve into three spans.
    const double k[] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_int_ctrlpts(3, 0, 0, 0, 6, p, nullptr, 1e-12, 10, k, 1e-10, e).ok());
    return e;
  }
  // Hands out the edge's own spline, not a copy: editing it edits the edge, and the tests must not
  // delete it.
  static bs3_curve splineOf(EDGE* e) { return static_cast<const intcurve&>(e->geometry()->equation()).cur(); }
  // The edge's point at t and its range in its body's shape, read from a
  // copy of the edge.
  static position shapePoint(EDGE* e, double t) {
    EDGE* copy = nullptr;
    EXPECT_TRUE(api_edge(e, copy).ok());
    const position p = copy->geometry()->equation().eval_position(t);
    api_del_entity(copy);
    return p;
  }
  static interval shapeRange(EDGE* e) {
    EDGE* copy = nullptr;
    EXPECT_TRUE(api_edge(e, copy).ok());
    const interval r = copy->param_range();
    api_del_entity(copy);
    return r;
  }
};

TEST_F(CurveEdits, SplitWritesThroughAndAFailedFrameUndoesIt) {
  EDGE* e = cubic();
  // Taken before the split, these are the points the shortened edge must still end at.
  const position mid = shapePoint(e, 0.5), end = shapePoint(e, 1);
  ASSERT_TRUE(kernel_frame(bb_normal, [&] {
                // split returns the piece before the parameter, here [0, 0.5], for the caller to
                // delete, and leaves the rest in the edge's equation.
                curve* before = e->geometry()->equation_for_update().split(0.5, nullptr);
                ASSERT_NE(before, nullptr);
                EXPECT_NEAR(before->subset_range().end_pt(), 0.5, 1e-12);
                delete before;
              }).ok());
  EXPECT_NEAR(shapeRange(e).start_pt(), 0.5, 1e-12);
  EXPECT_NEAR(shapeRange(e).end_pt(), 1, 1e-12);
  EXPECT_LT((e->start_pos() - mid).len(), 1e-9) << "the start vertex follows";
  EXPECT_LT((e->end_pos() - end).len(), 1e-9);

  outcome failed = kernel_frame(bb_normal, [&] {
    delete e->geometry()->equation_for_update().split(0.75, nullptr);
    // The error is raised after the second split has been done, so the frame has a real change to
    // undo: the start must go back from 0.75 to 0.5.
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_NEAR(shapeRange(e).start_pt(), 0.5, 1e-12) << "rolled back";
  EXPECT_LT((e->start_pos() - mid).len(), 1e-9);
  EXPECT_NEAR(e->geometry()->equation().param_range().start_pt(), 0.5, 1e-12);
  // The curve now runs over [0.5, 1], so 2.0 cuts nothing and the result is null.
  EXPECT_EQ(e->geometry()->equation_for_update().split(2.0, nullptr), nullptr) << "outside";
  api_del_entity(e);
}

TEST_F(CurveEdits, DragsWriteThroughAndAreRolledBack) {
  EDGE* e = cubic();
  const position before = shapePoint(e, 0.4);
  outcome failed = kernel_frame(bb_normal, [&] {
    QVR_BS3_CURVE_EDIT edit(splineOf(e));
    EXPECT_TRUE(edit.edit(0.4, position(2, 3, 0)));
    // Read while the frame is still open: the drag must reach the shape at once, not when the
    // frame closes.
    EXPECT_LT((shapePoint(e, 0.4) - position(2, 3, 0)).len(), get_resabs());
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_LT((shapePoint(e, 0.4) - before).len(), 1e-12);
  EXPECT_LT((e->geometry()->equation().eval_position(0.4) - before).len(), 1e-12);
  api_del_entity(e);
}

TEST_F(CurveEdits, EditFlagsAllowOnlyTheirKindOfDrag) {
  EDGE* e = cubic();
  const double t = 0.5;
  // The single flag belongs to the single parameter in t. At 0.5 the point may be moved but a
  // direction may not be given, and 0.25 is refused because it is not listed.
  const bool pointOnly = true;
  ASSERT_TRUE(kernel_frame(bb_normal, [&] {
                QVR_BS3_CURVE_EDIT edit(splineOf(e), 1, &t, &pointOnly);
                EXPECT_FALSE(edit.edit(0.5, position(1, 1, 1), vector(1, 0, 0)));
                EXPECT_FALSE(edit.edit(0.25, position(1, 1, 1)));
                EXPECT_TRUE(edit.edit(0.5, position(1, 1, 1)));
              }).ok());
  api_del_entity(e);
}

TEST_F(CurveEdits, KnotRemovalKeepsTheCurveOrRefuses) {
  EDGE* e = cubic();
  // Works on a copy, so the edge's own spline keeps its knots and the copy has to be deleted here.
  bs3_curve s = bs3_curve_copy(splineOf(e));
  ASSERT_EQ(bs3_curve_add_knot(s, 0.5, 1, 1e-10), 1);
  QVR_BS3_CURVE_EDIT edit(s);
  double* knots = nullptr;
  // The distinct knots are 0, 1/3, 0.5, 2/3 and 1, which puts the inserted one at index 2.
  ASSERT_EQ(edit.get_distinct_knots(knots), 5);
  EXPECT_DOUBLE_EQ(knots[2], 0.5);
  delete[] knots;
  EXPECT_TRUE(edit.remove_knot(0.5)) << "an inserted knot goes again";
  EXPECT_FALSE(edit.remove_knot(1.0 / 3)) << "a needed knot stays";
  // The insertion made seven control points and its removal brings back six; the refused removal
  // must not change that.
  EXPECT_EQ(bs3_curve_const_xs(s).num_control_points(), 6);
  bs3_curve_delete(s);
  api_del_entity(e);
}

TEST_F(CurveEdits, JoinReverseAndInvert) {
  const position p[] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
  const position q[] = {position(2, 0, 0), position(3, -1, 0), position(4, 0, 0)};
  const double k[] = {0, 0, 0, 1, 1, 1};
  bs3_curve a = bs3_curve_from_ctrlpts(2, 3, p, nullptr, 6, k);
  bs3_curve b = bs3_curve_from_ctrlpts(2, 3, q, nullptr, 6, k);
  bs3_curve joined = bs3_curve_join(a, b);
  ASSERT_NE(joined, nullptr);
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    // Nothing is assumed about how the joined curve is parametrised: points of a and b are
    // inverted on it and evaluated again, and must come back to themselves.
    const position pa = bs3_curve_position(t, a), pb = bs3_curve_position(t, b);
    EXPECT_LT((bs3_curve_position(bs3_curve_invert(pa, 0, joined), joined) - pa).len(), 1e-9);
    EXPECT_LT((bs3_curve_position(bs3_curve_invert(pb, 0, joined), joined) - pb).len(), 1e-9);
  }
  // In this order the ends are apart: b ends at (4, 0, 0) while a starts at (0, 0, 0).
  EXPECT_EQ(bs3_curve_join(b, a), nullptr) << "b's end is not a's start";
  bs3_curve_reverse(b);
  EXPECT_LT((bs3_curve_position(0, b) - position(4, 0, 0)).len(), 1e-12);
  // Reversing keeps the range starting at 0 and swaps the points, so parameter 0 now gives the
  // former end.
  EXPECT_NEAR(bs3_curve_range(b).start_pt(), 0, 1e-12);
  bs3_curve_reverse(nullptr);
  for (bs3_curve* c : {&a, &b, &joined}) bs3_curve_delete(*c);
}

TEST_F(CurveEdits, InjectedFaultsReachTheCaller) {
  EDGE* e = cubic();
  for (const char* name : {"QVR_BS3_CURVE_EDIT::rebuild", "QVR_BS3_CURVE_EDIT::remove_knot", "bs3_curve_join",
                           "bs3_curve_offset_by_dist", "bs3_curve_fillet_curves", "bs3_curve_invert"}) {
    // The fault is armed by name for the next call, so each pass of the loop arms one routine and
    // then calls that same one inside a frame.
    standin::kernel::test::fail_next_call(name, get_kernel_api_errmod().message_code(2));
    outcome r = kernel_frame(bb_normal, [&] {
      bs3_curve s = splineOf(e);
      const std::string n = name;
      // Eight clamped knots without inner ones, the vector of a cubic with four control points.
      const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
      double t1 = 0.5, t2 = 0.5;
      if (n == "QVR_BS3_CURVE_EDIT::rebuild") QVR_BS3_CURVE_EDIT(s).rebuild(3, 8, k);
      if (n == "QVR_BS3_CURVE_EDIT::remove_knot") QVR_BS3_CURVE_EDIT(s).remove_knot(0.5);
      // The ends of s do not meet, and a join refused for that returns null without an error, so a
      // failed outcome comes from the injected fault.
      if (n == "bs3_curve_join") bs3_curve_join(s, s);
      if (n == "bs3_curve_offset_by_dist") bs3_curve_offset_by_dist(s, 1, false);
      if (n == "bs3_curve_fillet_curves") bs3_curve_fillet_curves(s, 1, t1, s, 1, t2, unit_vector(0, 0, 1));
      if (n == "bs3_curve_invert") bs3_curve_invert(position(), 0, s);
    });
    EXPECT_FALSE(r.ok()) << name;
  }
  api_del_entity(e);
}

}  // namespace
