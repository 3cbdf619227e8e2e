// Blend, network and patch surfaces: their areas against the shapes they
// bound, the options and constraints handed to the kernel, and their
// failures and user breaks.
#include <cmath>

#include "host/gepoint3d.h"
#include "solidbridge/tests/loft_fixture.h"

namespace {
using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;

class LoftSurfaces : public LoftTest {
 protected:
  // The lines of an n x n network over [0, a]^2 in z = 0, as profiles.
  void network(double a, int n, OvArray<OvDbLoftProfileData*>& u, OvArray<OvDbLoftProfileData*>& v) {
    for (int i = 0; i < n; ++i) {
      const double t = a * i / (n - 1);
      u.append(profile(polyline({position(0, t, 0), position(a, t, 0)})));
      v.append(profile(polyline({position(t, 0, 0), position(t, a, 0)})));
    }
  }
  // A patch record of the entities.
  OvDbPatchRecord* patchRecord(std::initializer_list<ENTITY*> entities, int continuity = 0, double magnitude = 1) {
    records_.push_back(std::make_unique<OvDbPatchRecord>());
    for (ENTITY* e : entities) records_.back()->edges.append(e);
    records_.back()->continuity = continuity;
    records_.back()->magnitude = magnitude;
    return records_.back().get();
  }
  // The edges of a closed square wire of side a in z = 0.
  std::vector<ENTITY*> squareEdges(double a) {
    BODY* w = polyline({position(0, 0, 0), position(a, 0, 0), position(a, a, 0), position(0, a, 0),
                        position(0, 0, 0)});
    ENTITY_LIST edges;
    api_get_edges(w, edges);
    std::vector<ENTITY*> out;
    for (int i = 0; i < edges.count(); ++i) out.push_back(edges[i]);
    return out;
  }
  Vorn::ErrorStatus patch(std::vector<OvDbPatchRecord*> boundaries, std::vector<OvDbPatchRecord*> constraints,
                          BODY*& result) {
    OvArray<void*> b, c;
    for (auto* r : boundaries) b.append(r);
    for (auto* r : constraints) c.append(r);
    const Vorn::ErrorStatus status = modelerQvrPatchSurface(b, c, result);
    keep(result);
    return status;
  }
  OvDbPatchRecord* squareBoundary(double a, int continuity = 0, double magnitude = 1) {
    std::vector<ENTITY*> e = squareEdges(a);
    return patchRecord({e[0], e[1], e[2], e[3]}, continuity, magnitude);
  }

