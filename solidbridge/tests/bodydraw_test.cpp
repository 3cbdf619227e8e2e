// Drawing bodies through the recorder: wireframe lists, shaded shells with
// their markers, colours and materials, vertex markers and their highlight
// size, silhouettes in viewport draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include "display_fixture.h"
#include "face_meshes.h"
#include "host/dbdatabase.h"
#include "host/gidraw.h"
#include "host/rxvariables.h"
#include "kernel_bodies.h"
#include "solidbridge/bodydraw.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/collectors.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/solidgsmarker.h"
#include "standin/host/gi/testing_gi.h"

namespace {

using standin::host::test::GiPrimitive;
using standin::host::test::GiPrimitiveKind;

// Each test draws into the recorder inherited from DisplayTest and then reads the recorded
// primitives and their traits back. graph_ and ids_ are passed to the draws and live as long as
// the fixture, so a second draw in the same test meets whatever the first one left in them.
class BodyDrawing : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The switch is set through a free function and outlives a fixture, so markers are turned on
    // before each test as well as after it.
    modelerDisableVertexMarkers(false);
  }
  void TearDown() override {
    modelerDisableVertexMarkers(false);
    // GRIPSIZE sits in the shared dictionary, not in the fixture; left there, it could change the
    // highlight size in later tests.
    OvRxVariablesDictionary::get()->removeVariable(u"GRIPSIZE");
    DisplayTest::TearDown();
  }
  // Clears the recorder first, so counts cover just the latest draw. The colour (9, 9, 9) is the
  // default that the colour checks compare with.
  void drawWorld(BODY* b, OvGiRegenType type, bool edgesOnly = false, unsigned long analysis = 0) {
    recorder_.clear();
    recorder_.setRegenType(type);
    modelerWorldDrawBody(b, recorder_.worldDraw(), OvCmEntityColor(9, 9, 9), OvDbObjectId(), graph_, ids_, false, 0,
                         edgesOnly, analysis, &db_);
  }
  int count(GiPrimitiveKind kind) const {
    const auto& all = recorder_.primitives();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const GiPrimitive& p) { return p.kind == kind; }));
  }
  // The result points into the recorder's list, so read it before the next drawWorld, which clears
  // that list. It is null when nothing of the kind was recorded.
  const GiPrimitive* first(GiPrimitiveKind kind) const {
    for (const GiPrimitive& p : recorder_.primitives())
      if (p.kind == kind) return &p;
    return nullptr;
  }
  BodyGraphRep graph_;
  BodySubentIds ids_;
};

TEST_F(BodyDrawing, WireframeDrawsTheEdgesAndTheVertexMarkers) {
  BODY* b = box();
  drawWorld(b, kOvGiStandardDisplay);
  // A box has 12 edges and 8 corners: one polyline for each edge, but a single polypoint primitive
  // that holds the 8 corners together.
  EXPECT_EQ(count(GiPrimitiveKind::kPolyline), 12);
  EXPECT_EQ(count(GiPrimitiveKind::kShell), 0);
  ASSERT_EQ(count(GiPrimitiveKind::kPolypoint), 1);
  const GiPrimitive* points = first(GiPrimitiveKind::kPolypoint);
  EXPECT_EQ(points->points.size(), 8u);
  EXPECT_EQ(ids_.body(), b);
  for (const GiPrimitive& p : recorder_.primitives())
    if (p.kind == GiPrimitiveKind::kPolyline) {
      EXPECT_EQ(SolidGsMarker::gsMarkerType(static_cast<uint64_t>(p.traits.selectionMarker)), SolidGsMarker::kEdge);
    }
  modelerDisableVertexMarkers(true);
  EXPECT_TRUE(modelerIsDisableVertexMarkers());
  drawWorld(b, kOvGiStandardDisplay);
  EXPECT_EQ(count(GiPrimitiveKind::kPolypoint), 0);
}

