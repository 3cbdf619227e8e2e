/*
 * Drives a polygon's loop set directly and checks its numbering, nesting and winding against
 * worked cases and a list of invariants. The fixture reads the hatch beside the set, because hatch
 * loops keep their arrays there while outside loops own theirs. Loops enter either one at a time,
 * each placed in the existing tree, or all at once through buildFromLoops, which is handed records
 * whose boxes are already filled in.
 */
#include "multiloop/loopset.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "multiloop/impmpolygon.h"
#include "multiloop/tests/fixtures.h"

namespace {

class LoopSetTest : public testing::Test {
 protected:
  std::unique_ptr<OvDbMPolygon> poly{new OvDbMPolygon};
  OvDbMPolygonLoopSet& set() { return poly->imp()->loops(); }
  OvDbHatch& hatch() { return *poly->hatch(); }

  // Every invariant of the loop set; returns a failure text or empty.
  std::string invariants() {
    const int n = set().countLoops();
    const int h = hatch().numLoops();
    if (h > n) return "more hatch loops than records";
    std::set<int> seen;
    std::string problem;
    // Follows the child lists, so a record missing from them shows up in the final count. Later
    // problems overwrite earlier ones, and the text names the last one met.
    std::function<void(OvDbMPolygonLoop&)> visit = [&](OvDbMPolygonLoop& r) {
      for (OvDbMPolygonLoop* c : r.children) {
        if (c->parent != &r) problem = "bad parent link";
        if (!seen.insert(c->loopIndex).second) problem = "duplicate index";
        // Hatch loops take the numbers 0 to h - 1 and outside loops the rest, so the number alone
        // tells where a loop's arrays are kept.
        const bool shouldBeInHatch = c->loopIndex < h;
        if (c->inHatch != shouldBeInHatch) problem = "hatch membership does not match index";
        if (c->inHatch && (c->vertices || c->bulges)) problem = "hatch loop owns arrays";
        if (!c->inHatch && (!c->vertices || !c->bulges || c->vertices->length() != c->bulges->length()))
          problem = "outside loop without equal arrays";
        visit(*c);
      }
    };
    visit(set().root());
    if (!problem.empty()) return problem;
    // n different whole numbers with smallest 0 and largest n - 1 must be exactly 0 to n - 1.
    if (static_cast<int>(seen.size()) != n || (n > 0 && (*seen.begin() != 0 || *seen.rbegin() != n - 1)))
      return "indices are not 0 .. N-1";
    return {};
  }
};

TEST_F(LoopSetTest, InvariantsHoldOverRandomOperations) {
  std::mt19937 rng(20240611);
  // The upper end is excluded: pick(n) gives an existing number and pick(n + 1) also allows the
  // count. pick(0) would be an empty range, which is why an empty set goes to the adding branch
  // below.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (int step = 0; step < 400; ++step) {
    const int n = set().countLoops();
    const int op = pick(6);
    if (op <= 1 || n == 0) {
      // Corners lie on multiples of 3 and sides are 1 to 3, so squares can nest, coincide or share
      // an edge but do not cross, which agrees with the false passed for crossing.
      const double x = pick(8) * 3, y = pick(8) * 3, side = 1 + pick(3);
      const auto v = square(x, y, side);
      const auto b = zeros(v.length());
      ASSERT_EQ(op == 0 ? set().appendLoop(v, b, false, true) : set().insertLoop(pick(n + 1), v, b, false, true),
                Vorn::eOK);
    } else if (op == 2) {
      ASSERT_EQ(set().removeLoop(pick(n)), Vorn::eOK);
    } else {
      OvDbMPolygonLoop* r = set().loopAt(pick(n));
      ASSERT_NE(r, nullptr);
      if (op == 3 && !r->inHatch) set().commitToHatch(r);
      if (op == 4 && r->inHatch) set().detachFromHatch(r);
      if (op == 5) set().reverseLoop(r);
    }
    ASSERT_EQ(invariants(), "") << "after step " << step << " op " << op;
  }
}

TEST_F(LoopSetTest, CommitAndDetachRenumber) {
  for (int i = 0; i < 4; ++i) ASSERT_EQ(set().appendLoop(square(i * 3, 0, 1), zeros(5), false, true), Vorn::eOK);
  // Loops 0 .. 3 are hatch loops; move 2 and 3 out to get hatch 0, 1 and outside 2, 3.
  set().detachFromHatch(set().loopAt(3));
  set().detachFromHatch(set().loopAt(2));
  ASSERT_EQ(hatch().numLoops(), 2);
  // Named after their numbers now, not the order of appending: detaching loop 2 sent it to the end
  // as 3 and moved the loop detached earlier down to 2.
  OvDbMPolygonLoop* old2 = set().loopAt(2);
  OvDbMPolygonLoop* old3 = set().loopAt(3);
  set().commitToHatch(old3);
  // The committed loop takes the number after hatch loops 0 and 1, and the other outside loop
  // moves up from 2 to 3.
  EXPECT_EQ(old3->loopIndex, 2);
  EXPECT_EQ(old2->loopIndex, 3);
  OvDbMPolygonLoop* old0 = set().loopAt(0);
  // The detached loop goes to the last number, 3, and the numbers above 0 drop by one: old3 from 2
  // to 1 and old2 from 3 to 2.
  EXPECT_EQ(set().detachFromHatch(old0), 3);
  EXPECT_EQ(old3->loopIndex, 1);
  EXPECT_EQ(old2->loopIndex, 2);
  EXPECT_EQ(invariants(), "");
}

