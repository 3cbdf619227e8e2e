// Planar faces rebuilt as regions from copies of their loops, sheets whose
// faces disagree along an edge turned to agree, and how the two coedges of
// an edge continue into a nearby edge.
#include <cmath>
#include <numbers>

#include "kernel_bodies.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modldistances.h"
#include "standin/kernel/queries/testing_measure.h"

namespace {

using standin::kernel::test::fail_call_after;
using standin::kernel::test::fail_next_call;

int apiFault() { return sbtest::code(get_kernel_api_errmod(), 2); }

double areaOf(ENTITY* e) { return standin::kernel::test::area_of(e, 1e-8); }

int loopCount(FACE* f) {
  int n = 0;
  for (LOOP* l = f->loop(); l; l = l->next()) ++n;
  return n;
}

position at(VERTEX* v) { return v->geometry()->coords(); }

// The unit direction a coedge runs in, from its start vertex to its end.
vector runOf(COEDGE* c) {
  const vector d = at(c->end()) - at(c->start());
  return d / d.len();
}

// Edges used by two coedges whose ends differ, and how many of them run
// opposite ways.
struct SharedEdges {
  int shared = 0, opposed = 0;
};
SharedEdges sharedEdges(BODY* b) {
  SharedEdges s;
  ENTITY_LIST edges;
  EXPECT_TRUE(api_get_edges(b, edges).ok());
  for (int i = 0; i < edges.count(); ++i) {
    COEDGE* c = static_cast<EDGE*>(edges[i])->coedge();
    COEDGE* p = c ? c->partner() : nullptr;
    if (!p || p == c || c->start() == c->end()) continue;
    ++s.shared;
    s.opposed += p->start() == c->end() && p->end() == c->start();
  }
  return s;
}

class FaceToRegion : public StartedModelerTest {
 protected:
  // An a x a x 1 box with a round hole of radius r through it along z.
  BODY* holedBox(double a, double r) {
    BODY* b = box(a, a, 1);
    BODY* drill = nullptr;
    EXPECT_TRUE(api_make_frustum(2, r, r, r, drill).ok());
    EXPECT_TRUE(api_subtract(drill, b).ok());
    return b;
  }
  int reports() const { return static_cast<int>(sbtest::record().reported.size()); }
};

TEST_F(FaceToRegion, AFaceWithAHoleBecomesARegionWithOneInnerLoop) {
  const double a = 3, r = 0.6;
  BODY* b = holedBox(a, r);
  FACE* top = faceFacing(b, vector(0, 0, 1));
  ASSERT_TRUE(top);
  ASSERT_EQ(loopCount(top), 2);
  BODY* region = nullptr;
  ASSERT_EQ(modelerFaceToRegion(top, region), Vorn::eOK);
  ASSERT_TRUE(region);
  keep(region);
  ASSERT_TRUE(region->lump());
  FACE* f = firstFace(region);
  EXPECT_EQ(f->next_face(), nullptr);
  EXPECT_NEAR(areaOf(region), a * a - std::numbers::pi * r * r, 1e-6);
  ASSERT_EQ(loopCount(f), 2);
  int inner = 0;
  for (LOOP* l = f->loop(); l; l = l->next()) inner += !modelerIsLoopExternal(l);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(region->wire(), nullptr) << "the wires went into the face";
  // The face and its body are as they were.
  EXPECT_EQ(loopCount(top), 2);
  EXPECT_NEAR(sbtest::volume(b), a * a - std::numbers::pi * r * r, 1e-6);
  EXPECT_EQ(reports(), 0);
}

TEST_F(FaceToRegion, AFaceBoundedByOneCircleBecomesADisk) {
  // A cylinder's end, and a cone's side: the base circle's loop and the
  // apex's, whose edge has no curve and is skipped.
  struct Case {
    const char* what;
    FACE* face;
    int loops;
  } cases[] = {{"cylinder end", faceFacing(cylinder(), vector(0, 0, 1)), 1}, {"cone side", curvedFace(cone()), 2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.face) << c.what;
    EXPECT_EQ(loopCount(c.face), c.loops) << c.what;
    BODY* region = nullptr;
    ASSERT_EQ(modelerFaceToRegion(c.face, region), Vorn::eOK) << c.what;
    keep(region);
    EXPECT_NEAR(areaOf(region), std::numbers::pi, 1e-6) << c.what;
    EXPECT_EQ(loopCount(firstFace(region)), 1) << c.what;
  }
  EXPECT_EQ(reports(), 0);
}

TEST_F(FaceToRegion, FacesWithoutOneExternalLoopAndNullFacesAreRefused) {
  BODY* region = nullptr;
  EXPECT_EQ(modelerFaceToRegion(nullptr, region), Vorn::eInvalidInput);
  // A sphere's face has no loop; a cylinder's side is bounded by two bands,
  // both external.
  EXPECT_EQ(modelerFaceToRegion(firstFace(sphere()), region), Vorn::eInvalidInput);
  EXPECT_EQ(modelerFaceToRegion(curvedFace(cylinder()), region), Vorn::eInvalidInput);
  EXPECT_EQ(region, nullptr);
  EXPECT_EQ(reports(), 0);
}

TEST_F(FaceToRegion, KernelFailuresGiveInvalidInputAndLeaveTheFace) {
  // A failed copy is reported by the copy twice; a refused external-loop
  // query is not looked at, and leaves the face without an outer loop.
  struct Case {
    const char* function;
    int reports;
  } cases[] = {
      {"QVR_QUERY::get_loops", 1}, {"QVR_QUERY::get_edges", 1}, {"copy_edge", 2},
      {"api_make_ewire", 1},       {"api_loop_external", 0},    {"QVR_CONSTRUCT::sheet_from_coplanar_wires", 1},
  };
  BODY* b = holedBox(3, 0.6);
  FACE* top = faceFacing(b, vector(0, 0, 1));
  ASSERT_TRUE(modelerIsLoopExternal(top->loop())) << "the outer loop is asked first";
  for (const Case& c : cases) {
    sbtest::record().reported.clear();
    fail_next_call(c.function, apiFault());
    BODY* region = nullptr;
    EXPECT_EQ(modelerFaceToRegion(top, region), Vorn::eInvalidInput) << c.function;
    EXPECT_EQ(region, nullptr) << c.function;
    EXPECT_EQ(reports(), c.reports) << c.function;
    EXPECT_EQ(loopCount(top), 2) << c.function;
  }
  EXPECT_NEAR(sbtest::volume(b), 9 - std::numbers::pi * 0.36, 1e-6);
  // The face still makes its region afterwards.
  BODY* region = nullptr;
  ASSERT_EQ(modelerFaceToRegion(top, region), Vorn::eOK);
  keep(region);
}

class OrientationFix : public StartedModelerTest {
 protected:
  // A unit box without its top: a sheet of five faces sharing eight edges.
  BODY* openBox() {
    BODY* b = box();
    EXPECT_TRUE(api_uncover_face(faceFacing(b, vector(0, 0, 1))).ok());
    return b;
  }
};

TEST_F(OrientationFix, ASheetWithOneFlippedFaceEndsWithEverySharedEdgeOpposed) {
  for (bool doubleSided : {false, true}) {
    BODY* sheet = openBox();
    EXPECT_FALSE(bodyNeedsOrientationFix(sheet));
    ASSERT_TRUE(api_reverse_face(faceFacing(sheet, vector(0, 0, -1))).ok());
    EXPECT_EQ(sharedEdges(sheet).opposed, 4);
    EXPECT_TRUE(bodyNeedsOrientationFix(sheet));
    EXPECT_EQ(modelerSurfaceFixOrientation(sheet, doubleSided), Vorn::eOK);
    const SharedEdges after = sharedEdges(sheet);
    EXPECT_EQ(after.shared, 8);
    EXPECT_EQ(after.opposed, 8);
    EXPECT_FALSE(bodyNeedsOrientationFix(sheet));
    for (FACE* f = firstFace(sheet); f; f = f->next_face())
      EXPECT_EQ(f->sides(), doubleSided ? DOUBLE_SIDED : SINGLE_SIDED) << doubleSided;
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(OrientationFix, ASheetThatAgreesIsLeftUntouchedEvenWhenDoubleSidingIsAsked) {
  BODY* sheet = openBox();
  FACE* f = firstFace(sheet);
  f->set_sides(DOUBLE_SIDED, BOTH_INSIDE);
  EXPECT_EQ(modelerSurfaceFixOrientation(sheet, true), Vorn::eOK);
  EXPECT_EQ(f->sides(), DOUBLE_SIDED);
  EXPECT_EQ(f->cont(), BOTH_INSIDE);
  for (FACE* g = f->next_face(); g; g = g->next_face()) EXPECT_EQ(g->sides(), SINGLE_SIDED);
}

TEST_F(OrientationFix, OnlyEdgesWithDistinctEndsCount) {
  // A cylinder's top turned round disagrees with its side only along a
  // circle, whose ends are one vertex; a box's face turned round disagrees
  // along four lines.
  BODY* c = cylinder();
  ASSERT_TRUE(api_reverse_face(faceFacing(c, vector(0, 0, 1))).ok());
  EXPECT_FALSE(bodyNeedsOrientationFix(c));
  BODY* b = box();
  ASSERT_TRUE(api_reverse_face(faceFacing(b, vector(0, 0, 1))).ok());
  EXPECT_TRUE(bodyNeedsOrientationFix(b));
  EXPECT_FALSE(bodyNeedsOrientationFix(nullptr));
  EXPECT_EQ(modelerSurfaceFixOrientation(nullptr, true), Vorn::eOK);
}

TEST_F(OrientationFix, AFailingShellIsReportedAndTheResultIsStillOK) {
  BODY* sheet = openBox();
  ASSERT_TRUE(api_reverse_face(firstFace(sheet)).ok());
  fail_next_call("QVR_HEAL::fix_shell_orient", apiFault());
  EXPECT_EQ(modelerSurfaceFixOrientation(sheet, false), Vorn::eOK);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Cannot fix orientation.\n");
  EXPECT_TRUE(bodyNeedsOrientationFix(sheet));
}

class TakeoffVectors : public StartedModelerTest {
 protected:
  static EDGE* edgeOf(BODY* wire) {
    ENTITY_LIST edges;
    EXPECT_TRUE(api_get_edges(wire, edges).ok());
    return static_cast<EDGE*>(edges[0]);
  }
};

TEST_F(TakeoffVectors, EachCoedgeIsMeasuredAgainstTheNearestCandidateTheFirstOfEqualOnes) {
  // The unit box's edge along x at y = -0.5, z = 0.5, and lines along it.
  BODY* b = box();
  EDGE* edge = edgeWithMid(b, position(0, -0.5, 0.5));
  ASSERT_TRUE(edge);
  COEDGE* first = edge->coedge();
  COEDGE* second = first->partner();
  ASSERT_TRUE(second);
  EDGE* above = edgeOf(polyline({position(-0.5, -0.5, 1.5), position(0.5, -0.5, 1.5)}));   // 1 away, along +x
  EDGE* beside = edgeOf(polyline({position(0.5, -1.5, 0.5), position(-0.5, -1.5, 0.5)}));  // 1 away, along -x
  EDGE* near = edgeOf(polyline({position(0.5, -0.5, 0.8), position(-0.5, -0.5, 0.8)}));    // 0.3 away, along -x
  struct Case {
    std::vector<EDGE*> candidates;
    EDGE* chosen;
  } cases[] = {{{above}, above}, {{above, beside}, above}, {{beside, above}, beside}, {{above, near, beside}, near}};
  for (const Case& c : cases) {
    OvArray<EDGE*> candidates;
    for (EDGE* e : c.candidates) candidates.append(e);
    double firstSum = 7, secondSum = 7;
    EXPECT_EQ(modelerCompareTakeoffVectors(edge, first, second, candidates, firstSum, secondSum), Vorn::eOK);
    const vector chosen = runOf(c.chosen->coedge());
    EXPECT_NEAR(firstSum, 5 * (runOf(first) % -chosen), 1e-9);
    EXPECT_NEAR(secondSum, 5 * (runOf(second) % -chosen), 1e-9);
    EXPECT_NEAR(std::fabs(firstSum), 5, 1e-9);
    EXPECT_NEAR(firstSum + secondSum, 0, 1e-9);
  }
}

TEST_F(TakeoffVectors, AFailedDistanceQueryIsReportedAndTheLastOneGivesTheStatus) {
  BODY* b = box();
  EDGE* edge = edgeWithMid(b, position(0, -0.5, 0.5));
  COEDGE* first = edge->coedge();
  OvArray<EDGE*> one;
  one.append(edgeOf(polyline({position(-0.5, -0.5, 1.5), position(0.5, -0.5, 1.5)})));
  const double expected = 5 * (runOf(first) % -runOf(one[0]->coedge()));
  // One query per sample: the first chooses, the later ones follow it.
  struct Case {
    int passing;
    Vorn::ErrorStatus status;
  } cases[] = {{1, Vorn::eOK}, {4, Vorn::eGeneralModelingFailure}};
  for (const Case& c : cases) {
    sbtest::record().reported.clear();
    fail_call_after("api_entity_point_distance", c.passing, apiFault());
    double firstSum = 0, secondSum = 0;
    EXPECT_EQ(modelerCompareTakeoffVectors(edge, first, first->partner(), one, firstSum, secondSum), c.status)
        << c.passing;
    EXPECT_EQ(sbtest::record().reported.size(), 1u) << c.passing;
    EXPECT_NEAR(firstSum, expected, 1e-9) << "the sums go on with the parameter the last good query gave";
  }
  // A first query that fails leaves no edge to follow.
  fail_next_call("api_entity_point_distance", apiFault());
  double firstSum = 0, secondSum = 0;
  EXPECT_EQ(modelerCompareTakeoffVectors(edge, first, first->partner(), one, firstSum, secondSum), Vorn::eInvalidInput);
}

TEST_F(TakeoffVectors, MissingArgumentsGiveInvalidInput) {
  BODY* b = box();
  EDGE* edge = edgeWithMid(b, position(0, -0.5, 0.5));
  COEDGE* c = edge->coedge();
  OvArray<EDGE*> none, one;
  one.append(edgeWithMid(b, position(0, 0.5, 0.5)));
  double s1 = 7, s2 = 7;
  EXPECT_EQ(modelerCompareTakeoffVectors(nullptr, c, c->partner(), one, s1, s2), Vorn::eInvalidInput);
  EXPECT_EQ(modelerCompareTakeoffVectors(edge, nullptr, c->partner(), one, s1, s2), Vorn::eInvalidInput);
  EXPECT_EQ(modelerCompareTakeoffVectors(edge, c, nullptr, one, s1, s2), Vorn::eInvalidInput);
  EXPECT_EQ(modelerCompareTakeoffVectors(edge, c, c->partner(), none, s1, s2), Vorn::eInvalidInput);
  EXPECT_EQ(s1, 7);
  EXPECT_EQ(s2, 7);
}

}  // namespace
