// Display primitives made from edges (lines, circles, arcs, polylines within
// the deviation, the sampled fall-back), their colour and ownership, and the
// lists built from edges: markers, appending, stopping on an aborted
// regeneration, and re-approximation at a new deviation.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "kernel/curves.h"
#include "kernel_bodies.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/solidgsmarker.h"
#include "standin/host/gi/testing_gi.h"

namespace {

const double pi = 3.14159265358979323846;

// A drawer whose regenAbort answers false the given number of times and true
// from then on; everything else is a recorder's world draw.
class StopAfter : public OvGiCommonDraw {
 public:
  // The number counts calls of regenAbort, not edges. Each call uses up an answer, so every run
  // that is to stop needs a new object.
  explicit StopAfter(int answersFalse) : left_(answersFalse) {}
  OvGiRegenType regenType() const override { return draw().regenType(); }
  // The value before the step is compared: starting from 2, the calls see 2, 1 and 0 and answer
  // false, false, true. Later calls see negative values and go on answering true.
  bool regenAbort() const override { return left_-- <= 0; }
  OvGiSubEntityTraits& subEntityTraits() const override { return draw().subEntityTraits(); }
  OvGiGeometry* rawGeometry() const override { return draw().rawGeometry(); }
  bool isDragging() const override { return draw().isDragging(); }
  OvGiContext* context() override { return draw().context(); }
  uint32_t numberOfIsolines() const override { return draw().numberOfIsolines(); }
  double deviation(OvGiDeviationType type, const OvGePoint3d& p) const override { return draw().deviation(type, p); }

