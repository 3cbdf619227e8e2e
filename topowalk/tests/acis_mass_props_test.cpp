// Mass properties of primitives against their closed forms, areas with the
// kernel's accuracy retry, and perimeters by kind.
#include <cmath>
#include <ostream>

#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_mass_props.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brmassprops.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

namespace {

// One primitive with its exact values. The name both selects the body in make() and becomes the
// name of the test case.
struct Expected {
  const char* name;
  double volume, area, ixx, izz;  // moments about axes through the centroid
};

constexpr double kAccuracy = 1e-6;

}  // namespace

class MassProps : public WalkTest, public ::testing::WithParamInterface<Expected> {
 protected:
  // The bodies are centred on the origin, which is why the centroid is expected at zero. An
  // unknown name falls through to the torus, so a new entry needs its own branch here.
  BODY* make(const std::string& name) {
    if (name == "box") return box(2, 3, 4);
    if (name == "cylinder") return frustum(6, 2, 2);
    if (name == "sphere") return sphere(3);
    return torus(5, 1);
  }
};

TEST_P(MassProps, MatchClosedForms) {
  const Expected& e = GetParam();
  BODY* b = make(e.name);
  OvBrMassProps props;
  double achieved = -1;
  // A density of 2 separates the quantities: the mass doubles, while the volume and the moments
  // below are compared with values that leave the density out.
  ASSERT_EQ(acisMassProps(b, props, 2.0, kAccuracy, achieved, 0), 0);
  const double tol = 1e-4;
  EXPECT_NEAR(props.volume, e.volume, e.volume * tol);
  EXPECT_NEAR(props.mass, 2 * e.volume, e.volume * tol);
  EXPECT_NEAR(props.centroid.x, 0, 1e-6);
  EXPECT_NEAR(props.centroid.y, 0, 1e-6);
  EXPECT_NEAR(props.centroid.z, 0, 1e-6);
  EXPECT_NEAR(props.momInertia[0], e.ixx, e.ixx * tol);
  EXPECT_NEAR(props.momInertia[2], e.izz, e.izz * tol);
  // The radius of gyration is the root of moment over volume. For the box, ixx is 24 * 25 / 12 =
  // 50, so it is sqrt(50 / 24), about 1.443.
  EXPECT_NEAR(props.radiiGyration[0], std::sqrt(e.ixx / e.volume), 1e-3);
  EXPECT_GE(achieved, 0);
  for (const OvGeVector3d& axis : props.prinAxes)
    EXPECT_NEAR(std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z), 1, 1e-9);

  OvBrMassProps volumeOnly;
  // Asks with a last argument of 2 where the full call used 0. Only the volume is compared, and it
  // must agree although the density differs.
  ASSERT_EQ(acisMassProps(b, volumeOnly, 1.0, kAccuracy, achieved, 2), 0);
  EXPECT_NEAR(volumeOnly.volume, props.volume, e.volume * tol);

  double area = 0, reached = 0;
  ASSERT_EQ(acisArea(b, area, &kAccuracy, &reached), 0);
  EXPECT_NEAR(area, e.area, e.area * tol);
}