TEST_F(BodyDrawing, AnotherRegenerationTypeDrawsOnlyTheVertexMarkers) {
  drawWorld(box(), static_cast<OvGiRegenType>(1));
  // The size of the whole list is checked, not the count of one kind, so a stray edge or shell
  // would fail here.
  ASSERT_EQ(recorder_.primitives().size(), 1u);
  EXPECT_EQ(recorder_.primitives()[0].kind, GiPrimitiveKind::kPolypoint);
}

TEST_F(BodyDrawing, ShadedDisplayDrawsOneShellPerFaceWithItsMarkerAndColour) {
  BODY* b = box();
  Darray faces;
  getAllFaces(b, faces, 0);
  OvCmColor red;
  red.setRGB(255, 0, 0);
  // Just faces[1] gets a colour of its own, so one loop covers both cases: shell 1 must be (255,
  // 0, 0), the other five the default (9, 9, 9).
  ASSERT_EQ(setColor(static_cast<ENTITY*>(faces[1]), red, 1), Vorn::eOK);
  drawWorld(b, kOvGiRenderCommand);
  ASSERT_EQ(count(GiPrimitiveKind::kShell), 6);
  // Counts shells, not primitives, since the list may hold other kinds; it pairs the k-th shell
  // with faces[k].
  int k = 0;
  for (const GiPrimitive& p : recorder_.primitives()) {
    if (p.kind != GiPrimitiveKind::kShell) continue;
    const uint64_t m = static_cast<uint64_t>(p.traits.selectionMarker);
    // The way back from marker to face takes two steps: the marker yields an index, and ids_,
    // filled by the draw, maps the index to the entity. The shells must come in the order of
    // getAllFaces.
    EXPECT_EQ(ids_.subentPtr(OvDbSubentId(OvDb::kFaceSubentType, SolidGsMarker::faceMarkerToIndex(m))), faces[k]);
    EXPECT_EQ(p.traits.trueColor.color(), (k == 1 ? OvCmEntityColor(255, 0, 0) : OvCmEntityColor(9, 9, 9)).color());
    EXPECT_EQ(p.vertexNormals.size(), 4u) << "normals for the render type";
    ++k;
  }
  // Shaded with edgesOnly: the face edges in place of the shells.
  drawWorld(b, kOvGiHideOrShadeCommand, true);
  EXPECT_EQ(count(GiPrimitiveKind::kShell), 0);
  // Shared edges are drawn once: six faces with four edges each would otherwise give 24.
  EXPECT_EQ(count(GiPrimitiveKind::kPolyline), 12);
}

TEST_F(BodyDrawing, TheShellsOfAMovedBodyLieWhereItWasMoved) {
  BODY* b = box(1, 2, 3);
  // Copies the points out, because the next drawWorld clears the recorder and the first result is
  // still needed for the comparison.
  auto shells = [&] {
    std::vector<std::vector<OvGePoint3d>> out;
    for (const GiPrimitive& p : recorder_.primitives())
      if (p.kind == GiPrimitiveKind::kShell) out.push_back(p.points);
    return out;
  };
  drawWorld(b, kOvGiRenderCommand);
  const auto before = shells();
  ASSERT_EQ(before.size(), 6u);
  // The body's transform moves it; its geometry stays in body coordinates.
  const transf turn = Yvk::rotate_transf(M_PI / 3, vector(1, 1, 0));
  const transf shift = Yvk::translate_transf(vector(5, -2, 3));
  ASSERT_TRUE(api_apply_transf(b, turn).ok());
  ASSERT_TRUE(api_apply_transf(b, shift).ok());
  ASSERT_NE(b->transform(), nullptr);
  drawWorld(b, kOvGiRenderCommand);
  const auto after = shells();
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < before.size(); ++k) {
    ASSERT_EQ(after[k].size(), before[k].size()) << "face " << k;
    for (size_t i = 0; i < before[k].size(); ++i) {
      const OvGePoint3d& p = before[k][i];
      // The point is turned first and shifted second, in the order of the two api_apply_transf
      // calls. The other order would turn the shift as well.
      const position moved = position(p.x, p.y, p.z) * turn * shift;
      EXPECT_NEAR(after[k][i].distanceTo(OvGePoint3d(moved.x(), moved.y(), moved.z())), 0, 1e-9) << k << " " << i;
    }
  }
}