 private:
  OvGiWorldDraw& draw() const { return *recorder_.worldDraw(); }
  // Mutable because const overrides such as regenType and deviation reach the recorder's world
  // draw through draw().
  mutable standin::host::test::GiRecorder recorder_;
  // Mutable because regenAbort is const in the interface and still has to count down.
  mutable int left_;
};

// The owned argument of the edge helpers decides who cleans up: with false the edge's body goes to
// keep(), with true the test must pass the edge on to something that takes it. The geometry
// helpers measure points against the exact curve, so the checks do not depend on how many points
// an approximation picks.
class EdgePrimitives : public KernelBodiesTest {
 protected:
  // An elliptical edge about the z axis, major radius 2 along x. Kept for
  // the test unless owned (the primitives then take it).
  EDGE* ellipseEdge(double ratio, double start, double end, bool owned = false) {
    EDGE* e = nullptr;
    // EXPECT_TRUE, because ASSERT_TRUE cannot be used in a function that returns a value. After a
    // failure e may still be null, hence the test before keep(). The minor radius is 2 * ratio, so
    // a ratio of 0.5 gives radii 2 and 1.
    EXPECT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(2, 0, 0), ratio, start, end, e).ok());
    if (e && !owned) keep(e->owning_body());
    return e;
  }
  // The edge of a one-edge wire body from (0, 0, 0) to (length, 0, 0).
  EDGE* lineEdge(double length = 1, bool owned = false) {
    BODY* w = sbtest::polyline({position(0, 0, 0), position(length, 0, 0)});
    if (!owned) keep(w);
    return w->wire()->coedge()->edge();
  }
  static OvGePoint3d hostPoint(const position& p) { return OvGePoint3d(p.x(), p.y(), p.z()); }
  static position curvePoint(const EDGE* e, double t) { return e->geometry()->equation().eval_position(t); }
  // The tolerance applies to each coordinate by itself, so the distance may be up to sqrt(3) times
  // tol.
  static bool near(const OvGePoint3d& a, const position& b, double tol = 1e-9) {
    return std::fabs(a.x - b.x()) <= tol && std::fabs(a.y - b.y()) <= tol && std::fabs(a.z - b.z()) <= tol;
  }
  // How far the point is off the ellipse (x / a)^2 + (y / b)^2 = 1 in the
  // plane z = 0, to first order.
  static double offEllipse(const OvGePoint3d& p, double a, double b) {
    // f is zero on the ellipse; dividing it by the length of its gradient turns it into a
    // distance. For a = 2, b = 1 and the point (2.01, 0), f is 0.010025 and gx is 1.005, which
    // gives about 0.00998 for a true distance of 0.01. The estimate is good only near the curve.
    const double f = (p.x * p.x) / (a * a) + (p.y * p.y) / (b * b) - 1;
    const double gx = 2 * p.x / (a * a), gy = 2 * p.y / (b * b);
    return std::fabs(f) / std::hypot(gx, gy) + std::fabs(p.z);
  }
  // The largest distance from the curve's points between start and end to
  // the polyline.
  static double worstGap(const EDGE* e, const BodyGraphPrimitive& p) {
    double worst = 0;
    // Takes 501 samples, both ends included. The gap is measured one way, from curve to polyline;
    // a polyline point that strays off the curve needs a check of its own, such as offEllipse.
    for (int k = 0; k <= 500; ++k) {
      const double t = e->start_param() + (e->end_param() - e->start_param()) * k / 500;
      const OvGePoint3d c = hostPoint(curvePoint(e, t));
      // With fewer than two points no segment is visited and the gap stays at HUGE_VAL, so an
      // empty polyline cannot pass.
      double nearest = HUGE_VAL;
      for (int i = 0; i + 1 < p.pointCount; ++i) {
        const OvGeVector3d ab = p.points[i + 1] - p.points[i];
        // s is the foot of the perpendicular as a fraction of the segment. Two equal points give a
        // segment of length zero, where s = 0 avoids a division by zero.
        double s = ab.lengthSqrd() > 0 ? (c - p.points[i]).dotProduct(ab) / ab.lengthSqrd() : 0;
        // Keeps the nearest point on the segment. For the segment (0, 0) to (2, 0) and the point
        // (3, 1), s is 6 / 4 = 1.5 and becomes 1, so the distance is taken to the end point (2,
        // 0).
        s = std::clamp(s, 0.0, 1.0);
        nearest = std::min(nearest, (c - (p.points[i] + ab * s)).length());
      }
      worst = std::max(worst, nearest);
    }
    return worst;
  }
  static int deletions() {
    // Counts recorded kernel calls, so the tests that use it switch recording on with
    // record_calls(true) first.
    const std::vector<std::string> calls = standin::kernel::test::recorded_calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), "api_del_entity"));
  }
  static std::vector<uint64_t> markers(const BodyGraphList& list) {
    std::vector<uint64_t> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.at(i)->marker);
    return out;
  }

  // Differs from the colours the tests put on edges, so a result shows which of the two sources it
  // came from.
  const OvCmEntityColor byDefault = OvCmEntityColor(10, 20, 30);
};

