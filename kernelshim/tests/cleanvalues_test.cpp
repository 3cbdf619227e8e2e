// Straight edges with runaway parameters are cut back to the kernel's box.
#include "kernelshim/cleanvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "standin/kernel/model/testing.h"

namespace {

// Damages straight edges with vertices or parameter ranges billions of units out, calls
// cleanBadValues and compares every edge with a snapshot or with computed ends. Snapshots are
// matched by index, so they rely on api_get_edges listing the edges of a body in a stable order.
// The cases cover healthy bodies, edges that are cut back, edges that must be left alone and
// kernel calls made to fail. The function is expected to return 1 in all of them, so just the
// geometry shows whether it changed anything.
struct edge_state {
  position start, end;
  interval range;
};

std::vector<edge_state> snapshot(BODY* b) {
  ENTITY_LIST edges;
  EXPECT_TRUE(api_get_edges(b, edges).ok());
  std::vector<edge_state> out;
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    out.push_back({e->start_pos(), e->end_pos(), e->param_range()});
  }
  return out;
}

void expect_same(const std::vector<edge_state>& a, const std::vector<edge_state>& b, const char* what) {
  // A fatal assertion leaves this helper, not the calling test; it keeps the loop from indexing
  // past the shorter list.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(same_point(a[i].start, b[i].start)) << what << ": edge " << i;
    EXPECT_TRUE(same_point(a[i].end, b[i].end)) << what << ": edge " << i;
    EXPECT_NEAR(a[i].range.start_pt(), b[i].range.start_pt(), 1e-6) << what << ": edge " << i;
    EXPECT_NEAR(a[i].range.end_pt(), b[i].range.end_pt(), 1e-6) << what << ": edge " << i;
  }
}

// The first edge of the body whose curve passes the test.
template <class F>
EDGE* edge_where(BODY* b, F&& test) {
  ENTITY_LIST edges;
  EXPECT_TRUE(api_get_edges(b, edges).ok());
  // An edge may have no curve, so that is checked before the test sees it.
  for (int i = 0; i < edges.count(); ++i)
    if (auto* e = static_cast<EDGE*>(edges[i]); e->geometry() && test(e->geometry())) return e;
  return nullptr;
}

// The type test must come first, since the cast holds just for a straight curve. The absolute
// value accepts edges running either way along x.
bool along_x(CURVE* c) { return is_STRAIGHT(c) && std::fabs(static_cast<STRAIGHT*>(c)->direction().x()) > 0.99; }

EDGE* edge_along_x(BODY* b) { return edge_where(b, along_x); }

std::vector<EDGE*> edges_along_x(BODY* b) {
  ENTITY_LIST edges;
  EXPECT_TRUE(api_get_edges(b, edges).ok());
  std::vector<EDGE*> out;
  for (int i = 0; i < edges.count(); ++i)
    if (auto* e = static_cast<EDGE*>(edges[i]); e->geometry() && along_x(e->geometry())) out.push_back(e);
  return out;
}

// Moves a straight edge's vertices 3e9 further out along it and finds its
// range again from them, as a bad file would have it.
void run_away(EDGE* e) {
  const unit_vector d = static_cast<STRAIGHT*>(e->geometry())->direction();
  // Both ends are read before either vertex moves.
  const position s = e->start_pos(), t = e->end_pos();
  e->start()->geometry()->set_coords(s - 3e9 * d);
  e->end()->geometry()->set_coords(t + 3e9 * d);
  // Without an argument the range is worked out from the vertices, so they have to be moved first.
  // An edge 2e4 long ends up with a range about 6e9 long.
  e->set_param_range();
}

class ShimCleanBadValues : public ::testing::Test {
 protected:
  void SetUp() override { standin::kernel::test::reset(); }
  void TearDown() override {
    for (BODY* b : bodies_) api_del_entity(b);
    standin::kernel::test::reset();
    delete_all_delta_states(get_default_stream(true), 0);
  }
  BODY* cuboid(double x, double y, double z) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x, y, z, b).ok());
    bodies_.push_back(b);
    return b;
  }
  BODY* cylinder() {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(2, 1, 1, 1, b).ok());
    bodies_.push_back(b);
    return b;
  }
  std::vector<BODY*> bodies_;
};

TEST_F(ShimCleanBadValues, BodiesWithinTheLimitAreUnchanged) {
  // The longest body reaches 1.5e4 to each side and must still come back unchanged, so great
  // length alone does not count as runaway.
  for (BODY* b : {cuboid(1, 2, 3), cylinder(), cuboid(3e4, 1, 1)}) {
    const auto before = snapshot(b);
    EXPECT_EQ(cleanBadValues(b), 1);
    expect_same(snapshot(b), before, "healthy body");
  }
}

