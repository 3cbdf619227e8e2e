// Primitive solids: the kernel's topology conventions, real geometry,
// stable orders and refusal of bad sizes.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include "kernel/massprops.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/kernel_fixture.h"

using standin::kernel::test::count_entities;
using standin::kernel::test::entity_counts;

namespace {

struct primitive_case {
  const char* name;
  std::function<outcome(BODY*&)> make;
  entity_counts counts;
  int curveless_edges;  // degenerate edges (a cone's apex)
  double volume;
  // OCCT integrates the exact rational B-spline side of an elliptical frustum
  // less closely than an analytic surface.
  double volume_accuracy = 1e-6;
};

const double pi = 3.14159265358979323846;

// The solid of a torus whose tube (radius r) crosses its axis (major radius
// R < r): by Pappus, the circular segment on the centre's side of
// the axis (area A, centroid at x = R + c) turned once about the axis.
double spindle_volume(double R, double r) {
  const double alpha = std::acos(-R / r);               // the segment's half angle at the tube's centre
  const double area = r * r * (alpha - std::sin(alpha) * std::cos(alpha));
  const double c = 2 * r * r * r * std::pow(std::sin(alpha), 3) / (3 * area);  // centroid beyond the centre
  return 2 * pi * (R + c) * area;
}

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
      {"elliptical_cylinder",
       [](BODY*& b) { return api_make_frustum(2, 2, 1, 2, b); },
       {1, 1, 3, 4, 4, 2, 2, 0},
       0,
       pi * 2 * 1 * 2,
       1e-4},
      {"elliptical_frustum",
       [](BODY*& b) { return api_make_frustum(3, 1, 2, 0.5, b); },
       {1, 1, 3, 4, 4, 2, 2, 0},
       0,
       pi * 1 * 2 * 3 / 3 * (1 + 0.5 + 0.25),
       1e-4},
      // Its apex, where the side's B-spline closes to a point, is bound as a
      // sphere's pole is: no edge.
      {"elliptical_cone",
       [](BODY*& b) { return api_make_frustum(3, 2, 1, 0, b); },
       {1, 1, 2, 2, 2, 1, 1, 0},
       0,
       pi * 2 * 1 * 3 / 3,
       1e-4},
      {"sphere", [](BODY*& b) { return api_make_sphere(2, b); }, {1, 1, 1, 0, 0, 0, 0, 0}, 0, 4.0 / 3 * pi * 8},
      {"torus", [](BODY*& b) { return api_make_torus(3, 1, b); }, {1, 1, 1, 0, 0, 0, 0, 0}, 0, 2 * pi * pi * 3},
      {"spindle_torus", [](BODY*& b) { return api_make_torus(1, 2, b); }, {1, 1, 1, 0, 0, 0, 0, 0}, 0,
       spindle_volume(1, 2)},
  };
}

std::vector<primitive_case> cases_with_edges() {
  std::vector<primitive_case> with;
  for (const primitive_case& c : cases())
    if (c.counts.edges > 0) with.push_back(c);
  return with;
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
        EXPECT_EQ(c->end(), c->next()->start()) << GetParam().name << ": loop not connected";
        c = c->next();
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
    used_vertices.add(e->start());
    used_vertices.add(e->end());
  }
  ASSERT_GT(curved_edges.count(), 0);
  int rings = 0;
  for (int i = 0; i < faces.count(); ++i)
    for (LOOP* l = static_cast<FACE*>(faces[i])->loop(); l; l = l->next())
      if (l->start()->edge()->geometry()) ++rings;
  rings -= faces.count();
  EXPECT_EQ(used_vertices.count() - curved_edges.count() + faces.count() - rings, 2);
  api_del_entity(b);
}

TEST_P(KernelPrimitives, HaveTheAnalyticVolume) {
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(b).ok());
  EXPECT_NEAR(volume(b), GetParam().volume, GetParam().volume_accuracy * GetParam().volume);
  api_del_entity(b);
}

