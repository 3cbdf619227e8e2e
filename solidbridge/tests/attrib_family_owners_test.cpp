// The attribute family follows its owners through real kernel operations:
// transforms keep the values, booleans that split a face or an edge give
// every piece the value, clean-ups that merge entities keep one value on the
// survivor, and spline fit data moves with its edge but stays off split
// pieces.
#include <cmath>

#include "attrib_family.h"

namespace {

using attribtest::countOf;
using attribtest::edgesAlongX;
using attribtest::facesAt;
using attribtest::followingKinds;
using attribtest::Kind;
using attribtest::onlyValue;

const vector kUp(0, 0, 1);

class FollowOwners : public AttribFamilyTest {
 protected:
  // A 4x4x4 box with a slot 1 wide cut across its top face (and its top
  // edges along x): the top face and those edges end in two pieces each.
  void cutSlot(BODY* b) {
    BODY* slot = sbtest::cuboid(1, 6, 2);
    ASSERT_TRUE(api_apply_transf(slot, Yvk::translate_transf(vector(0, 0, 2))).ok());
    ASSERT_TRUE(api_subtract(slot, b).ok());
  }
  // Two 2x2x2 boxes side by side along x, united into a; cleaning merges
  // their top faces and their top edges along x.
  BODY* sideBySide(BODY*& other) {
    BODY* a = box(2, 2, 2);
    other = sbtest::cuboid(2, 2, 2);
    EXPECT_TRUE(api_apply_transf(other, Yvk::translate_transf(vector(2, 0, 0))).ok());
    return a;
  }
};

TEST_F(FollowOwners, ATransformKeepsEveryValue) {
  BODY* b = box(2, 2, 2);
  FACE* top = facesAt(b, kUp, 1).at(0);
  EDGE* edge = top->loop()->start()->edge();
  int v = 10;
  for (const Kind& k : followingKinds()) {
    k.attach(top, v);
    k.attach(edge, v + 1);
    ++v;
  }
  transf t = Yvk::rotate_transf(0.7, vector(1, 1, 0)) * Yvk::scale_transf(3) * Yvk::translate_transf(vector(5, 0, 0));
  ASSERT_TRUE(api_apply_transf(b, t).ok());
  ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
  v = 10;
  for (const Kind& k : followingKinds()) {
    EXPECT_EQ(onlyValue(top, k), v) << k.name;
    EXPECT_EQ(onlyValue(edge, k), v + 1) << k.name;
    ++v;
  }
}

TEST_F(FollowOwners, SplittingAFaceGivesBothPiecesTheValue) {
  BODY* b = box(4, 4, 4);
  FACE* top = facesAt(b, kUp, 2).at(0);
  int v = 20;
  for (const Kind& k : followingKinds()) k.attach(top, v++);
  cutSlot(b);
  std::vector<FACE*> pieces = facesAt(b, kUp, 2);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(pieces[0] == top || pieces[1] == top);
  for (FACE* piece : pieces) {
    v = 20;
    for (const Kind& k : followingKinds()) EXPECT_EQ(onlyValue(piece, k), v++) << k.name;
  }
  // The slot's new faces carry nothing.
  for (FACE* bottom : facesAt(b, kUp, 1))
    for (const Kind& k : followingKinds()) EXPECT_EQ(countOf(bottom, k.type), 0) << k.name;
}

TEST_F(FollowOwners, SplittingAnEdgeGivesBothPiecesTheValueButNotTheFitData) {
  BODY* b = box(4, 4, 4);
  std::vector<EDGE*> edges = edgesAlongX(b, -2, 2);
  ASSERT_EQ(edges.size(), 1u);
  EDGE* edge = edges[0];
  int v = 30;
  for (const Kind& k : followingKinds()) k.attach(edge, v++);
  position points[2] = {position(-2, -2, 2), position(2, -2, 2)};
  auto* data = new ATTRIB_SPLINEDATA(2, points, nullptr, 0.01);
  data->move(edge);
  cutSlot(b);
  std::vector<EDGE*> pieces = edgesAlongX(b, -2, 2);
  ASSERT_EQ(pieces.size(), 2u);
  for (EDGE* piece : pieces) {
    v = 30;
    for (const Kind& k : followingKinds()) EXPECT_EQ(onlyValue(piece, k), v++) << k.name;
    EXPECT_EQ(countOf(piece, ATTRIB_SPLINEDATA_TYPE), piece == edge ? 1 : 0);
  }
  EXPECT_TRUE(pieces[0] == edge || pieces[1] == edge);
  EXPECT_EQ(findVorngeomAttrib(edge, ATTRIB_SPLINEDATA_TYPE), data);
  EXPECT_EQ(data->numFitPoints(), 2);
}

// Merging: the survivor has the value of the side that had one, and its own
// when both had one; never two. The united boxes' top faces merge, and so do
// their top edges along x at y = -1.
TEST_F(FollowOwners, MergingKeepsOneValueOnTheSurvivor) {
  struct Case {
    const char* what;
    int kept;  // the value on the entity of the box that stays (0: none)
    int gone;  // the value on the entity of the box united into it
    int expected;
  };
  const Case cases[] = {
      {"only the absorbed one", 0, 7, 7}, {"only the survivor", 6, 0, 6}, {"both", 6, 7, 6}, {"neither", 0, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BODY* other = nullptr;
    BODY* a = sideBySide(other);
    ENTITY* owners[2][2] = {{facesAt(a, kUp, 1).at(0), edgesAlongX(a, -1, 1).at(0)},
                            {facesAt(other, kUp, 1).at(0), edgesAlongX(other, -1, 1).at(0)}};
    for (ENTITY* e : owners[0])
      for (const Kind& k : followingKinds())
        if (c.kept) k.attach(e, c.kept);
    for (ENTITY* e : owners[1])
      for (const Kind& k : followingKinds())
        if (c.gone) k.attach(e, c.gone);
    ASSERT_TRUE(api_unite(other, a).ok());
    ASSERT_TRUE(api_clean_body(a).ok());
    std::vector<FACE*> tops = facesAt(a, kUp, 1);
    std::vector<EDGE*> edges = edgesAlongX(a, -1, 1);
    ASSERT_EQ(tops.size(), 1u);
    ASSERT_EQ(edges.size(), 1u);
    for (const Kind& k : followingKinds()) {
      EXPECT_EQ(onlyValue(tops[0], k), c.expected) << k.name << " on the face";
      EXPECT_EQ(onlyValue(edges[0], k), c.expected) << k.name << " on the edge";
      if (c.expected == -1) {
        EXPECT_EQ(countOf(tops[0], k.type), 0);
      }
    }
  }
}

TEST_F(FollowOwners, SplineDataStaysWithItsOwnerInAMerge) {
  BODY* other = nullptr;
  BODY* a = sideBySide(other);
  EDGE* kept = edgesAlongX(a, -1, 1).at(0);
  EDGE* gone = edgesAlongX(other, -1, 1).at(0);
  (new ATTRIB_SPLINEDATA(0, nullptr, nullptr, 0.5))->move(kept);
  (new ATTRIB_SPLINEDATA(0, nullptr, nullptr, 0.25))->move(gone);
  ASSERT_TRUE(api_unite(other, a).ok());
  ASSERT_TRUE(api_clean_body(a).ok());
  std::vector<EDGE*> edges = edgesAlongX(a, -1, 1);
  ASSERT_EQ(edges.size(), 1u);
  ASSERT_EQ(countOf(edges[0], ATTRIB_SPLINEDATA_TYPE), 1);
  EXPECT_EQ(findVorngeomAttrib<ATTRIB_SPLINEDATA>(edges[0], ATTRIB_SPLINEDATA_TYPE)->fitTolerance(),
            edges[0] == kept ? 0.5 : 0.25);
}

// Fit data on one side only: it never moves to the survivor (a colour on the
// same edge does), so the merged edge has it only when it is that edge.
TEST_F(FollowOwners, SplineDataOfAnEdgeMergedAwayIsNotHandedOn) {
  for (int side = 0; side < 2; ++side) {
    BODY* other = nullptr;
    BODY* a = sideBySide(other);
    EDGE* pair[2] = {edgesAlongX(a, -1, 1).at(0), edgesAlongX(other, -1, 1).at(0)};
    EDGE* carrier = pair[side];
    (new ATTRIB_SPLINEDATA(0, nullptr, nullptr, 0.5))->move(carrier);
    new OvBodyColor(carrier, 7);
    ASSERT_TRUE(api_unite(other, a).ok());
    ASSERT_TRUE(api_clean_body(a).ok());
    std::vector<EDGE*> edges = edgesAlongX(a, -1, 1);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(countOf(edges[0], ATTRIB_SPLINEDATA_TYPE), edges[0] == carrier ? 1 : 0) << side;
    EXPECT_EQ(countOf(edges[0], OvBodyColor_TYPE), 1) << side;
  }
}

// --- spline fit data under transforms ----------------------------------------------

double distance(const position& a, const position& b) { return (a - b).len(); }

TEST_F(FollowOwners, FitDataMovesWithItsEdgeAndKeepsItsTolerance) {
  struct Case {
    const char* what;
    transf t;
    position first;       // where the first fit point goes
    double spacing;       // the distance between the first two points after
    vector startTangent;  // the given start tangent after
  };
  const Case cases[] = {
      {"scaled by 2", Yvk::scale_transf(2), position(2, 0, 0), 2, vector(0, 4, 0)},
      {"translated", Yvk::translate_transf(vector(5, -1, 2)), position(6, -1, 2), 1, vector(0, 2, 0)},
      {"turned a quarter about z", Yvk::rotate_transf(M_PI / 2, vector(0, 0, 1)), position(0, 1, 0), 1,
       vector(-2, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BODY* b = box();
    position points[3] = {position(1, 0, 0), position(2, 0, 0), position(2, 1, 0)};
    // The end tangent has no component beyond 1e-7: it counts as not given.
    const vector tiny(0, 1e-7, -5e-8);
    vector tangents[2] = {vector(0, 2, 0), tiny};
    auto* data = new ATTRIB_SPLINEDATA(3, points, tangents, 0.01);
    data->move(firstFace(b)->loop()->start()->edge());
    auto* without = new ATTRIB_SPLINEDATA(3, points, nullptr, 0.02);
    without->move(firstFace(b)->next_face()->loop()->start()->edge());
    ASSERT_TRUE(api_apply_transf(b, c.t).ok());
    ASSERT_EQ(data->numFitPoints(), 3);
    const position* p = data->fitPoints();
    EXPECT_NEAR(distance(p[0], c.first), 0, 1e-12);
    EXPECT_NEAR(distance(p[0], p[1]), c.spacing, 1e-12);
    EXPECT_NEAR(distance(p[1], p[2]), c.spacing, 1e-12);
    EXPECT_NEAR((data->startTangent() - c.startTangent).len(), 0, 1e-12);
    EXPECT_TRUE(data->endTangent().x() == tiny.x() && data->endTangent().y() == tiny.y() &&
                data->endTangent().z() == tiny.z());
    EXPECT_EQ(data->fitTolerance(), 0.01);
    EXPECT_TRUE(without->startTangent().is_zero(0) && without->endTangent().is_zero(0)) << "zero tangents stay zero";
    EXPECT_NEAR(distance(without->fitPoints()[0], c.first), 0, 1e-12);
    EXPECT_EQ(without->fitTolerance(), 0.02);
  }
}

TEST_F(FollowOwners, FitDataOfATransformInATrialFrameComesBack) {
  BODY* b = box();
  position points[2] = {position(1, 0, 0), position(2, 0, 0)};
  vector tangents[2] = {vector(1, 0, 0), vector(0, 1, 0)};
  EDGE* edge = firstFace(b)->loop()->start()->edge();
  (new ATTRIB_SPLINEDATA(2, points, tangents, 0.01))->move(edge);
  outcome trial = kernel_frame(
      bb_trial, [&] { findVorngeomAttrib(edge, ATTRIB_SPLINEDATA_TYPE)->trans_owner(Yvk::scale_transf(3)); });
  EXPECT_TRUE(trial.ok());
  auto* data = findVorngeomAttrib<ATTRIB_SPLINEDATA>(edge, ATTRIB_SPLINEDATA_TYPE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->fitPoints()[1].x(), 2);
  EXPECT_EQ(data->endTangent().y(), 1);
}

}  // namespace
