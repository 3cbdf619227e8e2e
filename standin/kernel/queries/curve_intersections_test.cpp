// Where edges meet: crossings, stretches along which they run together (as
// their two end records), the whole curves beyond the edges, and a spline
// with itself.
#include <cmath>
#include <vector>

#include "kernel/intersections.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// Checks curve intersection results against hand-worked lines. Each test builds straight edges
// with line(), runs an intersection call that hands back a linked chain, and turns that chain into
// plain Records with taken(), which also frees it. The chain must therefore not be read after
// taken() has had it. Edges collect in made_ and are deleted in TearDown before the base class
// takes down its own part, so a failed assertion in the middle of a test leaves no edge behind.
class CurveMeetings : public KernelTest {
 protected:
  void TearDown() override {
    for (EDGE* e : made_) api_del_entity(e);
    KernelTest::TearDown();
  }
  EDGE* line(const position& a, const position& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    made_.push_back(e);
    return e;
  }
  struct Record {
    position point;
    double t1, t2;
    curve_curve_rel low, high;
  };
  static std::vector<Record> taken(curve_curve_int* chain) {
    std::vector<Record> out;
    while (chain) {
      out.push_back({chain->int_point, chain->param1, chain->param2, chain->low_rel, chain->high_rel});
      // The link is read before the delete, because the node's memory is gone afterwards.
      curve_curve_int* next = chain->next;
      delete chain;
      chain = next;
    }
    return out;
  }
  std::vector<EDGE*> made_;
};

TEST_F(CurveMeetings, EdgesGiveCrossingsAndTheEndsOfSharedStretches) {
  struct Case {
    position a0, a1, b0, b1;
    std::vector<Record> expected;
  };
  const Case cases[] = {
      // Crossing at (1, 0): 1 along the first line, 1 along the second.
      {position(0, 0, 0), position(2, 0, 0), position(1, -1, 0), position(1, 1, 0),
       {{position(1, 0, 0), 1, 1, cur_cur_normal, cur_cur_normal}}},
      // Running together from x = 1 to 2: two end records, the shared side coincident.
      {position(0, 0, 0), position(2, 0, 0), position(1, 0, 0), position(3, 0, 0),
       {{position(1, 0, 0), 1, 0, cur_cur_unknown, cur_cur_coin},
        {position(2, 0, 0), 2, 1, cur_cur_coin, cur_cur_unknown}}},
      // The second runs the other way: the records still by the first's parameter.
      {position(0, 0, 0), position(2, 0, 0), position(3, 0, 0), position(1, 0, 0),
       {{position(1, 0, 0), 1, 2, cur_cur_unknown, cur_cur_coin},
        {position(2, 0, 0), 2, 1, cur_cur_coin, cur_cur_unknown}}},
      // Apart.
      {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(1, 1, 0), {}},
  };
  for (const Case& c : cases) {
    curve_curve_int* chain = nullptr;
    ASSERT_TRUE(api_inter_ed_ed(line(c.a0, c.a1), line(c.b0, c.b1), chain).ok());
    const std::vector<Record> got = taken(chain);
    // A fatal check, since the loop below indexes both lists by the size of got.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_LT((got[i].point - c.expected[i].point).len(), 1e-7);
      EXPECT_NEAR(got[i].t1, c.expected[i].t1, 1e-7);
      EXPECT_NEAR(got[i].t2, c.expected[i].t2, 1e-7);
      EXPECT_EQ(got[i].low, c.expected[i].low);
      EXPECT_EQ(got[i].high, c.expected[i].high);
    }
  }
}

TEST_F(CurveMeetings, UnboundedCurvesMeetBeyondTheirEdges) {
  EDGE* a = line(position(0, 0, 0), position(1, 0, 0));
  // This line starts at y = -1 and runs down, so its point at parameter t is (3, -1 - t, 0). It
  // reaches y = 0 at t = -1, one unit before its start, while the first line reaches x = 3 at t =
  // 3, beyond its end at 1.
  EDGE* b = line(position(3, -1, 0), position(3, -2, 0));
  curve_curve_int* chain = nullptr;
  ASSERT_TRUE(api_intersect_curves(a, b, 1, chain).ok());
  EXPECT_EQ(chain, nullptr);
  ASSERT_TRUE(api_intersect_curves(a, b, 0, chain).ok());
  const std::vector<Record> got = taken(chain);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_LT((got[0].point - position(3, 0, 0)).len(), 1e-7);
  EXPECT_NEAR(got[0].t1, 3, 1e-7);
  EXPECT_NEAR(got[0].t2, -1, 1e-7);
}

TEST_F(CurveMeetings, FailuresHandBackNoRecords) {
  EDGE* a = line(position(0, 0, 0), position(2, 0, 0));
  EDGE* b = line(position(1, -1, 0), position(1, 1, 0));
  // The chain starts as a non-null dummy that is never followed, so the null check after the call
  // proves that the failing call itself cleared it.
  curve_curve_int* chain = reinterpret_cast<curve_curve_int*>(&chain);
  standin::kernel::test::fail_next_call("api_intersect_curves", 2);
  EXPECT_FALSE(api_intersect_curves(a, b, 1, chain).ok());
  EXPECT_EQ(chain, nullptr);
  chain = reinterpret_cast<curve_curve_int*>(&chain);
  EXPECT_EQ(api_inter_ed_ed(a, nullptr, chain).error_number() != 0, true);
  EXPECT_EQ(chain, nullptr);
  standin::kernel::test::fail_next_call("bs3_curve_self_int", 2);
  // Two calls with one forced failure: the first is meant to use it up, so the second has to fail
  // on the null curve alone.
  EXPECT_FALSE(kernel_frame(bb_none, [&] { chain = bs3_curve_self_int(nullptr); }).ok());
  EXPECT_FALSE(kernel_frame(bb_none, [&] { chain = bs3_curve_self_int(nullptr); }).ok());
}

}  // namespace