// At the default accuracy the volume is within the error estimate of the
// analytic one (give or take what the B-spline sides of elliptical bodies
// miss of their surfaces, which no finer integration recovers), and the
// volume and inertia are those of OCCT's Gauss integration of the same shape
// to 1e-9.
TEST_P(KernelPrimitives, MassPropertiesAreAsAccurateAsTheirErrorEstimate) {
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(b).ok());
  double volume = 0, achieved = -1, principal[3];
  position centre;
  tensor inertia;
  unit_vector axes[3];
  ASSERT_TRUE(api_body_mass_pr(b, position(), unit_vector(0, 0, 1), 0, 0, volume, centre, inertia, principal, axes,
                               achieved)
                  .ok());
  const double truth = GetParam().volume;
  EXPECT_GE(achieved, 0);
  EXPECT_LE(std::fabs(volume - truth) / truth, achieved + 1e-3 * GetParam().volume_accuracy);
  GProp_GProps gauss;
  BRepGProp::VolumeProperties(model_shape(b), gauss, Standard_True);
  EXPECT_NEAR(volume, gauss.Mass(), 1e-9 * truth);
  const gp_Mat m = gauss.MatrixOfInertia();
  const double trace = m(1, 1) + m(2, 2) + m(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(inertia.element(i, j), m(i + 1, j + 1), 1e-9 * trace) << i << j;
  api_del_entity(b);
}

TEST_P(KernelPrimitives, WalkInTheSameOrderEveryTime) {
  BODY* a = nullptr;
  BODY* b = nullptr;
  ASSERT_TRUE(GetParam().make(a).ok());
  ASSERT_TRUE(GetParam().make(b).ok());
  EXPECT_EQ(describe(a), describe(b));
  api_del_entity(a);
  api_del_entity(b);
}

INSTANTIATE_TEST_SUITE_P(Each, KernelPrimitives, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Each, KernelPrimitivesWithEdges, ::testing::ValuesIn(cases_with_edges()),
                         [](const auto& info) { return std::string(info.param.name); });

using KernelPrimitiveArguments = KernelTest;

TEST_F(KernelPrimitiveArguments, BoxIsCentredWithItsExtentsAlongTheAxes) {
  BODY* b = cuboid(2, 4, 6);
  box bound = b->bound();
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
  EXPECT_LT(mp.centroid.z(), 0);
  api_del_entity(b);
}

TEST_F(KernelPrimitiveArguments, EllipticalFrustumSideIsAConeOfTheBaseRatio) {
  struct Case {
    double height, radius1, radius2, top;
    vector major;  // at the base
    bool cylinder;
    int ellipses;
  };
  const Case cases[] = {{4, 2, 1, 2, vector(2, 0, 0), true, 2},
                        {4, 1, 2, 0.5, vector(0, 2, 0), false, 2},
                        {4, 2, 1, 0, vector(2, 0, 0), false, 1}};
  for (const Case& c : cases) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_frustum(c.height, c.radius1, c.radius2, c.top, b).ok());
    box bound = b->bound();
    EXPECT_NEAR(bound.high().x(), c.radius1, 1e-6);
    EXPECT_NEAR(bound.high().y(), c.radius2, 1e-6);
    EXPECT_NEAR(bound.low().z(), -c.height / 2, 1e-6);
    int cones = 0, ellipses = 0;
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    for (int i = 0; i < faces.count(); ++i) {
      auto* side = dynamic_cast<CONE*>(static_cast<FACE*>(faces[i])->geometry());
      if (side == nullptr) continue;
      ++cones;
      EXPECT_DOUBLE_EQ(side->radius_ratio(), 0.5);
      EXPECT_EQ(side->cylinder(), c.cylinder);
      EXPECT_LT((side->major_axis() - c.major).len(), 1e-12);
      EXPECT_NEAR(side->root_point().z(), -c.height / 2, 1e-12);
      const auto& eq = dynamic_cast<const cone&>(side->equation());
      EXPECT_DOUBLE_EQ(eq.base().radius_ratio(), 0.5);
      EXPECT_EQ(eq.cylinder(), c.cylinder);
      // Every section is an ellipse of the ratio, shrinking linearly to the top.
      const interval u = eq.param_range_u(), v = eq.param_range_v();
      for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) {
          const position p = eq.eval_position(par_pos(u.start_pt() + i * u.length() / 8, v.start_pt() + j * v.length() / 4));
          const double k = 1 + (c.top / c.radius1 - 1) * (p.z() + c.height / 2) / c.height;
          if (k < 1e-6) continue;  // the apex
          const double x = p.x() / (k * c.radius1), y = p.y() / (k * c.radius2);
          EXPECT_NEAR(x * x + y * y, 1, 1e-7) << i << "," << j;
        }
    }
    for (int i = 0; i < edges.count(); ++i)
      if (auto* e = dynamic_cast<ELLIPSE*>(static_cast<EDGE*>(edges[i])->geometry())) {
        ++ellipses;
        EXPECT_DOUBLE_EQ(e->radius_ratio(), 0.5);
      }
    EXPECT_EQ(cones, 1);
    EXPECT_EQ(ellipses, c.ellipses);
    // Moved, the side stays such a cone.
    ASSERT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(0, 0, 5))).ok());
    ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
    faces.clear();
    body_face_edge_vert(b, faces, edges, vertices);
    cones = 0;
    for (int i = 0; i < faces.count(); ++i)
      if (auto* side = dynamic_cast<CONE*>(static_cast<FACE*>(faces[i])->geometry())) {
        ++cones;
        EXPECT_NEAR(side->root_point().z(), 5 - c.height / 2, 1e-9);
      }
    EXPECT_EQ(cones, 1);
    api_del_entity(b);
  }
}