TEST_F(EdgePrimitives, LinesCirclesAndArcsTakeTheirDefiningPoints) {
  // The local variable hides the fixture's circle() within its own initialiser, hence this->.
  EDGE* circle = this->circle();
  // A ratio of 1 makes the ellipse a circle of radius 2, so the edge must come out as an arc and
  // not as a polyline.
  EDGE* arc = ellipseEdge(1, 0.5, 2.5);
  EDGE* line = firstFace(box())->loop()->start()->edge();
  const struct {
    const char* name;
    EDGE* edge;
    uint8_t kind;
    // A circle is given by three points a third of a turn apart, an arc by its start, middle and
    // end, a line by its two ends. The arc runs from 0.5 to 2.5, so its middle is at (0.5 + 2.5) /
    // 2 = 1.5.
    std::vector<position> points;
  } cases[] = {
      {"full circle",
       circle,
       BodyGraphPrimitive::kCircle,
       {position(1, 0, 0), position(-0.5, std::sqrt(3) / 2, 0), position(-0.5, -std::sqrt(3) / 2, 0)}},
      {"arc",
       arc,
       BodyGraphPrimitive::kArc,
       {arc->start_pos(), position(2 * std::cos(1.5), 2 * std::sin(1.5), 0), arc->end_pos()}},
      {"line", line, BodyGraphPrimitive::kLine, {line->start_pos(), line->end_pos()}},
  };
  for (const auto& c : cases) {
    BodyGraphPrimitive p;
    p.setFromEdge(c.edge, 0.01, byDefault, 6, false);
    EXPECT_EQ(p.kind, c.kind) << c.name;
    EXPECT_EQ(p.marker, 6u) << c.name;
    EXPECT_EQ(p.color, byDefault) << c.name;
    // The last argument of setFromEdge was false: the edge stays with the test and the primitive
    // must not hold on to it.
    EXPECT_EQ(p.curve, nullptr) << c.name;
    ASSERT_EQ(p.pointCount, c.points.size()) << c.name;
    for (size_t i = 0; i < c.points.size(); ++i) EXPECT_TRUE(near(p.points[i], c.points[i])) << c.name << " " << i;
  }
  // Confirms the parametrisation behind the arc case: if the start lies at angle 0.5 on radius 2,
  // the middle point expected at 1.5 is right too.
  EXPECT_TRUE(same_point(arc->start_pos(), position(2 * std::cos(0.5), 2 * std::sin(0.5), 0)));
}

TEST_F(EdgePrimitives, AnEllipseBecomesAPolylineOnItWithinTheDeviation) {
  EDGE* e = ellipseEdge(0.5, 0.3, 5);
  for (double deviation : {0.05, 0.001}) {
    BodyGraphPrimitive p;
    p.setFromEdge(e, deviation, byDefault, 6, false);
    EXPECT_EQ(p.kind, BodyGraphPrimitive::kPolyline);
    ASSERT_GT(p.pointCount, 2) << deviation;
    // Tells faceting from the sampled fall-back, which gives exactly 2000 points and would be fine
    // enough to pass the gap check as well.
    EXPECT_LT(p.pointCount, 2000) << deviation;
    EXPECT_TRUE(near(p.points[0], e->start_pos())) << deviation;
    EXPECT_TRUE(near(p.points[p.pointCount - 1], e->end_pos())) << deviation;
    // The points themselves must lie on the ellipse with radii 2 and 1; only the chords between
    // them may stray, by no more than the deviation checked next.
    for (int i = 0; i < p.pointCount; ++i) EXPECT_LE(offEllipse(p.points[i], 2, 1), 1e-9) << deviation << " " << i;
    EXPECT_LE(worstGap(e, p), deviation);
  }
}

TEST_F(EdgePrimitives, ShortEdgesAndFailedFacetingAreSampled) {
  // A parameter span of 0.001 with a largest radius of 2 is at most 0.002 long, so the result is
  // just the chord from start to end.
  EDGE* tiny = ellipseEdge(0.5, 1, 1.001);
  ASSERT_LT(tiny->length(), 0.01);
  BodyGraphPrimitive p;
  p.setFromEdge(tiny, 0.01, byDefault, 6, false);
  EXPECT_EQ(p.kind, BodyGraphPrimitive::kPolyline);
  ASSERT_EQ(p.pointCount, 2);
  EXPECT_TRUE(near(p.points[0], tiny->start_pos()));
  EXPECT_TRUE(near(p.points[1], tiny->end_pos()));

  // The kernel cannot facet: 2000 points at equal parameter steps.
  EDGE* e = ellipseEdge(0.5, 0, pi);
  // The failure hits the next api_facet_curve call, so it is armed right before setFromEdge. p
  // still holds the two points of the tiny edge, which the new ones must replace.
  standin::kernel::test::fail_next_call("api_facet_curve", get_kernel_geometry_errmod().message_code(0));
  p.setFromEdge(e, 0.01, byDefault, 6, false);
  ASSERT_EQ(p.pointCount, 2000);
  // 2000 points make 1999 steps: point 0 lies at parameter 0 and point 1999 at pi. Dividing by
  // 2000 would miss the end.
  for (int k : {0, 1, 1000, 1999}) EXPECT_TRUE(near(p.points[k], curvePoint(e, k * pi / 1999))) << k;
}

