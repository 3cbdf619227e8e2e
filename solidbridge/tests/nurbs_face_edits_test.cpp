// NURBS face edits: the face's surface replaced (with one limited retry),
// knot insertion, rebuild and point editing, each giving a new one-face
// body and leaving the face as it was.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kernel/construct.h"
#include "kernel/spline_surface_makers.h"
#include "kernel_bodies.h"
#include "solidbridge/modlSurface.h"

namespace {
using standin::kernel::test::fail_next_call;

// The reference is to the face's own surface, not a copy, so it must not be used after the face is
// gone.
const surface& surfaceOf(FACE* face) { return face->geometry()->equation(); }

// The largest distance between the two faces' surfaces on a 10 x 10 grid
// over [0, 1]^2.
double gridDistance(FACE* a, FACE* b) {
  // Dividing by 9 puts the first and last samples exactly on 0 and 1, so the edges are compared
  // too. Both surfaces are evaluated at the same parameters, so a surface of the same shape but
  // with another parametrisation would also show a distance.
  double worst = 0;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const par_pos uv(i / 9.0, j / 9.0);
      worst = std::max(worst, (surfaceOf(a).eval_position(uv) - surfaceOf(b).eval_position(uv)).len());
    }
  return worst;
}

OvGeKnotVector knots(std::initializer_list<double> values) {
  OvGeKnotVector k;
  for (double v : values) k.append(v);
  return k;
}

int countOf(const std::vector<std::string>& calls, const std::string& name) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

class NurbsFaceEdits : public KernelBodiesTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, before the patch is built.
    KernelBodiesTest::SetUp();
    // The patch is cubic with one interior knot at 0.5 in u, which gives it 5 control points in u
    // and 4 in v.
    face_ = firstFace(splinePatch({0.5}));
    knotsBefore_ = bs3_surface_const_xs(faceSplineSurface(face_)).num_knots_u();
  }
  // The edit's new body: one face, the caller's.
  FACE* made(BODY* body) {
    // A fatal assertion cannot be used in a function that returns a value, so a missing body is
    // recorded as a failure and null is returned.
    EXPECT_NE(body, nullptr);
    if (!body) return nullptr;
    keep(body);
    return firstFace(body);
  }
  // The knot count and the degree in u stand in for the whole surface: a knot inserted in u would
  // change the first, a rebuild to degree 4 the second.
  void expectFaceUnchanged() {
    EXPECT_EQ(bs3_surface_const_xs(faceSplineSurface(face_)).num_knots_u(), knotsBefore_);
    EXPECT_EQ(bs3_surface_degree_u(faceSplineSurface(face_)), 3);
  }
  FACE* face_ = nullptr;
  int knotsBefore_ = 0;
};

TEST_F(NurbsFaceEdits, KnotInsertionKeepsEveryPointOfTheFace) {
  struct Case {
    bool inU;
    double t;
    int multiplicity;
  };
  // Each inserted knot adds one control point in its direction per multiplicity: 0.25 once in u
  // takes 5 to 6, and 0.6 twice in v takes 4 to 6.
  for (Case c : {Case{true, 0.25, 1}, Case{false, 0.6, 2}}) {
    BODY* body = nullptr;
    const Vorn::ErrorStatus status = c.inU ? modelerNurbsSurfaceInsertKnotAtU(face_, c.t, c.multiplicity, body)
                                           : modelerNurbsSurfaceInsertKnotAtV(face_, c.t, c.multiplicity, body);
    ASSERT_EQ(status, Vorn::eOK);
    FACE* result = made(body);
    const bs3_surface data = faceSplineSurface(result);
    EXPECT_EQ(c.inU ? bs3_surface_ncu(data) : bs3_surface_ncv(data), (c.inU ? 5 : 4) + c.multiplicity);
    EXPECT_LT(gridDistance(face_, result), 1e-9);
    expectFaceUnchanged();
  }
}

