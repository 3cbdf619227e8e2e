// Local operations on faces and bodies against closed forms on boxes and
// spheres; the options they run with; bad input.
#include <cmath>
#include <functional>
#include <string>

#include "kernel/local_ops.h"
#include "solidbridge/modllocalops.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// Checks face and body operations by comparing the resulting volumes with formulas worked out by
// hand for a 2 x 3 x 4 block and a sphere. The fixture finds faces by outward normal and position,
// so the tests don't depend on face order. The first two tests use operations that succeed. The
// last one runs calls that must fail and compares the kernel's option pushes, pops and values
// around each of them.
constexpr double kPi = 3.14159265358979323846;
// Block extents along x, y and z. The block is centred on the origin, so its top lies at z = c / 2
// = 2.
constexpr double a = 2, b = 3, c = 4;

class LocalOps : public StartedModelerTest {
 protected:
  // The face of the body whose outward normal is the direction and whose
  // plane lies at offset along it (any offset when NAN).
  static FACE* planarFace(BODY* body, const vector& direction, double offset = NAN) {
    for (FACE* f = firstFace(body); f; f = f->next_face()) {
      SURFACE* g = f->geometry();
      if (!g || !is_PLANE(g)) continue;
      vector n = static_cast<PLANE*>(g)->normal();
      // A reversed face has its outward side opposite to the plane's own normal.
      if (f->sense() == REVERSED) n = -n;
      if ((n - direction).len() > 1e-9) continue;
      // Distance from the origin measured along the outward normal, so the block's bottom face at
      // z = -2 with normal (0, 0, -1) has offset +2, not -2.
      double at = (static_cast<PLANE*>(g)->root_point() - position(0, 0, 0)) % n;
      // NAN needs its own test because comparing with it is false for every face.
      if (std::isnan(offset) || std::fabs(at - offset) < 1e-9) return f;
    }
    return nullptr;
  }
  BODY* block() { return box(a, b, c); }
  FACE* top(BODY* body) { return planarFace(body, vector(0, 0, 1), c / 2); }
  static OvGeMatrix3d rotationAbout(double angle, const OvGeVector3d& axis, const OvGePoint3d& at) {
    return OvGeMatrix3d::rotation(angle, axis, at);
  }
};

