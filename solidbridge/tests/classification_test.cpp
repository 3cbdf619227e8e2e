// Entity classification over one table of bodies, the region makers, the
// kernel's curve and surface codes, and the edge data of lines, arcs,
// ellipses and points.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host/geplane.h"
#include "host/gevector3d.h"
#include "kernel/surfaces.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modledgedata.h"
#include "solidbridge/modlwires.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Fixture for all tests of this file. The helpers build with the kernel API, expect success and
// register the owning body with keep(). Tests that call the API directly do the same with keep(),
// also for edges, whose owning body is passed.
class Classification : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // Sends the modeler's error reports to the test recorder, which the last test reads back
    // through sbtest::record().
    modelerSetErrFunc(sbtest::reportError);
  }
  BODY* square(double x = 0, double side = 1) {
    // The fifth point repeats the first because makeRegion wants a closed polyline. square(3)
    // covers x from 3 to 4 and lies in the same plane as square(0).
    double p[5][3] = {{x, 0, 0}, {x + side, 0, 0}, {x + side, side, 0}, {x, side, 0}, {x, 0, 0}};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, nullptr, region), Vorn::eOK);
    return keep(region);
  }
  // The major axis has length 1 along +X and ratio scales the minor one. It returns the edge and
  // not its body, so the predicates that take a body do not apply to the result.
  EDGE* ellipseEdge(double ratio, double end = 2 * kPi) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(1, 0, 0), ratio, 0, end, e).ok());
    keep(e->owning_body());
    return e;
  }
  // A closed planar spline in z = 0, the edge of a wire body.
  EDGE* closedSpline() {
    const position ctrl[] = {position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0),
                             position(0, 0, 0)};
    // Cubic with 5 control points, hence 5 + 3 + 1 = 9 knots. The fourfold end knots make the
    // curve pass through its first and last control point, which are equal, and that closes it.
    const double knots[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    intcurve loop(new int_cur(bs3_curve_from_ctrlpts(3, 5, ctrl, nullptr, 9, knots), 0));
    EDGE* e = nullptr;
    EXPECT_TRUE(QVR_CONSTRUCT::edge_from_curve(loop, e).ok());
    keep(e->owning_body());
    return e;
  }
};

// The order is shared by kNames and by the expect columns of the table below. A new predicate has
// to go into all three at the same place, ahead of kPredicates, which serves as the count.
enum Predicate {
  kBody,
  kFace,
  kEmpty,
  kSingleWire,
  kLine,
  kEllipse,
  kSpline,
  kArc,
  kCircle,
  kPoint,
  kRegion,
  kSingleFace,
  kSolid,
  kStrictSolid,
  kPredicates
};
// Used only in failure messages, indexed by Predicate.
const char* const kNames[] = {"isBody", "isFace",         "isEmpty",   "isSingleWire", "isLine",
                              "isEllipse", "isSpline",    "isArc",     "isCircle",     "modelerIsPoint",
                              "isRegion",  "isSingleFace2", "isSolid 0", "isSolid 1"};

// Puts all predicates behind one signature. Those that need a BODY answer -1 when the entity is
// null or of another kind, so that no wrong cast is made.
int answer(Predicate p, ENTITY* e) {
  auto* b = isBody(e) ? static_cast<BODY*>(e) : nullptr;
  switch (p) {
    case kBody: return isBody(e);
    case kFace: return isFace(e);
    case kEmpty: return b ? isEmpty(b) : -1;
    case kSingleWire: return b ? isSingleWire(b) : -1;
    case kLine: return isLine(e);
    case kEllipse: return isEllipse(e);
    case kSpline: return isSpline(e);
    case kArc: return isArc(e);
    case kCircle: return isCircle(e);
    case kPoint: return modelerIsPoint(e) ? 1 : 0;
    case kRegion: return isRegion(e);
    case kSingleFace: return b ? isSingleFace2(b) : -1;
    case kSolid: return isSolid(e, 0);
    // The second argument selects the strict test. A box with one double-sided face tells the two
    // apart: 1 with argument 0, and 0 with argument 1.
    case kStrictSolid: return isSolid(e, 1);
    default: return -2;
  }
}

