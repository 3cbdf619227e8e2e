// Rail laws of sweeps along a path: the law spread by arc length, the rail
// directions with and without banking and twist, and the second rail wire.
#include <cmath>
#include <numbers>
#include <vector>

#include "solidbridge/modlsweeplaws.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
constexpr double kPi = std::numbers::pi;

// The law writes its result through the pointer, so one double is room enough only for a law that
// gives a single number. The rail laws give three and go through vectorAt.
double valueAt(law* l, double t) {
  double v = 0;
  l->evaluate(t, &v);
  return v;
}
std::vector<double> vectorAt(law* l, double t) {
  double v[3] = {};
  l->evaluate(t, v);
  return {v[0], v[1], v[2]};
}
// The dot product is the cosine only when both vectors have length one, which the rail directions
// must satisfy here. Rounding can push it just past 1, where acos would give NaN, hence the clamp.
// The angle has no sign and lies between 0 and pi.
double angleBetween(const std::vector<double>& a, const std::vector<double>& b) {
  const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::acos(std::fmax(-1.0, std::fmin(1.0, d)));
}

// Keeps the output of the latest railLaws call: laws_[i] is the rail direction along edges_[i],
// evaluated at that edge's own parameters. The tests read the laws directly or hand both arrays to
// makeRailWire. The fixture holds one reference to each law and must give it back.
class SweepRailLaws : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  // The laws are released first, while what the base class set up is still in place.
  void TearDown() override {
    clearLaws();
    KernelBodiesTest::TearDown();
  }
  // Earlier laws are released before the array is filled again, so a test may call this
  // repeatedly, but values needed from an earlier call must be copied out first. edges_ is passed
  // on without being emptied here.
  Vorn::ErrorStatus railLaws(BODY* path, bool bank, double twist, OvGeVector3d reference = OvGeVector3d(0, 0, 1)) {
    clearLaws();
    return makeRailLaws(path, bank, twist, reference, laws_, edges_);
  }
  // Emptying the array is part of the release: both railLaws and TearDown come through here, and a
  // pointer left behind would be removed twice.
  void clearLaws() {
    for (law* l : laws_) l->remove();
    laws_.removeAll();
  }
  EDGE* edge(int i) const { return static_cast<EDGE*>(edges_[i]); }
  OvArray<law*> laws_;
  Darray edges_;
};

TEST_F(SweepRailLaws, ALinearPathLawSpreadsItsValueByLength) {
  struct Case {
    double start, end, total, before, length, t0, t1, at, want;
  };
  // The wanted value is start + (end - start) * (before + length * (t - t0) / (t1 - t0)) / total.
  // In the third row t = 13 is halfway from 10 to 16, so the path length so far is 1 + 1.5 = 2.5
  // of 4, and 2.5 / 4 * pi / 2 = 5 pi / 16. The last two rows would divide by zero and must fall
  // back to the start value.
  const Case cases[] = {
      {0, kPi / 2, 4, 1, 3, 0, 3, 0, kPi / 8},          // the second edge of lengths 1 and 3 starts at a quarter
      {0, kPi / 2, 4, 1, 3, 0, 3, 3, kPi / 2},          // and ends with the full value
      {0, kPi / 2, 4, 1, 3, 10, 16, 13, 5 * kPi / 16},  // parameters other than lengths
      {2, 6, 10, 0, 10, 0, 1, 0.5, 4},                  // one edge, halfway
      {2, 6, 0, 0, 0, 0, 1, 0.5, 2},                    // no length: the start value
      {2, 6, 4, 0, 4, 1, 1, 1, 2},                      // an empty range: the start value
  };
  for (const Case& c : cases) {
    law* l = makeLinearPathLaw(c.start, c.end, c.total, c.before, c.length, c.t0, c.t1);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(valueAt(l, c.at), c.want, 1e-12) << c.start << " " << c.total << " " << c.at;
    // The maker hands over exactly one reference, which the remove below gives back.
    EXPECT_EQ(l->references(), 1);
    l->remove();
  }
}

