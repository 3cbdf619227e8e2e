// The tweak of faces, edges and vertices of solids and regions against
// closed forms; normalisation of bodies far out; failures.
#include <cmath>
#include <string>

#include "kernel/tweak.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modltweak.h"
#include "solidbridge/tests/kernel_bodies.h"
#include "standin/kernel/operations/testing_tweak.h"

namespace {

// Sides of the test box, which is centred on the origin: its top lies at z = c / 2 = 2 and its
// volume is 24.
constexpr double a = 2, b = 3, c = 4;

class Tweak : public StartedModelerTest {
 protected:
  // Builds a list with a single entry. The status of 7 is a marker: a test that finds 0 afterwards
  // knows the call has written it.
  static TweakEntries one(ENTITY* e, const OvGeMatrix3d& m) {
    TweakEntries entries;
    BodySubentityToTweak entry;
    entry.subentity = e;
    entry.transform = m;
    entry.status = 7;
    entries.append(entry);
    return entries;
  }
  static OvGeMatrix3d shift(double x, double y, double z) { return OvGeMatrix3d::translation(OvGeVector3d(x, y, z)); }
  // A square region of side s in the plane z = 0, corner at the origin.
  BODY* square(double s) {
    // The outline is closed by repeating the first corner, hence five points for four sides.
    // Bulges of zero keep the sides straight.
    double p[5][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, 0}};
    double bulges[5] = {};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, bulges, region), Vorn::eOK);
    return keep(region);
  }
  static double area(BODY* region) {
    double value = 0, achieved = 0;
    EXPECT_TRUE(api_ent_area(region, 1e-9, value, achieved).ok());
    return value;
  }
  static ENTITY* edgeAt(BODY* body, const position& mid) { return edgeWithMid(body, mid); }
  // Returns null when no vertex lies within 1e-9 of the point, so the caller has to name the exact
  // corner.
  static ENTITY* vertexAt(BODY* body, const position& p) {
    ENTITY_LIST vertices;
    api_get_vertices(body, vertices);
    for (int i = 0; i < vertices.count(); ++i)
      if ((static_cast<VERTEX*>(vertices[i])->geometry()->coords() - p).len() < 1e-9) return vertices[i];
    return nullptr;
  }
};