TEST_F(EdgePrimitives, TheEdgesColourWinsOverTheDefault) {
  OvCmColor red;
  red.setRGB(255, 0, 0);
  OvCmColor green;
  green.setColorIndex(3);
  EDGE* coloured = lineEdge();
  EDGE* indexed = ellipseEdge(0.5, 0, 1);
  ASSERT_EQ(setColor(coloured, red, 1), Vorn::eOK);
  ASSERT_EQ(setColor(indexed, green, 1), Vorn::eOK);
  // One primitive is filled four times, so each call must replace the earlier colour: the plain
  // line has to return to the default, not keep index 3 from the edge before it.
  BodyGraphPrimitive p;
  p.setFromEdge(coloured, 0.01, byDefault, 6, false);
  EXPECT_EQ(p.color, OvCmEntityColor(255, 0, 0));
  p.setFromEdge(indexed, 0.01, byDefault, 6, false);
  EXPECT_TRUE(p.color.isByACI());
  EXPECT_EQ(p.color.colorIndex(), 3);
  p.setFromEdge(lineEdge(), 0.01, byDefault, 6, false);
  EXPECT_EQ(p.color, byDefault);
  // A null edge is accepted and still takes the marker, which lets a list keep a place for a
  // missing edge.
  p.setFromEdge(nullptr, 0.01, byDefault, 9, false);
  EXPECT_EQ(p.kind, BodyGraphPrimitive::kEmpty);
  EXPECT_EQ(p.pointCount, 0);
  EXPECT_EQ(p.marker, 9u);
}

TEST_F(EdgePrimitives, AnOwnedEdgeIsKeptAsTheCurveOnlyForAPolyline) {
  standin::kernel::test::record_calls(true);
  auto p = std::make_unique<BodyGraphPrimitive>();
  // Two points describe a line completely, so the owned edge has no further use and is deleted
  // within the call.
  p->setFromEdge(lineEdge(1, true), 0.01, byDefault, 6, true);
  EXPECT_EQ(p->kind, BodyGraphPrimitive::kLine);
  EXPECT_EQ(p->curve, nullptr);
  EXPECT_EQ(deletions(), 1);
  EDGE* ellipse = ellipseEdge(0.5, 0, 2, true);
  p->setFromEdge(ellipse, 0.01, byDefault, 6, true);
  EXPECT_EQ(p->kind, BodyGraphPrimitive::kPolyline);
  // A polyline keeps its edge, so that it can be approximated again at another deviation; hence no
  // further deletion yet.
  EXPECT_EQ(p->curve, ellipse);
  EXPECT_EQ(deletions(), 1);
  // Destroying the primitive deletes the curve it owns, the second deletion.
  p.reset();
  EXPECT_EQ(deletions(), 2);
}

