/*
 * Draws database entities and a hand-written drawable through a GiRecorder, then checks OvGiMapper
 * as a value type. The recorder tests set up a recorder, call draw, and read primitives() back in
 * the order the geometry calls were made. Recorded points are in world coordinates, and the traits
 * are those in force when the primitive was drawn. Probe covers what the entities here don't:
 * transforms, sub-entity data, text, abort answers and the viewport draw. The mapper tests need no
 * recorder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbellipse.h"
#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/gimapper.h"
#include "standin/host/gi/testing_gi.h"

namespace {

using standin::host::test::GiPrimitive;
using standin::host::test::GiPrimitiveKind;
using standin::host::test::GiRecorder;

TEST(HostGiRecorder, ALineDrawsOnePolylineInItsColour) {
  GiRecorder recorder;
  OvDbLine line(OvGePoint3d(1, 2, 3), OvGePoint3d(4, 5, 6));
  line.setColorIndex(1);
  recorder.draw(&line);
  // ASSERT rather than EXPECT, because the index below would read past the end of an empty vector.
  ASSERT_EQ(recorder.primitives().size(), 1u);
  const GiPrimitive& p = recorder.primitives()[0];
  EXPECT_EQ(p.kind, GiPrimitiveKind::kPolyline);
  ASSERT_EQ(p.points.size(), 2u);
  EXPECT_EQ(p.points[0], OvGePoint3d(1, 2, 3));
  EXPECT_EQ(p.points[1], OvGePoint3d(4, 5, 6));
  EXPECT_EQ(p.traits.colorIndex, 1);
}

TEST(HostGiRecorder, CurvesDrawTheirOwnPrimitives) {
  GiRecorder recorder;
  OvDbCircle circle(OvGePoint3d(1, 1, 0), OvGeVector3d::kZAxis, 2);
  OvDbArc arc(OvGePoint3d(0, 0, 0), 3, 0, M_PI / 2);
  OvDbEllipse ellipse(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, OvGeVector3d(2, 0, 0), 0.5);
  recorder.draw(&circle);
  recorder.draw(&arc);
  recorder.draw(&ellipse);
  const auto& primitives = recorder.primitives();
  ASSERT_EQ(primitives.size(), 3u);
  EXPECT_EQ(primitives[0].kind, GiPrimitiveKind::kCircle);
  EXPECT_EQ(primitives[0].radius, 2);
  EXPECT_EQ(primitives[0].points[0], OvGePoint3d(1, 1, 0));
  EXPECT_EQ(primitives[1].kind, GiPrimitiveKind::kCircularArc);
  EXPECT_NEAR(primitives[1].sweepAngle, M_PI / 2, 1e-12);
  // The arc's start vector is the unit direction at start angle 0, not a vector of radius length
  // 3. For the ellipse below, the same field holds the whole major axis, length 2.
  EXPECT_EQ(primitives[1].startVector, OvGeVector3d(1, 0, 0));
  EXPECT_EQ(primitives[2].kind, GiPrimitiveKind::kEllipticArc);
  EXPECT_EQ(primitives[2].radiusRatio, 0.5);
  EXPECT_EQ(primitives[2].startVector, OvGeVector3d(2, 0, 0));
}

TEST(HostGiRecorder, APolylineDrawsStraightRunsAndArcSegments) {
  GiRecorder recorder;
  OvDbPolyline polyline;
  polyline.addVertexAt(0, OvGePoint2d(0, 0));
  polyline.addVertexAt(1, OvGePoint2d(2, 0));
  // The 1.0 bends the segment from this vertex to the next into a half circle. The chord from (4,
  // 0) to (6, 0) is 2 long, so the arc's middle lies 1 away from (5, 0).
  polyline.addVertexAt(2, OvGePoint2d(4, 0), 1.0);
  polyline.addVertexAt(3, OvGePoint2d(6, 0));
  polyline.addVertexAt(4, OvGePoint2d(8, 0));
  polyline.setElevation(1.0);
  recorder.draw(&polyline);
  const auto& primitives = recorder.primitives();
  ASSERT_EQ(primitives.size(), 3u);
  EXPECT_EQ(primitives[0].kind, GiPrimitiveKind::kPolyline);
  // Consecutive straight segments are merged: vertices 0 to 2 give one polyline of three points.
  // The arc and the runs repeat their shared end points, and the elevation becomes z.
  EXPECT_EQ(primitives[0].points.size(), 3u);
  EXPECT_EQ(primitives[0].points[2], OvGePoint3d(4, 0, 1));
  EXPECT_EQ(primitives[1].kind, GiPrimitiveKind::kCircularArcThroughPoints);
  EXPECT_EQ(primitives[1].points[1], OvGePoint3d(5, -1, 1));  // a half circle, clockwise below
  EXPECT_EQ(primitives[2].kind, GiPrimitiveKind::kPolyline);
  EXPECT_EQ(primitives[2].points, (std::vector<OvGePoint3d>{OvGePoint3d(6, 0, 1), OvGePoint3d(8, 0, 1)}));
}

TEST(HostGiRecorder, AHatchDrawsItsPatternLinesOrOneShell) {
  GiRecorder recorder;
  OvDbHatch hatch;
  hatch.setPatternSpace(1.0);
  hatch.setPattern(OvDbHatch::kUserDefined, u"_USER");
  OvGePoint2dArray outer, inner;
  // The first element spells out std::pair so that the list's element type can be deduced; the
  // bare braces after it convert to that type.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}) outer.append(OvGePoint2d(x, y));
  for (auto [x, y] : {std::pair{1.0, 1.0}, {3.0, 1.0}, {3.0, 3.0}, {1.0, 3.0}}) inner.append(OvGePoint2d(x, y));
  hatch.appendLoop(OvDbHatch::kExternal, outer, OvGeDoubleArray());
  hatch.appendLoop(OvDbHatch::kDefault, inner, OvGeDoubleArray());
  hatch.setElevation(2.0);
  recorder.draw(&hatch);
  // The expected count comes from the hatch itself, so the test holds for whatever number of lines
  // the pattern yields.
  ASSERT_EQ(static_cast<int>(recorder.primitives().size()), hatch.numHatchLines());
  for (const GiPrimitive& p : recorder.primitives()) {
    EXPECT_EQ(p.kind, GiPrimitiveKind::kPolyline);
    EXPECT_EQ(p.points[0].z, 2.0);
  }
  // Without this the pattern lines would still be in the list and the single shell could not be
  // counted alone.
  recorder.clear();
  hatch.setPattern(OvDbHatch::kPreDefined, u"SOLID");
  recorder.draw(&hatch);
  ASSERT_EQ(recorder.primitives().size(), 1u);
  const GiPrimitive& shell = recorder.primitives()[0];
  EXPECT_EQ(shell.kind, GiPrimitiveKind::kShell);
  // Four corners from each square, the outer one first, so the hole's indices run from 4 to 7. Its
  // vertex count is negative in the face list.
  EXPECT_EQ(shell.points.size(), 8u);
  EXPECT_EQ(shell.faceList, (std::vector<int32_t>{4, 0, 1, 2, 3, -4, 4, 5, 6, 7}));  // the island is a hole
}

// A drawable of the test's own, drawing through every part of the interface.
class Probe : public OvGiDrawable {
 public:
  // Saves the draw settings in members for the test to read afterwards, then sets the traits
  // before drawing, since the recorder copies them at the moment a primitive is added.
  bool subWorldDraw(OvGiWorldDraw* draw) override {
    regenType = draw->regenType();
    dragging = draw->isDragging();
    deviation = draw->deviation(kOvGiMaxDevForCurve, OvGePoint3d::kOrigin);
    OvGiSubEntityTraits& traits = draw->subEntityTraits();
    traits.setSelectionMarker(7);
    traits.setFillType(kOvGiFillAlways);
    traits.setLineWeight(OvDb::kLnWt050);
    traits.setTransparency(OvCmTransparency(128));
    // A local is enough here: the recorder's setMapper stores a copy, which the test still reads
    // after this method has returned.
    OvGiMapper mapper;
    mapper.setProjection(OvGiMapper::kBox);
    traits.setMapper(&mapper);
    // Applies to the polygon alone, because it is popped before the shell. The corner (1, 1, 0) is
    // recorded as (11, 1, 0) for the polygon and as (1, 1, 0) for the shell.
    draw->geometry().pushModelTransform(OvGeMatrix3d::translation(OvGeVector3d(10, 0, 0)));
    OvGePoint3d points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    draw->geometry().polygon(3, points);
    draw->geometry().popModelTransform();
    // One face of three vertices, which makes three edges and so needs three markers.
    int32_t faces[] = {3, 0, 1, 2};
    int64_t markers[] = {11, 12, 13};
    OvGiEdgeData edges;
    edges.setSelectionMarkers(markers);
    aborted = draw->geometry().shell(3, points, 4, faces, &edges);
    draw->geometry().text(OvGePoint3d::kOrigin, OvGeVector3d::kZAxis, OvGeVector3d::kXAxis, 2.5, 1, 0, u"A1");
    return false;  // needs the viewport draw too
  }
  // Uses the camera target as an end point, so that the recorded polyline shows whether the
  // viewport's settings arrived.
  void subViewportDraw(OvGiViewportDraw* draw) override {
    viewportId = draw->viewport().viewportId();
    OvGePoint3d points[2] = {{0, 0, 0}, draw->viewport().getCameraTarget()};
    draw->geometry().polyline(2, points);
  }

  // The starting values differ from those the recording test sets, so a setting that never reached
  // the drawable would show.
  OvGiRegenType regenType = eOvGiRegenTypeInvalid;
  bool dragging = false;
  double deviation = 0;
  bool aborted = false;
  uint32_t viewportId = 0;
};

TEST(HostGiRecorder, RecordsTraitsTransformsDataAndTheViewportDraw) {
  GiRecorder recorder;
  recorder.setRegenType(kOvGiForExplode);
  recorder.setDragging(true);
  recorder.setDeviation(0.5);
  recorder.setViewport(OvGePoint3d(0, 0, 10), OvGePoint3d(1, 2, 3), OvGeVector3d::kYAxis, false, 4);
  Probe probe;
  recorder.draw(&probe);
  EXPECT_EQ(probe.regenType, kOvGiForExplode);
  EXPECT_TRUE(probe.dragging);
  EXPECT_EQ(probe.deviation, 0.5);
  EXPECT_EQ(probe.viewportId, 4u);
  const auto& primitives = recorder.primitives();
  // Polygon, shell and text come from the world draw; the fourth is the polyline of the viewport
  // draw, reached because subWorldDraw returned false.
  ASSERT_EQ(primitives.size(), 4u);
  EXPECT_EQ(primitives[0].kind, GiPrimitiveKind::kPolygon);
  EXPECT_EQ(primitives[0].points[2], OvGePoint3d(11, 1, 0));  // in world coordinates
  EXPECT_EQ(primitives[0].traits.selectionMarker, 7);
  EXPECT_EQ(primitives[0].traits.fillType, kOvGiFillAlways);
  EXPECT_EQ(primitives[0].traits.lineWeight, OvDb::kLnWt050);
  EXPECT_EQ(primitives[0].traits.transparency.alpha(), 128);
  ASSERT_TRUE(primitives[0].traits.mapper.has_value());
  EXPECT_EQ(primitives[0].traits.mapper->projection(), OvGiMapper::kBox);
  EXPECT_EQ(primitives[1].points[2], OvGePoint3d(1, 1, 0));  // the transform was popped
  EXPECT_EQ(primitives[1].edgeMarkers, (std::vector<int64_t>{11, 12, 13}));
  EXPECT_EQ(primitives[2].text, u"A1");
  EXPECT_EQ(primitives[3].points[1], OvGePoint3d(1, 2, 3));
}

TEST(HostGiRecorder, RegenAbortAnswersAfterTheGivenPrimitives) {
  GiRecorder recorder;
  // The polygon brings the count to 1, so the shell call, itself still recorded, answers true. An
  // abort is only an answer: Probe goes on drawing.
  recorder.abortAfter(1);
  Probe probe;
  recorder.draw(&probe);
  EXPECT_TRUE(probe.aborted);
  EXPECT_TRUE(recorder.worldDraw()->regenAbort());
}

// Changes one part on one side, expects inequality, then makes the other side match. A part left
// out of operator== would fail its EXPECT_NE.
TEST(HostGiMapper, IsAValueComparedPartByPart) {
  OvGiMapper a, b;
  EXPECT_EQ(a, b);
  b.setUTiling(OvGiMapper::kMirror);
  EXPECT_NE(a, b);
  a.setUTiling(OvGiMapper::kMirror);
  a.setTransform(OvGeMatrix3d::scaling(2.0));
  EXPECT_NE(a, b);
  b.setTransform(OvGeMatrix3d::scaling(2.0));
  b.setAutoTransform(OvGiMapper::kModel);
  EXPECT_NE(a, b);
  a.setAutoTransform(OvGiMapper::kModel);
  EXPECT_EQ(a, b);
  OvGiMapper copy = a;
  EXPECT_EQ(copy, a);
  // Setting the U tiling must leave the V tiling at its default.
  EXPECT_EQ(copy.vTiling(), OvGiMapper::kTile);
}

TEST(HostGiMapper, IdentityIsTheDefaultMapper) {
  const OvGiMapper& m = OvGiMapper::kIdentity;
  EXPECT_EQ(m, OvGiMapper());
  EXPECT_EQ(m.projection(), OvGiMapper::kPlanar);
  EXPECT_EQ(m.uTiling(), OvGiMapper::kTile);
  EXPECT_EQ(m.vTiling(), OvGiMapper::kTile);
  EXPECT_EQ(m.autoTransform(), OvGiMapper::kNone);
  EXPECT_TRUE(m.transform().isEqualTo(OvGeMatrix3d::kIdentity));
  OvGiMapper scaled;
  scaled.setTransform(OvGeMatrix3d::scaling(2.0));
  EXPECT_NE(scaled, m);
}

}  // namespace
