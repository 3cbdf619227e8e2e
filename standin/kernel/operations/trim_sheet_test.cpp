// Trimming sheets by tool sheets: groups between cut edges, the side of a
// cut face at its tool, removal of marked groups, merging and extension of
// short tools.
#include <cmath>

#include "kernel/trim_sheet.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/queries/testing_measure.h"

namespace {

// A planar square sheet in the plane z = 0 from (x, y) with the side.
BODY* square(double x, double y, double side) {
  // The first corner is repeated as the fifth point to close the wire, which is then covered to
  // make the sheet.
  const position p[5] = {position(x, y, 0), position(x + side, y, 0), position(x + side, y + side, 0),
                         position(x, y + side, 0), position(x, y, 0)};
  BODY* w = nullptr;
  EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
  ENTITY_LIST faces;
  EXPECT_TRUE(api_cover_wires(w, faces).ok());
  return w;
}

// A vertical planar sheet in the plane x = at, spanning y and z from lo to hi.
BODY* wall(double at, double lo, double hi) {
  const position p[5] = {position(at, lo, lo), position(at, hi, lo), position(at, hi, hi), position(at, lo, hi),
                         position(at, lo, lo)};
  BODY* w = nullptr;
  EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
  ENTITY_LIST faces;
  EXPECT_TRUE(api_cover_wires(w, faces).ok());
  return w;
}

double area(ENTITY* e) { return standin::kernel::test::area_of(e, 1e-7); }

// Measures straight from end to end, so it suits the straight cut edges of these tests but not
// curved ones.
double edge_length(EDGE* e) {
  const position a = e->start()->geometry()->coords(), b = e->end()->geometry()->coords();
  return (a - b).len();
}

int face_count(BODY* b) {
  ENTITY_LIST faces;
  EXPECT_TRUE(api_get_faces(b, faces).ok());
  return faces.iteration_count();
}

// Holds one blank, one tool and one trim per test, all null until cutSquare or the test itself
// makes them.
class TrimSheet : public KernelTest {
 protected:
  // The trim goes first, because its destructor still deletes the extended copies it owns. Null
  // members are skipped, so a test that made nothing passes through.
  void TearDown() override {
    delete trim;
    for (BODY* b : {blank, tool})
      if (b) api_del_entity(b);
    KernelTest::TearDown();
  }
  // The unit square cut by the plane x = cut, taller than the square or not.
  void cutSquare(double cut, double lo = -1, double hi = 2) {
    // Adds both bodies but runs no stage, so a test can still set the extension switches. By
    // default the wall reaches from -1 to 2 and passes the square on all sides.
    blank = square(0, 0, 1);
    tool = wall(cut, lo, hi);
    trim = new QVR_TRIM_SHEET;
    ASSERT_TRUE(trim->add_blank_body(blank).ok());
    ASSERT_TRUE(trim->add_tool_body(tool).ok());
  }
  BODY* blank = nullptr;
  BODY* tool = nullptr;
  QVR_TRIM_SHEET* trim = nullptr;
};

TEST_F(TrimSheet, PlaneThroughTheMiddleGivesTwoHalvesWithOneCutEdge) {
  cutSquare(0.5);
  ASSERT_TRUE(trim->trim_stage_one().ok());
  int n = 0;
  ASSERT_TRUE(trim->num_groups(n).ok());
  ASSERT_EQ(n, 2);
  for (int g = 0; g < 2; ++g) {
    ENTITY_LIST* faces = nullptr;
    ASSERT_TRUE(trim->get_group(g, faces).ok());
    ASSERT_EQ(faces->iteration_count(), 1);
    EXPECT_NEAR(area((*faces)[0]), 0.5, 1e-9);
    int back = -1;
    EXPECT_TRUE(trim->get_group_of_face(static_cast<FACE*>((*faces)[0]), back).ok());
    EXPECT_EQ(back, g);
  }
  ENTITY_LIST* cut = nullptr;
  ASSERT_TRUE(trim->recover_int_edges(cut).ok());
  ASSERT_EQ(cut->iteration_count(), 1);
  // The cut runs across the unit square at x = 0.5, from y = 0 to y = 1.
  EXPECT_NEAR(edge_length(static_cast<EDGE*>((*cut)[0])), 1.0, 1e-9);
  EXPECT_EQ(face_count(blank), 2);
}

TEST_F(TrimSheet, CutFacesLieOnOppositeSidesOfTheToolNormal) {
  cutSquare(0.5);
  ASSERT_TRUE(trim->trim_stage_one().ok());
  ENTITY_LIST* cut = nullptr;
  ASSERT_TRUE(trim->recover_int_edges(cut).ok());
  auto* edge = static_cast<EDGE*>((*cut)[0]);
  // The tool's normal along x (its wire runs anticlockwise seen from +x) or
  // against it: the face beyond x = 0.5 is on the normal's side.
  FACE* toolFace = tool->lump()->shell()->first_face();
  ASSERT_TRUE(toolFace->geometry() && is_PLANE(toolFace->geometry()));
  const vector n = static_cast<PLANE*>(toolFace->geometry())->normal();
  // The plane's normal is turned for a reversed face, because the relation is measured against the
  // face's normal and not the surface's.
  const double nx = toolFace->sense() == REVERSED ? -n.x() : n.x();
  ASSERT_GT(std::fabs(nx), 0.5);
  int seen = 0;
  // Walks the ring of partner coedges round the cut edge, one for each half. It stops at a null
  // partner or back at the start.
  COEDGE* c = edge->coedge();
  do {
    ASSERT_TRUE(trim->look_for_tool_info(c).ok());
    FACE* f = nullptr;
    tool_body_rel rel = TOOL_REL_ON;
    ASSERT_TRUE(trim->get_next_tool_info(f, rel).ok());
    EXPECT_EQ(f, toolFace);
    box b = get_face_box(c->loop()->face());
    // The halves start at x = 0 and x = 0.5, so 0.25 tells them apart with room for any slack in
    // the boxes.
    const bool beyond = b.low().x() > 0.25;
    // With the normal along +x the half beyond the cut must be along it and the near half against
    // it; with the normal along -x both answers swap.
    EXPECT_EQ(rel, (beyond == (nx > 0)) ? TOOL_REL_ALONG : TOOL_REL_AGAINST);
    // A second read must find the list used up, which shows that a single tool face was matched.
    ASSERT_TRUE(trim->get_next_tool_info(f, rel).ok());
    EXPECT_EQ(f, nullptr);
    ++seen;
    c = c->partner();
  } while (c && c != edge->coedge());
  EXPECT_EQ(seen, 2);
}

TEST_F(TrimSheet, RemovedGroupLeavesTheOtherHalfMergedAndValid) {
  // An off-centre cut gives pieces of 0.25 and 0.75. The removed area is measured first, so the
  // test does not depend on which piece is group 0.
  cutSquare(0.25);
  ASSERT_TRUE(trim->trim_stage_one().ok());
  ENTITY_LIST* faces = nullptr;
  ASSERT_TRUE(trim->get_group(0, faces).ok());
  const double gone = area((*faces)[0]);
  ASSERT_TRUE(trim->set_group_to_remove(0).ok());
  ASSERT_TRUE(trim->remove_marked_groups().ok());
  int n = 0;
  ASSERT_TRUE(trim->num_groups(n).ok());
  EXPECT_EQ(n, 1);
  EXPECT_NEAR(area(blank), 1.0 - gone, 1e-9);
  ASSERT_TRUE(trim->trim_stage_two().ok());
  ASSERT_TRUE(trim->trim_finished().ok());
  EXPECT_EQ(face_count(blank), 1);
  EXPECT_FALSE(trim->trim_stage_two().ok());  // out of order once finished
}

TEST_F(TrimSheet, ShortToolCutsOnlyWhenExtended) {
  for (bool extend : {false, true}) {
    SCOPED_TRACE(extend);
    // The wall spans 0.4 to 0.6 in z as well as in y, so as built it stays above the square and
    // cuts nothing. Extended to the blank's box, which reaches about 0.14 past the square, it goes
    // through z = 0 and crosses the whole width.
    cutSquare(0.5, 0.4, 0.6);  // the wall ends inside the square
    ASSERT_TRUE(trim->set_extend_analytic_tool_face(extend).ok());
    ASSERT_TRUE(trim->trim_stage_one().ok());
    int n = 0;
    ASSERT_TRUE(trim->num_groups(n).ok());
    EXPECT_EQ(n, extend ? 2 : 1);
    ENTITY_LIST made;
    ASSERT_TRUE(trim->get_new_tool_bodies(made).ok());
    EXPECT_EQ(made.iteration_count(), extend ? 1 : 0);
    // Each round needs new bodies, so the fixture is taken down and set up by hand. The pointers
    // are cleared so that the final TearDown does not delete them again.
    TearDown();
    blank = tool = nullptr;
    trim = nullptr;
    KernelTest::SetUp();
  }
}

TEST_F(TrimSheet, ShortSplineToolCutsWhenSplinesAreExtended) {
  // A flat bicubic patch in x = 0.5 over y and z from 0.4 to 0.6.
  double poles[4 * 4 * 3];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double* p = poles + (i * 4 + j) * 3;
      // This puts y between 0.4 and 0.6 and z between -0.1 and 0.1, so the patch crosses the
      // square's plane but ends inside it. The unextended cut is a slit, and the face or faces
      // round it stay in one group.
      p[0] = 0.5, p[1] = 0.4 + 0.2 * i / 3, p[2] = 0.4 + 0.2 * j / 3 - 0.5;
    }
  // Four poles of degree 3 need eight knots; with all of them at the ends the patch is a single
  // cubic span that reaches its corner poles.
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  for (bool splines : {false, true}) {
    SCOPED_TRACE(splines);
    blank = square(0, 0, 1);
    tool = standin::kernel::test::make_bspline_sheet(3, 3, 4, 4, poles, knots, knots);
    trim = new QVR_TRIM_SHEET;
    ASSERT_TRUE(trim->add_blank_body(blank).ok());
    ASSERT_TRUE(trim->add_tool_body(tool).ok());
    ASSERT_TRUE(trim->set_extend_spurs(splines).ok());
    // On in both rounds, to show that the analytic switch alone does not extend a spline face.
    ASSERT_TRUE(trim->set_extend_analytic_tool_face(true).ok());
    ASSERT_TRUE(trim->trim_stage_one().ok());
    int n = 0;
    ASSERT_TRUE(trim->num_groups(n).ok());
    EXPECT_EQ(n, splines ? 2 : 1);
    if (splines) {
      ENTITY_LIST* faces = nullptr;
      ASSERT_TRUE(trim->get_group(0, faces).ok());
      EXPECT_NEAR(area((*faces)[0]), 0.5, 1e-6);
    }
    TearDown();
    blank = tool = nullptr;
    trim = nullptr;
    KernelTest::SetUp();
  }
}

TEST_F(TrimSheet, BadInputAndInjectedFaultsAreRefused) {
  QVR_TRIM_SHEET t;
  EXPECT_FALSE(t.add_blank_body(nullptr).ok());
  EXPECT_FALSE(t.trim_stage_one().ok());  // nothing to trim
  int n = 7;
  EXPECT_FALSE(t.num_groups(n).ok());
  cutSquare(0.5);
  EXPECT_FALSE(trim->add_blank_body(blank).ok());  // twice
  // The injected failure must leave the blank in one piece and the trim at stage 0, which is why
  // the next, unforced call can succeed.
  standin::kernel::test::fail_next_call("QVR_TRIM_SHEET::trim_stage_one", 1);
  EXPECT_FALSE(trim->trim_stage_one().ok());
  EXPECT_EQ(face_count(blank), 1);
  ASSERT_TRUE(trim->trim_stage_one().ok());
  // The cut made groups 0 and 1, so 2 is the first number out of range.
  EXPECT_FALSE(trim->set_group_to_remove(2).ok());
  ENTITY_LIST* faces = nullptr;
  EXPECT_FALSE(trim->get_group(-1, faces).ok());
}

}  // namespace
