// The body display graph: a new graph's state, copies with and without the
// facet parameters, colour, invalidation, iso-line settings, and how
// transforms keep, move or drop the cached lists.
#include "solidbridge/bodygra.h"

#include <cmath>
#include <string>

#include "host/gematrix3d.h"
#include "kernel_bodies.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/solidgsmarker.h"

namespace {

// Graphs here are assembled by hand, so a test knows the exact contents of every list without
// running the code that normally fills them. The lists hold a segment from (0,0,0) to (1,0,0), and
// the tests read its second point, because the first stays at the origin under a rotation, scale
// or mirror and would show nothing. Graphs are raw pointers, and each test must release its own
// through modelerDeleteBodyGraph.
class DisplayGraph : public KernelBodiesTest {
 protected:
  // A primitive through the given points.
  static BodyGraphPrimitive* line(std::initializer_list<OvGePoint3d> pts, uint64_t marker = 6) {
    // The caller owns the result and must append it to a list or delete it. Two points make a
    // kLine, any other number a kPolyline. The count is narrowed to 16 bits, so a list of more
    // than 65535 points would not fit.
    auto* p = new BodyGraphPrimitive;
    p->kind = pts.size() == 2 ? BodyGraphPrimitive::kLine : BodyGraphPrimitive::kPolyline;
    p->marker = marker;
    p->pointCount = static_cast<uint16_t>(pts.size());
    p->points = new OvGePoint3d[pts.size()];
    std::copy(pts.begin(), pts.end(), p->points);
    return p;
  }
  // Appends without clearing first, so a second call on the same list leaves two primitives. The
  // copy test uses this.
  static void fill(BodyGraphList& list, double deviation = 0.01) {
    list.append(line({{0, 0, 0}, {1, 0, 0}}));
    // The flag is set by hand because transforms and colour changes skip a list whose valid is 0,
    // even when it holds primitives.
    list.valid = 1;
    list.deviation = deviation;
  }
  static BodyGraphViewCache* viewCache(bool perspective) {
    auto* c = new BodyGraphViewCache;
    c->viewportId = perspective ? 2 : 1;
    c->perspective = perspective;
    fill(c->silhouettes);
    return c;
  }
  // A graph with every list built, two viewports (parallel, perspective),
  // a centre and facet parameters.
  static BodyGraphRep* builtGraph() {
    // The facet values differ from those of a new graph (0.5, 4.0, 0.7 and 1 against -1, 0, -1 and
    // 0), so a field that is reset, kept or copied can be told apart.
    auto* g = new BodyGraphRep;
    fill(g->faceEdges);
    fill(g->wireEdges);
    fill(g->isolines);
    // The order matters: tests take index 0 as the parallel viewport and index 1 as the
    // perspective one.
    g->appendViewCache(viewCache(false));
    g->appendViewCache(viewCache(true));
    g->centreValid = 1;
    g->centre = position(1, 2, 3);
    g->facetDeviation = 0.5;
    g->facetAspect = 4.0;
    g->facetResolution = 0.7;
    g->keepFacets = 1;
    g->isolineCount = 4;
    return g;
  }
  // The list must hold at least one primitive with two points; nothing is checked here.
  static OvGePoint3d secondPoint(const BodyGraphList& list) { return list.at(0)->points[1]; }
  // An edge the graph may own: the edge of a one-edge wire body.
  EDGE* ownedEdge() {
    ENTITY* copy = nullptr;
    // A copy is needed because a primitive deletes its curve. Given the box's own edge, it would
    // delete part of the box's topology.
    EXPECT_EQ(modelerCopyEntity(firstFace(box())->loop()->start()->edge(), copy), Vorn::eOK);
    return static_cast<EDGE*>(copy);
  }
  static bool sameMatrix(const OvGeMatrix3d& a, const OvGeMatrix3d& b) { return a.isEqualTo(b); }
};

TEST_F(DisplayGraph, ANewGraphIsEmpty) {
  BodyGraphRep* g = modelerNewBodyGraph(nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->centreValid, 0);
  // Deviation and resolution use -1 for "not set", while the aspect uses 0. Later tests look for
  // the same -1 once facets have been dropped.
  EXPECT_EQ(g->facetDeviation, -1.0);
  EXPECT_EQ(g->facetAspect, 0.0);
  EXPECT_EQ(g->facetResolution, -1.0);
  EXPECT_EQ(g->keepFacets, 0);
  EXPECT_EQ(g->isolineCount, 0);
  for (const BodyGraphList* l : {&g->faceEdges, &g->wireEdges, &g->isolines}) {
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(l->valid, 0);
    EXPECT_EQ(l->deviation, -1.0);
  }
  EXPECT_EQ(g->viewCacheCount(), 0);
  EXPECT_EQ(g->isolineOverride, 0);
  EXPECT_EQ(g->overrideU, 0);
  EXPECT_EQ(g->overrideV, 0);
  EXPECT_EQ(g->wireframeType, 0);
  BodyGraphPrimitive p;
  EXPECT_EQ(p.kind, BodyGraphPrimitive::kEmpty);
  EXPECT_TRUE(p.color.isByACI());
  EXPECT_EQ(p.color.colorIndex(), 0);
  // The pointer is taken by reference and set to null, which makes the second delete below a
  // harmless call that still returns eOK.
  EXPECT_EQ(modelerDeleteBodyGraph(g), Vorn::eOK);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(modelerDeleteBodyGraph(g), Vorn::eOK);
}

TEST_F(DisplayGraph, ATranslationMovesEveryListAndKeepsParallelSilhouettes) {
  BodyGraphRep* g = builtGraph();
  // The second argument says whether edge curves are kept. It is nonzero only in the reflection
  // test.
  g->transformBy(Yvk::translate_transf(vector(0, 0, 5)), 0);
  for (const BodyGraphList* l : {&g->faceEdges, &g->wireEdges, &g->isolines}) {
    ASSERT_EQ(l->valid, 1);
    // The segments lie in the plane z = 0, so the move by 5 gives exactly 5.
    EXPECT_EQ(secondPoint(*l).z, 5);
    EXPECT_EQ(l->deviation, 0.01);
  }
  ASSERT_EQ(g->viewCacheCount(), 2);
  EXPECT_EQ(g->viewCache(0)->silhouettes.valid, 1);
  EXPECT_EQ(secondPoint(g->viewCache(0)->silhouettes).z, 5);
  // Parallel silhouettes depend only on the view direction, which a shift leaves alone. In
  // perspective the camera is at a finite distance, so moving the body changes the angle it is
  // seen from and the outline must be computed again.
  EXPECT_EQ(g->viewCache(1)->silhouettes.valid, 0);  // perspective
  EXPECT_EQ(g->viewCache(1)->silhouettes.count(), 0);
  EXPECT_EQ(g->centre.z(), 8);
  // Any real transform resets the deviation, resolution and keep flag, but the aspect keeps its
  // 4.0.
  EXPECT_EQ(g->facetDeviation, -1.0);
  EXPECT_EQ(g->facetResolution, -1.0);
  EXPECT_EQ(g->keepFacets, 0);
  EXPECT_EQ(g->facetAspect, 4.0);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, ARotationDropsEverySilhouetteButMovesTheLists) {
  BodyGraphRep* g = builtGraph();
  g->transformBy(Yvk::rotate_transf(M_PI / 2, vector(0, 0, 1)), 0);
  EXPECT_EQ(g->faceEdges.valid, 1);
  // A quarter turn about z takes (1,0,0) to (0,1,0). The comparison needs a tolerance because the
  // cosine of a rounded pi/2 is not exactly zero.
  EXPECT_NEAR(secondPoint(g->faceEdges).y, 1, 1e-12);
  EXPECT_NEAR(secondPoint(g->faceEdges).x, 0, 1e-12);
  // Turning the body changes its direction to every camera, so even the parallel viewport's
  // outline no longer fits.
  for (int i = 0; i < g->viewCacheCount(); ++i) EXPECT_EQ(g->viewCache(i)->silhouettes.valid, 0);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, AReflectionRebuildsTheEdgeListsUnlessCurvesAreKept) {
  const transf mirror = Yvk::reflect_transf(vector(1, 0, 0));
  ASSERT_TRUE(mirror.reflect());
  // The loop variable is both the argument and the expected result: with 0 the face and wire edge
  // lists end up invalid and empty, with 1 they stay valid and keep their one primitive.
  for (int keep : {0, 1}) {
    BodyGraphRep* g = builtGraph();
    g->transformBy(mirror, keep);
    for (const BodyGraphList* l : {&g->faceEdges, &g->wireEdges}) {
      EXPECT_EQ(l->valid, keep) << keep;
      EXPECT_EQ(l->count(), keep) << keep;
    }
    // Iso-lines are mirrored in place whatever the argument, taking (1,0,0) to (-1,0,0).
    EXPECT_EQ(g->isolines.valid, 1);
    EXPECT_EQ(secondPoint(g->isolines).x, -1);
    if (keep) {
      EXPECT_EQ(secondPoint(g->faceEdges).x, -1);
    }
    modelerDeleteBodyGraph(g);
  }
}

TEST_F(DisplayGraph, AScaleScalesPointsAndDeviations) {
  BodyGraphRep* g = builtGraph();
  g->transformBy(Yvk::scale_transf(2), 0);
  EXPECT_EQ(secondPoint(g->wireEdges).x, 2);
  // A deviation is a length, so it grows with the points: 0.01 times 2 is 0.02.
  EXPECT_EQ(g->wireEdges.deviation, 0.02);
  EXPECT_EQ(g->centre.y(), 4);
  for (int i = 0; i < g->viewCacheCount(); ++i) EXPECT_EQ(g->viewCache(i)->silhouettes.valid, 0) << i;
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, TheIdentityAndInvalidListsAreLeftAlone) {
  BodyGraphRep* g = builtGraph();
  // The identity must return before anything is dropped. Otherwise the facet deviation would fall
  // to -1 and the perspective silhouettes would be lost, as they are for a translation.
  g->transformBy(transf(), 0);
  EXPECT_EQ(g->facetDeviation, 0.5);
  EXPECT_EQ(g->viewCache(1)->silhouettes.valid, 1);
  g->isolines.valid = 0;
  g->transformBy(Yvk::translate_transf(vector(3, 0, 0)), 0);
  // The invalid list still holds its primitive, but that was not moved: its x stays 1 while the
  // valid face edge goes from 1 to 4.
  EXPECT_EQ(secondPoint(g->isolines).x, 1);
  EXPECT_EQ(secondPoint(g->faceEdges).x, 4);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, APrimitiveWithACurveCollectsTheTransformsInFront) {
  BodyGraphPrimitive* p = line({{1, 0, 0}, {2, 0, 0}});
  p->transformBy(OvGeMatrix3d::translation(OvGeVector3d(1, 0, 0)));
  EXPECT_EQ(p->transform, nullptr);  // no curve, no transform
  p->curve = ownedEdge();
  // These two do not commute, so a wrong order shows. Scaling first and then moving shifts y by 1;
  // moving first and then scaling would shift it by 2.
  const OvGeMatrix3d first = OvGeMatrix3d::scaling(2), second = OvGeMatrix3d::translation(OvGeVector3d(0, 1, 0));
  p->transformBy(first);
  p->transformBy(second);
  ASSERT_NE(p->transform, nullptr);
  // Each new matrix is multiplied on the left, so the stored one maps the untouched curve to where
  // the points now are.
  EXPECT_TRUE(sameMatrix(*p->transform, second * first));
  // The first point's x runs 1, then 2 after the early translation, then 4 after the scale. The
  // stored matrix leaves out that translation because there was no curve yet.
  EXPECT_EQ(p->points[0].x, 4);
  EXPECT_EQ(p->points[0].y, 1);
  delete p;  // deletes its curve
}

TEST_F(DisplayGraph, CopiesAreDeepAndTakeFacetsOnlyWhenAsked) {
  BodyGraphRep* from = builtGraph();
  from->isolines.at(0)->curve = ownedEdge();
  from->isolines.at(0)->transform = new OvGeMatrix3d(OvGeMatrix3d::scaling(3));
  from->isolineOverride = 1;
  from->overrideU = 2;
  from->overrideV = 3;
  from->wireframeType = 1;

  BodyGraphRep* copy = modelerNewBodyGraph(from);
  ASSERT_NE(copy, nullptr);
  // Without the facet request the copy has a new graph's facet values, not the 0.5, 0.7 and 1 of
  // its source.
  EXPECT_EQ(copy->facetDeviation, -1.0);
  EXPECT_EQ(copy->facetResolution, -1.0);
  EXPECT_EQ(copy->keepFacets, 0);
  EXPECT_EQ(copy->facetAspect, 0.0);
  EXPECT_EQ(copy->centreValid, 1);
  EXPECT_EQ(copy->centre.x(), 1);
  EXPECT_EQ(copy->isolineCount, 4);
  EXPECT_EQ(copy->isolineOverride, 1);
  EXPECT_EQ(copy->overrideU, 2);
  EXPECT_EQ(copy->overrideV, 3);
  EXPECT_EQ(copy->wireframeType, 1);
  ASSERT_EQ(copy->viewCacheCount(), 2);
  EXPECT_NE(copy->viewCache(0), from->viewCache(0));
  EXPECT_EQ(copy->viewCache(1)->perspective, 1);
  EXPECT_EQ(copy->viewCache(1)->silhouettes.count(), 1);
  const BodyGraphPrimitive* original = from->isolines.at(0);
  const BodyGraphPrimitive* copied = copy->isolines.at(0);
  EXPECT_NE(copied->points, original->points);
  EXPECT_EQ(copied->points[1].x, 1);
  ASSERT_NE(copied->curve, nullptr);
  EXPECT_NE(copied->curve, original->curve);
  EXPECT_TRUE(is_EDGE(copied->curve));
  ASSERT_NE(copied->transform, nullptr);
  EXPECT_TRUE(sameMatrix(*copied->transform, *original->transform));

  // Into an existing graph, with the facets.
  BodyGraphRep* target = modelerNewBodyGraph(nullptr);
  fill(target->faceEdges);
  // The second fill leaves two primitives in the target, so the count of 1 after the copy proves
  // that the old contents were replaced and not added to.
  fill(target->faceEdges);
  ASSERT_EQ(modelerCopyBodyGraph(from, target, true), Vorn::eOK);
  EXPECT_EQ(target->facetDeviation, 0.5);
  EXPECT_EQ(target->facetResolution, 0.7);
  EXPECT_EQ(target->keepFacets, 1);
  EXPECT_EQ(target->facetAspect, 0.0);
  EXPECT_EQ(target->faceEdges.count(), 1);
  ASSERT_EQ(modelerCopyBodyGraph(target, target, false), Vorn::eOK);  // onto itself: nothing
  EXPECT_EQ(target->facetDeviation, 0.5);
  EXPECT_EQ(modelerCopyBodyGraph(nullptr, target, false), Vorn::eInvalidInput);
  BodyGraphRep* none = nullptr;
  EXPECT_EQ(modelerCopyBodyGraph(from, none, false), Vorn::eInvalidInput);
  // Deleting all three also tests the depth of the copy: a point array, curve or matrix shared by
  // two graphs would be freed twice.
  for (BodyGraphRep* g : {from, copy, target}) modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, ColourReachesOnlyValidListsAndTheViewCaches) {
  BodyGraphRep* g = builtGraph();
  // The list keeps its primitive and only loses its flag, so the check below can still read a
  // colour that must not have changed.
  g->isolines.valid = 0;
  const OvCmEntityColor red(255, 0, 0);
  ASSERT_EQ(modelerSetBodyGraphColor(g, red), Vorn::eOK);
  EXPECT_EQ(g->faceEdges.at(0)->color, red);
  EXPECT_EQ(g->wireEdges.at(0)->color, red);
  EXPECT_NE(g->isolines.at(0)->color, red);
  EXPECT_EQ(g->viewCache(1)->silhouettes.at(0)->color, red);
  EXPECT_EQ(modelerSetBodyGraphColor(nullptr, red), Vorn::eInvalidInput);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, InvalidationEmptiesEverythingAndKeepsFacetsWhenAsked) {
  for (bool keep : {false, true}) {
    BodyGraphRep* g = builtGraph();
    // builtGraph sets this to 1. Clearing it first means that a 1 after the call can only have
    // been set by the invalidation.
    g->keepFacets = 0;
    ASSERT_EQ(modelerBodyGraphInvalidate(g, keep), Vorn::eOK);
    // The centre is kept or dropped together with the facets.
    EXPECT_EQ(g->centreValid, keep ? 1 : 0);
    EXPECT_EQ(g->isolineCount, 0);
    for (const BodyGraphList* l : {&g->faceEdges, &g->wireEdges, &g->isolines}) {
      EXPECT_EQ(l->count(), 0);
      EXPECT_EQ(l->valid, 0);
    }
    EXPECT_EQ(g->viewCacheCount(), 0);
    EXPECT_EQ(g->keepFacets, keep ? 1 : 0);
    EXPECT_EQ(g->facetDeviation, keep ? 0.5 : -1.0);
    EXPECT_EQ(g->facetResolution, keep ? 0.7 : -1.0);
    modelerDeleteBodyGraph(g);
  }
  EXPECT_EQ(modelerBodyGraphInvalidate(nullptr, false), Vorn::eInvalidInput);
}

TEST_F(DisplayGraph, InitFacetsForgetsThemAndDeletesTheBodysFacets) {
  BodyGraphRep* g = builtGraph();
  BODY* b = box();
  standin::kernel::test::record_calls(true);
  ASSERT_EQ(modelerBodyGraphInitFacets(g, nullptr), Vorn::eOK);
  // With no body the graph's own facet fields are still reset, but the kernel is not called.
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  EXPECT_EQ(g->facetDeviation, -1.0);
  EXPECT_EQ(g->facetResolution, -1.0);
  EXPECT_EQ(g->keepFacets, 0);
  EXPECT_EQ(g->faceEdges.valid, 1);
  ASSERT_EQ(modelerBodyGraphInitFacets(g, b), Vorn::eOK);
  EXPECT_EQ(standin::kernel::test::recorded_calls(), std::vector<std::string>{"api_delete_body_facets"});
  EXPECT_EQ(modelerBodyGraphInitFacets(nullptr, b), Vorn::eInvalidInput);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, IsolineOverridesSetTheCountAndInvalidateTheList) {
  BodyGraphRep* g = builtGraph();
  ASSERT_EQ(modelerSetBodyGraphIsolineOverrides(g, true, 4, 6), Vorn::eOK);
  // The count is the sum of both directions, 4 + 6.
  EXPECT_EQ(g->isolineCount, 10);
  EXPECT_EQ(g->isolines.valid, 0);
  // Refilled so that the next call has a valid list to spare or to drop.
  fill(g->isolines);
  ASSERT_EQ(modelerSetBodyGraphIsolineOverrides(g, true, 4, 6), Vorn::eOK);  // no change
  EXPECT_EQ(g->isolines.valid, 1);
  ASSERT_EQ(modelerSetBodyGraphIsolineOverrides(g, true, 1, 6), Vorn::eOK);
  EXPECT_EQ(g->isolineCount, 7);
  EXPECT_EQ(g->isolines.valid, 0);
  fill(g->isolines);
  ASSERT_EQ(modelerSetBodyGraphIsolineOverrides(g, false, 2, 2), Vorn::eOK);
  EXPECT_EQ(g->isolineOverride, 0);
  EXPECT_EQ(g->isolineCount, 7);  // off: the count is left to the next build
  EXPECT_EQ(g->overrideU, 2);
  EXPECT_EQ(g->overrideV, 2);
  EXPECT_EQ(g->isolines.valid, 0);
  fill(g->isolines);
  // While overrides are off their values do not affect the lines, so storing new ones must not
  // cost a rebuild.
  ASSERT_EQ(modelerSetBodyGraphIsolineOverrides(g, false, 3, 3), Vorn::eOK);  // values only, while off
  EXPECT_EQ(g->isolines.valid, 1);
  EXPECT_EQ(modelerSetBodyGraphIsolineOverrides(nullptr, true, 1, 1), Vorn::eInvalidInput);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, AWireframeTypeChangeDropsTheIsolines) {
  BodyGraphRep* g = builtGraph();
  // The type is already 0, so setting it again must not drop a good list.
  ASSERT_EQ(modelerSetBodyGraphWireframeType(g, 0), Vorn::eOK);
  EXPECT_EQ(g->isolines.valid, 1);
  ASSERT_EQ(modelerSetBodyGraphWireframeType(g, 1), Vorn::eOK);
  EXPECT_EQ(g->wireframeType, 1);
  EXPECT_EQ(g->isolines.valid, 0);
  EXPECT_EQ(g->isolines.count(), 0);
  EXPECT_EQ(g->faceEdges.valid, 1);
  EXPECT_EQ(modelerSetBodyGraphWireframeType(nullptr, 1), Vorn::eInvalidInput);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, FirstWireEdgeLengthIsItsPointCount) {
  BodyGraphRep* g = modelerNewBodyGraph(nullptr);
  EXPECT_EQ(modelerGetFirstWireEdgeGraphLength(g), 0);
  EXPECT_EQ(modelerGetFirstWireEdgeGraphLength(nullptr), 0);
  g->wireEdges.append(line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 1, 0}}));
  g->wireEdges.append(line({{0, 0, 0}, {1, 0, 0}}));
  // Only the first primitive counts: its 5 points, not the 2 primitives or the 7 points in total.
  EXPECT_EQ(modelerGetFirstWireEdgeGraphLength(g), 5);
  modelerDeleteBodyGraph(g);
}

