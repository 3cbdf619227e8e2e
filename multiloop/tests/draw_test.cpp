/*
 * Draws polygons into a recorder and reads back the primitives, and captures the text that list()
 * prints. Both fixtures register the class; the drawing one adds a working database, whose
 * settings steer the fill, and the listing one adds the module's resources. Selection markers tie
 * the drawing tests together: edges count up from 1 through the loops, fill primitives count down
 * from -1, and the edge markers lead back to loops and edge entities.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbdictvar.h"
#include "host/dbextents.h"
#include "host/dbsymtb.h"
#include "host/ovdbhatch.h"
#include "host/rxclass.h"
#include "multiloop/tests/wholepolygon.h"
#include "standin/common/text.h"
#include "standin/host/rx/testing.h"
#include "standin/host/gi/testing_gi.h"

namespace {

using standin::host::test::GiPrimitive;
using standin::host::test::GiPrimitiveKind;
using standin::host::test::GiRecorder;

class MPolygonDrawing : public ::testing::Test {
 protected:
  // The class is registered before the hierarchy is built, so that the build takes it in.
  void SetUp() override {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    ovdbHostApplicationServices()->setWorkingDatabase(&db);
  }
  // Runs before the db member is destroyed, so the services are not left pointing at a dead
  // database.
  void TearDown() override { ovdbHostApplicationServices()->setWorkingDatabase(nullptr); }

  // A new recorder per call, so the result holds the primitives of this drawing alone.
  std::vector<GiPrimitive> draw(OvDbMPolygon& poly, OvGiRegenType type = kOvGiStandardDisplay) {
    GiRecorder recorder;
    recorder.setRegenType(type);
    recorder.draw(&poly);
    return recorder.primitives();
  }
  static std::vector<int64_t> markers(const std::vector<GiPrimitive>& primitives) {
    std::vector<int64_t> out;
    for (const GiPrimitive& p : primitives) out.push_back(p.traits.selectionMarker);
    return out;
  }

  OvDbDatabase db;
};

// A square of 4 edges with an offset, a triangle of 3 with one arc edge.
void twoLoops(OvDbMPolygon& poly) {
  // The square's edges get markers 1 to 4 and the triangle's 5 to 7; the bulge of -0.3 is on the
  // triangle's second edge, marker 6.
  ASSERT_EQ(poly.appendMPolygonLoop(square(10, 10, 10), zeros(5)), Vorn::eOK);
  ASSERT_EQ(poly.appendMPolygonLoop(pts({{12, 12}, {12, 16}, {16, 12}, {12, 12}}), nums({0, -0.3, 0, 0})), Vorn::eOK);
  poly.balanceTree();
}

TEST_F(MPolygonDrawing, SolidFillThenOneBoundaryPrimitivePerEdge) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.setPattern(OvDbHatch::kPreDefined, u"SOLID"), Vorn::eOK);
  twoLoops(poly);
  OvCmColor red;
  red.setColorIndex(1);
  poly.setPatternColor(red);
  poly.setColorIndex(3);
  const auto primitives = draw(poly);
  ASSERT_EQ(primitives.size(), 8u);
  EXPECT_EQ(primitives[0].kind, GiPrimitiveKind::kShell);
  // The edge count runs on from the first loop into the second instead of starting again at 1.
  EXPECT_EQ(markers(primitives), (std::vector<int64_t>{-1, 1, 2, 3, 4, 5, 6, 7}));
  // The fill in the pattern colour, the boundaries in the entity's.
  EXPECT_EQ(primitives[0].traits.trueColor, red.entityColor());
  EXPECT_EQ(primitives[1].traits.trueColor, poly.entityColor());
  // The fill lies where the loops are, not at their relative coordinates.
  EXPECT_NEAR(primitives[0].points[0].x, 10, 1e-9);
  // Absolute vertices; the triangle's second edge is an arc.
  EXPECT_EQ(primitives[1].kind, GiPrimitiveKind::kPolyline);
  EXPECT_NEAR(primitives[1].points[0].x, 10, 1e-12);
  EXPECT_NEAR(primitives[1].points[1].x, 20, 1e-12);
  EXPECT_EQ(primitives[6].kind, GiPrimitiveKind::kCircularArcThroughPoints);
  EXPECT_EQ(primitives[5].kind, GiPrimitiveKind::kPolyline);
}

TEST_F(MPolygonDrawing, APickedEdgeMarkerNamesThatEdgeOfThisEntity) {
  OvDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(ovdbOpenObject(space, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
  // Once appended, the polygon belongs to the database: it is closed at the end, not deleted. The
  // append also gives it the id that the paths are checked for.
  auto* poly = new OvDbMPolygon;
  OvDbObjectId id;
  ASSERT_EQ(space->appendOvDbEntity(id, poly), Vorn::eOK);
  space->close();
  twoLoops(*poly);
  const OvGePoint3d pick;
  const OvGeMatrix3d view;
  int count = -1;
  OvDbFullSubentPath* paths = nullptr;
  // Every edge drawn under a marker: its path names this entity and carries
  // the marker, and the edge entity of that path is the edge drawn.
  const auto primitives = draw(*poly);
  int edges = 0;
  for (const GiPrimitive& drawn : primitives) {
    const int64_t marker = drawn.traits.selectionMarker;
    if (marker <= 0) continue;
    ++edges;
    ASSERT_EQ(poly->getSubentPathsAtGsMarker(OvDb::kEdgeSubentType, marker, pick, view, count, paths), Vorn::eOK);
    ASSERT_EQ(count, 1);
    // The call hands over a new array that the caller frees; the edge entity made from the path
    // below is the caller's too.
    std::unique_ptr<OvDbFullSubentPath[]> held(paths);
    ASSERT_EQ(paths[0].objectIds().length(), 1);
    EXPECT_EQ(paths[0].objectIds()[0], id);
    EXPECT_EQ(paths[0].subentId().type(), OvDb::kEdgeSubentType);
    EXPECT_EQ(paths[0].subentId().index(), marker);
    std::unique_ptr<OvDbEntity> edge(poly->subentPtr(paths[0]));
    ASSERT_NE(edge, nullptr) << marker;
    OvDbExtents box;
    ASSERT_EQ(edge->getGeomExtents(box), Vorn::eOK);
    // The drawn edge's ends lie in the edge entity's box.
    for (const OvGePoint3d& p : {drawn.points.front(), drawn.points.back()}) {
      EXPECT_GT(p.x, box.minPoint().x - 1e-9) << marker;
      EXPECT_LT(p.x, box.maxPoint().x + 1e-9) << marker;
      EXPECT_GT(p.y, box.minPoint().y - 1e-9) << marker;
      EXPECT_LT(p.y, box.maxPoint().y + 1e-9) << marker;
    }
  }
  EXPECT_EQ(edges, 7);
  // A marker of zero or less is refused; another type names no path; the
  // markers of a path are not answered.
  struct Case {
    OvDb::SubentType type;
    int64_t marker;
    Vorn::ErrorStatus status;
  };
  // The marker is judged before the type: a face with marker 0 is refused, while a face with
  // marker 1 succeeds with no path.
  for (const Case& c : {Case{OvDb::kEdgeSubentType, 0, Vorn::eInvalidInput},
                        Case{OvDb::kEdgeSubentType, -4, Vorn::eInvalidInput},
                        Case{OvDb::kFaceSubentType, 0, Vorn::eInvalidInput},
                        Case{OvDb::kFaceSubentType, 1, Vorn::eOK},
                        Case{OvDb::kVertexSubentType, 2, Vorn::eOK}}) {
    count = -1;
    // A pointer that is not null and is not followed; with count at -1 it shows that the call
    // itself resets both outputs.
    paths = reinterpret_cast<OvDbFullSubentPath*>(&count);
    EXPECT_EQ(poly->getSubentPathsAtGsMarker(c.type, c.marker, pick, view, count, paths), c.status) << c.marker;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(paths, nullptr);
  }
  OvArray<int64_t> markers;
  EXPECT_EQ(poly->getGsMarkersAtSubentPath(OvDbFullSubentPath(id, OvDb::kEdgeSubentType, 2), markers),
            Vorn::eNotImplementedYet);
  EXPECT_TRUE(markers.isEmpty());
  poly->close();
}

TEST_F(MPolygonDrawing, SavingForAnOlderFormatDrawsNothing) {
  OvDbMPolygon poly;
  twoLoops(poly);
  GiRecorder recorder;
  poly.saveAs(recorder.worldDraw(), OvDb::kR12Save);
  EXPECT_TRUE(recorder.primitives().empty());
  // The same polygon does draw in the standard way, so the empty result above comes from the save.
  ASSERT_FALSE(draw(poly).empty());
}

TEST_F(MPolygonDrawing, MarkersMapBackToTheirLoops) {
  OvDbMPolygon poly;
  twoLoops(poly);
  int loop = -1;
  // Markers 4 and 5 are the last edge of the first loop and the first edge of the second, where an
  // error of one would show.
  for (auto [marker, expected] : {std::pair{1, 0}, {4, 0}, {5, 1}, {7, 1}}) {
    EXPECT_EQ(poly.getLoopAtGsMarker(marker, loop), Vorn::eOK) << marker;
    EXPECT_EQ(loop, expected) << marker;
  }
  for (int marker : {8, 0, -1}) {
    // A failed call sets loop to 0, which is also a real loop index, so a caller has to go by the
    // status.
    loop = 9;
    EXPECT_EQ(poly.getLoopAtGsMarker(marker, loop), Vorn::eInvalidInput) << marker;
    EXPECT_EQ(loop, 0);
  }
}

TEST_F(MPolygonDrawing, FillModeExplodeAndPolydisplay) {
  OvDbMPolygon solid;
  ASSERT_EQ(solid.setPattern(OvDbHatch::kPreDefined, u"SOLID"), Vorn::eOK);
  twoLoops(solid);
  OvDbMPolygon pattern;
  ASSERT_EQ(pattern.setPattern(OvDbHatch::kPreDefined, u"LINE"), Vorn::eOK);
  twoLoops(pattern);
  pattern.evaluateHatch();
  ASSERT_GT(pattern.hatch()->numHatchLines(), 0);

  const auto lines = draw(pattern);
  const int hatchLines = pattern.hatch()->numHatchLines();
  ASSERT_EQ(static_cast<int>(lines.size()), hatchLines + 7);
  EXPECT_EQ(lines[0].traits.selectionMarker, -1);
  // Pattern lines take one marker apiece, counting down: with 10 lines they run from -1 to -10,
  // and the 7 edges follow.
  EXPECT_EQ(lines[hatchLines - 1].traits.selectionMarker, -hatchLines);
  // Pattern lines, moved by the offset vector, lie inside the square.
  EXPECT_GE(lines[0].points[0].x, 10 - 1e-9);
  EXPECT_LE(lines[0].points[0].x, 20 + 1e-9);
  // Explode draws neither pattern lines nor (with fill mode on) anything else.
  EXPECT_EQ(draw(pattern, kOvGiForExplode).size(), 7u);

  // Fill mode off takes away pattern lines and solid fill alike, leaving the 7 edges. Explode
  // still gets the solid's shell.
  db.setFillmode(false);
  EXPECT_EQ(draw(pattern).size(), 7u);
  EXPECT_EQ(draw(solid).size(), 7u);
  const auto exploded = draw(solid, kOvGiForExplode);
  ASSERT_EQ(exploded.size(), 8u);
  EXPECT_EQ(exploded[0].kind, GiPrimitiveKind::kShell);

  db.setFillmode(true);
  // The value 1 leaves nothing of the solid polygon, edges included; 0 brings back the shell and
  // the 7 edges.
  ASSERT_EQ(setDictionaryVariable(&db, u"POLYDISPLAY", u"1"), 1);
  EXPECT_TRUE(draw(solid).empty());
  ASSERT_EQ(setDictionaryVariable(&db, u"POLYDISPLAY", u"0"), 1);
  EXPECT_EQ(draw(solid).size(), 8u);
}

TEST_F(MPolygonDrawing, TinyBulgesDrawStraightAndTiltedPlanesReachTheWorld) {
  OvDbMPolygon poly;
  poly.setNormal(OvGeVector3d::kXAxis);
  poly.setElevation(5);
  // Bulges of 1e-7 are small enough to be drawn as straight polylines. With the normal along x,
  // elevation 5 puts the plane at x = 5.
  poly.appendMPolygonLoop(square(0, 0, 2), nums({1e-7, -1e-7, 0, 0, 0}));
  const auto primitives = draw(poly);
  ASSERT_EQ(primitives.size(), 4u);
  for (const GiPrimitive& p : primitives) {
    EXPECT_EQ(p.kind, GiPrimitiveKind::kPolyline);
    EXPECT_NEAR(p.points[0].x, 5, 1e-12);  // the plane x = 5
  }
}

class MPolygonListing : public ::testing::Test {
 protected:
  void SetUp() override {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    // Printed text gathers in one shared place, so leftovers of an earlier test must go first.
    standin::host::test::clearPrintedText();
  }
  static std::u16string label(const std::u16string& text) {
    return std::u16string(17, u' ') + text;
  }
  // Held for the length of a test; without it list() leaves the printed text empty, as the last
  // test shows.
  ModuleResources resources;
};

TEST_F(MPolygonListing, SolidPolygonLinesWithLabelsAndLoops) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.setPattern(OvDbHatch::kPreDefined, u"SOLID"), Vorn::eOK);
  poly.appendMPolygonLoop(pts({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}), nums({0, 0, 0, 0, 0}));
  OvCmColor red;
  red.setColorIndex(1);
  poly.setPatternColor(red);
  poly.list();
  const std::u16string text = standin::host::test::printedText();
  // The whole text is compared. The loop has 5 vertices but 4 points are listed, as the closing
  // one repeats the first. Area and perimeter are both 16 for a side of 4.
  EXPECT_EQ(text, label(u"Pattern") + u": SOLID\n" + label(u"Pattern color") + u": 1 (red)\n" + label(u"Area") +
                      u":    16.0000\n" + label(u"Perimeter") + u": 16.0000\n" + label(u"Loops") + u": 1\n" +
                      u"Loop 1\n" + label(u"Direction") + u": counterclockwise\n" +
                      u"     at point X=0.0000  Y=0.0000  Z=0.0000\n" +
                      u"     at point X=4.0000  Y=0.0000  Z=0.0000\n" +
                      u"     at point X=4.0000  Y=4.0000  Z=0.0000\n" +
                      u"     at point X=0.0000  Y=4.0000  Z=0.0000\n");
}

TEST_F(MPolygonListing, PatternNamesGradientsColoursAndArcs) {
  struct Case {
    const char16_t* name;
    const char16_t* expected;
  };
  // _USER and a lone u are listed as user defined, but USERS, which runs on past the word, stays a
  // pattern name.
  for (const Case& c : {Case{u"_USER", u"User defined"}, Case{u"u", u"User defined"}, Case{u"USERS", u"USERS"}}) {
    OvDbMPolygon poly;
    poly.appendMPolygonLoop(square(0, 0, 4), zeros(5));
    ovdbSetPatternName(poly.hatch(), c.name);
    poly.hatch()->setPatternSpace(2.5);
    // Cleared in each pass, since the expected line must stand at the very start of the text.
    standin::host::test::clearPrintedText();
    poly.list();
    const std::u16string text = standin::host::test::printedText();
    const std::u16string first = label(u"Pattern") + u": " + c.expected + u"\n";
    EXPECT_EQ(text.substr(0, first.size()), first) << standin::toUtf8(text);
    const bool user = std::u16string(c.expected) == u"User defined";
    // A user defined pattern is listed with its spacing, a named one with its scale.
    EXPECT_NE(text.find(user ? label(u"Spacing") + u":    2.5000\n" : label(u"Scale") + u":    1.0000\n"),
              std::u16string::npos)
        << standin::toUtf8(text);
    EXPECT_NE(text.find(label(u"Angle") + u":      0\n"), std::u16string::npos);
    EXPECT_NE(text.find(u": 256 (ByLayer)\n"), std::u16string::npos);
  }

  OvDbMPolygon gradient;
  // Two edges with bulge 1 are the halves of a circle: from (-1, 0) to (1, 0) and back gives
  // centre (0, 0) and radius 1.
  gradient.appendMPolygonLoop(pts({{-1, 0}, {1, 0}, {-1, 0}}), nums({1, 1, 1}));
  gradient.hatch()->setHatchObjectType(OvDbHatch::kGradientObject);
  // Half of pi radians is listed as 90 degrees, and the shift of 0.5 brings the Shifted line.
  gradient.hatch()->setGradientAngle(M_PI / 2);
  gradient.hatch()->setGradientShift(0.5f);
  standin::host::test::clearPrintedText();
  gradient.list();
  const std::u16string text = standin::host::test::printedText();
  EXPECT_NE(text.find(label(u"Pattern") + u": Gradient\n" + label(u"Gradient angle") + u":     90\n" +
                      label(u"Shifted") + u"\n"),
            std::u16string::npos)
      << standin::toUtf8(text);
  EXPECT_EQ(text.find(u"Pattern color"), std::u16string::npos);
  EXPECT_NE(text.find(u"     bulge 1.0000  center X=0.0000  Y=0.0000  Z=0.0000  radius 1.0000\n"),
            std::u16string::npos)
      << standin::toUtf8(text);

  OvDbMPolygon trueColour;
  trueColour.appendMPolygonLoop(square(0, 0, 4), zeros(5));
  OvCmColor rgb;
  rgb.setRGB(10, 20, 30);
  trueColour.setPatternColor(rgb);
  standin::host::test::clearPrintedText();
  trueColour.list();
  // An RGB colour is listed by its display name after two blanks, where the index colours above
  // show a number and a name in brackets.
  EXPECT_NE(standin::host::test::printedText().find(label(u"Pattern color") + u":  " +
                                                    rgb.colorNameForDisplay().kwszPtr() + u"\n"),
            std::u16string::npos);
}

// Stands outside the fixture, whose resources member would supply the text, and so has to clear
// the shared output itself.
TEST(MPolygonListingWithoutResources, PrintsOnlyTheEntityLines) {
  standin::host::test::clearPrintedText();
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 4), zeros(5));
  poly.list();
  EXPECT_TRUE(standin::host::test::printedText().empty());
}

}  // namespace