TEST_F(KernelPrimitiveArguments, TorusHasMajorThenMinorRadius) {
  // A ring torus and a spindle torus, whose tube crosses the axis.
  for (const double minor : {1.0, 7.0}) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_torus(5, minor, b).ok());
    box bound = b->bound();
    EXPECT_NEAR(bound.high().x(), 5 + minor, 1e-6);
    EXPECT_NEAR(bound.low().x(), -5 - minor, 1e-6);
    EXPECT_NEAR(bound.high().z(), minor, 1e-6);
    auto* t = dynamic_cast<TORUS*>(b->lump()->shell()->first_face()->geometry());
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->major_radius(), 5);
    EXPECT_DOUBLE_EQ(t->minor_radius(), minor);
    api_del_entity(b);
  }
}

struct bad_case {
  const char* name;
  std::function<outcome(BODY*&)> make;
};

class KernelPrimitiveRefusals : public KernelTest, public ::testing::WithParamInterface<bad_case> {};

TEST_P(KernelPrimitiveRefusals, GiveAnErrorAndNoBody) {
  BODY* b = reinterpret_cast<BODY*>(1);
  outcome r = GetParam().make(b);
  EXPECT_NE(r.error_number(), 0);
  EXPECT_EQ(b, nullptr);
  EXPECT_STRNE(find_err_mess(r.error_number()), "unknown error");
}

INSTANTIATE_TEST_SUITE_P(
    Each, KernelPrimitiveRefusals,
    ::testing::Values(bad_case{"zero_box", [](BODY*& b) { return api_make_cuboid(0, 1, 1, b); }},
                      bad_case{"negative_box", [](BODY*& b) { return api_make_cuboid(1, -1, 1, b); }},
                      bad_case{"nan_box", [](BODY*& b) { return api_make_cuboid(1, 1, std::nan(""), b); }},
                      bad_case{"flat_frustum", [](BODY*& b) { return api_make_frustum(0, 1, 1, 1, b); }},
                      bad_case{"pointed_both_ends", [](BODY*& b) { return api_make_frustum(1, 0, 0, 0, b); }},
                      bad_case{"elliptical_frustum_without_a_width",
                               [](BODY*& b) { return api_make_frustum(1, 2, 0, 1, b); }},
                      bad_case{"negative_sphere", [](BODY*& b) { return api_make_sphere(-2, b); }},
                      // The tube touches the axis at one point: no manifold solid.
                      bad_case{"horn_torus", [](BODY*& b) { return api_make_torus(1, 1, b); }},
                      bad_case{"zero_torus", [](BODY*& b) { return api_make_torus(0, 0, b); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
