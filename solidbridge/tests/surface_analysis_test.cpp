// Surface analysis colouring and statistics; the face curvature, parameter
// range and iso-line queries beneath it.
#include <cmath>

#include "face_meshes.h"
#include "host/dbdatabase.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/gigeometry.h"
#include "host/rxvariables.h"
#include "kernel_bodies.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/facetfce_analysis.h"
#include "solidbridge/modlsurface_iso.h"
#include "standin/kernel/model/testing.h"

namespace {

// Receives the outputs of getFaceAnalysisPolygons and frees them in the destructor, so a failed
// ASSERT that leaves the test early still releases them. Use a fresh object for each call: a
// second call into the same one would overwrite pointers not yet freed, and a copy would free the
// same arrays twice.
struct AnalysisShell {
  Vorn::ErrorStatus status = Vorn::eOK;
  int vertexCount = 0, listSize = 0;
  OvGePoint3d* positions = nullptr;
  int32_t* list = nullptr;
  OvGiVertexData* vertexData = nullptr;
  OvGiEdgeData* edgeData = nullptr;
  int32_t reserved[2] = {1, 1};
  ~AnalysisShell() { facetfce::freeShellArrays(positions, list, vertexData, edgeData); }
};

// The value goes into a dictionary reached through a static get(), so it outlives the test that
// sets it. A name used here must also be in the list that TearDown removes.
void setReal(const WCHAR* name, double value) {
  ovresbuf rb{};
  rb.restype = 5001;
  rb.resval.rreal = value;
  OvRxVariablesDictionary::get()->setVariable(name, rb);
}

class SurfaceAnalysis : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    services_.setWorkingDatabase(&db_);
    // The curvature statistics live outside the fixture and add up over calls, so each test starts
    // from zero. StatisticsOfOneTwoAndThree relies on this for its first two checks.
    modelerSurfaceAnalysisResetCurvCalculation();
  }
  void TearDown() override {
    services_.setWorkingDatabase(nullptr);
    for (const WCHAR* n : {u"VSADRAFTANGLELOW", u"VSADRAFTANGLEHIGH", u"VSACURVATURELOW", u"VSACURVATUREHIGH"})
      OvRxVariablesDictionary::get()->removeVariable(n);
    KernelBodiesTest::TearDown();
  }
  // The arrays land in the caller's shell, which owns them. Passing db_ matters for the draft
  // angle test, which rotates that database's coordinate system and expects the angles to follow.
  void analyse(AnalysisShell& s, FACE* face, int mode, bool normals = true) {
    s.status = getFaceAnalysisPolygons(face, mode, normals, nullptr, nullptr, s.vertexCount, s.positions, s.listSize,
                                       s.list, s.vertexData, s.edgeData, s.reserved, 0, &db_);
  }
  BODY* sphereOf(double radius) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_sphere(radius, b).ok());
    return keep(b);
  }
  // Packs the expected colour through the same class as the code under test, so two colours
  // compare as one integer.
  static uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) { return OvCmEntityColor(r, g, b).color(); }
  OvDbDatabase db_;
};

TEST_F(SurfaceAnalysis, TheLimitsGiveBlueRedAndGreen) {
  EXPECT_EQ(analysisColour(-1, -1, 1).color(), rgb(0, 0, 255));
  EXPECT_EQ(analysisColour(0, -1, 1).color(), rgb(255, 0, 0));
  EXPECT_EQ(analysisColour(1, -1, 1).color(), rgb(0, 255, 0));
  EXPECT_EQ(analysisColour(-2, -1, 1).color(), rgb(0, 0, 255));
  EXPECT_EQ(analysisColour(2, -1, 1).color(), rgb(0, 255, 0));
  // With limits -1 and 1 the middle is 0, which is red. The value 0.5 lies halfway from there to
  // green, so red and green are both 127.5, expected as 127 because the fraction is cut off.
  EXPECT_EQ(analysisColour(0.5, -1, 1).color(), rgb(127, 127, 0));
}