TEST_F(EdgePrimitives, MarkersStepWithThePrimitiveIndexAndTheBrand) {
  const uint64_t edge1 = SolidGsMarker::indexToEdgeMarker(1, 5);
  const uint64_t face7 = SolidGsMarker::indexToFaceMarker(7, 0);
  const uint64_t vertex2 = SolidGsMarker::indexToVertexMarker(2, 0);
  const uint64_t last = SolidGsMarker::indexToEdgeMarker(262143, 0);
  // The bit added when the last argument of addEdges is true. It is set even on a marker that
  // stepping has turned into 0.
  const uint64_t brand = 0x40000000;
  const struct {
    const char* name;
    uint64_t first;
    int step;
    uint32_t primitiveIndex;
    bool brand;
    // Primitive i gets the index of the first marker plus i * step: from 7 by 2 come 7, 9 and 11.
    // The first marker is kept as passed, while the stepped ones take the primitive index
    // argument, so the face case starts with 0 and goes on with 3. Vertex markers do not step, and
    // past index 262143 the marker is 0 instead of wrapping round.
    std::vector<uint64_t> expected;
  } cases[] = {
      {"edges",
       edge1,
       1,
       5,
       false,
       {edge1, SolidGsMarker::indexToEdgeMarker(2, 5), SolidGsMarker::indexToEdgeMarker(3, 5)}},
      {"faces into a primitive index",
       face7,
       2,
       3,
       false,
       {face7, SolidGsMarker::indexToFaceMarker(9, 3), SolidGsMarker::indexToFaceMarker(11, 3)}},
      {"no step", face7, 0, 0, false, {face7, face7, face7}},
      {"vertices do not step", vertex2, 1, 0, false, {vertex2, vertex2, vertex2}},
      {"branded",
       face7,
       1,
       0,
       true,
       {face7 | brand, SolidGsMarker::indexToFaceMarker(8, 0) | brand, SolidGsMarker::indexToFaceMarker(9, 0) | brand}},
      {"past the last index", last, 1, 0, false, {last, 0, 0}},
      {"past the last index, branded", last, 1, 0, true, {last | brand, 0 | brand, 0 | brand}},
  };
  Darray edges;
  for (int i = 0; i < 3; ++i) edges.append(lineEdge());
  for (const auto& c : cases) {
    BodyGraphList list;
    list.addEdges(edges, 0.01, byDefault, c.first, c.step, nullptr, nullptr, c.primitiveIndex, false, false, c.brand);
    EXPECT_EQ(markers(list), c.expected) << c.name;
  }
}

TEST_F(EdgePrimitives, AddingEdgesReplacesOrAppendsAndTrimsTrailingNulls) {
  BodyGraphList list;
  Darray edges;
  edges.append(lineEdge());
  edges.at(2) = ellipseEdge(0.5, 0, 1);  // a null between
  edges.at(4) = nullptr;                 // trailing nulls
  // Changes the caller's array: the nulls in slots 3 and 4 are cut off, which takes the stored
  // count from 5 to 3. The null in slot 1 stays and yields an empty primitive.
  list.addEdges(edges, 0.02, byDefault, 6, 1, nullptr, nullptr, 0, false, false, false);
  EXPECT_EQ(edges.storedCount(), 3);  // trimmed
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.valid, 1);
  EXPECT_EQ(list.deviation, 0.02);
  EXPECT_EQ(list.at(0)->kind, BodyGraphPrimitive::kLine);
  EXPECT_EQ(list.at(1)->kind, BodyGraphPrimitive::kEmpty);  // primitive i stays with edge i
  EXPECT_EQ(list.at(2)->kind, BodyGraphPrimitive::kPolyline);

  // The true before the last argument appends, giving 3 + 3 = 6. The list has a single deviation
  // and takes it from the latest call, although its first three primitives were made at 0.02.
  list.addEdges(edges, 0.03, byDefault, 6, 1, nullptr, nullptr, 0, false, true, false);
  EXPECT_EQ(list.count(), 6);
  EXPECT_EQ(list.deviation, 0.03);
  list.addEdges(edges, 0.04, byDefault, 6, 1, nullptr, nullptr, 0, false, false, false);
  EXPECT_EQ(list.count(), 3);

  // The Darray variant appends owned primitives, all with the one marker,
  // and leaves the caller's array as it was.
  Darray owned;
  owned.append(lineEdge(1, true));
  owned.append(ellipseEdge(0.5, 0, 1, true));
  owned.at(3) = nullptr;
  // Two edges add two primitives to the three already there, at places 3 and 4; the trailing null
  // adds none. The edges now belong to the list, so the caller must not delete them through its
  // array.
  list.addEdges(owned, 0.05, byDefault, 10);
  EXPECT_EQ(owned.storedCount(), 4);
  ASSERT_EQ(list.count(), 5);
  EXPECT_EQ(list.at(3)->marker, 10u);
  EXPECT_EQ(list.at(4)->marker, 10u);
  EXPECT_EQ(list.at(4)->curve, owned[1]);
  EXPECT_EQ(list.deviation, 0.05);
}