TEST_F(SweepRailLaws, WithoutTwistTheRailIsAcrossTheReferenceAndTangent) {
  BODY* path = polyline({position(0, 0, 0), position(3, 4, 0)});
  ASSERT_EQ(railLaws(path, false, 0), Vorn::eOK);
  ASSERT_EQ(laws_.length(), 1);
  ASSERT_EQ(edges_.count(), 1);
  EXPECT_EQ(laws_[0]->references(), 1);
  // z x (0.6, 0.8, 0) = (-0.8, 0.6, 0), all along the edge.
  for (double f : {0.0, 0.5, 1.0}) {
    // The fraction is mapped onto the edge's own parameter range, which need not run from 0 to 1.
    const double t = edge(0)->start_param() + f * (edge(0)->end_param() - edge(0)->start_param());
    const std::vector<double> d = vectorAt(laws_[0], t);
    EXPECT_NEAR(d[0], -0.8, 1e-12);
    EXPECT_NEAR(d[1], 0.6, 1e-12);
    EXPECT_NEAR(d[2], 0, 1e-12);
  }
}

// The edges are 1 and 3 long, so the second starts after a quarter of the path. A twist of pi / 2
// has therefore reached pi / 8 there and its full value at the end.
TEST_F(SweepRailLaws, ATwistGrowsAlongThePathLength) {
  BODY* path = polyline({position(0, 0, 0), position(1, 0, 0), position(4, 0, 0)});
  ASSERT_EQ(railLaws(path, false, 0), Vorn::eOK);
  ASSERT_EQ(laws_.length(), 2);
  // Copied as plain numbers because the next railLaws call releases this law. The path is
  // straight, so this one direction serves as the untwisted baseline for both edges.
  const std::vector<double> untwisted = vectorAt(laws_[1], edge(1)->start_param());
  ASSERT_EQ(railLaws(path, false, kPi / 2), Vorn::eOK);
  ASSERT_EQ(laws_.length(), 2);
  EDGE* second = edge(1);
  EXPECT_NEAR(second->length(), 3, 1e-12);
  EXPECT_NEAR(angleBetween(vectorAt(laws_[1], second->start_param()), untwisted), kPi / 8, 1e-9);
  EXPECT_NEAR(angleBetween(vectorAt(laws_[1], second->end_param()), untwisted), kPi / 2, 1e-9);
  EXPECT_NEAR(angleBetween(vectorAt(laws_[0], edge(0)->start_param()), untwisted), 0, 1e-9);
}

// The path bends by 45 degrees at its middle point and so fixes a plane, z = 0. The directions
// without twist are stored first, then compared with those made for a twist of 1.3.
TEST_F(SweepRailLaws, BankingIgnoresTheTwist) {
  BODY* path = polyline({position(0, 0, 0), position(1, 0, 0), position(2, 1, 0)});
  ASSERT_EQ(railLaws(path, true, 0), Vorn::eOK);
  std::vector<std::vector<double>> plain;
  for (int i = 0; i < 2; ++i) plain.push_back(vectorAt(laws_[i], edge(i)->end_param()));
  ASSERT_EQ(railLaws(path, true, 1.3), Vorn::eOK);
  for (int i = 0; i < 2; ++i) {
    const std::vector<double> banked = vectorAt(laws_[i], edge(i)->end_param());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(banked[k], plain[i][k], 1e-12) << i;
    EXPECT_NEAR(banked[2], 1, 1e-9);  // the frame of a planar path keeps its normal
  }
}