TEST_F(LocalOps, BoxOperationsMatchClosedForms) {
  const double d = 0.5, t = 0.2, theta = 0.1;
  struct Case {
    const char* name;
    std::function<Vorn::ErrorStatus(BODY*)> run;
    // For the offset body this is 24 for the block, 26 for the slabs on its faces, about 7.07 for
    // the quarter cylinders along the edges and 0.52 for the corner sphere: about 57.59.
    double volume;
  } cases[] = {
      {"top moved along its normal",
       [&](BODY* body) {
         FACE* f[] = {top(body)};
         return modelerTransformFaces(1, f, OvGeMatrix3d::translation(OvGeVector3d(0, 0, d)));
       },
       a * b * (c + d)},
      {"top offset",
       [&](BODY* body) {
         FACE* f[] = {top(body)};
         return modelerOffsetFaces(1, f, d);
       },
       a * b * (c + d)},
      {"top tilted about its edge",
       [&](BODY* body) {
         FACE* f[] = {top(body)};
         // The axis is the top edge at y = -1.5, so the opposite edge rises by b * tan(theta) and
         // the added wedge is 9 * tan(0.1), about 0.90.
         return modelerTransformFaces(1, f, rotationAbout(theta, OvGeVector3d(1, 0, 0), OvGePoint3d(0, -b / 2, c / 2)));
       },
       a * b * c + a * b * b * std::tan(theta) / 2},
      {"hollowed with the top open",
       [&](BODY* body) {
         FACE* f[] = {top(body)};
         // All the thickness goes inward. The cavity is 1.6 x 2.6 x 3.8, with t taken off z only
         // once because the top is open, which leaves 24 - 15.808 = 8.192.
         return modelerHollowBody(body, 1, f, t, 0);
       },
       a * b * c - (a - 2 * t) * (b - 2 * t) * (c - t)},
      {"offset body", [&](BODY* body) { return modelerOffsetBody(body, d); },
       a * b * c + 2 * d * (a * b + b * c + c * a) + kPi * d * d * (a + b + c) + 4.0 / 3 * kPi * d * d * d},
      {"side tapered about its bottom edge",
       [&](BODY* body) {
         FACE* f[] = {planarFace(body, vector(1, 0, 0))};
         // The face pivots where it meets the plane z = -2 and leans inward above it, losing a
         // wedge of about 2.41. The draft direction has length 2, so the result must not depend on
         // its length.
         return modelerTaperFaces(1, f, OvGePoint3d(0, 0, -c / 2), OvGeVector3d(0, 0, 2), theta);
       },
       a * b * c - 0.5 * b * c * c * std::tan(theta)},
  };
  for (const Case& k : cases) {
    BODY* body = block();
    // Looked up before the run, since afterwards the top may no longer lie at c / 2.
    FACE* topFace = top(body);
    ASSERT_EQ(k.run(body), Vorn::eOK) << k.name;
    EXPECT_NEAR(sbtest::volume(body), k.volume, 1e-6) << k.name;
    // Selects cases by name prefix, so renaming a case can drop this check.
    if (std::string(k.name).rfind("top", 0) == 0) {
      // The moved face keeps its entity.
      ENTITY_LIST faces;
      api_get_faces(body, faces);
      EXPECT_GE(faces.lookup(topFace), 0) << k.name;
    }
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(LocalOps, ABlindHoleIsRemovedAndASphereOffset) {
  BODY* body = block();
  BODY* drill = nullptr;
  ASSERT_TRUE(api_make_frustum(3, 0.3, 0.3, 0.3, drill).ok());
  // The drill of height 3 now spans z = 0.5 to 3.5, leaving a hole 1.5 deep.
  ASSERT_TRUE(api_apply_transf(drill, Yvk::translate_transf(vector(0, 0, c / 2))).ok());
  ASSERT_TRUE(api_subtract(drill, body).ok());
  // The hole takes about 0.42, so this proves the cut happened before its removal is tested.
  ASSERT_LT(sbtest::volume(body), a * b * c - 0.1);
  // The floor faces +z like the top does; only its offset of 0.5 tells them apart.
  FACE* hole[] = {curvedFace(body), planarFace(body, vector(0, 0, 1), c / 2 - 1.5)};
  ASSERT_TRUE(hole[0] && hole[1]);
  ASSERT_EQ(modelerRemoveFacesFromBody(2, hole), Vorn::eOK);
  EXPECT_NEAR(sbtest::volume(body), a * b * c, 1e-6);
  EXPECT_EQ(standin::kernel::test::count_entities(body).faces, 6);

  BODY* ball = sphere();
  ASSERT_EQ(modelerOffsetBody(ball, 0.25), Vorn::eOK);
  EXPECT_NEAR(sbtest::volume(ball), 4.0 / 3 * kPi * std::pow(1.25, 3), 1e-6);
}

TEST_F(LocalOps, OptionsArePushedAndPoppedOnEveryReturn) {
  using standin::kernel::test::recorded_calls;
  const char* names[] = {"lop_ff_int", "lop_repair_self_int", "lop_check_invert", "rbi_remove_inv_face"};
  int before[4];
  for (int i = 0; i < 4; ++i) before[i] = find_option(names[i])->count();
  BODY* body = block();
  FACE* f[] = {top(body)};
  struct Case {
    const char* name;
    std::function<Vorn::ErrorStatus()> run;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"rotation about the top normal",
       [&] { return modelerTransformFaces(1, f, rotationAbout(0.3, OvGeVector3d(0, 0, 1), OvGePoint3d(0, 0, c / 2))); },
       Vorn::eGeneralModelingFailure},
      {"no faces", [&] { return modelerTransformFaces(0, f, OvGeMatrix3d::translation(OvGeVector3d(0, 0, 1))); },
       Vorn::eGeneralModelingFailure},
      {"null face array", [&] { return modelerOffsetFaces(2, nullptr, 1); }, Vorn::eInvalidInput},
      {"null open faces", [&] { return modelerHollowBody(body, 1, nullptr, 0.1, 0); }, Vorn::eInvalidInput},
      {"null body", [&] { return modelerOffsetBody(nullptr, 1); }, Vorn::eGeneralModelingFailure},
      {"non-uniform scaling",
       [&] {
         OvGeMatrix3d stretch;
         stretch(1, 1) = 2;
         return modelerTransformFaces(1, f, stretch);
       },
       Vorn::eGeneralModelingFailure},
      {"null face in the array",
       [&] {
         FACE* none[] = {nullptr};
         return modelerRemoveFacesFromBody(1, none);
       },
       Vorn::eGeneralModelingFailure},
  };
  for (const Case& k : cases) {
    // Restarted for each case, because the comparison below expects exactly one call's pushes.
    standin::kernel::test::record_calls(true);
    standin::kernel::test::record_option_changes(true);
    EXPECT_EQ(k.run(), k.status) << k.name;
    std::vector<std::string> pushes, pops;
    for (const std::string& call : recorded_calls()) {
      if (call.rfind("push ", 0) == 0) pushes.push_back(call);
      if (call.rfind("pop ", 0) == 0) pops.push_back(call);
    }
    // Order and values must match even for null input, so the options are pushed before a call can
    // return.
    EXPECT_EQ(pushes, (std::vector<std::string>{"push lop_ff_int 0", "push lop_repair_self_int 1",
                                                 "push lop_check_invert 0", "push rbi_remove_inv_face 1"}))
        << k.name;
    EXPECT_EQ(pops.size(), 4u) << k.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(find_option(names[i])->count(), before[i]) << k.name;
  }
  // All cases share this body, so a change by any one of them would show here.
  EXPECT_NEAR(sbtest::volume(body), a * b * c, 1e-9);  // nothing moved
}

}  // namespace