TEST_F(EdgePrimitives, AnAbortedRegenerationLeavesTheListEmptyAndInvalid) {
  Darray edges;
  for (int i = 0; i < 3; ++i) edges.append(lineEdge());
  // Chooses which of the two drawer arguments carries the stop, the other being null; an abort
  // from either one must be honoured.
  for (int second : {0, 1}) {
    BodyGraphList list;
    list.addEdges(edges, 0.01, byDefault, 6, 1, nullptr, nullptr, 0, false, false, false);
    StopAfter stop(2);
    // Appends to a valid list of three. The abort drops those as well as the new ones, so a caller
    // cannot count on the old content after a stop.
    list.addEdges(edges, 0.01, byDefault, 6, 1, second ? nullptr : &stop, second ? &stop : nullptr, 0, false, true,
                  false);
    EXPECT_EQ(list.count(), 0) << second;
    EXPECT_EQ(list.valid, 0) << second;
    EXPECT_EQ(list.deviation, -1.0) << second;
  }
  // Stopped halfway, the owned edges are all deleted: those made into
  // primitives with the list, the others at the stop.
  ENTITY_LIST owned;
  // An ellipse stays alive as the curve of its polyline, so the deletions counted below come from
  // the stop and not from the conversion.
  for (int i = 0; i < 3; ++i) owned.add(ellipseEdge(0.5, 0, 1, true));
  standin::kernel::test::record_calls(true);
  BodyGraphList list;
  StopAfter stop(2);
  list.addEntityList(owned, 0.01, byDefault, 6, &stop, nullptr, false, 0);
  EXPECT_EQ(list.count(), 0);
  // Exactly one for each edge: fewer would mean an edge left behind, more an edge deleted twice.
  EXPECT_EQ(deletions(), 3);
}

TEST_F(EdgePrimitives, AnEntityListGivesOwnedBrandedPrimitivesWithOneMarker) {
  ENTITY_LIST edges;
  EDGE* ellipse = ellipseEdge(0.5, 0, 1, true);
  edges.add(lineEdge(1, true));
  edges.add(ellipse);
  BodyGraphList list;
  standin::kernel::test::record_calls(true);
  const uint64_t face3 = SolidGsMarker::indexToFaceMarker(3, 4);
  // Gives far more false answers than two edges should need, so the drawer is present without
  // stopping anything.
  StopAfter never(1000);
  list.addEntityList(edges, 0.02, byDefault, face3, &never, nullptr, true, 4);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(deletions(), 1);  // the line
  for (int i = 0; i < 2; ++i) {
    // Both primitives carry the same marker: an entity list does not step it. The check after this
    // one shows that the brand leaves the face index readable.
    EXPECT_EQ(list.at(i)->marker, face3 | 0x40000000) << i;
    EXPECT_EQ(SolidGsMarker::faceMarkerToIndex(list.at(i)->marker), 3u) << i;
  }
  EXPECT_EQ(list.at(1)->curve, ellipse);
  EXPECT_TRUE(list.hasPrimitiveIndex(4));
  EXPECT_EQ(list.valid, 1);
  EXPECT_EQ(list.deviation, 0.02);
  // Clearing deletes the ellipse that the second primitive owns, on top of the line deleted while
  // it was converted.
  list.clear(0);
  EXPECT_EQ(deletions(), 2);
}