TEST_F(LoopSetTest, NestingOnInsertionAndRemoval) {
  ASSERT_EQ(set().appendLoop(square(2, 2, 2), zeros(5), false, true), Vorn::eOK);      // 0
  ASSERT_EQ(set().appendLoop(square(2.5, 2.5, 1), zeros(5), false, true), Vorn::eOK);  // 1 inside 0
  EXPECT_EQ(set().loopAt(1)->parent, set().loopAt(0));
  ASSERT_EQ(set().appendLoop(square(0, 0, 10), zeros(5), false, true), Vorn::eOK);  // 2 around both
  EXPECT_EQ(set().loopAt(0)->parent, set().loopAt(2));
  EXPECT_EQ(set().loopAt(2)->parent, &set().root());
  ASSERT_EQ(set().appendLoop(square(6, 6, 1), zeros(5), false, true), Vorn::eOK);  // 3 inside 2
  ASSERT_EQ(set().removeLoop(2), Vorn::eOK);  // children of 2 move to the root after its other children
  ASSERT_EQ(set().root().children.length(), 2);
  EXPECT_EQ(set().root().children[0]->loopIndex, 0);
  // The loop appended as 3 drops to 2 with the removal. Loop 1 keeps its number and stays under 0,
  // so the root has two children and not three.
  EXPECT_EQ(set().root().children[1]->loopIndex, 2);
  EXPECT_EQ(invariants(), "");
}

TEST_F(LoopSetTest, IndexRangesAndReversal) {
  EXPECT_EQ(set().insertLoop(1, square(0, 0, 1), zeros(5), false, true), Vorn::eInvalidInput);
  EXPECT_EQ(set().insertLoop(0, square(0, 0, 1), zeros(5), false, true), Vorn::eOK);
  EXPECT_EQ(set().insertLoop(1, square(5, 0, 1), zeros(5), false, true), Vorn::eOK);
  EXPECT_EQ(set().removeLoop(2), Vorn::eInvalidInput);
  EXPECT_EQ(set().removeLoop(-1), Vorn::eInvalidInput);
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  EXPECT_EQ(set().getLoop(-1, v, b, true), Vorn::eInvalidInput);
  // A loop of three vertices keeps its vertices and swaps and negates its bulges.
  ASSERT_EQ(set().appendLoop(pts({{0, 0}, {2, 0}, {0, 0}}), nums({1, 0.5, 0}), false, true), Vorn::eOK);
  set().detachFromHatch(set().loopAt(2));
  set().reverseLoop(set().loopAt(2));
  ASSERT_EQ(set().getLoop(2, v, b, true), Vorn::eOK);
  EXPECT_EQ(v[1].x, 2);
  // Edge 0 is now the old edge 1 walked backwards, so {1, 0.5} becomes {-0.5, -1}; the middle
  // vertex has no partner to swap with.
  EXPECT_EQ(b[0], -0.5);
  EXPECT_EQ(b[1], -1);
}

TEST_F(LoopSetTest, BuildFromConcentricSquaresGivesChainWithAlternatingDirections) {
  std::vector<OvArray<OvGePoint2d>> v{square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)};
  v[1].reverse();  // already clockwise: not reversed again
  std::vector<OvArray<double>> b(3, zeros(5));
  std::vector<std::unique_ptr<OvDbMPolygonLoop>> records;
  for (auto& loop : v) {
    records.push_back(std::make_unique<OvDbMPolygonLoop>());
    mloop::loopBoundingBox(loop, b[0], records.back()->boxMin, records.back()->boxMax);
  }
  ASSERT_EQ(set().buildFromLoops(records, v, b), Vorn::eOK);
  OvDbMPolygonLoop* outer = set().loopAt(0);
  ASSERT_EQ(outer->parent, &set().root());
  ASSERT_EQ(set().loopAt(1)->parent, outer);
  ASSERT_EQ(set().loopAt(2)->parent, set().loopAt(1));
  EXPECT_EQ(outer->direction, 0);
  EXPECT_EQ(set().loopAt(1)->direction, 1);
  EXPECT_EQ(set().loopAt(2)->direction, 0);
  for (int i = 0; i < 3; ++i) {
    OvArray<OvGePoint2d> got;
    OvArray<double> gb;
    set().getLoop(i, got, gb, true);
    // The middle square was given clockwise and has direction 1, so turning it once more would
    // show here.
    EXPECT_EQ(mloop::isClockwiseLoop(got, gb), i == 1) << i;
  }
}

