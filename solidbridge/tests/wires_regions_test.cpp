// Wires and regions: kernel wires and polylines, the arc wire and its axis
// rule, covering, sidedness and orientation of regions, and which sheets a
// tapered extrusion takes.
#include <cmath>
#include <numbers>
#include <vector>

#include "solidbridge/darray.h"
#include "solidbridge/modlwires.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

// Feeds small hand-made point lists, edges and bodies to the wire and region calls and checks the
// status codes, the kernel calls recorded on the way and the geometry that results. A host heap
// that logs block sizes and can refuse large ones stands beside the fixture, whose helpers build
// covered squares and list faces. Some failures are provoked by bad points, a refused block or an
// injected kernel error, after which the wire pointer must be null. The heap callbacks and the
// refusal limit are globals, so the test that sets them also puts them back.
constexpr double kPi = std::numbers::pi;

// Block sizes asked of the host heap while it is installed.
std::vector<size_t>& heapSizes() {
  // One list for the whole process, built on first use; it has to be cleared before each
  // measurement.
  static std::vector<size_t> sizes;
  return sizes;
}
size_t g_refuseFrom = 0;  // sizes from this on are refused (0: none)
// The other callbacks ignore the heap handle, so the list's address serves merely as a value to
// hand back.
void* heapCreate() { return &heapSizes(); }
void heapDestroy(void*) {}
void* heapAlloc(void*, size_t size) {
  // Logged before the limit is tested, so a refused request shows up in the list too.
  heapSizes().push_back(size);
  return g_refuseFrom && size >= g_refuseFrom ? nullptr : std::malloc(size);
}
void heapFree(void*, void* block) { std::free(block); }
// Neither logged nor refused: only fresh blocks count in the measurements.
void* heapRealloc(void*, void* block, size_t size) { return std::realloc(block, size); }
size_t heapSize(void*, const void*) { return 0; }

class WiresAndRegions : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // From here on reported errors land in sbtest::record(), where the tests count them and read
    // their file names.
    modelerSetErrFunc(sbtest::reportError);
  }
  static std::vector<std::u16string> reportedFiles() {
    std::vector<std::u16string> files;
    for (auto& r : sbtest::record().reported) files.push_back(r.file);
    return files;
  }
  // A closed square region of side s at (x, y) in the plane z = 0, as the
  // host makes one; kept.
  BODY* square(double s = 1, double x = 0, double y = 0) {
    // The fifth point repeats the first to close the outline. With s = 2 and x = y = 1 the corners
    // are (1,1), (3,1), (3,3), (1,3) and (1,1) again. Zero bulges keep the sides straight.
    double p[5][3] = {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}, {x, y, 0}};
    double bulges[5] = {};
    BODY* wire = nullptr;
    EXPECT_EQ(modelerMakeWire(5, p, bulges, wire), Vorn::eOK);
    // Covering works on the body in place, so the wire's pointer is also the region's.
    EXPECT_EQ(modelerCoverWire(wire, 0), Vorn::eOK);
    return keep(wire);
  }
  static std::vector<FACE*> faces(BODY* b) {
    std::vector<FACE*> out;
    // Follows the kernel's own chain of lumps, shells and faces, so index 0 is the first face of
    // the first shell that has one.
    for (LUMP* l = b->lump(); l; l = l->next())
      for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) out.push_back(f);
    return out;
  }
};