TEST_F(SurfaceAnalysis, ASphereOfRadiusTwoMeasuresItsCurvatures) {
  BODY* b = sphereOf(2);
  ASSERT_TRUE(sbtest::facetForTest(b, 0.05).ok());
  FACE* face = firstFace(b);
  // Radius 2 gives principal curvatures of size 0.5. Type 3 expects their product, 0.5 * 0.5 =
  // 0.25; types 5 and 6 expect the reciprocal, 1 / 0.5 = 2.
  struct Case {
    int type;
    double value;
  } cases[] = {{3, 0.25}, {5, 2.0}, {6, 2.0}};
  for (const Case& c : cases) {
    modelerSurfaceAnalysisResetCurvCalculation();
    // Limits one below and one above the expected value put it exactly in the middle, where the
    // colour is red.
    setReal(u"VSACURVATURELOW", c.value - 1);
    setReal(u"VSACURVATUREHIGH", c.value + 1);
    AnalysisShell s;
    analyse(s, face, c.type | 0x2000);
    ASSERT_EQ(s.status, Vorn::eOK);
    ASSERT_NE(s.vertexData, nullptr);
    ASSERT_NE(s.vertexData->trueColors(), nullptr);
    double lo = 0, hi = 0, mean = 0, sq = 0;
    modelerSurfaceAnalysisGetMaxMinCurvature(lo, hi);
    modelerSurfaceAnalysisGetStandardDeviation(sq, mean);
    // The two pole nodes have no curvature (k1 = k2 = 0); every other node
    // measures the value and is coloured red, the middle of the limits.
    if (c.type == 3) { EXPECT_NEAR(hi, c.value, 1e-6); }
    int red = 0;
    for (int i = 0; i < s.vertexCount; ++i) {
      const uint32_t v = s.vertexData->trueColors()[i].color();
      // Slightly impure red is accepted. The limits are 1 away from the middle, so a channel
      // changes by 255 per unit and a margin of 5 allows the measured value to be off by about
      // 0.02.
      red += ((v >> 16) & 0xFF) >= 250 && ((v >> 8) & 0xFF) <= 5 && (v & 0xFF) <= 5;
    }
    EXPECT_GE(red, s.vertexCount - 2) << c.type;
  }
  double k1 = 0, k2 = 0;
  OvGeVector3d d1, d2;
  ASSERT_EQ(getFacePrincipalCurvatures(face, 1.0, 0.3, k1, k2, d1, d2), Vorn::eOK);
  // The sign depends on which way the normal points, so only the size 1 / 2 is checked. The
  // parameters (1.0, 0.3) keep clear of the poles.
  EXPECT_NEAR(std::fabs(k1), 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(k2), 0.5, 1e-9);
}

TEST_F(SurfaceAnalysis, WallsHaveDraftAngleZeroAndTheTopNinetyInWorldAndRotatedUcs) {
  setReal(u"VSADRAFTANGLELOW", -90);
  setReal(u"VSADRAFTANGLEHIGH", 90);
  // The unrotated round must come first, because nothing sets the coordinate system back. The axes
  // of the second round give z = (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
  for (bool rotated : {false, true}) {
    BODY* b = box(1, 1, 1);
    if (rotated) {
      // z of the coordinate system along world x: the face facing +x is the top.
      ASSERT_EQ(db_.setUcs(OvGeVector3d(0, 1, 0), OvGeVector3d(0, 0, 1)), Vorn::eOK);
    }
    ASSERT_TRUE(sbtest::facetForTest(b).ok());
    Darray faces;
    getAllFaces(b, faces, 0);
    for (int i = 0; i < faces.count(); ++i) {
      // Reset for each face, so that the mean read below is the angle of this face alone.
      modelerSurfaceAnalysisResetCurvCalculation();
      AnalysisShell s;
      analyse(s, static_cast<FACE*>(faces[i]), 2 | 0x2000);
      ASSERT_EQ(s.status, Vorn::eOK);
      const OvGeVector3d n = s.vertexData->normals()[0];
      const OvGeVector3d up = rotated ? OvGeVector3d(1, 0, 0) : OvGeVector3d(0, 0, 1);
      // The normals of a box run along the axes, so the dot product is 1, 0 or -1 and the
      // thresholds of 0.5 only absorb rounding. The face opposite the top expects -90.
      const double expected = n.dotProduct(up) > 0.5 ? 90 : n.dotProduct(up) < -0.5 ? -90 : 0;
      double lo = 0, hi = 0, mean = 0, sq = 0;
      modelerSurfaceAnalysisGetMaxMinCurvature(lo, hi);
      modelerSurfaceAnalysisGetStandardDeviation(sq, mean);
      EXPECT_NEAR(mean, expected, 1e-6) << "face " << i << (rotated ? " rotated" : "");
    }
  }
}

