// Primitive solids: the kernel's topology conventions, real geometry,
// stable orders and refusal of bad sizes.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel_fixture.h"

using standin::kernel::test::count_entities;
using standin::kernel::test::entity_counts;

namespace {

// One row of the table that drives the parameterised tests: how to make the solid and what must be
// found in it. The maker returns its outcome and passes the body out by reference, so each test
// builds its own body and deletes it at the end.
struct primitive_case {
  const char* name;
  std::function<outcome(BODY*&)> make;
  entity_counts counts;
  int curveless_edges;  // degenerate edges (a cone's apex)
  double volume;
};

const double pi = 3.14159265358979323846;

// The counts run from lumps down to wires. A box has 12 edges, each used by two faces, hence 24
// coedges. The cone has 3 coedges: two on its base circle and one on the curveless edge at its
// apex. The frustum's volume is pi * h / 3 * (R² + R * r + r²), here 7 * pi.
std::vector<primitive_case> cases() {
  return {
      {"box", [](BODY*& b) { return api_make_cuboid(2, 3, 4, b); }, {1, 1, 6, 6, 24, 12, 8, 0}, 0, 24},
      {"cylinder", [](BODY*& b) { return api_make_frustum(2, 1, 1, 1, b); }, {1, 1, 3, 4, 4, 2, 2, 0}, 0, 2 * pi},
      {"frustum",
       [](BODY*& b) { return api_make_frustum(3, 2, 2, 1, b); },
       {1, 1, 3, 4, 4, 2, 2, 0},
       0,
       pi * 3 / 3 * (4 + 2 + 1)},
      {"cone", [](BODY*& b) { return api_make_frustum(3, 2, 2, 0, b); }, {1, 1, 2, 3, 3, 2, 2, 0}, 1, pi * 4 * 3 / 3},
      {"sphere", [](BODY*& b) { return api_make_sphere(2, b); }, {1, 1, 1, 0, 0, 0, 0, 0}, 0, 4.0 / 3 * pi * 8},
      {"torus", [](BODY*& b) { return api_make_torus(3, 1, b); }, {1, 1, 1, 0, 0, 0, 0, 0}, 0, 2 * pi * pi * 3},
  };
}

std::vector<primitive_case> cases_with_edges() {
  std::vector<primitive_case> all = cases();
  // Cuts by position, so solids with edges must stay at the front of cases(). The sphere and torus
  // have none and would fail the check for curved edges in the Euler test.
  all.resize(4);  // box, cylinder, frustum, cone
  return all;
}

class KernelPrimitives : public KernelTest, public ::testing::WithParamInterface<primitive_case> {};

TEST_P(KernelPrimitives, HaveTheKernelsEntityCounts) {
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(b).ok());
  entity_counts c = count_entities(b);
  const entity_counts& want = GetParam().counts;
  EXPECT_EQ(c.lumps, want.lumps);
  EXPECT_EQ(c.shells, want.shells);
  EXPECT_EQ(c.faces, want.faces);
  EXPECT_EQ(c.loops, want.loops);
  EXPECT_EQ(c.coedges, want.coedges);
  EXPECT_EQ(c.edges, want.edges);
  EXPECT_EQ(c.vertices, want.vertices);
  EXPECT_EQ(c.wires, 0);
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  int curveless = 0;
  // The comparison adds 1 for an edge without a curve and 0 otherwise.
  for (int i = 0; i < edges.count(); ++i) curveless += static_cast<EDGE*>(edges[i])->geometry() == nullptr;
  EXPECT_EQ(curveless, GetParam().curveless_edges);
  api_del_entity(b);
}

