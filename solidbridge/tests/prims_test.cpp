// Primitive solids: real solids of the right volume, the wedge's shape for
// every sign of its sizes, and failures that hand out no body.
#include <cmath>
#include <numbers>

#include "solidbridge/modlintf_prims.h"
#include "solidbridge/modlintf_resources.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/tests/modeler_fixture.h"

namespace {

using namespace sbtest;
using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

// Runs the modeler's primitive constructors on the kernel and checks what they hand back through a
// BODY pointer passed by reference. Successful calls are held against analytic volumes and, for
// the wedge, against its bounds, face count and sloped face. Failing calls start from a pointer to
// a body the fixture owns, so a changed pointer shows at once. Kernel failures are armed by call
// name just before the constructor runs, and the reports that follow are read from the shared
// record.
constexpr double kPi = std::numbers::pi;

class ModelerPrimitives : public ModelerTest {
 protected:
  void SetUp() override {
    ModelerTest::SetUp();
    modlintf::loadResourceLibrary();
    // Errors the modeler reports go through reportError into record().reported, which the tests
    // below read; without it the checks for an empty list would prove nothing.
    modelerSetErrFunc(reportError);
  }
  // A body the caller already holds: a failure must leave the pointer to it.
  BODY* held() {
    // Built on first use and then returned unchanged, so a test can pass it in and afterwards
    // compare its pointer with held() again.
    if (!held_) held_ = box(1, 1, 1);
    return held_;
  }
  void TearDown() override {
    // The body is deleted before the base fixture is torn down, and only when a test has asked for
    // one.
    if (held_) api_del_entity(held_);
    ModelerTest::TearDown();
  }
  static void expectRelative(double actual, double expected) {
    // The tolerance scales with the expected value: for the torus, about 59.2, a difference of
    // about 5.9e-8 passes. An expected value of 0 would demand an exact match.
    EXPECT_LE(std::fabs(actual - expected), 1e-9 * std::fabs(expected)) << actual << " vs " << expected;
  }
  BODY* held_ = nullptr;
};

struct VolumeCase {
  const char* name;
  // Fills the pointer it is given and returns the constructor's status, so constructors with
  // different arguments fit one table.
  std::function<Vorn::ErrorStatus(BODY*&)> make;
  double volume;
};

TEST_F(ModelerPrimitives, ConstructorsMakeSolidsOfTheirVolume) {
  // The expected volumes are closed formulas. The frustum of height 2 with radii 1 and 0.5 gives
  // pi * 2 / 3 * (1 + 0.5 + 0.25), about 3.67; a last argument of 0 makes the cone, pi * 4 * 3 / 3
  // = 4 pi; the torus is 2 * pi² * 3 * 1²; the wedge is half of a 2 x 1 x 1 box.
  const VolumeCase cases[] = {
      {"box", [](BODY*& b) { return modelerMakeBox(1, 2, 3, b); }, 6},
      {"cone frustum", [](BODY*& b) { return modelerMakeFrustum(2, 1, 1, 0.5, b); }, kPi * 2 / 3 * (1 + 0.5 + 0.25)},
      {"cylinder", [](BODY*& b) { return modelerMakeFrustum(2, 1, 1, 1, b); }, 2 * kPi},
      {"cone", [](BODY*& b) { return modelerMakeFrustum(3, 2, 2, 0, b); }, kPi * 4},
      {"sphere", [](BODY*& b) { return modelerMakeSphere(1.5, b); }, 4.0 / 3 * kPi * 1.5 * 1.5 * 1.5},
      {"torus", [](BODY*& b) { return modelerMakeTorus(3, 1, b); }, 2 * kPi * kPi * 3},
      {"wedge", [](BODY*& b) { return modelerMakeWedge(2, 1, 1, b); }, 1},
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    BODY* body = nullptr;
    // Fatal checks, since the lines after them use the body.
    ASSERT_EQ(c.make(body), Vorn::eOK);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(standin::kernel::test::count_entities(body).lumps, 1);
    expectRelative(volume(body), c.volume);
    api_del_entity(body);
  }
  // Looked at once after the loop: none of the successful constructors may have left a report.
  EXPECT_TRUE(record().reported.empty());
}

// The wedge's sloped face: the plane face whose normal is neither along y
// nor along an axis of the box's other faces.
FACE* slopedFace(BODY* body) {
  // Only the first shell of the first lump is walked, which is enough for a wedge made of one
  // piece.
  for (FACE* f = body->lump()->shell()->first_face(); f; f = f->next_face()) {
    auto* p = dynamic_cast<PLANE*>(f->geometry());
    // Faces square to an axis have a zero x or z component and drop out. For the 2 x 1 x 1 wedge
    // the slope runs along (-2, 0, 1), so its normal is parallel to (1, 0, 2) and passes. A face
    // without a plane fails the cast and is skipped.
    if (p && std::fabs(p->normal().x()) > 1e-9 && std::fabs(p->normal().z()) > 1e-9) return f;
  }
  return nullptr;
}

// Gives the start point of each coedge in the face's first loop, so a four-sided face yields four
// points.
std::vector<position> corners(FACE* face) {
  std::vector<position> out;
  COEDGE* first = face->loop()->start();
  for (COEDGE* c = first; c; c = c->next()) {
    out.push_back(c->start()->geometry()->coords());
    // The coedges form a ring: the walk has to stop when it is back at the first, as next() does
    // not become null there.
    if (c->next() == first) break;
  }
  return out;
}

struct WedgeCase {
  double x, y, z;
};
// GoogleTest finds this by argument lookup and uses it to print the parameter, so a failing case
// shows its sizes.
void PrintTo(const WedgeCase& c, std::ostream* out) { *out << c.x << " x " << c.y << " x " << c.z; }

class ModelerWedge : public ModelerPrimitives, public ::testing::WithParamInterface<WedgeCase> {};

TEST_P(ModelerWedge, IsHalfTheBoxWithTheSlopeRisingAlongZOverX) {
  const auto [x, y, z] = GetParam();
  BODY* body = nullptr;
  ASSERT_EQ(modelerMakeWedge(x, y, z, body), Vorn::eOK);
  // Signs turn the wedge round but do not change its size: -2 x 1 x 1 still has volume 1.
  expectRelative(volume(body), std::fabs(x * y * z) / 2);
  // Two triangles across y and three rectangles, the slope among them.
  EXPECT_EQ(standin::kernel::test::count_entities(body).faces, 5);
  // The wedge is centred on the origin, so its bounds depend on the absolute sizes alone.
  const Yvk::box b = body->bound();
  EXPECT_NEAR(b.low().x(), -std::fabs(x) / 2, 1e-9);
  EXPECT_NEAR(b.high().x(), std::fabs(x) / 2, 1e-9);
  EXPECT_NEAR(b.low().y(), -std::fabs(y) / 2, 1e-9);
  EXPECT_NEAR(b.high().y(), std::fabs(y) / 2, 1e-9);
  EXPECT_NEAR(b.low().z(), -std::fabs(z) / 2, 1e-9);
  EXPECT_NEAR(b.high().z(), std::fabs(z) / 2, 1e-9);
  // From the bottom edge at (x/2, -z/2) to the top edge at (-x/2, z/2).
  FACE* slope = slopedFace(body);
  ASSERT_NE(slope, nullptr);
  std::vector<position> points = corners(slope);
  ASSERT_EQ(points.size(), 4u);
  int bottom = 0, top = 0;
  for (const position& p : points) {
    // Each comparison adds 0 or 1. The sizes keep their signs here: for x = -2, z = 1 the bottom
    // edge lies at (-1, -0.5) and the top edge at (1, 0.5). Each edge contributes two corners that
    // differ in y.
    bottom += std::fabs(p.x() - x / 2) < 1e-9 && std::fabs(p.z() + z / 2) < 1e-9;
    top += std::fabs(p.x() + x / 2) < 1e-9 && std::fabs(p.z() - z / 2) < 1e-9;
  }
  EXPECT_EQ(bottom, 2);
  EXPECT_EQ(top, 2);
  // The normal points away from the solid: away from the right-angle corner.
  auto* plane = dynamic_cast<PLANE*>(slope->geometry());
  // A reversed face points against its plane's normal, so the sign is turned to get the face's own
  // outward direction.
  double nx = plane->normal().x() * (slope->sense() == REVERSED ? -1 : 1);
  // The right angle sits at (-x/2, -z/2), so the outward normal has the sign of x and the product
  // is positive for either sign.
  EXPECT_GT(nx * x, 0);
  api_del_entity(body);
}

// All eight sign combinations of 2 x 1 x 1, and one wedge with three different sizes.
INSTANTIATE_TEST_SUITE_P(Signs, ModelerWedge,
                         ::testing::Values(WedgeCase{2, 1, 1}, WedgeCase{2, -1, 1}, WedgeCase{-2, 1, 1},
                                           WedgeCase{-2, -1, 1}, WedgeCase{2, 1, -1}, WedgeCase{2, -1, -1},
                                           WedgeCase{-2, 1, -1}, WedgeCase{-2, -1, -1}, WedgeCase{3, 0.5, 4}));

struct RefusalCase {
  const char* name;
  std::function<Vorn::ErrorStatus(BODY*&)> make;
  const char* failedCall;  // injected into that kernel call; null: the sizes are refused
};

// A constructor that fails leaves no body: 150, no report, the caller's
// pointer as it was.
TEST_F(ModelerPrimitives, AFailedConstructorGives150WithoutAReportAndKeepsTheCallersBody) {
  const RefusalCase cases[] = {
      {"zero box", [](BODY*& b) { return modelerMakeBox(0, 1, 1, b); }, nullptr},
      {"negative box", [](BODY*& b) { return modelerMakeBox(1, -1, 1, b); }, nullptr},
      {"zero-height frustum", [](BODY*& b) { return modelerMakeFrustum(0, 1, 1, 1, b); }, nullptr},
      {"negative radius frustum", [](BODY*& b) { return modelerMakeFrustum(1, -1, -1, 1, b); }, nullptr},
      {"zero sphere", [](BODY*& b) { return modelerMakeSphere(0, b); }, nullptr},
      {"negative sphere", [](BODY*& b) { return modelerMakeSphere(-2, b); }, nullptr},
      {"torus touching its axis", [](BODY*& b) { return modelerMakeTorus(1, 1, b); }, nullptr},
      {"negative torus", [](BODY*& b) { return modelerMakeTorus(-3, 1, b); }, nullptr},
      {"box", [](BODY*& b) { return modelerMakeBox(1, 1, 1, b); }, "api_make_cuboid"},
      {"frustum", [](BODY*& b) { return modelerMakeFrustum(1, 1, 1, 1, b); }, "api_make_frustum"},
      {"sphere", [](BODY*& b) { return modelerMakeSphere(1, b); }, "api_make_sphere"},
      {"torus", [](BODY*& b) { return modelerMakeTorus(2, 1, b); }, "api_make_torus"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Armed just before the constructor, because it hits the next call of that name. Cases with a
    // null name arm nothing and rely on their sizes being refused.
    if (c.failedCall) fail_next_call(c.failedCall, get_kernel_geometry_errmod().message_code(0));
    BODY* body = held();
    EXPECT_EQ(c.make(body), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(body, held());
    EXPECT_TRUE(record().reported.empty());
  }
}

// Each of the wedge's steps that fails is reported with the wedge's context;
// what the earlier steps built is deleted and the caller's pointer stays.
TEST_F(ModelerPrimitives, AWedgeThatFailsPartWayDeletesWhatItBuilt) {
  const char* const steps[] = {"api_make_wire", "api_cover_wires", "api_cover_sheet", "api_sw_face_norm"};
  const int failure = get_kernel_geometry_errmod().message_code(0);
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    // Cleared for each step, since exactly one report is expected and entry 0 is the one examined.
    record().reported.clear();
    fail_next_call(step, failure);
    BODY* body = held();
    // Recording starts after held(), so the box it builds on the first pass is not among the
    // calls.
    record_calls(true);
    EXPECT_EQ(modelerMakeWedge(2, 1, 1, body), Vorn::eGeneralModelingFailure);
    std::vector<std::string> calls = recorded_calls();
    record_calls(false);
    EXPECT_EQ(body, held());
    ASSERT_EQ(record().reported.size(), 1u);
    const Reported& r = record().reported[0];
    EXPECT_EQ(r.code, failure);
    EXPECT_EQ(r.context, modelerMessageText(modlmsg::kWedgeFailed));
    EXPECT_FALSE(r.context.empty());
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.file, u"modlintf.cpp");
    // When the wire itself fails there is nothing to delete and it is the last call. After a later
    // step fails, the last call has to be the deletion of what was built.
    EXPECT_EQ(calls.back(), std::string(step) == "api_make_wire" ? step : "api_del_entity");
  }
}

TEST_F(ModelerPrimitives, AWedgeWithAZeroOrNonFiniteSizeGives150) {
  const WedgeCase cases[] = {{0, 1, 1}, {2, 0, 1}, {2, 1, 0}, {NAN, 1, 1}, {2, INFINITY, 1}};
  for (const WedgeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
    record().reported.clear();
    BODY* body = held();
    EXPECT_EQ(modelerMakeWedge(c.x, c.y, c.z, body), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(body, held());
    // Unlike the sizes refused by the other constructors above, a refused wedge size is reported,
    // once.
    EXPECT_EQ(record().reported.size(), 1u);
  }
}

}  // namespace