// Box 2 x 3 x 4; cylinder r 2, h 6; sphere r 3; torus R 5, r 1.
INSTANTIATE_TEST_SUITE_P(
    Primitives, MassProps,
    ::testing::Values(Expected{"box", 24, 52, 24 * (9 + 16) / 12.0, 24 * (4 + 9) / 12.0},
                      Expected{"cylinder", M_PI * 4 * 6, 2 * M_PI * 2 * 6 + 2 * M_PI * 4,
                               M_PI * 4 * 6 * (3 * 4 + 36) / 12.0, M_PI * 4 * 6 * 4 / 2},
                      Expected{"sphere", 4.0 / 3 * M_PI * 27, 4 * M_PI * 9, 0.4 * (4.0 / 3 * M_PI * 27) * 9,
                               0.4 * (4.0 / 3 * M_PI * 27) * 9},
                      Expected{"torus", 2 * M_PI * M_PI * 5, 4 * M_PI * M_PI * 5,
                               2 * M_PI * M_PI * 5 * (25 / 2.0 + 5 / 8.0), 2 * M_PI * M_PI * 5 * (25 + 3 / 4.0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Bodies symmetric about the z axis, about their centroids: Ixx equals Iyy.
// Cylinder r 2, h 6; cone r 2, h 6 (centroid h / 4 above the base); sphere
// r 3; torus R 5, r 1; box 4 x 4 x 2 with a hole of r 1 along z.
struct Symmetric {
  // Ixx stands for Iyy as well, as the z axis is the axis of symmetry. The height cz of the
  // centroid is non-zero for the cone alone: its base is at z = -3, and 6 / 4 above that is -1.5.
  const char* name;
  double volume, ixx, izz, cz;
};
// GoogleTest finds this overload through the namespace of the type, so it has to stay in the same
// one as Symmetric. It prints the name in place of the raw bytes.
void PrintTo(const Symmetric& s, std::ostream* out) { *out << s.name; }

class SymmetricMassProps : public WalkTest, public ::testing::WithParamInterface<Symmetric> {
 protected:
  BODY* make(const std::string& name) {
    if (name == "cylinder") return frustum(6, 2, 2);
    if (name == "cone") return frustum(6, 2, 0);
    if (name == "sphere") return sphere(3);
    if (name == "torus") return torus(5, 1);
    // Any other name gives the box with a hole. The tool is 4 high against a box of 2, so it cuts
    // right through, and the blank is the body that remains.
    BODY* blank = box(4, 4, 2);
    BODY* hole = frustum(4, 1, 1);
    EXPECT_TRUE(api_subtract(hole, blank).ok());
    return blank;
  }
};

TEST_P(SymmetricMassProps, MomentsAreEqualAndTheErrorEstimateCoversEveryIntegral) {
  const Symmetric& e = GetParam();
  OvBrMassProps props;
  double achieved = -1;
  // An accuracy of 0 selects the default, which has to bring the reported error down to 1e-9 or
  // less.
  ASSERT_EQ(acisMassProps(make(e.name), props, 1.0, 0, achieved, 0), 0);
  // The default accuracy: equal moments to 1e-9 and the closed forms to 1e-9.
  EXPECT_NEAR(props.momInertia[0], props.momInertia[1], 1e-9 * e.ixx);
  EXPECT_LE(achieved, 1e-9);
  EXPECT_GE(achieved, 0);
  // Relative errors, so that they can be compared with the estimate. The centroid is zero for most
  // bodies and cannot be its own scale, so its error is divided by the radius of gyration about z.
  const double errors[] = {std::fabs(props.volume - e.volume) / e.volume,
                           std::fabs(props.momInertia[0] - e.ixx) / e.ixx,
                           std::fabs(props.momInertia[1] - e.ixx) / e.ixx,
                           std::fabs(props.momInertia[2] - e.izz) / e.izz,
                           std::fabs(props.centroid.z - e.cz) / std::sqrt(e.izz / e.volume)};
  // Each integral is as accurate as the estimate says, give or take rounding.
  for (double error : errors) EXPECT_LE(error, achieved + 1e-12);
  // Symmetry makes the products of inertia vanish. They have no size of their own to compare with,
  // so the tolerance is scaled by Ixx.
  EXPECT_NEAR(props.prodInertia[0], 0, 1e-9 * e.ixx);
  EXPECT_NEAR(props.prodInertia[1], 0, 1e-9 * e.ixx);
  EXPECT_NEAR(props.prodInertia[2], 0, 1e-9 * e.ixx);
}

// The box with a hole is the solid box minus a cylinder of r 1 and h 2. Its volume is 32 - 2 pi,
// Ixx is 32 * (16 + 4) / 12 less 2 pi * (3 + 4) / 12, and Izz is 32 * (16 + 16) / 12 less 2 pi /
// 2. Both parts share a centroid, so no offset term is needed.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SymmetricMassProps,
    ::testing::Values(Symmetric{"cylinder", M_PI * 4 * 6, M_PI * 4 * 6 * (3 * 4 + 36) / 12.0, M_PI * 4 * 6 * 4 / 2, 0},
                      Symmetric{"cone", M_PI * 4 * 6 / 3, M_PI * 8 * (3 * 4 / 20.0 + 3 * 36 / 80.0),
                                M_PI * 8 * 3 * 4 / 10.0, -1.5},
                      Symmetric{"sphere", 4.0 / 3 * M_PI * 27, 0.4 * (4.0 / 3 * M_PI * 27) * 9,
                                0.4 * (4.0 / 3 * M_PI * 27) * 9, 0},
                      Symmetric{"torus", 2 * M_PI * M_PI * 5, 2 * M_PI * M_PI * 5 * (25 / 2.0 + 5 / 8.0),
                                2 * M_PI * M_PI * 5 * (25 + 3 / 4.0), 0},
                      Symmetric{"boxWithHole", 32 - 2 * M_PI, 32 * 20 / 12.0 - 2 * M_PI * 7 / 12.0,
                                32 * 32 / 12.0 - M_PI, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkTest, CubeMassWithDensity) {
  BODY* cube = box(10, 10, 10);
  OvBrMassProps props;
  double achieved = 0;
  ASSERT_EQ(acisMassProps(cube, props, 2, kAccuracy, achieved, 0), 0);
  EXPECT_NEAR(props.volume, 1000, 1e-6);
  EXPECT_NEAR(props.mass, 2000, 1e-6);
  EXPECT_EQ(acisMassProps(nullptr, props, 1, kAccuracy, achieved, 0), kNoFirstElement);
  // The status of a failed kernel call comes back unchanged.
  standin::kernel::test::fail_next_call("api_body_mass_pr", 5);
  EXPECT_EQ(acisMassProps(cube, props, 1, kAccuracy, achieved, 0), 5);
}

TEST_F(WalkTest, AreaRetriesOnceAtTheCoarserAccuracy) {
  BODY* cube = box(10, 10, 10);
  double area = 0;
  // This status on the first attempt triggers a second one. The last accuracy requested is then
  // 0.01 in place of the caller's 1e-6, and the caller sees plain success.
  standin::kernel::test::fail_next_call("QVR_MASSPROP::compute_area", 49018);
  ASSERT_EQ(acisArea(cube, area, &kAccuracy, nullptr), 0);
  EXPECT_NEAR(area, 600, 1e-6);
  std::vector<double> asked = standin::kernel::test::requested_accuracies("QVR_MASSPROP::compute_area");
  ASSERT_FALSE(asked.empty());
  EXPECT_DOUBLE_EQ(asked.back(), 0.01);

  // Another status is not retried. Only the next call is made to fail, so a second attempt would
  // have succeeded and returned 0 instead of 5.
  standin::kernel::test::fail_next_call("QVR_MASSPROP::compute_area", 5);
  // A value no cube here has, to show that a failure clears the area.
  area = 99;
  EXPECT_EQ(acisArea(cube, area, nullptr, nullptr), 5);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(acisArea(nullptr, area, nullptr, nullptr), kNoFirstElement);
}

TEST_F(WalkTest, PerimetersByKind) {
  BODY* cube = box(10, 10, 10);
  double p = 0, achieved = 0;
  const double asked = 0.5;
  // The body counts each of its 12 edges once, giving 120. The lump and the shell add up the 6
  // faces at 40 each, so every shared edge counts twice and the sum is 240.
  ASSERT_EQ(acisPerimeter(cube, p, &asked, &achieved), 0);
  EXPECT_NEAR(p, 120, 1e-9);
  // The lengths are not approximated to the requested accuracy here: the value asked for is simply
  // handed back as the one achieved.
  EXPECT_EQ(achieved, asked);
  ASSERT_EQ(acisPerimeter(cube->lump(), p, nullptr, nullptr), 0);
  EXPECT_NEAR(p, 240, 1e-9);
  ASSERT_EQ(acisPerimeter(cube->lump()->shell(), p, nullptr, nullptr), 0);
  EXPECT_NEAR(p, 240, 1e-9);
  FACE* face = cube->lump()->shell()->first_face();
  ASSERT_EQ(acisPerimeter(face, p, nullptr, nullptr), 0);
  EXPECT_NEAR(p, 40, 1e-9);
  ASSERT_EQ(acisPerimeter(face->loop(), p, nullptr, nullptr), 0);
  EXPECT_NEAR(p, 40, 1e-9);
  // A full sphere has no edges that add length, so its perimeter is 0 with a success status.
  ASSERT_EQ(acisPerimeter(sphere(3)->lump()->shell()->first_face(), p, nullptr, nullptr), 0);
  EXPECT_EQ(p, 0);
  // An entity without a perimeter, here a surface, is not an error either: the status and the
  // length are both 0.
  EXPECT_EQ(acisPerimeter(face->geometry(), p, nullptr, nullptr), 0);
  EXPECT_EQ(p, 0);

  // Reversed and forward edges have the same positive length.
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(cube, faces, edges, vertices);
  int reversed = 0;
  for (int i = 0; i < edges.count(); ++i) {
    EDGE* e = static_cast<EDGE*>(edges[i]);
    reversed += e->sense() == REVERSED;
    double length = 0;
    ASSERT_EQ(acisEdgeLength(e, length), 0);
    EXPECT_NEAR(length, 10, 1e-9);
  }
  // Circle edges of a cylinder.
  ASSERT_EQ(acisPerimeter(frustum(6, 2, 2), p, nullptr, nullptr), 0);
  // Two circles of radius 2, each 4 pi long, give 8 pi or about 25.13. The side face adds no seam
  // length.
  EXPECT_NEAR(p, 2 * 2 * M_PI * 2, 1e-9);
  double none = 0;
  EXPECT_EQ(acisEdgeLength(nullptr, none), kNoFirstElement);
}