TEST_F(DisplayGraph, PrimitiveIndexOfAList) {
  BodyGraphList list;
  EXPECT_TRUE(list.hasPrimitiveIndex(7));  // empty
  // The second argument is the primitive index that the cases below look for.
  list.append(line({{0, 0, 0}, {1, 0, 0}}, SolidGsMarker::indexToEdgeMarker(1, 7)));
  const struct {
    uint32_t p;
    // Index 0 matches although the stored index is 7, and above, an empty list matches whatever
    // was asked.
    bool has;
  } cases[] = {{0, true}, {7, true}, {6, false}, {1023, false}};
  for (const auto& c : cases) EXPECT_EQ(list.hasPrimitiveIndex(c.p), c.has) << c.p;
}

TEST_F(DisplayGraph, TheGraphFollowsAHostMatrixOrRefusesIt) {
  BodyGraphRep* g = builtGraph();
  OvGeMatrix3d stretch;
  // Stretching y alone is not a uniform scale. The call refuses it and must leave the graph as it
  // was, with its facet deviation and points intact.
  stretch(1, 1) = 3;
  EXPECT_EQ(modelerTransformBodyGraphRep(*g, stretch, 0), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(g->facetDeviation, 0.5);
  EXPECT_EQ(secondPoint(g->faceEdges).x, 1);
  ASSERT_EQ(modelerTransformBodyGraphRep(*g, OvGeMatrix3d::translation(OvGeVector3d(1, 0, 0)), 0), Vorn::eOK);
  EXPECT_EQ(secondPoint(g->faceEdges).x, 2);
  // Mirroring through a point reverses all three axes, which makes it a reflection. With curves
  // not kept, the edge lists are dropped as in the reflection test.
  ASSERT_EQ(modelerTransformBodyGraphRep(*g, OvGeMatrix3d::mirroring(OvGePoint3d(0, 0, 0)), 0), Vorn::eOK);
  EXPECT_EQ(g->faceEdges.valid, 0);
  modelerDeleteBodyGraph(g);
}

}  // namespace