TEST_F(NurbsFaceEdits, RefiningRebuildKeepsEveryPointAndARefusedOneIsSilent) {
  BODY* body = nullptr;
  // The new u basis contains the old one, so the rebuild can be exact. A single knot at 0.5 in
  // degree 3 leaves two continuous derivatives, and degree 4 needs that knot twice to allow the
  // same. The knot at 0.8 only adds freedom. The 13 knots give 13 - 4 - 1 = 8 control points in u.
  ASSERT_EQ(modelerNurbsSurfaceRebuild(face_, 4, 3, knots({0, 0, 0, 0, 0, 0.5, 0.5, 0.8, 1, 1, 1, 1, 1}),
                                       knots({0, 0, 0, 0, 1, 1, 1, 1}), body),
            Vorn::eOK);
  FACE* result = made(body);
  EXPECT_EQ(bs3_surface_degree_u(faceSplineSurface(result)), 4);
  EXPECT_LT(gridDistance(face_, result), 1e-9);

  modelerSetErrFunc(nullptr);  // the default printer: a report would print
  BODY* refused = nullptr;
  // The u knots fall from 1 to 0.5, and six of them are too few for a cubic, which needs at least
  // eight.
  EXPECT_EQ(modelerNurbsSurfaceRebuild(face_, 3, 3, knots({0, 0, 1, 0.5, 1, 1}), knots({0, 0, 0, 0, 1, 1, 1, 1}),
                                       refused),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(refused, nullptr);
  EXPECT_TRUE(sbtest::record().printed.empty());
  expectFaceUnchanged();
}

TEST_F(NurbsFaceEdits, EditPointMovesTheFaceThroughThePointAndClampsSilently) {
  struct Case {
    double u, v;        // as given
    double atU, atV;    // where the point lands
  };
  // Each parameter is clamped to [0, 1] on its own: 1.5 lands on 1.0 while 0.3 beside it stays,
  // and (-2, 7) lands on the corner (0, 1).
  for (Case c : {Case{0.4, 0.6, 0.4, 0.6}, Case{1.5, 0.3, 1.0, 0.3}, Case{-2.0, 7.0, 0.0, 1.0}}) {
    const OvGePoint3d target(0.5, 0.5, 1.25);
    BODY* body = nullptr;
    ASSERT_EQ(modelerNurbsSurfaceEditPoint(face_, c.u, c.v, target, nullptr, nullptr, body), Vorn::eOK) << c.u;
    const position p = surfaceOf(made(body)).eval_position(par_pos(c.atU, c.atV));
    EXPECT_LT((p - position(0.5, 0.5, 1.25)).len(), 1e-9) << c.u << "," << c.v;
    expectFaceUnchanged();
  }
}

TEST_F(NurbsFaceEdits, EditPointWithOnlyAVDerivativeKeepsTheOwnUDerivative) {
  const par_pos uv(0.3, 0.7);
  position before;
  vector own[2];
  // The derivatives are taken from the untouched face first; element 0 is the one in u, element 1
  // the one in v.
  surfaceOf(face_).eval(uv, before, own);
  const OvGeVector3d dv(0.2, 1.4, -0.5);
  BODY* body = nullptr;
  // Null for the u derivative means that the face's present one is kept, not that it is left free
  // to change as the point moves.
  ASSERT_EQ(modelerNurbsSurfaceEditPoint(face_, uv.u, uv.v, OvGePoint3d(0.3, 0.7, 0.6), nullptr, &dv, body),
            Vorn::eOK);
  position p;
  vector got[2];
  surfaceOf(made(body)).eval(uv, p, got);
  EXPECT_LT((p - position(0.3, 0.7, 0.6)).len(), 1e-9);
  EXPECT_LT((got[0] - own[0]).len(), 1e-9);
  EXPECT_LT((got[1] - vector(0.2, 1.4, -0.5)).len(), 1e-9);
}

// Adds nothing to the fixture; it only groups the tests of surface replacement under a name of
// their own.
class SurfaceReplacement : public NurbsFaceEdits {};

TEST_F(SurfaceReplacement, RefusedFirstTryIsRetriedLimitedToThePresentRange) {
  // A surface over u in [-1, 2] holding the face's parameter box.
  std::vector<double> poles;
  // The poles are spaced evenly over the ranges, so x equals u and y equals v on the surface: i =
  // 0 to 3 gives x = -1, 0, 1, 2 over u in [-1, 2]. The z term bends it out of the plane.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) poles.insert(poles.end(), {i - 1.0, j / 3.0, 0.05 * i * j});
  const double ku[8] = {-1, -1, -1, -1, 2, 2, 2, 2}, kv[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  std::unique_ptr<surface> wide(standin::kernel::test::make_bspline_surface(3, 3, 4, 4, poles.data(), ku, kv));
  modelerSetErrFunc(nullptr);
  {
    BODY* body = nullptr;
    // Each replacement gets its own copy, so the second starts from the full range whatever the
    // first did with its surface.
    auto first = std::unique_ptr<surface>(wide->make_copy());
    ASSERT_EQ(replaceFaceSurface(face_, *first, body), Vorn::eOK);
    EXPECT_DOUBLE_EQ(surfaceOf(made(body)).param_range_u().start_pt(), -1.0) << "no retry, no limit";
  }
  // Only the next call fails, so the first try is refused and the retry goes through. The result
  // then covers u in [0, 1], the face's present range, instead of [-1, 2], and the refusal that
  // was recovered from prints nothing.
  fail_next_call("QVR_CONSTRUCT::modify_face_to_surface", 5);
  BODY* body = nullptr;
  auto second = std::unique_ptr<surface>(wide->make_copy());
  ASSERT_EQ(replaceFaceSurface(face_, *second, body), Vorn::eOK);
  const interval u = surfaceOf(made(body)).param_range_u();
  EXPECT_DOUBLE_EQ(u.start_pt(), 0.0);
  EXPECT_DOUBLE_EQ(u.end_pt(), 1.0);
  EXPECT_TRUE(sbtest::record().printed.empty());
}

TEST_F(SurfaceReplacement, TwoRefusalsPrintOnceAndGiveNoBody) {
  // Half the face's u range: the boundary leaves it, limited or not.
  auto half = std::unique_ptr<surface>(surfaceOf(face_).make_copy());
  half->limit(par_box(interval(0.0, 0.5), interval()));
  modelerSetErrFunc(sbtest::reportError);
  // The address is only compared and never followed. A non-null start value shows that a failure
  // does not write to the output, not even null.
  BODY* body = reinterpret_cast<BODY*>(&knotsBefore_);  // must stay as it is
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(replaceFaceSurface(face_, *half, body), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(body, reinterpret_cast<BODY*>(&knotsBefore_));
  // Two calls are the first try and the one retry; there is no third.
  EXPECT_EQ(countOf(standin::kernel::test::recorded_calls(), "QVR_CONSTRUCT::modify_face_to_surface"), 2);
  ASSERT_EQ(sbtest::record().reported.size(), 1u) << "one report after the second refusal";
  const sbtest::Reported& r = sbtest::record().reported[0];
  EXPECT_EQ(r.context, u"Cannot modify face to surface.\n");
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(r.file, u"modlSurface.cpp");
  modelerSetErrFunc(nullptr);
  expectFaceUnchanged();
}

TEST_F(SurfaceReplacement, PeriodicDirectionIsNeverLimited) {
  FACE* ring = firstFace(splineRing());
  auto copy = std::unique_ptr<spline>(make_spline(bs3_surface_copy(faceSplineSurface(ring))));
  // The refusal forces the retry. Limiting u would cut the ring open, so the result must still be
  // periodic and have all 10 control points in u.
  fail_next_call("QVR_CONSTRUCT::modify_face_to_surface", 5);
  BODY* body = nullptr;
  ASSERT_EQ(replaceFaceSurface(ring, *copy, body), Vorn::eOK);
  const bs3_surface data = faceSplineSurface(made(body));
  EXPECT_EQ(bs3_surface_periodic_u(data), 1);
  EXPECT_EQ(bs3_surface_ncu(data), 10);
}

TEST_F(SurfaceReplacement, BodyOfOtherThanOneFaceIsDeleted) {
  // Makes the next replacement return a body with one face too many, reached here through a knot
  // insertion.
  standin::kernel::test::add_face_to_next_face_to_surface();
  standin::kernel::test::record_calls(true);
  BODY* body = nullptr;
  EXPECT_EQ(modelerNurbsSurfaceInsertKnotAtU(face_, 0.25, 1, body), modlSurface::kNotOneFace);
  EXPECT_EQ(body, nullptr);
  const std::vector<std::string> calls = standin::kernel::test::recorded_calls();
  // The deletion is looked for from the replacement onwards, so one made earlier would not count.
  const auto made = std::find(calls.begin(), calls.end(), "QVR_CONSTRUCT::modify_face_to_surface");
  ASSERT_NE(made, calls.end());
  EXPECT_NE(std::find(made, calls.end(), "api_del_entity"), calls.end()) << "the extra body is deleted";
  expectFaceUnchanged();
}

TEST_F(SurfaceReplacement, BadFacesGiveInvalidInput) {
  BODY* body = nullptr;
  FACE* plane = faceFacing(box(), vector(0, 0, 1));
  // The cast gives both elements of the list the same type, without which the loop would not
  // compile. The planar face is a real face but has no spline data to edit.
  for (FACE* face : {static_cast<FACE*>(nullptr), plane}) {
    EXPECT_EQ(modelerNurbsSurfaceInsertKnotAtU(face, 0.5, 1, body), Vorn::eInvalidInput);
    EXPECT_EQ(modelerNurbsSurfaceInsertKnotAtV(face, 0.5, 1, body), Vorn::eInvalidInput);
    // These knots suit a cubic in both directions, so the refusal can only come from the face.
    EXPECT_EQ(modelerNurbsSurfaceRebuild(face, 3, 3, knots({0, 0, 0, 0, 1, 1, 1, 1}), knots({0, 0, 0, 0, 1, 1, 1, 1}),
                                         body),
              Vorn::eInvalidInput);
    EXPECT_EQ(modelerNurbsSurfaceEditPoint(face, 0.5, 0.5, OvGePoint3d(), nullptr, nullptr, body),
              Vorn::eInvalidInput);
  }
  auto s = std::unique_ptr<surface>(surfaceOf(face_).make_copy());
  EXPECT_EQ(replaceFaceSurface(nullptr, *s, body), Vorn::eInvalidInput);
  EXPECT_EQ(body, nullptr);
}
}  // namespace