TEST_F(BodyDrawing, IsolinesAreDrawnOnlyWhenAsked) {
  BODY* s = sphere();
  recorder_.setNumberOfIsolines(4);
  drawWorld(s, kOvGiStandardDisplay);
  // An iso-line may be recorded as a polyline, a circle or an arc, so the three counts are added
  // up.
  const int with = count(GiPrimitiveKind::kPolyline) + count(GiPrimitiveKind::kCircleThroughPoints) + count(GiPrimitiveKind::kCircularArcThroughPoints);
  EXPECT_GT(with, 0);
  // The same graph_ took part in the first draw, so a total of zero also shows that nothing from
  // that draw is shown again.
  graph_.setIsolineOverrides(true, 0, 0);
  recorder_.setNumberOfIsolines(0);
  drawWorld(s, kOvGiStandardDisplay);
  EXPECT_EQ(count(GiPrimitiveKind::kPolyline) + count(GiPrimitiveKind::kCircleThroughPoints) + count(GiPrimitiveKind::kCircularArcThroughPoints), 0);
}

TEST_F(BodyDrawing, GripSizeFiveGivesAHighlightSizeOfSeven) {
  ovresbuf rb{};
  rb.restype = 5003;
  rb.resval.rint = 5;
  OvRxVariablesDictionary::get()->setVariable(u"GRIPSIZE", rb);
  drawWorld(box(), kOvGiStandardDisplay);
  const GiPrimitive* points = first(GiPrimitiveKind::kPolypoint);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->traits.highlightSize, 7);
  // The primitive carries the traits in force when it was drawn, so the flag can be on here and
  // off again in the recorder's current traits.
  EXPECT_TRUE(points->traits.selectionGeom);
  EXPECT_FALSE(recorder_.currentTraits().selectionGeom) << "restored after the markers";
}

TEST_F(BodyDrawing, AnalysisShellsCarryVertexColours) {
  drawWorld(sphere(), kOvGiRenderCommand, false, 3);
  const GiPrimitive* shell = first(GiPrimitiveKind::kShell);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->vertexColors.size(), shell->points.size());
}

TEST_F(BodyDrawing, ViewportDrawsAddSilhouettesOnlyInWireframe) {
  BODY* c = cylinder();
  // The viewer stands at y = -10 and looks at the origin with z up; from there the cylinder has
  // the two silhouette lines expected below.
  recorder_.setViewport(OvGePoint3d(0, -10, 0), OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1));
  recorder_.setRegenType(kOvGiStandardDisplay);
  modelerVportDrawBody(c, recorder_.viewportDraw(), OvCmEntityColor(1, 1, 1), graph_, false, 0, false, nullptr);
  ASSERT_EQ(count(GiPrimitiveKind::kPolyline), 2);
  for (const GiPrimitive& p : recorder_.primitives())
    EXPECT_TRUE(SolidGsMarker::isFromSilhouette(static_cast<uint64_t>(p.traits.selectionMarker)));
  // modelerVportDrawBody is called directly, without the clearing that drawWorld does, so the two
  // silhouettes must be dropped by hand.
  recorder_.clear();
  recorder_.setRegenType(kOvGiRenderCommand);
  modelerVportDrawBody(c, recorder_.viewportDraw(), OvCmEntityColor(1, 1, 1), graph_, false, 0, false, nullptr);
  EXPECT_TRUE(recorder_.primitives().empty());
}

TEST_F(BodyDrawing, EdgesOnlyDrawsEdgesWhateverTheRegeneration) {
  // With this type modelerWorldDrawBody draws shells; modelerWorldDrawEdges must still give the 12
  // edges.
  recorder_.setRegenType(kOvGiRenderCommand);
  modelerWorldDrawEdges(box(), recorder_.worldDraw(), OvCmEntityColor(1, 1, 1), graph_, ids_, &db_);
  EXPECT_EQ(count(GiPrimitiveKind::kPolyline), 12);
  EXPECT_EQ(count(GiPrimitiveKind::kShell), 0);
  EXPECT_EQ(count(GiPrimitiveKind::kPolypoint), 1);
}

}  // namespace
