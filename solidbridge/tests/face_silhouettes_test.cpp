// Face silhouettes for a viewport's camera: the outlines of a cylinder's
// side face in parallel and perspective views, a planar face's none, and the
// refusals before the kernel is asked.
#include <algorithm>
#include <cmath>

#include "host/gecurve3d.h"
#include "host/geinterval.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "solidbridge/hiddenline_silhouettes.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

// A viewport whose eye and model spaces coincide: both transforms are default matrices, so a test
// places the camera directly in model coordinates. Only the location, the target and the kind of
// view vary between tests; the up vector is fixed along z.
class Camera : public OvGiViewport {
 public:
  OvGeMatrix3d getModelToEyeTransform() const override { return OvGeMatrix3d(); }
  OvGeMatrix3d getEyeToModelTransform() const override { return OvGeMatrix3d(); }
  OvGePoint3d getCameraLocation() const override { return location; }
  OvGePoint3d getCameraTarget() const override { return target; }
  OvGeVector3d getCameraUpVector() const override { return OvGeVector3d(0, 0, 1); }
  bool isPerspective() const override { return perspective; }
  uint32_t viewportId() const override { return 1; }
  OvGePoint3d location, target;
  bool perspective = false;
};

class FaceSilhouettes : public KernelBodiesTest {
 protected:
  // Curves that a test leaves in the array belong to the test, so they are deleted here before the
  // base class clears up. A test that deletes them itself must also empty the array, or they would
  // be deleted twice.
  void TearDown() override {
    for (OvGeCurve3d* c : curves) delete c;
    KernelBodiesTest::TearDown();
  }
  // Finds the side as the first face that does not lie on a plane, looking in the first shell of
  // the first lump only. Gives null when all faces there are planar.
  FACE* sideOf(BODY* b) {
    for (FACE* f = b->lump()->shell()->first_face(); f; f = f->next_face())
      if (!is_PLANE(f->geometry())) return f;
    return nullptr;
  }
  // Takes the first face without checking its surface, so it suits only a body whose faces are all
  // planar, such as the box.
  FACE* planarOf(BODY* b) { return b->lump()->shell()->first_face(); }
  OvArray<OvGeCurve3d*> curves;
};

TEST_F(FaceSilhouettes, CylinderSideGivesTwoLinesOfItsHeightAtTheTangentPoints) {
  BODY* c = cylinder();  // radius 1, height 2, about the z axis
  struct Case {
    const char* what;
    bool perspective;
    // From distance d on the x axis, the lines of sight touch the unit circle at the angle whose
    // cosine is 1/d. For d = 4 that puts the lines at x = 0.25 and y = ±0.968, for d = 2 at x =
    // 0.5 and y = ±0.866. In a parallel view they stand at 90 degrees, at x = 0, whatever the
    // distance.
    double distance, angle;  // where the lines stand seen from the camera on the x axis
  } cases[] = {
      {"parallel", false, 10, std::acos(0.0)},
      {"perspective from 4", true, 4, std::acos(1 / 4.0)},
      {"perspective from 2", true, 2, std::acos(1 / 2.0)},
  };
  for (const Case& k : cases) {
    Camera camera;
    camera.location = OvGePoint3d(k.distance, 0, 0);
    camera.perspective = k.perspective;
    ASSERT_EQ(modelerEvaluateFaceSilhouettes(sideOf(c), nullptr, &camera, curves), Vorn::eOK) << k.what;
    ASSERT_EQ(curves.length(), 2) << k.what;
    for (const OvGeCurve3d* line : curves) {
      OvGeInterval range;
      OvGePoint3d a, b;
      line->getInterval(range, a, b);
      EXPECT_NEAR(std::fabs(a.z - b.z), 2, 1e-6) << k.what;
      EXPECT_NEAR(a.x, b.x, 1e-9) << k.what;
      EXPECT_NEAR(a.x, std::cos(k.angle), 1e-6) << k.what;
      // The sign of y is dropped because the order of the two lines is not part of the check.
      EXPECT_NEAR(std::fabs(a.y), std::sin(k.angle), 1e-6) << k.what;
    }
    for (OvGeCurve3d* l : curves) delete l;
    // Setting the length to zero forgets the deleted pointers, so neither the next case nor
    // TearDown meets them again.
    curves.setLogicalLength(0);
  }
}

TEST_F(FaceSilhouettes, PlacementMovesTheSilhouettes) {
  Camera camera;
  camera.location = OvGePoint3d(10, 3, 0);
  camera.target = OvGePoint3d(0, 3, 0);
  // The camera and its target are shifted by the same 3 along y as the face, so the lines must
  // stand at y = 2 and y = 4. Lines left unplaced would be at -1 and 1 and fail.
  const OvGeMatrix3d up3 = OvGeMatrix3d::translation(OvGeVector3d(0, 3, 0));
  ASSERT_EQ(modelerEvaluateFaceSilhouettes(sideOf(cylinder()), &up3, &camera, curves), Vorn::eOK);
  ASSERT_EQ(curves.length(), 2);
  for (const OvGeCurve3d* line : curves) {
    OvGeInterval range;
    OvGePoint3d a, b;
    line->getInterval(range, a, b);
    EXPECT_NEAR(std::fabs(a.y - 3), 1, 1e-6);
  }
}

TEST_F(FaceSilhouettes, RefusalsAndFacesWithoutSilhouettes) {
  Camera camera;
  camera.location = OvGePoint3d(0, 0, 10);
  OvGeMatrix3d stretched;
  // Doubles x alone and leaves y and z as they were, which makes the scaling non-uniform.
  stretched.entry[0][0] = 2;
  OvGeCurve3d* kept = nullptr;  // what the array held is dropped, not deleted
  struct Case {
    const char* what;
    FACE* face;
    const OvGeMatrix3d* placement;
    OvGiViewport* viewport;
    Vorn::ErrorStatus want;
    // Tells a face that the kernel examined and found without silhouettes from input turned down
    // beforehand: both leave an empty array, but only the first records a call of
    // api_silhouette_edges.
    bool kernelAsked;
  } cases[] = {
      {"a planar face", planarOf(box()), nullptr, &camera, Vorn::eOK, true},
      {"no face", nullptr, nullptr, &camera, Vorn::eNullPtr, false},
      {"no viewport", sideOf(cylinder()), nullptr, nullptr, Vorn::eNullPtr, false},
      {"a non-uniform placement", sideOf(cylinder()), &stretched, &camera, Vorn::eCannotScaleNonUniformly, false},
  };
  for (const Case& k : cases) {
    // The array starts with one entry, so a length of zero afterwards shows that it was emptied,
    // on refusal as well as on success.
    curves.append(kept);
    record_calls(true);
    EXPECT_EQ(modelerEvaluateFaceSilhouettes(k.face, k.placement, k.viewport, curves), k.want) << k.what;
    const auto calls = recorded_calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_silhouette_edges") > 0, k.kernelAsked) << k.what;
    record_calls(false);
    EXPECT_EQ(curves.length(), 0) << k.what;
  }
}

TEST_F(FaceSilhouettes, AKernelFailureIsAModelingFailure) {
  Camera camera;
  camera.location = OvGePoint3d(10, 0, 0);
  // The kernel's own error code does not reach the caller, who gets the general modeling failure
  // instead.
  standin::kernel::test::fail_next_call("api_silhouette_edges", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerEvaluateFaceSilhouettes(sideOf(cylinder()), nullptr, &camera, curves),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(curves.length(), 0);
}

}  // namespace