TEST_F(EdgePrimitives, ANewDeviationReapproximatesOnlyPolylines) {
  // Primitives of the collector's edges: re-approximated from the array.
  EDGE* ellipse = ellipseEdge(0.5, 0, 5);
  Darray edges;
  edges.append(lineEdge());
  edges.append(ellipse);
  BodyGraphList list;
  list.addEdges(edges, 0.1, byDefault, 6, 1, nullptr, nullptr, 0, false, false, false);
  const int coarse = list.at(1)->pointCount;
  list.setDeviation(Darray(), 0.001);  // no edge for it: left as it is
  EXPECT_EQ(list.at(1)->pointCount, coarse);
  // The list takes the new deviation even when a polyline could not be redone, so this value is
  // the one last asked for and not proof that each polyline meets it.
  EXPECT_EQ(list.deviation, 0.001);
  // The list already says 0.001, so setDeviation must not return early on an equal value: the
  // polyline still has its coarse points.
  list.setDeviation(edges, 0.001);
  EXPECT_GT(list.at(1)->pointCount, coarse);
  EXPECT_LE(worstGap(ellipse, *list.at(1)), 0.001);
  EXPECT_EQ(list.at(0)->kind, BodyGraphPrimitive::kLine);
  EXPECT_EQ(list.at(0)->pointCount, 2);

  // A primitive that owns its curve: approximated from it at the deviation
  // in its own scale, then moved by its transform.
  ENTITY_LIST owned;
  owned.add(ellipseEdge(0.5, 0, 5, true));
  BodyGraphList own;
  own.addEntityList(owned, 0.1, byDefault, 6, nullptr, nullptr, false, 0);
  // Scales the points and the deviation, 0.1 to 0.2, while the owned curve keeps its own size.
  own.transformBy(OvGeMatrix3d::scaling(2));
  EXPECT_EQ(own.deviation, 0.2);
  // At scale 2, a deviation of 0.002 allows 0.002 / 2 = 0.001 on the unscaled curve.
  own.setDeviation(Darray(), 0.002);
  const BodyGraphPrimitive& p = *own.at(0);
  BodyGraphPrimitive unscaled;
  // A reference made from an ellipse of the same shape and range at 0.001. An equal point count
  // shows that the deviation was divided by the scale.
  unscaled.approximate(ellipse, 0.001, nullptr);
  EXPECT_EQ(p.pointCount, unscaled.pointCount);
  // The radii 2 and 1, doubled by the transform, are 4 and 2.
  for (int i = 0; i < p.pointCount; ++i) EXPECT_LE(offEllipse(p.points[i], 4, 2), 1e-9) << i;
  EXPECT_EQ(own.deviation, 0.002);
}

TEST_F(EdgePrimitives, AnIntersectionCurveBecomesAPolylineBetweenItsVertices) {
  // A sphere united with a cylinder off its axis: the two meet in spline
  // curves.
  BODY* b = sphere();
  BODY* tool = nullptr;
  ASSERT_TRUE(api_make_frustum(4, 0.5, 0.5, 0.5, tool).ok());
  // A cylinder whose axis runs through the centre of the sphere would meet it in circles, which do
  // not become polylines.
  ASSERT_TRUE(api_apply_transf(tool, Yvk::translate_transf(vector(0.6, 0, 0))).ok());
  // The union goes into b, the second argument, whose edges are read next.
  ASSERT_TRUE(api_unite(tool, b).ok());
  ENTITY_LIST edges;
  ASSERT_TRUE(api_get_edges(b, edges).ok());
  int splines = 0;
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    // Edges without geometry or on other kinds of curve are passed over. The count of the rest is
    // checked at the end, so the test cannot pass without having looked at a spline.
    if (!e->geometry() || !is_INTCURVE(e->geometry())) continue;
    ++splines;
    BodyGraphPrimitive p;
    p.setFromEdge(e, 0.001, byDefault, 6, false);
    EXPECT_EQ(p.kind, BodyGraphPrimitive::kPolyline) << i;
    ASSERT_GT(p.pointCount, 2) << i;
    EXPECT_TRUE(near(p.points[0], e->start_pos(), 1e-6)) << i;
    EXPECT_TRUE(near(p.points[p.pointCount - 1], e->end_pos(), 1e-6)) << i;
    EXPECT_LE(worstGap(e, p), 0.001) << i;
  }
  EXPECT_GT(splines, 0);
}

}  // namespace