TEST_F(WiresAndRegions, PointsInTheXyPlaneMakeAKernelWireAndPointsOffItAPolyline) {
  // The names of the kernel calls tell the two ways of building apart. Only the second point's z
  // changes, so one point off the plane is enough to switch.
  struct {
    double z;
    std::vector<std::string> calls;
  } cases[] = {{0, {"api_make_kwire"}}, {1, {"api_mk_ed_line", "api_make_ewire"}}};
  for (auto& c : cases) {
    double p[2][3] = {{0, 0, 0}, {1, 0, c.z}};
    double bulges[2] = {0, 0};
    BODY* wire = nullptr;
    // Switched on again in each pass, because each expected list holds the calls of one case only.
    record_calls(true);
    ASSERT_EQ(modelerMakeWire(2, p, bulges, wire), Vorn::eOK);
    EXPECT_EQ(recorded_calls(), c.calls);
    keep(wire);
    EXPECT_EQ(standin::kernel::test::count_entities(wire).edges, 1);
    // The top of the bounding box shows that z reached the wire and was not flattened to 0.
    EXPECT_NEAR(wire->bound().high().z(), c.z, 1e-9);
  }
  // Bulges bend even points off the plane into the kernel wire.
  double p[3][3] = {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
  // A bulge of 1 makes a half circle with the chord as its diameter. The chord from (1,0) to
  // (-1,0) is 2 long, so each half has radius 1 and length pi, and there and back gives 2 pi. The
  // last point's bulge has no segment to bend.
  double bulges[3] = {1, 1, 0};
  BODY* circle = nullptr;
  ASSERT_EQ(modelerMakeWire(3, p, bulges, circle), Vorn::eOK);
  keep(circle);
  double length = 0;
  ASSERT_TRUE(api_wire_len(circle, length).ok());
  EXPECT_NEAR(length, 2 * kPi, 1e-9);
}

TEST_F(WiresAndRegions, SixtyFivePointsComeOffTheKernelHeapAndSixtyFourDoNot) {
  // Stays installed until the null callbacks at the end of the test.
  initialize_heap_callbacks(heapCreate, heapDestroy, heapAlloc, heapFree, heapRealloc, heapSize);
  auto askedForPositions = [](int n) {
    for (size_t s : heapSizes())
      if (s >= n * sizeof(position) && s < n * sizeof(position) + 64) return true;
    return false;
  };
  for (int n : {64, 65}) {
    std::vector<double> coords(3 * n);
    auto* p = reinterpret_cast<double(*)[3]>(coords.data());
    // Points zigzag through (0,0), (1,0.5), (2,0) and so on, so no two coincide and neighbouring
    // segments differ in direction.
    for (int i = 0; i < n; ++i) p[i][0] = i, p[i][1] = (i % 2) * 0.5;
    heapSizes().clear();
    BODY* wire = nullptr;
    ASSERT_EQ(modelerMakeWire(n, p, nullptr, wire), Vorn::eOK);
    // Only the list of 65 may ask the heap for room; 64 points have to do without such a block.
    EXPECT_EQ(askedForPositions(n), n == 65) << n;
    EXPECT_EQ(standin::kernel::test::count_entities(wire).edges, n - 1);
    // Deleted here rather than kept for later, while the heap that may hold its memory is still
    // installed.
    api_del_entity(wire);
  }
  // No room for the positions: 6, no wire.
  std::vector<double> coords(3 * 65);
  auto* p = reinterpret_cast<double(*)[3]>(coords.data());
  for (int i = 0; i < 65; ++i) p[i][0] = i;
  // The limit is exactly the size of the position array, so smaller blocks are still granted and
  // the large request is the one that fails.
  g_refuseFrom = 65 * sizeof(position);
  BODY* wire = nullptr;
  EXPECT_EQ(modelerMakeWire(65, p, nullptr, wire), Vorn::eOutOfMemory);
  EXPECT_EQ(wire, nullptr);
  // Lifted before the callbacks go, so that no refusal carries over into a later test.
  g_refuseFrom = 0;
  initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(WiresAndRegions, BadPointListsGive150WithoutAWire) {
  // Each list is bad for its own reason: a single point, two points in the same place, and a
  // coordinate that is not a number.
  double one[1][3] = {{0, 0, 0}};
  double same[2][3] = {{0, 0, 0}, {0, 0, 0}};
  double nan[2][3] = {{0, 0, 0}, {std::nan(""), 0, 0}};
  for (auto [n, p] : {std::pair{1, one}, std::pair{2, same}, std::pair{2, nan}}) {
    // Starts as a non-null pointer that is never followed, so the null check below passes only if
    // the call wrote to it.
    BODY* wire = reinterpret_cast<BODY*>(this);
    EXPECT_EQ(modelerMakeWire(n, p, nullptr, wire), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(wire, nullptr);
  }
}

TEST_F(WiresAndRegions, AFailedPolylineDeletesTheEdgesItMade) {
  // Three points make two edges, so two line calls come before the failing wire call and two
  // deletions have to follow it.
  double p[3][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
  // The error is tied to the joining call by name, so both edges already exist when it strikes.
  fail_next_call("api_make_ewire", get_kernel_api_errmod().message_code(2));
  record_calls(true);
  BODY* wire = nullptr;
  EXPECT_EQ(makePolylineWire(3, p, wire), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(wire, nullptr);
  EXPECT_EQ(recorded_calls(), (std::vector<std::string>{"api_mk_ed_line", "api_mk_ed_line", "api_make_ewire",
                                                        "api_del_entity", "api_del_entity"}));
  // One failure gives one report; the clean-up that follows adds none.
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_FALSE(sbtest::record().reported[0].flag);
  EXPECT_EQ(sbtest::record().reported[0].contextPointer != nullptr, true) << "an empty context text";
}

TEST_F(WiresAndRegions, EdgesFromAnArrayJoinIntoOneWire) {
  EDGE* a = nullptr;
  EDGE* b = nullptr;
  // The first edge ends at (1,0,0), where the second begins, so the two can be chained.
  ASSERT_TRUE(api_mk_ed_line(position(0, 0, 0), position(1, 0, 0), a).ok());
  ASSERT_TRUE(api_mk_ed_line(position(1, 0, 0), position(1, 1, 0), b).ok());
  Darray edges;
  edges.append(a);
  edges.append(b);
  edges.append(nullptr);  // trailing nulls do not count
  BODY* wire = nullptr;
  ASSERT_EQ(modelerMakeWire(edges, wire), Vorn::eOK);
  keep(wire);
  // The wire takes over the given edges instead of copying them, so keeping the wire covers them
  // as well.
  EXPECT_EQ(a->owning_body(), wire);
  EXPECT_EQ(standin::kernel::test::count_entities(wire).edges, 2);
  Darray none;
  // The pointer still names the wire kept above, so the null shows that an empty array resets the
  // output too.
  EXPECT_EQ(modelerMakeWire(none, wire), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(wire, nullptr);
}

TEST_F(WiresAndRegions, ArbitraryAxisTakesYOnlyWhileBothXAndYAreBelowOneSixtyFourth) {
  // 1/64 is 0.015625. With x and y both 0.015 the axis is Y cross n = (1, 0, -0.015), scaled to
  // unit length. With x exactly 0.015625 the test for below fails and Z cross n = (0, 0.015625, 0)
  // gives (0, 1, 0). A zero normal has no direction: the result is -1 and the axis is zeroed.
  struct {
    double n[3];
    int result;
    double axis[3];
  } cases[] = {{{0, 0, 1}, 0, {1, 0, 0}},
               {{0.015, 0.015, 1}, 0, {1 / std::sqrt(1 + 0.015 * 0.015), 0, -0.015 / std::sqrt(1 + 0.015 * 0.015)}},
               {{0.015625, 0, 1}, 0, {0, 1, 0}},
               {{1, 0, 0}, 0, {0, 1, 0}},
               {{0, 0, 0}, -1, {0, 0, 0}}};
  for (auto& c : cases) {
    // The nines show that all three components are written, even for the zero normal.
    double axis[3] = {9, 9, 9};
    EXPECT_EQ(arbitraryAxis(c.n, axis), c.result);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(axis[i], c.axis[i], 1e-12) << c.n[0] << " " << i;
  }
}

TEST_F(WiresAndRegions, EqualAnglesGiveAFullCircleFromThatAngle) {
  double normal[3] = {0, 0, 1}, centre[3] = {1, 2, 3};
  BODY* wire = nullptr;
  // The normal along z makes the arbitrary axis the world x axis, so an angle of 1 radian starts
  // the circle at (1 + 2 cos 1, 2 + 2 sin 1), about (2.08, 3.68).
  ASSERT_EQ(makeArcWire(normal, centre, 2, 1.0, 1.0, wire), Vorn::eOK);
  keep(wire);
  EDGE* e = wire->wire()->coedge()->edge();
  // A closed edge has one vertex serving as both its start and its end.
  EXPECT_EQ(e->start(), e->end());
  EXPECT_NEAR(e->param_range().length(), 2 * kPi, 1e-12);
  position p = e->start()->geometry()->coords();
  EXPECT_NEAR(p.x(), 1 + 2 * std::cos(1.0), 1e-9);
  EXPECT_NEAR(p.y(), 2 + 2 * std::sin(1.0), 1e-9);
  // A radius this small is refused, and the pointer to the wire kept above is replaced by null.
  EXPECT_EQ(makeArcWire(normal, centre, 1e-12, 0, 1, wire), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(wire, nullptr);
  // A zero normal or a centre that is not a number gives no arc.
  double zero[3] = {0, 0, 0}, bad[3] = {std::nan(""), 0, 0};
  EXPECT_EQ(makeArcWire(zero, centre, 1, 0, 1, wire), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(makeArcWire(normal, bad, 1, 0, 1, wire), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(wire, nullptr);
}

TEST_F(WiresAndRegions, CoveringAndSheetsOfFaces) {
  EXPECT_EQ(modelerCoverWire(nullptr, 1), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerCoverWire(nullptr, 0), Vorn::eGeneralModelingFailure);
  // An open wire cannot be covered: quiet gives no report.
  BODY* open = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)});
  // A non-zero second argument asks for quiet. The empty list also shows that the null wires above
  // were refused without a report, even with 0.
  EXPECT_EQ(modelerCoverWire(open, 1), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(sbtest::record().reported.empty());
  EXPECT_EQ(modelerCoverWire(open, 0), Vorn::eGeneralModelingFailure);
  // Exactly one report, from the loud call alone.
  EXPECT_EQ(reportedFiles(), std::vector<std::u16string>{u"modlintf.cpp"});

  BODY* sheet = nullptr;
  EXPECT_EQ(modelerFaceToSheet(nullptr, sheet), Vorn::eGeneralModelingFailure);
  // The box has six faces, but the sheet made from one of them holds just that one.
  ASSERT_EQ(modelerFaceToSheet(firstFace(box()), sheet), Vorn::eOK);
  keep(sheet);
  EXPECT_EQ(faces(sheet).size(), 1u);
}

TEST_F(WiresAndRegions, RegionOriginNormalAndSidedness) {
  BODY* region = square(2, 1, 1);
  double origin[3], normal[3];
  ASSERT_EQ(modelerGetRegionOriginAndNormal(region, origin, normal), Vorn::eOK);
  // Only the size of z is checked, as the direction the covering chose is not fixed here; the
  // reversal below is compared with the sign found.
  EXPECT_NEAR(std::fabs(normal[2]), 1, 1e-12);
  VERTEX* start = firstFace(region)->loop()->start()->start();
  // The origin is the point where the first face's first loop starts, not the middle of the
  // region.
  EXPECT_NEAR(origin[0], start->geometry()->coords().x(), 1e-12);
  EXPECT_NEAR(origin[2], 0, 1e-12);
  const double before = normal[2];
  EXPECT_EQ(modelerReverseRegionNormal(region), Vorn::eOK);
  ASSERT_EQ(modelerGetRegionOriginAndNormal(region, origin, normal), Vorn::eOK);
  EXPECT_NEAR(normal[2], -before, 1e-12);
  EXPECT_EQ(firstFace(region)->sides(), DOUBLE_SIDED);
  EXPECT_EQ(modelerMakeRegionSingleSided(region), Vorn::eOK);
  EXPECT_EQ(firstFace(region)->sides(), SINGLE_SIDED);
  EXPECT_EQ(modelerMakeRegionDoubleSided(region), Vorn::eOK);
  EXPECT_EQ(firstFace(region)->sides(), DOUBLE_SIDED);

  EXPECT_EQ(modelerGetRegionOriginAndNormal(nullptr, origin, normal), Vorn::eGeneralModelingFailure);
  // A sphere's face has no single normal, so it is refused like a null region.
  EXPECT_EQ(modelerGetRegionOriginAndNormal(sphere(), origin, normal), Vorn::eGeneralModelingFailure);
  // The calls that change a region accept null and do nothing, unlike the query above, which fails
  // on it.
  EXPECT_EQ(modelerMakeRegionDoubleSided(nullptr), Vorn::eOK);
  EXPECT_EQ(modelerMakeRegionSingleSided(nullptr), Vorn::eOK);
  EXPECT_EQ(modelerReverseRegionNormal(nullptr), Vorn::eOK);
}

TEST_F(WiresAndRegions, OrientingTurnsAlternatingFacesLikeTheFirstAndLeavesThemDoubleSided) {
  // Unit squares at x = 0, 2 and 4 leave gaps of 1, so they stay three separate faces once
  // combined.
  BODY* region = square(1, 0, 0);
  BODY* second = square(1, 2, 0);
  BODY* third = square(1, 4, 0);
  ASSERT_TRUE(api_combine_body(second, region).ok());
  ASSERT_TRUE(api_combine_body(third, region).ok());
  std::vector<FACE*> fs = faces(region);
  ASSERT_EQ(fs.size(), 3u);
  // Turning the middle face makes the region mixed; the check below makes sure of it, or the
  // orienting would have nothing to do.
  ASSERT_TRUE(api_reverse_face(fs[1]).ok());
  ASSERT_NE(fs[0]->sense(), fs[1]->sense());
  EXPECT_EQ(modelerOrientRegionFaces(region), Vorn::eOK);
  for (FACE* f : faces(region)) {
    EXPECT_EQ(f->sense(), fs[0]->sense());
    EXPECT_EQ(f->sides(), DOUBLE_SIDED);
  }
  // A region whose first face is not planar is refused, double-sided again.
  BODY* ball = sphere();
  EXPECT_EQ(modelerOrientRegionFaces(ball), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(firstFace(ball)->sides(), DOUBLE_SIDED);
}

TEST_F(WiresAndRegions, OrientingANullRegionPrintsTheIteratorsMessage) {
  // Capture has to start before the call, since the message goes to standard output and is
  // compared whole, with its line end.
  testing::internal::CaptureStdout();
  EXPECT_EQ(modelerOrientRegionFaces(nullptr), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FaceIterator()::nextFace(): currentBody == NULL\n");
}

TEST_F(WiresAndRegions, TaperedExtrusionTakesCirclesButNotSplinesOrEllipses) {
  double normal[3] = {0, 0, 1}, centre[3] = {0, 0, 0};
  BODY* disk = nullptr;
  // Equal angles give a full circle, which is then covered into a disk.
  ASSERT_EQ(makeArcWire(normal, centre, 1, 0, 0, disk), Vorn::eOK);
  keep(disk);
  ASSERT_EQ(modelerCoverWire(disk, 0), Vorn::eOK);
  EXPECT_EQ(modelerIsSheetValidForTaperedExtrusion(disk), 1);
  EXPECT_EQ(modelerIsSheetValidForTaperedExtrusion(square()), 1);
  EXPECT_EQ(modelerIsSheetValidForTaperedExtrusion(nullptr), 1) << "no edges";

  EDGE* oval = nullptr;
  // The major radius is 2 and the ratio 0.5, so the minor radius is 1 and the curve is no circle.
  ASSERT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0, 2 * kPi, oval).ok());
  keep(oval->owning_body());
  EXPECT_EQ(modelerIsSheetValidForTaperedExtrusion(oval->owning_body()), 0);

  const position ctrl[] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0), position(3, 1, 0)};
  // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots. Four equal knots at each end make the
  // curve start at the first point and end at the last.
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  intcurve spline(new int_cur(bs3_curve_from_ctrlpts(3, 4, ctrl, nullptr, 8, knots), 0));
  EDGE* e = nullptr;
  ASSERT_TRUE(QVR_CONSTRUCT::edge_from_curve(spline, e).ok());
  keep(e->owning_body());
  EXPECT_EQ(modelerIsSheetValidForTaperedExtrusion(e->owning_body()), 0);
}

}  // namespace