TEST_F(LoopSetTest, BuildWindsEveryLoopAsItsDirectionWhateverTheOrderGiven) {
  // Three nested squares, the outer one clockwise, given innermost first and
  // outermost first: the chain is 0, 1, 0 from the outside and every loop
  // winds as its direction says, also those attached after higher indices.
  for (bool innermostFirst : {true, false}) {
    std::vector<OvArray<OvGePoint2d>> v{square(4, 4, 2), square(2, 2, 6), square(0, 0, 10)};
    v[2].reverse();  // the outer square clockwise
    if (!innermostFirst) std::swap(v[0], v[2]);
    const int outer = innermostFirst ? 2 : 0, inner = innermostFirst ? 0 : 2;
    std::vector<OvArray<double>> b(3, zeros(5));
    std::vector<std::unique_ptr<OvDbMPolygonLoop>> records;
    for (auto& loop : v) {
      records.push_back(std::make_unique<OvDbMPolygonLoop>());
      mloop::loopBoundingBox(loop, b[0], records.back()->boxMin, records.back()->boxMax);
    }
    ASSERT_EQ(set().buildFromLoops(records, v, b), Vorn::eOK);
    ASSERT_EQ(set().loopAt(outer)->parent, &set().root()) << innermostFirst;
    ASSERT_EQ(set().loopAt(1)->parent, set().loopAt(outer)) << innermostFirst;
    ASSERT_EQ(set().loopAt(inner)->parent, set().loopAt(1)) << innermostFirst;
    EXPECT_EQ(set().loopAt(outer)->direction, 0) << innermostFirst;
    EXPECT_EQ(set().loopAt(1)->direction, 1) << innermostFirst;
    EXPECT_EQ(set().loopAt(inner)->direction, 0) << innermostFirst;
    for (int i = 0; i < 3; ++i) {
      OvArray<OvGePoint2d> got;
      OvArray<double> gb;
      ASSERT_EQ(set().getLoop(i, got, gb, true), Vorn::eOK);
      // Measured on the vertices read back, since direction is a separate field that could be
      // right while the loop still runs the other way. With the outer square given clockwise, both
      // it and the middle one have to be turned.
      EXPECT_EQ(mloop::signedLoopArea(got, gb) < 0, set().loopAt(i)->direction == 1)
          << "loop " << i << (innermostFirst ? ", innermost first" : ", outermost first");
    }
  }
}

TEST_F(LoopSetTest, BuildNestsLoopSharingEnclosersSmallestX) {
  // The inner loop starts at the same smallest x as the outer one and comes first.
  std::vector<OvArray<OvGePoint2d>> v{pts({{0, 4}, {2, 3}, {2, 5}, {0, 4}}), square(0, 0, 10)};
  std::vector<OvArray<double>> b{zeros(4), zeros(5)};
  std::vector<std::unique_ptr<OvDbMPolygonLoop>> records;
  for (size_t i = 0; i < v.size(); ++i) {
    records.push_back(std::make_unique<OvDbMPolygonLoop>());
    mloop::loopBoundingBox(v[i], b[i], records.back()->boxMin, records.back()->boxMax);
  }
  ASSERT_EQ(set().buildFromLoops(records, v, b), Vorn::eOK);
  // Both boxes start at x = 0, so a search for contents only among loops listed after the encloser
  // would miss loop 0.
  EXPECT_EQ(set().loopAt(0)->parent, set().loopAt(1));
  EXPECT_EQ(set().loopAt(0)->direction, 1);
}

TEST_F(LoopSetTest, GetLoopAddsOffsetUnlessRelative) {
  poly->imp()->setOffset(OvGeVector2d(10, 20));
  // The coordinates go in as already relative, so (0, 0) is stored as it is and reading without
  // the relative flag adds (10, 20).
  ASSERT_EQ(set().appendLoop(square(0, 0, 1), zeros(5), false, true), Vorn::eOK);
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  set().getLoop(0, v, b, false);
  EXPECT_EQ(v[0].x, 10);
  EXPECT_EQ(v[0].y, 20);
  set().getLoop(0, v, b, true);
  EXPECT_EQ(v[0].x, 0);
  OvDbMPolygonNode* root = nullptr;
  ASSERT_EQ(set().buildNodeTree(root), Vorn::eOK);
  ASSERT_EQ(root->children.length(), 1);
  EXPECT_EQ(root->children[0]->loopIndex, 0);
  // The node tree is handed out through the pointer and stays with the caller, who gives it back
  // to the polygon for deletion.
  poly->deleteMPolygonTree(root);
}

}  // namespace
