// Bringing display graphs up to date: edge and iso-line lists for world
// draws, facets for shaded display, per-viewport silhouettes; the kernel's
// iso-lines and silhouettes underneath.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "face_meshes.h"
#include "host/dbdatabase.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "kernel/display_curves.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodygra_update.h"
#include "solidbridge/collectors.h"
#include "solidbridge/solidgsmarker.h"
#include "standin/host/gi/testing_gi.h"
#include "standin/kernel/model/testing.h"

namespace {

using standin::host::test::GiRecorder;

// Counts the calls since recording last began. Calling record_calls(true) again starts a fresh
// log, which tests rely on to look at one update alone.
int callsOf(const std::string& name) {
  auto calls = standin::kernel::test::recorded_calls();
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// A viewport of its own camera and id.
class Viewport : public OvGiViewport {
 public:
  // Both transforms are the identity, so viewports differ only in the public camera fields and the
  // id, which tests set directly.
  OvGeMatrix3d getModelToEyeTransform() const override { return OvGeMatrix3d(); }
  OvGeMatrix3d getEyeToModelTransform() const override { return OvGeMatrix3d(); }
  OvGePoint3d getCameraLocation() const override { return location; }
  OvGePoint3d getCameraTarget() const override { return target; }
  OvGeVector3d getCameraUpVector() const override { return up; }
  bool isPerspective() const override { return perspective; }
  uint32_t viewportId() const override { return id; }
  // By default the camera looks along +y from 10 units away, which is side-on to a cylinder
  // standing along z.
  OvGePoint3d location{0, -10, 0}, target{0, 0, 0};
  OvGeVector3d up{0, 0, 1};
  bool perspective = false;
  uint32_t id = 1;
};

// A viewport draw over a recorder's, drawing into a viewport of the test's
// and accepting the ids it lists.
class ViewportDraw : public OvGiViewportDraw {
 public:
  // Most answers are passed on to the recorder's own viewport draw. Only the viewport and the list
  // of valid ids belong to the test, so one draw can switch between cameras against the same
  // graph.
  OvGiRegenType regenType() const override { return inner().regenType(); }
  bool regenAbort() const override { return inner().regenAbort(); }
  OvGiSubEntityTraits& subEntityTraits() const override { return inner().subEntityTraits(); }
  OvGiGeometry* rawGeometry() const override { return inner().rawGeometry(); }
  bool isDragging() const override { return false; }
  OvGiContext* context() override { return inner().context(); }
  uint32_t numberOfIsolines() const override { return 0; }
  double deviation(OvGiDeviationType type, const OvGePoint3d& p) const override { return inner().deviation(type, p); }
  OvGiViewportGeometry& geometry() const override { return inner().geometry(); }
  OvGiViewport& viewport() const override { return *current; }
  int32_t sequenceNumber() const override { return 0; }
  // The graph drops the cache of a viewport whose id is missing here, so a test closes a viewport
  // by shortening the list.
  bool isValidId(uint32_t id) const override { return std::find(valid.begin(), valid.end(), id) != valid.end(); }
  OvDbObjectId viewportObjectId() const override { return OvDbObjectId(); }
  OvGiViewportDraw& inner() const { return *recorder.viewportDraw(); }
  // Mutable because the const overrides reach the recorder through inner().
  mutable GiRecorder recorder;
  // Not owned, and null at first. A test must set it before the first update, because viewport()
  // dereferences it unchecked.
  Viewport* current = nullptr;
  std::vector<uint32_t> valid{1, 2};
};

class GraphUpdate : public DisplayTest {
 protected:
  // The regeneration type and iso-line number go in through the recorder, as a host would supply
  // them, and stay set there until the next call. The database is passed too because its own
  // iso-line setting can decide the result.
  void update(BodyGraphRep& g, BODY* b, OvGiRegenType type = kOvGiStandardDisplay, uint32_t isolines = 4) {
    recorder_.setRegenType(type);
    recorder_.setNumberOfIsolines(isolines);
    updateWorldGraphics(g, b, recorder_.worldDraw(), false, OvCmEntityColor(1, 2, 3), 0, &db_);
  }
  BODY* torus() {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_torus(3, 1, b).ok());
    return keep(b);
  }
};

TEST_F(GraphUpdate, ASecondStandardUpdateCallsNoKernelAndKeepsTheLists) {
  BodyGraphRep g;
  BODY* b = cylinder();
  update(g, b);
  ASSERT_TRUE(g.faceEdges.valid);
  ASSERT_TRUE(g.wireEdges.valid);
  ASSERT_TRUE(g.isolines.valid);
  EXPECT_GT(g.faceEdges.count(), 0);
  EXPECT_GT(g.isolines.count(), 0);
  void* first = g.faceEdges.entries[0];
  // Recording starts after the first update, so the log shows only what the second one asks of the
  // kernel, which must be nothing.
  standin::kernel::test::record_calls(true);
  update(g, b);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  EXPECT_EQ(g.faceEdges.entries[0], first);
  // Regeneration type 2 without the QVX switch never facets.
  EXPECT_EQ(callsOf("api_facet_entity"), 0);
  Darray faces;
  getAllFaces(b, faces, 0);
  for (int i = 0; i < faces.count(); ++i) EXPECT_EQ(sbtest::meshOf(static_cast<FACE*>(faces[i])), nullptr);
}

// Planes give no lines, a cylinder gives lines in one direction only, and a torus gives the full
// number in both. A sphere asked for 8 gets 8 one way and 7 the other.
TEST_F(GraphUpdate, IsolinesFollowTheSurfaceKinds) {
  struct Case {
    const char* name;
    BODY* body;
    uint32_t n;
    int lines;
  } cases[] = {
      {"box", box(), 4, 0},
      {"sphere", sphere(), 8, 8 + 7},
      {"cylinder", cylinder(), 4, 4},
      {"torus", torus(), 4, 4 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyGraphRep g;
    update(g, c.body, kOvGiStandardDisplay, c.n);
    // An empty list must still be valid, as for the box. Otherwise every update would try to build
    // it again.
    EXPECT_TRUE(g.isolines.valid);
    // This field stores the number asked for, not the number drawn: 8 for the sphere, whose list
    // holds 15 lines.
    EXPECT_EQ(g.isolineCount, static_cast<int>(c.n));
    EXPECT_EQ(g.isolines.count(), c.lines);
    for (int i = 0; i < g.isolines.count(); ++i)
      EXPECT_EQ(SolidGsMarker::gsMarkerType(g.isolines.at(i)->marker), SolidGsMarker::kFace);
  }
  int nu = -1, nv = -1;
  faceIsolineCounts(firstFace(sphere()), 8, nu, nv);
  EXPECT_EQ(nu, 8);
  EXPECT_EQ(nv, 7);
}

TEST_F(GraphUpdate, KnotLinesOfSplineFacesComeOnePerKnot) {
  struct Case {
    const char* name;
    BODY* body;
    int knots;  // u and v knots asked for, one line each
  } cases[] = {
      // 9 u knots (an interior one) and 8 v knots.
      {"clamped patch", splinePatch({0.5}), 9 + 8},
      // One period in u (8 knots, its seam twice) and the 4 v knots.
      {"periodic ring", splineRing(), 8 + 4},
      {"box: no spline faces", box(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyGraphRep g;
    // Type 1 replaces the evenly chosen iso-lines with lines at the knots of spline faces.
    g.setWireframeType(1);
    update(g, c.body, kOvGiStandardDisplay, 4);
    EXPECT_TRUE(g.isolines.valid);
    // With knot lines the stored count is the knot total, 17 for the patch, and not the 4 passed
    // to the update.
    EXPECT_EQ(g.isolineCount, c.knots);
    EXPECT_EQ(g.isolines.count(), c.knots);
    for (int i = 0; i < g.isolines.count(); ++i)
      EXPECT_EQ(g.isolines.at(i)->marker, SolidGsMarker::indexToFaceMarker(1, 0));
  }
  // An abort at the face loop's query or at the one after the lines leaves
  // only the iso-line list invalid.
  BODY* patch = splinePatch({0.5});
  BodyGraphRep full;
  full.setWireframeType(1);
  // Zero means no abort. This full run only measures how many times an update asks whether to
  // stop, so the loop below can aim at the last two queries.
  recorder_.abortFromQuery(0);
  update(full, patch, kOvGiStandardDisplay, 4);
  const int queries = recorder_.abortQueries();
  for (int n : {queries - 1, queries}) {
    SCOPED_TRACE(n);
    BodyGraphRep g;
    g.setWireframeType(1);
    recorder_.abortFromQuery(n);
    update(g, patch, kOvGiStandardDisplay, 4);
    EXPECT_FALSE(g.isolines.valid);
    EXPECT_EQ(g.isolines.count(), 0);
    // The face edges were finished before the abort, so they stay valid.
    EXPECT_TRUE(g.faceEdges.valid);
  }
  recorder_.abortFromQuery(0);
}

TEST_F(GraphUpdate, OverridesAndTheDatabaseSettingDecideTheIsolines) {
  BodyGraphRep g;
  BODY* b = sphere();
  // An override of 0 and 0 is a real request for no lines, and it wins over the 8 asked for by the
  // draw.
  g.setIsolineOverrides(true, 0, 0);
  update(g, b, kOvGiStandardDisplay, 8);
  EXPECT_TRUE(g.isolines.valid);
  EXPECT_EQ(g.isolines.count(), 0);
  g.setIsolineOverrides(true, 2, 3);
  g.isolines.clear(0);
  update(g, b, kOvGiStandardDisplay, 8);
  // The overrides are used as given, 2 + 3, with the draw's 8 ignored.
  EXPECT_EQ(g.isolines.count(), 5);
  EXPECT_EQ(g.isolineCount, 5);
  // No iso-lines asked and the drawing's own setting 0: none.
  BodyGraphRep h;
  update(h, b, kOvGiStandardDisplay, 4);
  // Lines must exist first, so that the later count of 0 proves they were removed.
  ASSERT_GT(h.isolines.count(), 0);
  ASSERT_EQ(db_.setIsolines(0), Vorn::eOK);
  update(h, b, kOvGiStandardDisplay, 0);
  EXPECT_TRUE(h.isolines.valid);
  EXPECT_EQ(h.isolines.count(), 0);
}

TEST_F(GraphUpdate, ShadedDisplayFacetsOnceAndKeepsTheFaceEdgesAsTheyWere) {
  BodyGraphRep g;
  BODY* b = sphere();
  standin::kernel::test::record_calls(true);
  update(g, b, kOvGiRenderCommand);
  EXPECT_EQ(callsOf("api_facet_entity"), 1);
  EXPECT_FALSE(g.faceEdges.valid) << "shaded display builds no face edges";
  EXPECT_TRUE(g.wireEdges.valid);
  EXPECT_GT(g.facetDeviation, 0);
  EXPECT_NE(sbtest::meshOf(firstFace(b)), nullptr);
  REFINEMENT* r = nullptr;
  api_get_default_refinement(r);
  // Facetting must not leave a default refinement behind in the kernel, where it would outlive
  // this update and could affect later ones.
  EXPECT_EQ(r, nullptr);
  standin::kernel::test::record_calls(true);
  update(g, b, kOvGiRenderCommand);
  EXPECT_EQ(callsOf("api_facet_entity"), 0);
  // Lost facets are made again.
  api_delete_body_facets(b);
  // The facets were deleted from the body without telling the graph, whose facet deviation is
  // still set. The update must therefore look for the meshes themselves and not trust that field
  // alone.
  update(g, b, kOvGiRenderCommand);
  EXPECT_EQ(callsOf("api_facet_entity"), 1);
  EXPECT_NE(sbtest::meshOf(firstFace(b)), nullptr);
}

TEST_F(GraphUpdate, AnAbortedUpdateLeavesTheListItWasBuildingInvalid) {
  BodyGraphRep g;
  BODY* b = sphere();
  // Zero aborts at once, so not even the first list is finished; -1 below switches aborting off.
  recorder_.abortAfter(0);
  update(g, b);
  EXPECT_FALSE(g.faceEdges.valid);
  recorder_.abortAfter(-1);
  update(g, b);
  EXPECT_TRUE(g.faceEdges.valid);
  EXPECT_TRUE(g.isolines.valid);
}

TEST_F(GraphUpdate, AnAbortAtAnyQueryLeavesNoPartListValidAndTheNextUpdateCompletes) {
  BODY* b = sphere();
  BodyGraphRep full;
  recorder_.abortFromQuery(0);
  update(full, b, kOvGiStandardDisplay, 8);
  // The number of queries in a complete build sets how far the loop has to go.
  const int queries = recorder_.abortQueries();
  ASSERT_GT(queries, 3);
  for (int n = 1; n <= queries; ++n) {
    SCOPED_TRACE(n);
    BodyGraphRep g;
    // A complete graph with 4 lines comes first. Asking for 8 afterwards makes only the iso-lines
    // out of date, so an abort hits their rebuild.
    update(g, b, kOvGiStandardDisplay, 4);
    ASSERT_TRUE(g.isolines.valid);
    const int before = g.isolines.count();
    // This update has less to build than the one that was measured, so the largest n may never be
    // reached. The update then simply completes, which the check below allows.
    recorder_.abortFromQuery(n);
    update(g, b, kOvGiStandardDisplay, 8);  // only the iso-lines need rebuilding
    EXPECT_TRUE(g.faceEdges.valid);
    EXPECT_TRUE(g.wireEdges.valid);
    // A valid list is a whole one: the old when the abort came before it, the new after.
    if (g.isolines.valid) {
      // Anything between the old count and the full one would be a half-built list passed off as
      // finished.
      EXPECT_TRUE(g.isolines.count() == before || g.isolines.count() == full.isolines.count()) << g.isolines.count();
    }
    recorder_.abortFromQuery(0);
    // With aborts off, the same graph must recover fully from whatever state the abort left.
    update(g, b, kOvGiStandardDisplay, 8);
    EXPECT_TRUE(g.isolines.valid);
    EXPECT_EQ(g.isolines.count(), full.isolines.count());
  }
}

TEST_F(GraphUpdate, TheCurveAndFacetDeviationsAreReadByType) {
  BodyGraphRep g;
  // The two values differ so that a swap would show: curves take 0.02 and facets 0.05.
  recorder_.setDeviation(kOvGiMaxDevForCurve, 0.02);
  recorder_.setDeviation(kOvGiMaxDevForFacet, 0.05);
  update(g, sphere(), kOvGiRenderCommand);
  EXPECT_DOUBLE_EQ(g.wireEdges.deviation, 0.02);
  EXPECT_DOUBLE_EQ(g.facetDeviation, 0.05);
}

TEST_F(GraphUpdate, ACylinderSeenSideOnHasTwoSilhouettesAtItsTangentPoints) {
  BODY* b = cylinder();
  Darray faces;
  getAllFaces(b, faces, 0);
  // The kernel represents a cylinder as a cone, so the side is found by CONE_TYPE; the caps are
  // planes.
  FACE* side = nullptr;
  for (int i = 0; i < faces.count(); ++i)
    if (static_cast<FACE*>(faces[i])->geometry()->identity(2) == CONE_TYPE) side = static_cast<FACE*>(faces[i]);
  ASSERT_NE(side, nullptr);
  for (bool perspective : {false, true}) {
    ENTITY_LIST edges;
    ASSERT_TRUE(api_silhouette_edges(side, transf(), position(100, 0, 0), position(0, 0, 0), perspective, &edges).ok());
    ASSERT_EQ(edges.count(), 2);
    std::vector<double> ys;
    for (int i = 0; i < edges.count(); ++i) {
      auto* e = static_cast<EDGE*>(edges[i]);
      const position s = e->start()->geometry()->coords(), t = e->end()->geometry()->coords();
      // Each silhouette runs the full height of 2, parallel to the axis, so both ends share the
      // same y.
      EXPECT_NEAR(std::fabs(s.z() - t.z()), 2.0, 1e-6);
      EXPECT_NEAR(s.y(), t.y(), 1e-9);
      ys.push_back(s.y());
      api_del_entity(e);
    }
    // The kernel's order of the two edges is not assumed.
    std::sort(ys.begin(), ys.end());
    // From distance 100 a tangent touches the unit circle at x = 1/100, so y = sqrt(1 - 1/10000),
    // about 0.99995. A parallel view touches at exactly 1. The gap of 0.00005 is far above the
    // tolerance, so confusing the two modes would fail.
    const double expected = perspective ? std::sqrt(1 - 1.0 / (100 * 100)) : 1.0;
    EXPECT_NEAR(ys[0], -expected, 1e-6);
    EXPECT_NEAR(ys[1], expected, 1e-6);
  }
}

TEST_F(GraphUpdate, IsolinesOfTheKernelAreTrimmedToTheFace) {
  FACE* f = firstFace(sphere());
  ENTITY_LIST edges;
  ASSERT_TRUE(api_face_nu_nv_isolines(8, 7, f, transf(), &edges).ok());
  EXPECT_EQ(edges.count(), 15);
  // The caller owns the returned edges, so each test has to delete them.
  for (int i = 0; i < edges.count(); ++i) api_del_entity(edges[i]);
  ENTITY_LIST one;
  ASSERT_TRUE(api_face_u_iso(0.0, f, transf(), &one).ok());  // the equator
  ASSERT_EQ(one.count(), 1);
  api_del_entity(one[0]);
  // A null face must be reported as a failed outcome.
  EXPECT_FALSE(api_face_nu_nv_isolines(1, 1, nullptr, transf(), &edges).ok());
  EXPECT_FALSE(api_silhouette_edges(nullptr, transf(), position(1, 0, 0), position(), 0, &edges).ok());
}

TEST_F(GraphUpdate, AnIsolineAtAnEndOfTheFacesRangeIsItsBoundary) {
  struct Case {
    const char* name;
    FACE* face;
    // The names cross over: a line of constant u comes from api_face_v_iso, and a line of constant
    // v from api_face_u_iso.
    bool atU;  // a line of constant u (the kernel's v-parameter line)
    double value;
    int pieces;
  } cases[] = {
      {"patch u = 0", firstFace(splinePatch()), true, 0.0, 1},
      {"patch u = 0.5", firstFace(splinePatch()), true, 0.5, 1},
      {"patch u = 1", firstFace(splinePatch()), true, 1.0, 1},
      {"patch v = 1", firstFace(splinePatch()), false, 1.0, 1},
      {"patch u = 2: off the face", firstFace(splinePatch()), true, 2.0, 0},
      {"ring's seam u = 0", firstFace(splineRing()), true, 0.0, 1},
      {"ring's seam u = 7", firstFace(splineRing()), true, 7.0, 1},
      {"ring v = 0", firstFace(splineRing()), false, 0.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ENTITY_LIST edges;
    ASSERT_TRUE(
        (c.atU ? api_face_v_iso(c.value, c.face, transf(), &edges) : api_face_u_iso(c.value, c.face, transf(), &edges))
            .ok());
    // A value off the face, such as u = 2 on the patch, is no error: the call succeeds and adds no
    // edge.
    EXPECT_EQ(edges.count(), c.pieces);
    const surface& s = c.face->geometry()->equation();
    for (int i = 0; i < edges.count(); ++i) {
      EDGE* e = static_cast<EDGE*>(edges[i]);
      // The piece runs on the surface's line at the value itself.
      const position mid = e->mid_pos();
      // The midpoint supplies only the free parameter. The fixed one is replaced by the requested
      // value, so a line nudged inward from the boundary to make trimming work would miss by more
      // than 1e-9.
      const par_pos uv = s.param(mid);
      const par_pos on = c.atU ? par_pos(c.value, uv.v) : par_pos(uv.u, c.value);
      EXPECT_NEAR((s.eval_position(on) - mid).len(), 0, 1e-9);
      api_del_entity(edges[i]);
    }
  }
}

TEST_F(GraphUpdate, SilhouettesAreCachedPerViewportUntilTheCameraTurns) {
  BodyGraphRep g;
  BODY* b = cylinder();
  ViewportDraw draw;
  Viewport one, two;
  two.id = 2;
  // This camera looks along -x, at right angles to the first, so the two viewports cannot share
  // silhouettes.
  two.location = OvGePoint3d(10, 0, 0);
  draw.current = &one;
  updateViewportGraphics(g, b, &draw, OvCmEntityColor(1, 2, 3), 0);
  ASSERT_EQ(g.viewCacheCount(), 1);
  EXPECT_TRUE(currentSilhouettes(g).valid);
  EXPECT_EQ(currentSilhouettes(g).count(), 2);
  for (int i = 0; i < currentSilhouettes(g).count(); ++i)
    EXPECT_TRUE(SolidGsMarker::isFromSilhouette(currentSilhouettes(g).at(i)->marker));
  draw.current = &two;
  updateViewportGraphics(g, b, &draw, OvCmEntityColor(1, 2, 3), 0);
  ASSERT_EQ(g.viewCacheCount(), 2);
  BodyGraphViewCache* first = g.viewCache(0);
  // The first viewport again: its cache moves to the end and is reused.
  draw.current = &one;
  standin::kernel::test::record_calls(true);
  updateViewportGraphics(g, b, &draw, OvCmEntityColor(1, 2, 3), 0);
  // The cache used last sits at the end of the list. The same pointer shows it was moved and not
  // rebuilt.
  EXPECT_EQ(g.viewCache(1), first);
  EXPECT_EQ(callsOf("api_silhouette_edges"), 0);
  // Panning keeps the direction: reused; orbiting recomputes.
  one.location = OvGePoint3d(5, -10, 3);
  one.target = OvGePoint3d(5, 0, 3);
  updateViewportGraphics(g, b, &draw, OvCmEntityColor(1, 2, 3), 0);
  EXPECT_EQ(callsOf("api_silhouette_edges"), 0);
  // Only the camera moves now, so the direction becomes (15,10,3) and the cached outline is out of
  // date.
  one.location = OvGePoint3d(-10, -10, 0);
  updateViewportGraphics(g, b, &draw, OvCmEntityColor(1, 2, 3), 0);
  // One kernel call per face: the side and the two caps.
  EXPECT_EQ(callsOf("api_silhouette_edges"), 3);
  // A viewport that is no longer valid is dropped.
  draw.valid = {1};
  updateViewportGraphics(g, b, &draw, OvCmEntityColor(1, 2, 3), 0);
  EXPECT_EQ(g.viewCacheCount(), 1);
}

TEST_F(GraphUpdate, APlanarBodyHasAValidEmptySilhouetteListAndNoCacheNone) {
  BodyGraphRep g;
  // A graph with no cache at all still returns a list that can be read, but it is marked invalid.
  EXPECT_FALSE(currentSilhouettes(g).valid);
  EXPECT_EQ(currentSilhouettes(g).count(), 0);
  ViewportDraw draw;
  Viewport one;
  draw.current = &one;
  updateViewportGraphics(g, box(), &draw, OvCmEntityColor(1, 2, 3), 0);
  // Valid and empty means computed with nothing found, unlike the invalid empty list above, which
  // means not computed yet.
  EXPECT_TRUE(currentSilhouettes(g).valid);
  EXPECT_EQ(currentSilhouettes(g).count(), 0);
}

}  // namespace