TEST_F(SurfaceAnalysis, StatisticsOfOneTwoAndThree) {
  double a = -1, b = -1;
  modelerSurfaceAnalysisGetStandardDeviation(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  // The NaN must be left out: added in, it would turn the mean into NaN. The expected mean of 2 is
  // (1 + 2 + 3) / 3.
  for (double v : {1.0, 2.0, 3.0, std::nan("")}) surfaceAnalysisGather(v, 0x2000 | 0x4000);
  modelerSurfaceAnalysisGetMaxMinCurvature(a, b);
  // The smallest value is 0 although 1 was the least gathered: the extremes start at 0 and only
  // move outwards.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 3);
  modelerSurfaceAnalysisGetStandardDeviation(a, b);
  // Each value is compared with the running mean that already includes it: 1 against 1 gives 0, 2
  // against 1.5 gives 0.25, 3 against 2 gives 1. The sum 1.25 is divided by the count; squares
  // about the final mean would give 2 / 3 instead.
  EXPECT_DOUBLE_EQ(a, 1.25 / 3);
  EXPECT_DOUBLE_EQ(b, 2);
  modelerSurfaceAnalysisResetCurvCalculation();
  modelerSurfaceAnalysisGetMaxMinCurvature(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

TEST_F(SurfaceAnalysis, OtherTypesColourRedAndWithoutNormalsThePlainShellComes) {
  BODY* b = sphereOf(1);
  ASSERT_TRUE(sbtest::facetForTest(b).ok());
  AnalysisShell s;
  analyse(s, firstFace(b), 7 | 0x2000);
  ASSERT_EQ(s.status, Vorn::eOK);
  for (int i = 0; i < s.vertexCount; ++i) EXPECT_EQ(s.vertexData->trueColors()[i].color(), rgb(255, 0, 0));
  double mean = -1, sq = -1;
  modelerSurfaceAnalysisGetStandardDeviation(sq, mean);
  // The starting value of -1 shows that the zero was written: type 7 colours the nodes but gathers
  // no statistics.
  EXPECT_EQ(mean, 0);
  AnalysisShell plain;
  analyse(plain, firstFace(b), 3, false);
  ASSERT_EQ(plain.status, Vorn::eOK);
  EXPECT_GT(plain.vertexCount, 0);
  EXPECT_EQ(plain.vertexData, nullptr);
  AnalysisShell none;
  analyse(none, nullptr, 3);
  // A null face counts as success with nothing produced, unlike the face queries below, which
  // return an error for it.
  EXPECT_EQ(none.status, Vorn::eOK);
  EXPECT_EQ(none.positions, nullptr);
}

TEST_F(SurfaceAnalysis, FaceQueriesGiveTheSurfacesWholeRangesAndPlanesNoCurvature) {
  double ul = 0, uh = 0, vl = 0, vh = 0;
  ASSERT_EQ(getFaceParamRanges(firstFace(sphereOf(1)), ul, uh, vl, vh), Vorn::eOK);
  EXPECT_NEAR(ul, 0, 1e-12);
  EXPECT_NEAR(uh, 2 * M_PI, 1e-12);
  EXPECT_NEAR(vl, -M_PI / 2, 1e-12);
  EXPECT_NEAR(vh, M_PI / 2, 1e-12);
  double k1 = 1, k2 = 1;
  OvGeVector3d d1, d2;
  ASSERT_EQ(getFacePrincipalCurvatures(firstFace(box()), 0.2, 0.3, k1, k2, d1, d2), Vorn::eOK);
  EXPECT_EQ(k1, 0);
  EXPECT_EQ(k2, 0);
  k1 = k2 = 1;
  EXPECT_EQ(getFacePrincipalCurvatures(nullptr, 0, 0, k1, k2, d1, d2), Vorn::eGeneralModelingFailure);
  // Even the failed call writes its outputs: k1 was set to 1 just before and comes back as 0.
  EXPECT_EQ(k1, 0);
  EXPECT_EQ(getFaceParamRanges(nullptr, ul, uh, vl, vh), Vorn::eGeneralModelingFailure);
}

TEST_F(SurfaceAnalysis, IsolineExportsReplaceTheArrayOnlyOnSuccess) {
  FACE* face = firstFace(sphereOf(1));
  OvArray<void*> curves;
  // An entry put in beforehand tells replacing from appending: after the first query the length is
  // 1, not 2.
  curves.append(nullptr);
  ASSERT_EQ(modelerSurfaceGetIsolineAtU(face, 1.0, curves), Vorn::eOK);  // a meridian
  ASSERT_EQ(curves.length(), 1);
  api_del_entity(static_cast<ENTITY*>(curves[0]));
  ASSERT_EQ(modelerSurfaceGetIsolineAtV(face, 0.5, curves), Vorn::eOK);  // a parallel
  ASSERT_EQ(curves.length(), 1);
  api_del_entity(static_cast<ENTITY*>(curves[0]));
  // On the unit sphere v ends at pi / 2, about 1.57, so 7.0 misses the face. That is a success,
  // and it empties the array.
  ASSERT_EQ(modelerSurfaceGetIsolineAtV(face, 7.0, curves), Vorn::eOK) << "outside the face: nothing";
  EXPECT_EQ(curves.length(), 0);
  ASSERT_EQ(modelerSurfaceGetUVIsolines(face, 4, 3, curves), Vorn::eOK);
  EXPECT_EQ(curves.length(), 7);
  // The caller owns the curves and deletes them. The array keeps its seven stale pointers, so the
  // checks after this may count them but must not follow them.
  for (void* c : curves) api_del_entity(static_cast<ENTITY*>(c));
  EXPECT_EQ(modelerSurfaceGetUVIsolines(nullptr, 4, 3, curves), Vorn::eInvalidInput);
  EXPECT_EQ(curves.length(), 7);
  standin::kernel::test::fail_next_call("api_face_nu_nv_isolines", 1);
  EXPECT_EQ(modelerSurfaceGetUVIsolines(face, 4, 3, curves), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(curves.length(), 7);
}

}  // namespace