// The neighbouring faces keep their planes, so only the part of the move along the normal changes
// the volume. The top adds 2 * 3 * 0.75 = 4.5 with or without the sideways shift, and the side
// pushed inwards takes away 3 * 4 * 0.75 = 9.
TEST_F(Tweak, ABoxFaceTranslatedChangesTheVolumeByItsAreaTimesTheDistance) {
  const double d = 0.75;
  struct Case {
    const char* name;
    vector face;
    OvGeMatrix3d move;
    double change;
  } cases[] = {
      {"top along its normal", vector(0, 0, 1), shift(0, 0, d), a * b * d},
      {"top across and up", vector(0, 0, 1), shift(0.3, -0.2, d), a * b * d},
      {"side inwards", vector(1, 0, 0), shift(-d, 0, 0), -b * c * d},
  };
  for (const Case& k : cases) {
    BODY* body = box(a, b, c);
    FACE* face = faceFacing(body, k.face);
    TweakEntries entries = one(face, k.move);
    ASSERT_EQ(modelerTweakBodySubentities(entries, 0, 1, 1, nullptr), Vorn::eOK) << k.name;
    EXPECT_NEAR(sbtest::volume(body), a * b * c + k.change, 1e-6) << k.name;
    EXPECT_EQ(entries[0].status, 0) << k.name;
    EXPECT_EQ(standin::kernel::test::count_entities(body).faces, 6) << k.name;
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(Tweak, ATopEdgeRaisedTiltsTheTopAndACornerNeedsTriangles) {
  BODY* body = box(a, b, c);
  // The middle of the top edge at y = 0 is (1, 0, 2). Raising that edge by 1 while the opposite
  // one stays adds a wedge of half the top area, 2 * 3 / 2 = 3.
  TweakEntries entries = one(edgeAt(body, position(a / 2, 0, c / 2)), shift(0, 0, 1));
  ASSERT_EQ(modelerTweakBodySubentities(entries, 0, 0, 1, nullptr), Vorn::eOK);
  EXPECT_NEAR(sbtest::volume(body), a * b * c + a * b * 1 / 2, 1e-6);

  // A corner raised leaves its three faces non-planar: refused, or made of
  // triangles when distorted faces are triangulated.
  BODY* cube = box(2, 2, 2);
  TweakEntries corner = one(vertexAt(cube, position(1, 1, 1)), shift(0, 0, 1));
  EXPECT_EQ(modelerTweakBodySubentities(corner, 0, 0, 1, nullptr), Vorn::eGeneralModelingFailure);
  EXPECT_NEAR(sbtest::volume(cube), 8, 1e-9);
  // The same entry is used again after the refusal, which must have left the cube at volume 8.
  // Only the second argument differs, and it turns triangulation on.
  ASSERT_EQ(modelerTweakBodySubentities(corner, 1, 0, 1, nullptr), Vorn::eOK);
  // The raised corner adds a tetrahedron-like cap of volume 2 * 2 * 1 / 6 per
  // face fan: the top square's fan from its first corner decides the shape,
  // so only bounds are certain.
  EXPECT_GT(sbtest::volume(cube), 8);
  // The added volume depends on the diagonal of the top square. If the raised corner is on the
  // diagonal, two triangles of area 2 rise by a third on average, which gives 4 / 3. Otherwise one
  // triangle rises and gives 2 / 3.
  EXPECT_LT(sbtest::volume(cube), 8 + 4.0 / 3 + 1e-9);
  EXPECT_GT(standin::kernel::test::count_entities(cube).faces, 6);
}

// The apex of a cone comes first and is skipped, and the box top comes second. The index passed on
// must be the entry's place in the caller's list counted from one, so 2 and not 1.
TEST_F(Tweak, TheIndexCountsSkippedEntries) {
  BODY* body = box(a, b, c);
  BODY* other = cone();
  VERTEX* apex = nullptr;
  ENTITY_LIST vertices;
  api_get_vertices(other, vertices);
  for (int i = 0; i < vertices.count(); ++i)
    if (cone_apex(static_cast<VERTEX*>(vertices[i]))) apex = static_cast<VERTEX*>(vertices[i]);
  ASSERT_NE(apex, nullptr);
  TweakEntries entries = one(apex, shift(0, 0, 1));
  BodySubentityToTweak top;
  top.subentity = faceFacing(body, vector(0, 0, 1));
  top.transform = shift(0, 0, 1);
  top.status = 9;
  entries.append(top);
  ASSERT_EQ(modelerTweakBodySubentities(entries, 0, 0, 1, nullptr), Vorn::eOK);
  EXPECT_EQ(standin::kernel::test::last_tweak_indices(), std::vector<int>{2});
  // The skipped entry has its status reset as well, from 7 to 0.
  EXPECT_EQ(entries[0].status, 0);
  EXPECT_EQ(entries[1].status, 0);
  EXPECT_NEAR(sbtest::volume(body), a * b * (c + 1), 1e-6);
}

TEST_F(Tweak, RegionEdgesAndVerticesMoveInTheirPlane) {
  const double s = 2, d = 0.5;
  // All three moves give an area of 5. For the edges it is 2 * 2.5, and for the vertex the outline
  // (0,0) (2,0) (2.5,2.5) (0,2) gives (5 + 5) / 2.
  struct Case {
    const char* name;
    bool vertex;
    position at;
    OvGeMatrix3d move;
    double area;
  } cases[] = {
      {"edge moved outwards", false, position(s, s / 2, 0), shift(d, 0, 0), s * (s + d)},
      {"edge moved with a part along the normal", false, position(s, s / 2, 0), shift(d, 0, 0.4), s * (s + d)},
      // Outline (0,0) (s,0) (s+d, s+d) (0,s): shoelace area.
      {"vertex moved", true, position(s, s, 0), shift(d, d, 0), (s * (s + d) + (s + d) * s) / 2},
  };
  for (const Case& k : cases) {
    BODY* region = square(s);
    ENTITY* e = k.vertex ? vertexAt(region, k.at) : edgeAt(region, k.at);
    ASSERT_NE(e, nullptr) << k.name;
    TweakEntries entries = one(e, k.move);
    ASSERT_EQ(modelerTweakBodySubentities(entries, 0, 0, 1, nullptr), Vorn::eOK) << k.name;
    EXPECT_TRUE(isRegion(region)) << k.name;
    EXPECT_NEAR(area(region), k.area, 1e-6) << k.name;
    // A flat bounding box at z = 0 shows that the 0.4 along the normal was dropped and did not
    // lift the edge.
    EXPECT_NEAR(region->bound().low().z(), 0, 1e-9) << k.name;
    EXPECT_NEAR(region->bound().high().z(), 0, 1e-9) << k.name;
  }
}

TEST_F(Tweak, RegionEntriesThatLeaveThePlaneOrNameFacesFail) {
  BODY* region = square(2);
  // The edge runs along y at x = 2, so turning it about the x axis lifts its far end by 2 *
  // sin(0.2), about 0.4. Unlike a shift along the normal, this is refused.
  TweakEntries tilted = one(edgeAt(region, position(2, 1, 0)),
                            OvGeMatrix3d::rotation(0.2, OvGeVector3d(1, 0, 0), OvGePoint3d(0, 0, 0)));
  EXPECT_EQ(modelerTweakBodySubentities(tilted, 0, 0, 1, nullptr), Vorn::eGeneralModelingFailure);
  TweakEntries face = one(firstFace(region), shift(1, 0, 0));
  EXPECT_EQ(modelerTweakBodySubentities(face, 0, 0, 1, nullptr), Vorn::eGeneralModelingFailure);
  // Neither refusal may have changed the square.
  EXPECT_NEAR(area(region), 4, 1e-9);
}

// Each pass puts the box 20000 out along x. The second makes the tweak itself fail, because the
// body must be back in its place after an error too.
TEST_F(Tweak, ABodyFarOutIsTweakedAsAtTheOriginAndLeftInPlace) {
  for (bool fail : {false, true}) {
    BODY* body = box(a, b, c);
    ASSERT_TRUE(api_apply_transf(body, Yvk::translate_transf(vector(20000, 0, 0))).ok());
    FACE* top = faceFacing(body, vector(0, 0, 1));
    TweakEntries entries = one(top, shift(0, 0, 1));
    if (fail) standin::kernel::test::fail_next_call("QVR_TWEAK::compute", get_kernel_geometry_errmod().message_code(0));
    Vorn::ErrorStatus s = modelerTweakBodySubentities(entries, 0, 0, 1, nullptr);
    EXPECT_EQ(s, fail ? Vorn::eGeneralModelingFailure : Vorn::eOK);
    EXPECT_NEAR(sbtest::volume(body), a * b * (fail ? c : c + 1), 1e-6) << fail;
    Yvk::box at = body->bound();
    // The box is 2 wide, so its low side must be at 19999 in both passes. Its top is at 3 after
    // the tweak and still at 2 after the failure.
    EXPECT_NEAR(at.low().x(), 20000 - a / 2, 1e-6) << fail;
    EXPECT_NEAR(at.high().z(), fail ? c / 2 : c / 2 + 1, 1e-6) << fail;
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(Tweak, BadInputAndAUserBreak) {
  TweakEntries none;
  // An empty list and a list whose one entry has no entity count as invalid input, unlike a matrix
  // that cannot be applied, which is a modeling failure.
  EXPECT_EQ(modelerTweakBodySubentities(none, 0, 0, 1, nullptr), Vorn::eInvalidInput);
  TweakEntries nothing = one(nullptr, shift(1, 0, 0));
  EXPECT_EQ(modelerTweakBodySubentities(nothing, 0, 0, 1, nullptr), Vorn::eInvalidInput);
  BODY* body = box(a, b, c);
  OvGeMatrix3d stretch;
  stretch(0, 0) = 2;
  TweakEntries skewed = one(faceFacing(body, vector(0, 0, 1)), stretch);
  EXPECT_EQ(modelerTweakBodySubentities(skewed, 0, 0, 1, nullptr), Vorn::eGeneralModelingFailure);

  // A nonzero return asks for a break. It is registered only now, so the cases above fail for
  // their own reasons.
  modelerRegisterQusrbrkFunc([]() -> int { return 1; });
  TweakEntries top = one(faceFacing(body, vector(0, 0, 1)), shift(0.2, 0, 1));
  EXPECT_EQ(modelerTweakBodySubentities(top, 0, 0, 1, nullptr), Vorn::eUserBreak);
  // The move would have added 6 to the volume, so 24 shows that the broken-off tweak left the body
  // as it was.
  EXPECT_NEAR(sbtest::volume(body), a * b * c, 1e-9);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

}  // namespace