TEST_F(SweepRailLaws, PathsWithoutUsableEdgesGiveNoLaws) {
  // A solid has no wire edges to order.
  for (BODY* path : {box(), static_cast<BODY*>(nullptr)}) {
    EXPECT_EQ(railLaws(path, false, 0.5), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(laws_.length(), 0);
  }
}

TEST_F(SweepRailLaws, APathOfNoLengthGivesNoLaws) {
  // A wire of one vertex: its one edge has no curve and no length.
  BODY* point = polyline({position(1, 2, 3)});
  EXPECT_EQ(railLaws(point, false, 0.5), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(laws_.length(), 0);
  // The wire does have an edge, but a failed call must not leave it in the list.
  EXPECT_EQ(edges_.count(), 0);
}

// The rail wire's points against the path's: the offset at each end.
struct RailCase {
  // The offset starts at the distance and ends at distance times scale: 0.5 with scale 2 ends at
  // 1.0, and 2 with scale 0.5 ends at 1.
  double scale, distance, startOffset, endOffset;
};

// The path runs along x and the reference is z, so the rail direction is z cross x = y and the
// whole offset shows in y.
TEST_F(SweepRailLaws, TheRailWireRunsBesideThePathAtTheScaledDistance) {
  const double L = 5;
  BODY* path = polyline({position(0, 0, 0), position(L, 0, 0)});
  for (const RailCase& c : {RailCase{1, 0.5, 0.5, 0.5}, RailCase{2, 0.5, 0.5, 1.0}, RailCase{0.5, 2, 2, 1}}) {
    ASSERT_EQ(railLaws(path, false, 0), Vorn::eOK);
    BODY* rail = nullptr;
    ASSERT_EQ(makeRailWire(c.scale, c.distance, laws_, edges_, rail), Vorn::eOK);
    ASSERT_NE(rail, nullptr);
    keep(rail);
    ASSERT_NE(rail->wire(), nullptr);
    EDGE* e = rail->wire()->coedge()->edge();
    const position s = e->start_pos(), f = e->end_pos(), m = e->mid_pos();
    EXPECT_NEAR(s.x(), 0, 1e-6);
    EXPECT_NEAR(f.x(), L, 1e-6);
    EXPECT_NEAR(s.y(), c.startOffset, 1e-6) << c.scale;
    EXPECT_NEAR(f.y(), c.endOffset, 1e-6) << c.scale;
    // The scale grows linearly along the path, so the middle offset is the mean of the ends: 0.75
    // for the case from 0.5 to 1.0.
    EXPECT_NEAR(m.y(), (c.startOffset + c.endOffset) / 2, 1e-6) << c.scale;
    EXPECT_NEAR(std::fabs(s.z()) + std::fabs(f.z()), 0, 1e-9);
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(SweepRailLaws, ATwistedRailStaysAtTheDistance) {
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 4)});
  // The path runs along z, where the default reference would be parallel to the tangent and their
  // cross product zero, so x is given instead.
  ASSERT_EQ(railLaws(path, false, kPi, OvGeVector3d(1, 0, 0)), Vorn::eOK);
  BODY* rail = nullptr;
  ASSERT_EQ(makeRailWire(1, 1, laws_, edges_, rail), Vorn::eOK);
  keep(rail);
  EDGE* e = rail->wire()->coedge()->edge();
  for (double f : {0.0, 0.25, 0.5, 1.0}) {
    position p;
    e->geometry()->equation().eval(e->start_param() + f * (e->end_param() - e->start_param()), p);
    // The wire is approximated within the fit tolerance.
    EXPECT_NEAR(std::hypot(p.x(), p.y()), 1, get_resfit()) << f;
    EXPECT_NEAR(p.z(), 4 * f, get_resfit()) << f;
  }
  // Half a turn from x cross z = (0, -1, 0) round to (0, 1, 0).
  EXPECT_NEAR(e->start_pos().y(), -1, 1e-6);
  EXPECT_NEAR(e->end_pos().y(), 1, 1e-6);
}

TEST_F(SweepRailLaws, AFailedRailEdgeIsReportedOnceAndLeavesNoWire) {
  BODY* path = polyline({position(0, 0, 0), position(1, 0, 0), position(2, 1, 0)});
  struct Case {
    const char* function;
  };
  for (const Case& c : {Case{"api_edge_law"}, Case{"api_make_ewire"}}) {
    ASSERT_EQ(railLaws(path, true, 0), Vorn::eOK);
    // Each case counts its own reports; without this the second would also see the first one's.
    sbtest::record().reported.clear();
    fail_next_call(c.function, 2);
    BODY* rail = nullptr;
    EXPECT_EQ(makeRailWire(1, 1, laws_, edges_, rail), Vorn::eGeneralModelingFailure) << c.function;
    EXPECT_EQ(rail, nullptr) << c.function;
    EXPECT_EQ(sbtest::record().reported.size(), 1u) << c.function;
  }
  // Fewer edges than laws: the rail edge already made goes again.
  Darray first;
  // The path has two edges and so two laws, while this list holds just one edge.
  ASSERT_EQ(first.append(edges_[0]), 0);
  BODY* rail = nullptr;
  EXPECT_EQ(makeRailWire(1, 1, laws_, first, rail), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(rail, nullptr);
}

}  // namespace