 private:
  std::vector<std::unique_ptr<OvDbPatchRecord>> records_;
};

TEST_F(LoftSurfaces, ABlendBetweenTwoSheetEdgesMeetsThemTangentially) {
  BODY* left = sheet(0);
  BODY* right = sheet(2);
  OvArray<OvDbLoftProfileData*> profiles = list({profile(edgeAtX(left, 1), 1), profile(edgeAtX(right, 2), 1)});
  struct Case {
    int driveMode, kernelMode;
  } cases[] = {{OvDbBlendOptions::kDriveModeFirst, 0}, {OvDbBlendOptions::kDriveModeSecond, 1},
               {OvDbBlendOptions::kDriveModeBoth, 2}, {7, 2}};
  for (const Case& c : cases) {
    OvDbBlendOptions options;
    options.setDriveMode(c.driveMode);
    options.setQuality(5);
    const OvGePoint3d p(0, 0, 0);
    options.setCoplanarPoint(&p);
    BODY* result = nullptr;
    ASSERT_EQ(modelerQvrBlendSurface(profiles, options, result), Vorn::eOK);
    keep(result);
    // Tangent to both planes, the blend is the flat gap between the sheets.
    EXPECT_NEAR(area(result), 1.0, 1e-3);
    EXPECT_TRUE(flatAtZ(result, 0));
    EXPECT_EQ(lastBuild().drive_mode, c.kernelMode);
    EXPECT_EQ(lastBuild().quality, 5);
    EXPECT_TRUE(lastBuild().coplanar_point);
    EXPECT_FALSE(lastBuild().coplanar_direction);
    EXPECT_FALSE(lastBuild().approximate);
  }
}

TEST_F(LoftSurfaces, ABlendNeedsExactlyTwoProfiles) {
  OvDbBlendOptions options;
  BODY* marker = box();
  BODY* result = marker;
  OvArray<OvDbLoftProfileData*> three = list({profile(square(1, 0)), profile(square(1, 1)), profile(square(1, 2))});
  EXPECT_EQ(modelerQvrBlendSurface(three, options, result), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, marker);
  // A smooth end on a wire, which bounds no face: reported, no body.
  BODY* left = sheet(0);
  OvArray<OvDbLoftProfileData*> two = list({profile(edgeAtX(left, 1), 1), profile(square(1, 3))});
  result = nullptr;
  EXPECT_EQ(modelerQvrBlendSurface(two, options, result), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, nullptr);
  // A smooth end beside a closed section has no builder: the build gives no
  // body, and a build without one is not reported.
  EXPECT_EQ(sbtest::record().reported.size(), 0u);
  // A bulge that is not a number: refused, reported once.
  OvDbLoftProfileData* wild = profile(edgeAtX(left, 1), 1);
  wild->setBulge(std::nan(""));
  OvArray<OvDbLoftProfileData*> nan = list({wild, profile(edgeAtX(sheet(2), 2), 1)});
  EXPECT_EQ(modelerQvrBlendSurface(nan, options, result), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
}

TEST_F(LoftSurfaces, BlendedEdgesBetweenSquaresAreAFrustumsSides) {
  const double a = 2, b = 1, h = 3;
  OvDbLoftOptions options;
  BODY* result = nullptr;
  OvArray<OvDbLoftProfileData*> profiles = list({profile(square(a, 0)), profile(square(b, h))});
  OvArray<OvDbLoftProfileData*> none;
  ASSERT_EQ(modelerQvrBlendEdges(profiles, none, options, result), Vorn::eOK);
  keep(result);
  const double slant = std::sqrt(h * h + (a - b) * (a - b) / 4);
  EXPECT_NEAR(area(result), 4 * (a + b) / 2 * slant, 1e-3);
  EXPECT_FALSE(lastBuild().solid);
  // Between two sheet edges, curvature-continuous to both: the flat gap.
  OvArray<OvDbLoftProfileData*> edges = list({profile(edgeAtX(sheet(0), 1), 2), profile(edgeAtX(sheet(2), 2), 2)});
  ASSERT_EQ(modelerQvrBlendEdges(edges, none, options, result), Vorn::eOK);
  keep(result);
  EXPECT_NEAR(area(result), 1.0, 1e-3);
  EXPECT_EQ(lastBuild().end_continuity[1], 2);

  // A second guide has no builder here: no body, and no report of it.
  OvArray<OvDbLoftProfileData*> guides = list({profile(polyline({position(1, 1, 0), position(0.5, 0.5, h)})),
                                              profile(polyline({position(-1, 1, 0), position(-0.5, 0.5, h)}))});
  sbtest::record().reported.clear();
  record_calls(true);
  EXPECT_EQ(modelerQvrBlendEdges(profiles, guides, options, result), Vorn::eGeneralModelingFailure);
  record_calls(false);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(callsOf("QVR_LOFT::add_guide"), 2);
  EXPECT_FALSE(called("QVR_LOFT::build_body"));
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(LoftSurfaces, ANetworkBoundingASquareIsItsPlaneWithAnEdgeFromTheCurves) {
  const double a = 2;
  OvArray<OvDbLoftProfileData*> u, v;
  network(a, 3, u, v);
  BODY* result = nullptr;
  COEDGE* coedge = nullptr;
  ASSERT_EQ(modelerQvrNetworkSurface(u, v, result, coedge), Vorn::eOK);
  keep(result);
  EXPECT_NEAR(area(result), a * a, 1e-3);
  EXPECT_TRUE(flatAtZ(result, 0));
  ASSERT_NE(coedge, nullptr);
  EXPECT_EQ(coedge->edge()->owning_body(), result);
  EXPECT_TRUE(lastBuild().simplify);
  EXPECT_TRUE(lastBuild().approximate);
  EXPECT_EQ(lastBuild().sections, 3);

  // Without annotation no edge comes from the network: a body, no coedge.
  standin::kernel::test::stop_skin_annotation(true);
  coedge = reinterpret_cast<COEDGE*>(this);
  ASSERT_EQ(modelerQvrNetworkSurface(u, v, result, coedge), Vorn::eOK);
  keep(result);
  EXPECT_EQ(coedge, nullptr);
}

TEST_F(LoftSurfaces, WithoutMemoryForTheAnnotationTheNetworkIsNotBuilt) {
  OvArray<OvDbLoftProfileData*> u, v;
  network(1, 2, u, v);
  QVR_LOFT_COMMON::SECTION* us = nullptr;
  QVR_LOFT_COMMON::SECTION* vs = nullptr;
  ASSERT_EQ(makeLoftSections(u, us), Vorn::eOK);
  ASSERT_EQ(makeLoftSections(v, vs), Vorn::eOK);
  QVR_NETWORK_LOFT loft;
  ASSERT_TRUE(loft.set_sections(2, us, 2, vs).ok());
  outcome result;
  BODY* body = box();
  COEDGE* coedge = reinterpret_cast<COEDGE*>(this);
  record_calls(true);
  standin::kernel::test::refuse_next_allocation();
  buildNetworkBodyAnnotated(result, loft, body, coedge);
  standin::kernel::test::refuse_next_allocation(false);
  record_calls(false);
  EXPECT_EQ(result.error_number(), get_kernel_api_errmod().message_code(0));
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(coedge, nullptr);
  EXPECT_FALSE(called("QVR_NETWORK_LOFT::build_body"));
  deleteLoftSections(us);
  deleteLoftSections(vs);
}

TEST_F(LoftSurfaces, ANetworkNeedsTwoCurvesEachWay) {
  OvArray<OvDbLoftProfileData*> u, v;
  network(1, 2, u, v);
  v.removeLast();
  BODY* marker = box();
  BODY* result = marker;
  COEDGE* coedge = reinterpret_cast<COEDGE*>(this);
  EXPECT_EQ(modelerQvrNetworkSurface(u, v, result, coedge), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, marker);
  EXPECT_EQ(coedge, reinterpret_cast<COEDGE*>(this));
  // A build that gives no body fails without a report of its own.
  network(1, 2, u, v);
  fail_next_call("QVR_NETWORK_LOFT::build_body", 1507);
  result = nullptr;
  EXPECT_EQ(modelerQvrNetworkSurface(u, v, result, coedge), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(coedge, nullptr);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(LoftSurfaces, APatchBoundingASquareIsItsPlane) {
  const double a = 3;
  BODY* result = nullptr;
  ASSERT_EQ(patch({squareBoundary(a, 0, 2.5)}, {}, result), Vorn::eOK);
  EXPECT_NEAR(area(result), a * a, 1e-3);
  EXPECT_TRUE(flatAtZ(result, 0));
  EXPECT_EQ(lastBuild().degree, 3);
  EXPECT_EQ(lastBuild().boundary_edges, 4);
  EXPECT_EQ(lastBuild().scale_factor, 2.5);
  EXPECT_EQ(lastBuild().constraint_continuity, -1);  // no constraint set
}

TEST_F(LoftSurfaces, PatchContinuitiesAndConstraintsReachTheKernel) {
  BODY* result = nullptr;
  struct Case {
    int given, kernel;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(patch({squareBoundary(1, c.given)}, {}, result), Vorn::eOK) << c.given;
    EXPECT_EQ(lastBuild().boundary_continuity, c.kernel);
  }
  // A point edge becomes a vertex constraint; null entities and records add nothing.
  BODY* point = polyline({position(0.5, 0.5, 0)});
  ENTITY_LIST pointEdges;
  api_get_edges(point, pointEdges);
  ASSERT_EQ(pointEdges.count(), 1);
  ASSERT_EQ(patch({squareBoundary(1)}, {nullptr, patchRecord({nullptr, pointEdges[0]}, 1)}, result), Vorn::eOK);
  EXPECT_EQ(lastBuild().constraint_vertices, 1);
  EXPECT_EQ(lastBuild().constraint_edges, 0);
  EXPECT_EQ(lastBuild().constraint_continuity, 1);
  EXPECT_NEAR(area(result), 1.0, 1e-3);
  ASSERT_EQ(patch({squareBoundary(1)}, {patchRecord({nullptr, nullptr}, 2)}, result), Vorn::eOK);
  EXPECT_EQ(lastBuild().constraint_continuity, -1);
  // An edge constraint across the square: the plane still holds it.
  BODY* across = polyline({position(0, 0.5, 0), position(1, 0.5, 0)});
  ENTITY_LIST acrossEdges;
  api_get_edges(across, acrossEdges);
  ASSERT_EQ(patch({squareBoundary(1)}, {patchRecord({acrossEdges[0]}, 2)}, result), Vorn::eOK);
  EXPECT_EQ(lastBuild().constraint_edges, 1);
  EXPECT_EQ(lastBuild().constraint_continuity, 2);
  EXPECT_NEAR(area(result), 1.0, 1e-3);
}

TEST_F(LoftSurfaces, APatchWithoutABoundaryFails) {
  BODY* result = box();
  EXPECT_EQ(patch({}, {}, result), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(patch({nullptr, squareBoundary(1)}, {}, result), Vorn::eGeneralModelingFailure);
  // A boundary of one open edge cannot be filled: reported once.
  BODY* line = polyline({position(0, 0, 0), position(1, 0, 0)});
  ENTITY_LIST e;
  api_get_edges(line, e);
  EXPECT_EQ(patch({patchRecord({e[0]})}, {}, result), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
}

TEST_F(LoftSurfaces, AUserBreakStopsThePatchWithoutAReport) {
  BODY* result = nullptr;
  // Before the computation: the host application's query.
  standin::host::test::answerUserBreak(true);
  record_calls(true);
  EXPECT_EQ(patch({squareBoundary(1)}, {}, result), Vorn::eUserBreak);
  record_calls(false);
  standin::host::test::answerUserBreak(false);
  EXPECT_FALSE(called("QVR_NPATCH::compute"));
  EXPECT_EQ(result, nullptr);
  // During it: the host's break callback through the progress polling.
  sbtest::record().breakAnswer = 1;
  EXPECT_EQ(patch({squareBoundary(1)}, {}, result), Vorn::eUserBreak);
  EXPECT_EQ(result, nullptr);
  EXPECT_GT(sbtest::record().breakQueries, 0);
  EXPECT_TRUE(sbtest::record().reported.empty());
}
}  // namespace