TEST_P(KernelPrimitives, CoedgeRingsAreClosedAndConsistent) {
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(b).ok());
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  for (int i = 0; i < faces.count(); ++i)
    for (LOOP* l = static_cast<FACE*>(faces[i])->loop(); l; l = l->next()) {
      COEDGE* c = l->start();
      int n = 0;
      do {
        EXPECT_EQ(c->loop(), l);
        EXPECT_EQ(c->next()->previous(), c);
        // Compares vertex pointers, so neighbouring coedges must share the very same vertex, not
        // just meet at equal coordinates.
        EXPECT_EQ(c->end(), c->next()->start()) << GetParam().name << ": loop not connected";
        c = c->next();
        // Bounds the walk: a ring that never came back to its start would otherwise hang the test.
        ASSERT_LT(++n, 1000);
      } while (c != l->start());
    }
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    COEDGE* c = e->coedge();
    ASSERT_NE(c, nullptr);
    if (!e->geometry()) {
      // A cone's apex is used by one coedge only.
      EXPECT_EQ(c->partner(), nullptr);
      continue;
    }
    // A closed solid uses each edge twice, once each way; the ring closes.
    ASSERT_NE(c->partner(), nullptr);
    EXPECT_EQ(c->partner()->partner(), c);
    EXPECT_NE(c->sense(), c->partner()->sense());
    EXPECT_EQ(c->partner()->edge(), e);
  }
  api_del_entity(b);
}

// A separate fixture lets the Euler test take the shorter list of solids. Tests written for the
// base fixture are not run again under this one.
class KernelPrimitivesWithEdges : public KernelPrimitives {};

TEST_P(KernelPrimitivesWithEdges, SatisfyEulersFormula) {
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(b).ok());
  // V - E + F - (L - F) = 2 for a solid of genus 0, counting only edges with
  // a curve, their vertices and the loops that hold them.
  ENTITY_LIST faces, edges, vertices, loops;
  body_face_edge_vert(b, faces, edges, vertices);
  ENTITY_LIST curved_edges, used_vertices;
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    if (!e->geometry()) continue;
    curved_edges.add(e);
    // The formula relies on the list holding each entity once: the 12 edges of a box add 24 ends
    // but leave 8 vertices.
    used_vertices.add(e->start());
    used_vertices.add(e->end());
  }
  ASSERT_GT(curved_edges.count(), 0);
  int rings = 0;
  for (int i = 0; i < faces.count(); ++i)
    for (LOOP* l = static_cast<FACE*>(faces[i])->loop(); l; l = l->next())
      if (l->start()->edge()->geometry()) ++rings;
  // What remains is the number of loops beyond one per face. For the cylinder that is 4 - 3 = 1,
  // from the side's second loop, and the sum is 2 - 2 + 3 - 1 = 2. For the cone the apex loop is
  // not counted, which gives 1 - 1 + 2 - 0 = 2.
  rings -= faces.count();
  EXPECT_EQ(used_vertices.count() - curved_edges.count() + faces.count() - rings, 2);
  api_del_entity(b);
}

TEST_P(KernelPrimitives, HaveTheAnalyticVolume) {
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(b).ok());
  // The tolerance is relative to the size of the solid: 2.4e-5 for the box of volume 24.
  EXPECT_NEAR(volume(b), GetParam().volume, 1e-6 * GetParam().volume);
  api_del_entity(b);
}

TEST_P(KernelPrimitives, WalkInTheSameOrderEveryTime) {
  BODY* a = nullptr;
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(a).ok());
  ASSERT_TRUE(GetParam().make(b).ok());
  // Two bodies made by the same call must give equal descriptions, so an order that depended on
  // memory addresses could show up here.
  EXPECT_EQ(describe(a), describe(b));
  api_del_entity(a);
  api_del_entity(b);
}

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Each, KernelPrimitives, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Each, KernelPrimitivesWithEdges, ::testing::ValuesIn(cases_with_edges()),
                         [](const auto& info) { return std::string(info.param.name); });

using KernelPrimitiveArguments = KernelTest;