TEST_F(ShimCleanBadValues, ARunawayStraightEdgeEndsWhereItsFacesMeetTheBox) {
  // This is half the side of the kernel's box, so a cut edge along x ends at -c and c.
  const double c = get_resabs() / get_resnor();
  struct row {
    const char* name;
    double length;
    bool vertices_too;
    bool notched;  // a quarter cut away along the length: a concave edge
  } rows[] = {
      {"range only, edge as long as the box", 2 * c, false, false},
      {"vertices and range, edge as long as the box", 2 * c, true, false},
      {"vertices and range, edge longer than the box", 3 * c, true, false},
      {"vertices and range, notched body", 2 * c, true, true},
  };
  for (const row& r : rows) {
    // Every long edge: their faces meet in lines running either way.
    BODY* b = cuboid(r.length, 2, 2);
    if (r.notched) {
      BODY* tool = nullptr;
      ASSERT_TRUE(api_make_cuboid(2 * r.length, 2, 2, tool).ok());
      // The body spans -1 to 1 in y and z, and the shifted tool 0 to 2, so they overlap in one
      // quarter of the section. The tool is twice as long as the body, which carries the cut
      // through both ends.
      ASSERT_TRUE(api_apply_transf(tool, Yvk::translate_transf(vector(0, 1, 1))).ok());
      ASSERT_TRUE(api_subtract(tool, b).ok());
    }
    const std::vector<EDGE*> long_edges = edges_along_x(b);
    // The L-shaped section left by the notch has six corners, a plain rectangle four.
    ASSERT_EQ(long_edges.size(), r.notched ? 6u : 4u) << r.name;
    const auto before = snapshot(b);
    struct expected {
      position start, end;
    };
    std::vector<expected> want;
    for (EDGE* e : long_edges) {
      const double sign = static_cast<STRAIGHT*>(e->geometry())->direction().x() > 0 ? 1 : -1;
      const position s = e->start_pos(), t = e->end_pos();
      // An edge running towards -x has sign -1, so it starts at c and ends at -c. The y and z
      // values must be taken now, before the damage.
      want.push_back({position(-sign * c, s.y(), s.z()), position(sign * c, t.y(), t.z())});
      if (r.vertices_too) {
        run_away(e);
      } else {
        // The vertices stay where they are and just the range is wrong, by a different amount at
        // each end.
        const interval wild(-2e9, 3e9);
        e->set_param_range(&wild);
      }
      // Makes sure the damage took hold, or the test would pass on a healthy edge: here 2e9 + 3e9
      // = 5e9.
      ASSERT_GT(std::fabs(e->start_param()) + std::fabs(e->end_param()), 2e9) << r.name;
    }

    EXPECT_EQ(cleanBadValues(b), 1) << r.name;
    for (size_t i = 0; i < long_edges.size(); ++i) {
      EDGE* e = long_edges[i];
      EXPECT_TRUE(same_point(e->start_pos(), want[i].start)) << r.name << ": edge " << i;
      EXPECT_TRUE(same_point(e->end_pos(), want[i].end)) << r.name << ": edge " << i;
      EXPECT_NEAR(e->param_range().length(), 2 * c, 1e-6) << r.name << ": the range follows the vertices";
    }
    // A body as long as the box gets its old shape back, while the one of length 3c ends up
    // shorter and has no earlier state to match. The exact comparison works because both sides
    // come from the same expression.
    if (r.length == 2 * c) expect_same(snapshot(b), before, r.name);
  }
}

TEST_F(ShimCleanBadValues, OtherEdgesAndOtherEntitiesAreLeftAsTheyAre) {
  // A circle with a runaway range is not straight; the faces of a cube larger
  // than the box meet outside it.
  BODY* cyl = cylinder();
  EDGE* circle = edge_where(cyl, [](CURVE* c) { return is_ELLIPSE(c); });
  ASSERT_NE(circle, nullptr);
  const interval wild(0, 2e9);
  circle->set_param_range(&wild);
  BODY* big = cuboid(5e4, 5e4, 5e4);
  run_away(edge_along_x(big));
  // This edge is damaged like the ones that do get cut back; what differs is that the edge itself,
  // and then null, is passed instead of the body.
  BODY* given_as_edge = cuboid(2e4, 1, 1);
  EDGE* loose = edge_along_x(given_as_edge);
  run_away(loose);
  struct row {
    const char* name;
    ENTITY* argument;
    BODY* body;
  } rows[] = {
      {"not straight", cyl, cyl},
      {"faces meet outside the box", big, big},
      {"an edge, not a body", loose, given_as_edge},
      {"null", nullptr, given_as_edge},
  };
  for (const row& r : rows) {
    // Taken after the damage, so being unchanged here means that the runaway values are still in
    // place.
    const auto before = snapshot(r.body);
    EXPECT_EQ(cleanBadValues(r.argument), 1) << r.name;
    expect_same(snapshot(r.body), before, r.name);
  }
  EXPECT_EQ(circle->end_param(), 2e9);
}

TEST_F(ShimCleanBadValues, KernelFailuresLeaveTheBodyAsItWas) {
  BODY* b = cuboid(2e4, 1, 1);
  run_away(edge_along_x(b));
  const auto before = snapshot(b);
  const int error = get_kernel_geometry_errmod().message_code(0);
  for (const char* fn : {"api_get_edges", "d3_sf_sf_int"}) {
    // The failure is armed after the first snapshot, because snapshot calls api_get_edges too and
    // would use it up. The second pass relies on the first having left the edge damaged.
    standin::kernel::test::fail_next_call(fn, error);
    EXPECT_EQ(cleanBadValues(b), 1) << fn;
    expect_same(snapshot(b), before, fn);
  }
}

}  // namespace