// Near misses matter most in this table. An arc of 359.99 degrees is an ellipse and an arc but no
// circle, and a ratio of 0.9999999999 leaves only the ellipse. A full circle is all three at once.
TEST_F(Classification, EachPredicateAnswersForEachKindOfBody) {
  BODY* twoLines = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)});
  EDGE* firstLine = twoLines->wire()->coedge()->edge();
  EDGE* secondLine = twoLines->wire()->coedge()->next()->edge();
  BODY* opposite = square(0);
  // Joins two squares in one plane into a single body with two lumps. Reversing the face of one
  // lump makes their normals oppose, and isRegion must then answer 0 although either square alone
  // is a region.
  ASSERT_TRUE(api_combine_body(square(3), opposite).ok());
  ASSERT_TRUE(api_reverse_face(opposite->lump()->next()->shell()->first_face()).ok());
  BODY* doubleSided = box();
  // One double-sided face is enough to fail the strict solid test. The same face serves in a later
  // row as a planar face, which counts as a region on its own.
  firstFace(doubleSided)->set_sides(DOUBLE_SIDED);

  const int _ = -1;  // not asked (the predicate takes a body)
  struct Row {
    std::string name;
    ENTITY* entity;
    // Needs exactly kPredicates entries. The loop indexes it without a size check, so a shorter
    // row would read past its end.
    std::vector<int> expect;  // in Predicate order
  } rows[] = {
      //                          body face empty 1wire line ell spl arc circ point region 1face solid strict
      {"box", box(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"square region", square(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
      {"wire of two lines", twoLines, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"its first line", firstLine, {0, 0, _, _, 1, 0, 0, 0, 0, 0, 0, _, 0, 0}},
      {"its second line", secondLine, {0, 0, _, _, 1, 0, 0, 0, 0, 0, 0, _, 0, 0}},
      {"full circle", circle()->owning_body(), {1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0}},
      {"359.99 degree arc", ellipseEdge(1, 359.99 * kPi / 180), {0, 0, _, _, 0, 1, 0, 1, 0, 0, 0, _, 0, 0}},
      {"ellipse 0.9999999999", ellipseEdge(0.9999999999), {0, 0, _, _, 0, 1, 0, 0, 0, 0, 0, _, 0, 0}},
      {"closed spline", closedSpline()->owning_body(), {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"a vertex", firstLine->start(), {0, 0, _, _, 0, 0, 0, 0, 0, 1, 0, _, 0, 0}},
      {"coplanar faces facing apart", opposite, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"box with a wire edge", boxWithWire(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"double-sided face", doubleSided, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"a planar face", firstFace(doubleSided), {0, 1, _, _, 0, 0, 0, 0, 0, 0, 1, _, 0, 0}},
      {"null", nullptr, {0, 0, _, _, 0, 0, 0, 0, 0, 0, 0, _, 0, 0}},
  };
  // Cells holding _ are skipped, so answer()'s own -1 is never compared.
  for (const Row& row : rows)
    for (int p = 0; p < kPredicates; ++p)
      if (row.expect[p] != _) {
        EXPECT_EQ(answer(static_cast<Predicate>(p), row.entity), row.expect[p]) << row.name << ": " << kNames[p];
      }
  // Asked directly, because answer() does not pass a null body on. A null body counts as empty but
  // not as a single wire.
  EXPECT_EQ(isEmpty(nullptr), 1);
  EXPECT_EQ(isSingleWire(nullptr), 0);
}

TEST_F(Classification, DegenerateEdgesAndVertexEdges) {
  EXPECT_TRUE(isDegenerated(nullptr, false));
  BODY* c = cone();
  ENTITY_LIST list;
  ASSERT_TRUE(api_get_edges(c, list).ok());
  EDGE* apex = nullptr;
  // The apex is the cone's one edge without a curve, so a missing geometry pointer identifies it.
  for (int i = 0; i < list.count(); ++i)
    if (!static_cast<EDGE*>(list[i])->geometry()) apex = static_cast<EDGE*>(list[i]);
  ASSERT_NE(apex, nullptr);
  EXPECT_TRUE(isDegenerated(apex, false));
  OvGePoint3d point;
  // An edge shrunk to a point counts as a vertex edge and hands out its position; a real circle
  // does not.
  EXPECT_TRUE(isVertexEdge(apex, point));
  EXPECT_NEAR(point.z, 1, 1e-9) << "the apex";
  EXPECT_TRUE(modelerIsPoint(apex));
  EDGE* rim = circle();
  EXPECT_FALSE(isDegenerated(rim, true));
  // The flag decides whether a bare vertex counts as degenerate: no with false, yes with true. The
  // rim has a curve and is refused even with true.
  EXPECT_FALSE(isDegenerated(rim->start(), false));
  EXPECT_TRUE(isDegenerated(rim->start(), true)) << "a solitary vertex";
  EXPECT_FALSE(isVertexEdge(rim, point));
}

TEST_F(Classification, PlanarFacesAndSingleFacesAndBlends) {
  OvGePlane pl;
  FACE* top = firstFace(box());
  ASSERT_TRUE(isPlanarFace(top, pl));
  EXPECT_EQ(isPlanarFace(top), 1);
  // For a unit vector the absolute components add up to 1 only along an axis: (0, 0, 1) gives 1,
  // while (0.6, 0.8, 0) gives 1.4. Any side of the box may therefore come first.
  EXPECT_NEAR(std::fabs(pl.normal().z) + std::fabs(pl.normal().x) + std::fabs(pl.normal().y), 1, 1e-12);
  EXPECT_FALSE(isPlanarFace(firstFace(sphere()), pl));

  // The null case writes its complaint to standard output, so the output is captured and the text
  // compared exactly, line end included.
  testing::internal::CaptureStdout();
  EXPECT_EQ(isSingleFace2(nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FaceIterator()::nextFace(): currentBody == NULL\n");

  // A swept spline loop has a spline side face; named as the kernel's
  // variable-radius blend surface it makes the body a blend.
  EDGE* loop = closedSpline();
  BODY* b = loop->owning_body();
  ENTITY_LIST faces;
  ASSERT_TRUE(api_cover_wires(b, faces).ok());
  // Sweeping the covered loop by 1 along its normal yields a solid whose side follows the spline;
  // the loop below finds that face by its surface type.
  ASSERT_TRUE(api_sw_face_norm(static_cast<FACE*>(faces[0]), true, 1).ok());
  FACE* side = nullptr;
  for (FACE* f = firstFace(b); f; f = f->next_face())
    if (f->geometry() && f->geometry()->equation().type() == spline_type) side = f;
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->geometry()->equation().type(), 5);
  EXPECT_EQ(isVarRadiusBlend(b), 0);
  // Only the surface's name changes between the two checks, not its shape, so the name is what
  // decides.
  standin::kernel::test::name_spline_surface(side->geometry()->equation(), "varblndsur");
  EXPECT_EQ(isVarRadiusBlend(b), 1);
  EXPECT_EQ(isVarRadiusBlend(side), 0) << "only bodies";
}

// Curves and surfaces are numbered separately, so 1 is a straight line on an edge and a plane on a
// face. A cylinder has the cone code 2. Plain numbers are compared, so renumbering the constants
// would show up here.
TEST_F(Classification, TheKernelsCurveAndSurfaceCodes) {
  EDGE* line = nullptr;
  ASSERT_TRUE(api_mk_ed_line(position(), position(1, 0, 0), line).ok());
  keep(line->owning_body());
  EXPECT_EQ(line->geometry()->equation().type(), 1);
  EXPECT_EQ(circle()->geometry()->equation().type(), 2);
  EXPECT_EQ(closedSpline()->geometry()->equation().type(), 3);
  EXPECT_EQ(firstFace(box())->geometry()->equation().type(), 1);
  EXPECT_EQ(curvedFace(cylinder())->geometry()->equation().type(), 2);
  EXPECT_EQ(firstFace(sphere())->geometry()->equation().type(), 3);
  BODY* ring = nullptr;
  ASSERT_TRUE(api_make_torus(2, 1, ring).ok());
  keep(ring);
  EXPECT_EQ(firstFace(ring)->geometry()->equation().type(), 4);
}

TEST_F(Classification, RegionMakersNeedAClosedPolylineOrAnArc) {
  // The last point misses the first by 1e-6, which already counts as open.
  double open[3][3] = {{0, 0, 0}, {1, 0, 0}, {1e-6, 0, 0}};
  // A non-null junk value, never dereferenced. It lets the check below show that a failing
  // makeRegion sets the output to null.
  BODY* region = reinterpret_cast<BODY*>(this);
  EXPECT_EQ(makeRegion(3, open, nullptr, region), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(region, nullptr);
  // Closed, but with no extent: two equal points enclose nothing. The triangle that follows, three
  // corners plus the repeated first, is accepted.
  double two[2][3] = {{0, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(makeRegion(2, two, nullptr, region), Vorn::eGeneralModelingFailure);
  double triangle[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  ASSERT_EQ(makeRegion(4, triangle, nullptr, region), Vorn::eOK);
  keep(region);
  EXPECT_EQ(isRegion(region), 1);
  EXPECT_EQ(firstFace(region)->sides(), DOUBLE_SIDED);

  double normal[3] = {0, 0, 1}, centre[3] = {0, 0, 0};
  // Equal start and end angles, here 2 and 2, stand for the full circle. The range 0 to 1 further
  // down is a real arc and is refused.
  ASSERT_EQ(makeRegion(normal, centre, 1, 2, 2, region), Vorn::eOK);
  keep(region);
  EXPECT_EQ(isRegion(region), 1);
  // An arc is not closed: no face covers it.
  EXPECT_EQ(makeRegion(normal, centre, 1, 0, 1, region), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(region, nullptr);
}

// --- edge data ---------------------------------------------------------------

TEST_F(Classification, ArcAnglesRunFromTheArbitraryAxis) {
  // Normal +z (reference direction +x), major axis +y, range [0, pi/2].
  EDGE* e = nullptr;
  // The ellipse's own parameters count from its major axis, which points to +Y. Seen from +X that
  // adds pi/2, so the range 0 to pi/2 comes back as pi/2 to pi.
  ASSERT_TRUE(api_mk_ed_ellipse(position(1, 2, 0), unit_vector(0, 0, 1), vector(0, 3, 0), 1, 0, kPi / 2, e).ok());
  keep(e->owning_body());
  OvGePoint3d centre;
  OvGeVector3d normal;
  double radius = 0, start = 0, end = 0;
  ASSERT_EQ(getArcData(e, centre, normal, radius, start, end), Vorn::eOK);
  EXPECT_NEAR(start, kPi / 2, 1e-12);
  EXPECT_NEAR(end, kPi, 1e-12);
  EXPECT_NEAR(radius, 3, 1e-12);
  EXPECT_NEAR(centre.y, 2, 1e-12);
  EXPECT_EQ(getCircleData(e, centre, normal, radius), Vorn::eGeneralModelingFailure) << "a quarter";

  // A range across 2 pi ends above it.
  EDGE* across = nullptr;
  // From 270 to 450 degrees. Reducing the end to 90 would put it below the start, so it must stay
  // at 2.5 pi.
  ASSERT_TRUE(
      api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 1.5 * kPi, 2.5 * kPi, across).ok());
  keep(across->owning_body());
  ASSERT_EQ(getArcData(across, centre, normal, radius, start, end), Vorn::eOK);
  EXPECT_NEAR(start, 1.5 * kPi, 1e-12);
  EXPECT_NEAR(end, 2.5 * kPi, 1e-12);

  // Here the body is passed instead of the edge; a body that is a single circle is accepted too.
  ASSERT_EQ(getCircleData(circle()->owning_body(), centre, normal, radius), Vorn::eOK);
  EXPECT_NEAR(radius, 1, 1e-12);
  EXPECT_NEAR(normal.z, 1, 1e-12);
}

TEST_F(Classification, AReversedEdgeGivesNegatedParametersAndKeepsItsStartVertex) {
  EDGE* e = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 1, 2, e).ok());
  keep(e->owning_body());
  // Reversing runs the ellipse from parameter 2 back to 1. Negating both gives -2 to -1, so the
  // first parameter is still the smaller one.
  e->set_sense(REVERSED);
  OvGePoint3d centre;
  OvGeVector3d normal, major;
  double ratio = 0, t0 = 0, t1 = 0;
  ASSERT_EQ(getEllipseData(e, centre, normal, major, ratio, t0, t1), Vorn::eOK);
  EXPECT_NEAR(t0, -2, 1e-12);
  EXPECT_NEAR(t1, -1, 1e-12);
  EXPECT_NEAR(ratio, 0.5, 1e-12);
  EXPECT_NEAR(major.length(), 2, 1e-12);

  EDGE* line = nullptr;
  ASSERT_TRUE(api_mk_ed_line(position(0, 0, 0), position(4, 0, 0), line).ok());
  keep(line->owning_body());
  line->set_sense(REVERSED);
  OvGePoint3d start, end;
  ASSERT_EQ(getLineData(line, start, end), Vorn::eOK);
  // The line was built from x = 0 to x = 4, and after the reversal the points come back as 4 and
  // then 0.
  EXPECT_NEAR(start.x, 4, 1e-12) << "the edge's start vertex";
  EXPECT_NEAR(end.x, 0, 1e-12);
  // The getters refuse edges of the other kind and do not convert: no line data from an ellipse
  // and no ellipse data from a line.
  EXPECT_EQ(getLineData(e, start, end), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(getEllipseData(line, centre, normal, major, ratio, t0, t1), Vorn::eGeneralModelingFailure);
}

TEST_F(Classification, PointDataAndAngles) {
  BODY* wire = polyline({position(1, 2, 3), position(4, 5, 6)});
  VERTEX* v = wire->wire()->coedge()->edge()->start();
  OvGePoint3d p;
  ASSERT_EQ(modelerGetPointData(v, p), Vorn::eOK);
  EXPECT_EQ(p, OvGePoint3d(1, 2, 3));
  // A body is refused even though it has vertices; the entity must itself be the vertex.
  EXPECT_EQ(modelerGetPointData(wire, p), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerGetPointData(nullptr, p), Vorn::eGeneralModelingFailure);
  // -pi/2 gains a full turn and becomes 3 pi/2, while 2 pi itself wraps to 0.
  EXPECT_NEAR(normalizeAngle(-kPi / 2), 1.5 * kPi, 1e-12);
  EXPECT_NEAR(normalizeAngle(2 * kPi), 0, 1e-12);
}

TEST_F(Classification, CoplanarRegionsCompareTheirFirstFaces) {
  BODY* a = square(0);
  BODY* b = square(5);
  // The answer is 1 for one plane and equal normals, -1 for one plane and opposite normals, and 0
  // otherwise. The squares need not touch: one starts at x = 0, the other at x = 5.
  EXPECT_EQ(coplanarRegions(a, b), 1);
  ASSERT_EQ(modelerReverseRegionNormal(b), Vorn::eOK);
  EXPECT_EQ(coplanarRegions(a, b), -1);
  BODY* lifted = square(5);
  ASSERT_TRUE(api_apply_transf(lifted, Yvk::translate_transf(vector(0, 0, 1e-6))).ok());
  // Moves the transform into the geometry, so that the face's own plane lies at z = 1e-6. That
  // small a gap already means not coplanar.
  ASSERT_TRUE(api_change_body_trans(lifted, nullptr).ok());
  EXPECT_EQ(coplanarRegions(a, lifted), 0);
  EXPECT_EQ(coplanarRegions(a, box()), 0);
  EXPECT_EQ(coplanarRegions(nullptr, a), 0);
}

TEST_F(Classification, AdjacentNormalsComeFromPlanarFacesOnly) {
  // The rims between caps and side of two cylinders and a spline prism: the
  // cap's normal first and zero second.
  BODY* prism = closedSpline()->owning_body();
  ENTITY_LIST covered;
  ASSERT_TRUE(api_cover_wires(prism, covered).ok());
  ASSERT_TRUE(api_sw_face_norm(static_cast<FACE*>(covered[0]), true, 1).ok());
  int sideFirst = 0, capFirst = 0;
  // Three solids with two caps each give the six rims counted at the end. Their side surfaces are
  // a cylinder made directly, a swept one and a spline.
  for (BODY* cyl : {cylinder(), sweptCylinder(), prism}) {
    FACE* side = curvedFace(cyl);
    ASSERT_NE(side, nullptr);
    for (FACE* cap = firstFace(cyl); cap; cap = cap->next_face()) {
      if (cap == side || !cap->loop()) continue;
      // A cap has a single closed rim, so the first coedge of its loop is enough to reach it.
      EDGE* rim = cap->loop()->start()->edge();
      (rim->coedge()->loop()->face() == side ? sideFirst : capFirst) += 1;
      // A reversed face looks against the normal of its plane, so the sign is flipped to get the
      // outward direction.
      const double capZ = static_cast<PLANE*>(cap->geometry())->normal().z() * (cap->sense() == REVERSED ? -1 : 1);
      OvGeVector3d n1, n2;
      ASSERT_EQ(modelerGetAdjacentFaceNormal(rim, n1, n2), Vorn::eOK);
      EXPECT_NEAR(n1.z, capZ, 1e-12);
      // The curved side contributes a zero vector and no error. The cap's normal comes first
      // whichever of the two faces the rim's first coedge lies on.
      EXPECT_EQ(n2, OvGeVector3d(0, 0, 0));
    }
  }
  EXPECT_EQ(sideFirst + capFirst, 6);
  EXPECT_GT(sideFirst, 0) << "a rim whose first coedge lies on the side takes the normal from its partner";
  OvGeVector3d n1, n2;
  BODY* wire = polyline({position(0, 0, 0), position(1, 0, 0)});
  // Filled with ones so that the zeros expected below must have been written by the call. An edge
  // of a wire has no faces, which still counts as success.
  n1.set(1, 1, 1);
  ASSERT_EQ(modelerGetAdjacentFaceNormal(wire->wire()->coedge()->edge(), n1, n2), Vorn::eOK);
  EXPECT_EQ(n1, OvGeVector3d(0, 0, 0));
  EXPECT_EQ(modelerGetAdjacentFaceNormal(wire, n1, n2), Vorn::eGeneralModelingFailure);

  // Between two planar faces of a box: both.
  EDGE* e = firstFace(box())->loop()->start()->edge();
  ASSERT_EQ(modelerGetAdjacentFaceNormal(e, n1, n2), Vorn::eOK);
  EXPECT_NEAR(n1.length(), 1, 1e-12);
  EXPECT_NEAR(n2.length(), 1, 1e-12);
  // Neighbouring faces of a box are perpendicular, so two unit normals with a zero dot product
  // cannot be one face's normal given twice.
  EXPECT_NEAR(n1.dotProduct(n2), 0, 1e-12);
}

}  // namespace

namespace {
TEST_F(Classification, AFailedManifoldClassificationIsReportedFromIswhat) {
  BODY* b = box();
  // Makes the next manifold check fail with a genuine kernel message code. isSolid must then
  // answer 0 and report exactly once, and the same body is a solid again on the second call
  // because the fault is used up.
  standin::kernel::test::fail_next_call("api_manifold_class", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(isSolid(b, 0), 0);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].file, u"iswhat.cpp");
  EXPECT_TRUE(sbtest::record().reported[0].flag);
  EXPECT_EQ(sbtest::record().reported[0].contextPointer, nullptr);
  EXPECT_EQ(isSolid(b, 0), 1);
}
}  // namespace