TEST_F(KernelPrimitiveArguments, BoxIsCentredWithItsExtentsAlongTheAxes) {
  BODY* b = cuboid(2, 4, 6);
  box bound = b->bound();
  // Each bound is half the full extent: 2, 4 and 6 give 1, 2 and 3 on either side of the origin.
  EXPECT_NEAR(bound.low().x(), -1, 1e-7);
  EXPECT_NEAR(bound.high().y(), 2, 1e-7);
  EXPECT_NEAR(bound.low().z(), -3, 1e-7);
  api_del_entity(b);
}

TEST_F(KernelPrimitiveArguments, FrustumRunsAlongZFromBaseToTop) {
  BODY* b = nullptr;
  ASSERT_TRUE(api_make_frustum(4, 2, 2, 1, b).ok());
  box bound = b->bound();
  EXPECT_NEAR(bound.low().z(), -2, 1e-7);
  EXPECT_NEAR(bound.high().z(), 2, 1e-7);
  EXPECT_NEAR(bound.high().x(), 2, 1e-7);  // the base is the wider end
  mass_props mp;
  ASSERT_TRUE(api_body_mass_pr(b, mp).ok());
  // The wider base lies at negative z, so the centre of mass falls below the middle.
  EXPECT_LT(mp.centroid.z(), 0);
  api_del_entity(b);
}

TEST_F(KernelPrimitiveArguments, TorusHasMajorThenMinorRadius) {
  BODY* b = nullptr;
  ASSERT_TRUE(api_make_torus(5, 1, b).ok());
  box bound = b->bound();
  // The outer reach is major plus minor radius, 5 + 1, while the height above the centre plane is
  // the minor radius alone.
  EXPECT_NEAR(bound.high().x(), 6, 1e-6);
  EXPECT_NEAR(bound.high().z(), 1, 1e-6);
  auto* t = dynamic_cast<TORUS*>(b->lump()->shell()->first_face()->geometry());
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->major_radius(), 5);
  EXPECT_DOUBLE_EQ(t->minor_radius(), 1);
  api_del_entity(b);
}

struct bad_case {
  const char* name;
  std::function<outcome(BODY*&)> make;
};

class KernelPrimitiveRefusals : public KernelTest, public ::testing::WithParamInterface<bad_case> {};

TEST_P(KernelPrimitiveRefusals, GiveAnErrorAndNoBody) {
  // Starts from a non-null dummy that is never dereferenced, so the null check below proves that
  // the failing call itself cleared the pointer.
  BODY* b = reinterpret_cast<BODY*>(1);
  outcome r = GetParam().make(b);
  EXPECT_NE(r.error_number(), 0);
  EXPECT_EQ(b, nullptr);
  EXPECT_STRNE(find_err_mess(r.error_number()), "unknown error");
}

// Each row breaks one rule on sizes. The NaN row matters because a NaN makes every ordered
// comparison false, so a check such as size <= 0 would let it through. In fat_torus the two radii
// are equal, the limit at which the tube reaches the axis.
INSTANTIATE_TEST_SUITE_P(
    Each, KernelPrimitiveRefusals,
    ::testing::Values(bad_case{"zero_box", [](BODY*& b) { return api_make_cuboid(0, 1, 1, b); }},
                      bad_case{"negative_box", [](BODY*& b) { return api_make_cuboid(1, -1, 1, b); }},
                      bad_case{"nan_box", [](BODY*& b) { return api_make_cuboid(1, 1, std::nan(""), b); }},
                      bad_case{"flat_frustum", [](BODY*& b) { return api_make_frustum(0, 1, 1, 1, b); }},
                      bad_case{"pointed_both_ends", [](BODY*& b) { return api_make_frustum(1, 0, 0, 0, b); }},
                      bad_case{"elliptical_frustum", [](BODY*& b) { return api_make_frustum(1, 2, 1, 1, b); }},
                      bad_case{"negative_sphere", [](BODY*& b) { return api_make_sphere(-2, b); }},
                      bad_case{"fat_torus", [](BODY*& b) { return api_make_torus(1, 1, b); }},
                      bad_case{"zero_torus", [](BODY*& b) { return api_make_torus(0, 0, b); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
