// No-merge marks through the modeler, display-attribute seeding and the
// small body queries (tessellation needs, edges on a plane, sample points).
#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/named_attrib.h"
#include "kernel_bodies.h"
#include "solidbridge/modlGenericAttributes.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlbodymarks.h"

namespace {

// Adds an error function to the shared kernel fixture. The base set-up runs first, then
// reportError is installed, so what the modeler reports can be read back through
// sbtest::record().reported.
class BodyMarks : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  // The edges come back in the order body_face_edge_vert gives. Tests rely on that order, both
  // when they pick an edge by index and when they compare whole lists.
  static ENTITY_LIST edgesOf(BODY* b) {
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    return edges;
  }
  // The union's edges that run along x at y = -0.5, z = 0.5.
  static std::vector<EDGE*> frontTopEdges(BODY* b) {
    std::vector<EDGE*> out;
    ENTITY_LIST edges = edgesOf(b);
    for (int i = 0; i < edges.count(); ++i) {
      auto* e = static_cast<EDGE*>(edges[i]);
      position s = e->start_pos(), t = e->end_pos();
      // Both ends must lie on the line, and x is left free, so each piece of a split edge is
      // found. An edge from z = -0.5 to z = 0.5 fails because one of its ends misses.
      if (std::fabs(s.y() + 0.5) < 1e-9 && std::fabs(t.y() + 0.5) < 1e-9 && std::fabs(s.z() - 0.5) < 1e-9 &&
          std::fabs(t.z() - 0.5) < 1e-9)
        out.push_back(e);
    }
    return out;
  }
};

TEST_F(BodyMarks, MarkedEdgesStaySeparateThroughACleanUpThatMergesTheOthers) {
  // The unmarked body is the control. Its front top line starts as two edges, the clean-up joins
  // them into one, and the total drops to the 12 edges of a plain box. Without this, the marked
  // case could pass simply because nothing was there to merge.
  BODY* plain = twoBoxes(1);
  ASSERT_EQ(frontTopEdges(plain).size(), 2u);
  ASSERT_TRUE(api_clean_body(plain).ok());
  EXPECT_EQ(frontTopEdges(plain).size(), 1u);
  EXPECT_EQ(edgesOf(plain).count(), 12);

  // A fresh union is needed because the control has already been cleaned. The marks must be set
  // before the clean-up runs, since they are what holds it back.
  BODY* marked = twoBoxes(1);
  std::vector<EDGE*> pair = frontTopEdges(marked);
  Darray entities;
  for (EDGE* e : pair) entities.append(e);
  ASSERT_EQ(modelerSetNoMergeAttrib(entities), Vorn::eOK);
  ASSERT_TRUE(api_clean_body(marked).ok());
  std::vector<EDGE*> after = frontTopEdges(marked);
  // The two lists are sorted by address because the order of edges in the body may change. Equal
  // lists then mean that the same two EDGE objects survived, not just that two edges lie on the
  // line. Their marks must outlive the clean-up as well.
  std::sort(pair.begin(), pair.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, pair);
  for (EDGE* e : pair) EXPECT_NE(find_NO_MERGE_ATTRIB(e), nullptr);
}

TEST_F(BodyMarks, SettingTrimsTrailingNullsFromTheCallersArrayAndRemovingLeavesItAsItWas) {
  BODY* b = box();
  ENTITY_LIST edges = edgesOf(b);
  Darray entities;
  // Writing at index 3 without touching index 2 leaves a gap, so four slots are stored. Setting
  // the marks cuts the array back to the last real entry: the explicit null and the gap both go,
  // and the count falls from 4 to 2.
  entities.at(0) = edges[0];
  entities.at(1) = edges[1];
  entities.at(3) = nullptr;
  ASSERT_EQ(entities.storedCount(), 4);
  EXPECT_EQ(modelerSetNoMergeAttrib(entities), Vorn::eOK);
  EXPECT_EQ(entities.storedCount(), 2);
  EXPECT_NE(find_NO_MERGE_ATTRIB(edges[0]), nullptr);
  EXPECT_NE(find_NO_MERGE_ATTRIB(edges[1]), nullptr);
  // An edge of the same body that was not in the array stays unmarked, so the mark goes to the
  // listed entities and not to the whole body.
  EXPECT_EQ(find_NO_MERGE_ATTRIB(edges[2]), nullptr);

  // With two entries left, writing at index 4 makes the count 5, with slots 2 to 4 empty. Removal
  // has to cope with those nulls and still leave all five slots, unlike setting, which trims the
  // caller's array.
  entities.at(4) = nullptr;
  EXPECT_EQ(modelerRemoveNoMergeAttrib(entities), Vorn::eOK);
  EXPECT_EQ(entities.storedCount(), 5);
  EXPECT_EQ(find_NO_MERGE_ATTRIB(edges[0]), nullptr);
  EXPECT_EQ(find_NO_MERGE_ATTRIB(edges[1]), nullptr);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(BodyMarks, RemovingFromAnArrayOfNullsMakesNoKernelCall) {
  Darray entities;
  // Three slots are stored and none holds an entity. Recording starts just before the call, so an
  // empty record shows that the nulls were filtered out before the kernel was reached, and that
  // this still counts as success.
  entities.at(2) = nullptr;
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(modelerRemoveNoMergeAttrib(entities), Vorn::eOK);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
}

TEST_F(BodyMarks, AKernelRefusalIsReportedAndGives150) {
  BODY* b = box();
  Darray entities;
  entities.append(edgesOf(b)[0]);
  // The error code is built once from the API module and used twice: to force the failure and to
  // check that the same code reaches the error function unchanged.
  const int failure = sbtest::code(get_kernel_api_errmod(), 2);
  standin::kernel::test::fail_next_call("api_set_no_merge_attrib", failure);
  EXPECT_EQ(modelerSetNoMergeAttrib(entities), Vorn::eGeneralModelingFailure);
  // A forced failure covers one named kernel function and its next call, so removal needs its own.
  // Both refusals give the same status.
  standin::kernel::test::fail_next_call("api_remove_no_merge_attrib", failure);
  EXPECT_EQ(modelerRemoveNoMergeAttrib(entities), Vorn::eGeneralModelingFailure);
  // The reports arrive in call order. Setting supplies a context text, while removal reports with
  // a null context pointer, so code that handles reports must accept a missing context.
  const auto& reported = sbtest::record().reported;
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].code, failure);
  EXPECT_EQ(reported[0].context, u"Cannot set the no merge attrib on the passed in entity list.\n");
  EXPECT_EQ(reported[1].contextPointer, nullptr);
  for (const auto& r : reported) {
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.file, u"modlintf.cpp");
  }
}

TEST_F(BodyMarks, TessellationNeedsFollowTheCurvesAndSurfaces) {
  // A sheet bounded by an ellipse, and wires of a circle or an ellipse.
  auto ellipseEdge = [&](double ratio) {
    EDGE* e = nullptr;
    EXPECT_TRUE(
        api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(2, 0, 0), ratio, 0, 6.283185307179586, e).ok());
    return keep(e->owning_body());
  };
  auto ellipseSheet = [&] {
    BODY* b = ellipseEdge(0.5);
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(b, faces).ok());
    return b;
  };
  // The two answers are separate. A planar face bounded by an ellipse counts as needing curved
  // treatment although its surface is flat, whereas the cylinder's circular rims do not count as
  // freeform edges. A wire has no faces, so an ellipse on its own sets just the edge answer.
  struct Case {
    const char* name;
    BODY* body;
    bool curvedFaces, freeformEdges;
  } cases[] = {
      {"box", box(), false, false},
      {"wire of lines", polyline({position(), position(1, 0, 0), position(1, 1, 0)}), false, false},
      {"wire of a circle", ellipseEdge(1.0), false, false},
      {"wire of an ellipse", ellipseEdge(0.5), false, true},
      {"planar sheet bounded by an ellipse", ellipseSheet(), true, true},
      {"cylinder", cylinder(), true, false},
      {"sphere", sphere(), true, false},
      {"null body", nullptr, false, false},
  };
  for (const Case& c : cases) {
    // Both outputs start as the opposite of what is expected, so a call that leaves one of them
    // unwritten fails the check. This matters most for the null body, where both must be set to
    // false.
    bool curved = !c.curvedFaces, freeform = !c.freeformEdges;
    modelerBodyRequiresDeviationDependentTessellation(c.body, curved, freeform);
    EXPECT_EQ(curved, c.curvedFaces) << c.name;
    EXPECT_EQ(freeform, c.freeformEdges) << c.name;
  }
}

TEST_F(BodyMarks, EdgesOnAPlaneHaveBothEndsOnItAndLieInIt) {
  BODY* cube = box();      // -0.5 .. 0.5 on each axis
  BODY* cyl = cylinder();  // radius 1, z from -1 to 1
  // Collects the result in a std::vector for easy comparison. The array starts with a null entry,
  // so if the call appended without clearing, that null would show up in the result and break
  // every comparison below.
  auto onPlane = [](BODY* b, const OvGePlane* plane) {
    OvArray<EDGE*> edges;
    edges.append(nullptr);  // emptied first
    modelerGetBodyEdgesOnPlane(b, plane, edges);
    std::vector<EDGE*> out;
    for (int i = 0; i < edges.length(); ++i) out.push_back(edges[i]);
    return out;
  };
  ENTITY_LIST all = edgesOf(cube);
  std::vector<EDGE*> every;
  for (int i = 0; i < all.count(); ++i) every.push_back(static_cast<EDGE*>(all[i]));
  // A null plane means no filter: every edge of the cube is listed, in the same order as the body
  // query gives them.
  EXPECT_EQ(onPlane(cube, nullptr), every);

  // The plane's origin lies far outside the cube and its normal has length 2. Neither may matter:
  // the test is distance from the infinite plane z = 0.5, which holds the four top edges.
  const OvGePlane top(OvGePoint3d(3, -7, 0.5), OvGeVector3d(0, 0, 2));
  std::vector<EDGE*> topEdges = onPlane(cube, &top);
  ASSERT_EQ(topEdges.size(), 4u);
  for (EDGE* e : topEdges) {
    EXPECT_NEAR(e->start_pos().z(), 0.5, 1e-12);
    EXPECT_NEAR(e->end_pos().z(), 0.5, 1e-12);
  }
  // The plane z = 0 crosses the four upright edges at their middles but holds none of their ends,
  // so crossing is not enough to be listed.
  const OvGePlane middle(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1));
  EXPECT_TRUE(onPlane(cube, &middle).empty());

  // The top circle lies in z = 1; a plane through its vertex that is not
  // its own plane does not hold it.
  const OvGePlane cylTop(OvGePoint3d(0, 0, 1), OvGeVector3d(0, 0, -1));
  std::vector<EDGE*> rims = onPlane(cyl, &cylTop);
  ASSERT_EQ(rims.size(), 1u);
  EXPECT_TRUE(is_ELLIPSE(rims[0]->geometry()));
  const position v = rims[0]->start_pos();
  // The normal (v.y, -v.x, 0) is perpendicular to v, so this plane holds the rim's vertex and the
  // cylinder's axis. A closed rim starts and ends at that one vertex, so a test of end points
  // alone would accept it; the direction of the circle's own plane must rule it out.
  const OvGePlane across(OvGePoint3d(v.x(), v.y(), v.z()), OvGeVector3d(v.y(), -v.x(), 0));
  EXPECT_TRUE(onPlane(cyl, &across).empty());

  // A cone's apex edge has no curve and is never listed.
  BODY* apexed = cone();
  ENTITY_LIST coneEdges = edgesOf(apexed);
  std::vector<EDGE*> curved;
  for (int i = 0; i < coneEdges.count(); ++i)
    if (static_cast<EDGE*>(coneEdges[i])->geometry()) curved.push_back(static_cast<EDGE*>(coneEdges[i]));
  // Makes sure the cone really has an edge without a curve. Otherwise the two lists would be equal
  // for a reason that proves nothing.
  ASSERT_LT(curved.size(), static_cast<size_t>(coneEdges.count()));
  EXPECT_EQ(onPlane(apexed, nullptr), curved);
  EXPECT_TRUE(onPlane(nullptr, nullptr).empty());

  // The plane is in model coordinates: a moved body's edges are taken there.
  BODY* raised = box();
  ASSERT_TRUE(api_apply_transf(raised, Yvk::translate_transf(vector(0, 0, 10))).ok());
  // The cube's top moves from z = 0.5 to 0.5 + 10 = 10.5. The old plane at z = 0.5 must then find
  // nothing, which it would not if the body's transform were ignored.
  const OvGePlane raisedTop(OvGePoint3d(0, 0, 10.5), OvGeVector3d(0, 0, 1));
  EXPECT_EQ(onPlane(raised, &raisedTop).size(), 4u);
  EXPECT_TRUE(onPlane(raised, &top).empty());
  // Turned a quarter about x, the cylinder's top rim lies in y = -1 with
  // its normal along -y: the curve's own normal is turned too.
  BODY* turned = cylinder();
  // A quarter turn about x takes (0, 0, 1) to (0, -1, 0), and the second transform then lifts the
  // centre to (0, -1, 10). Both transforms have to be applied to points, and the rotation to
  // directions too.
  ASSERT_TRUE(api_apply_transf(turned, Yvk::rotate_transf(M_PI / 2, vector(1, 0, 0))).ok());
  ASSERT_TRUE(api_apply_transf(turned, Yvk::translate_transf(vector(0, 0, 10))).ok());
  const OvGePlane turnedRim(OvGePoint3d(0, -1, 10), OvGeVector3d(0, 1, 0));
  std::vector<EDGE*> turnedRims = onPlane(turned, &turnedRim);
  ASSERT_EQ(turnedRims.size(), 1u);
  EXPECT_TRUE(is_ELLIPSE(turnedRims[0]->geometry()));
}

TEST_F(BodyMarks, SamplePointsAreTheCentresThatStandForEachKindOfFace) {
  // The point starts at (9, 9, 9), so the caller can tell a written result from an untouched one.
  // On a refusal the point must become the origin.
  auto sample = [](const ENTITY* e, Vorn::ErrorStatus& status) {
    OvGePoint3d p(9, 9, 9);
    status = modelerGetSamplePointOnEntity(e, p);
    return position(p.x, p.y, p.z);
  };
  auto faceOf = [](BODY* b, auto&& wanted) -> FACE* {
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    for (int i = 0; i < faces.count(); ++i)
      if (wanted(static_cast<FACE*>(faces[i]))) return static_cast<FACE*>(faces[i]);
    return nullptr;
  };
  // Every body is moved: the points are in model coordinates.
  const vector offset(10, -4, 3);
  auto moved = [&](BODY* b) {
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(offset)).ok());
    return b;
  };
  BODY* cube = moved(box(2, 2, 2));
  // The root point is compared with z = 1, half the cube's side, although the cube has been moved
  // up by 3: the geometry keeps its own coordinates and the transform belongs to the body. That is
  // why the expected points below add the offset themselves.
  FACE* top = faceOf(cube, [](FACE* f) {
    auto* p = static_cast<PLANE*>(f->geometry());
    return std::fabs(p->root_point().z() - 1) < 1e-9;
  });
  BODY* ring = nullptr;
  ASSERT_TRUE(api_make_torus(3, 1, ring).ok());
  moved(keep(ring));
  // An elliptic cylinder: its side face is neither plane, cone, sphere nor
  // torus, so its box stands for it.
  EDGE* rim = nullptr;
  ASSERT_TRUE(
      api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0, 6.283185307179586, rim).ok());
  BODY* elliptic = keep(rim->owning_body());
  ENTITY_LIST covered;
  ASSERT_TRUE(api_cover_wires(elliptic, covered).ok());
  // The ellipse in z = 0 becomes a solid 2 high, so the box of its side face is centred at z = 1.
  // The side is then picked as the one face that is not a plane.
  ASSERT_TRUE(api_sw_face_norm(static_cast<FACE*>(covered[0]), true, 2).ok());
  moved(elliptic);
  FACE* side = faceOf(elliptic, [](FACE* f) { return !is_PLANE(f->geometry()); });
  ASSERT_NE(side, nullptr);
  ASSERT_FALSE(is_CONE(side->geometry()));
  // A cone from its base at z = -1 to its apex at z = 1.
  FACE* coneSide = curvedFace(moved(cone()));
  ASSERT_TRUE(is_CONE(coneSide->geometry()));
  EDGE* edge = static_cast<EDGE*>(edgesOf(cube)[0]);
  VERTEX* vertex = edge->start();

  struct Case {
    const char* name;
    const ENTITY* entity;
    position expected;
  } cases[] = {
      {"planar face: its centroid", top, position(0, 0, 1) + offset},
      {"sphere: its centre", moved(sphere())->lump()->shell()->first_face(), position() + offset},
      {"torus: its centre", ring->lump()->shell()->first_face(), position() + offset},
      {"cylinder side: the middle of its span", curvedFace(moved(cylinder())), position() + offset},
      {"cone side: the middle between base and apex", coneSide, position() + offset},
      {"other face: its box centre", side, position(0, 0, 1) + offset},
      {"edge: its middle", edge, edge->mid_pos() + offset},
      {"vertex: its position", vertex, vertex->geometry()->coords() + offset},
  };
  // The status starts as an error, so eOK has to be written by the call. For the planar face, (0,
  // 0, 1) plus the offset gives (10, -4, 4).
  for (const Case& c : cases) {
    Vorn::ErrorStatus status = Vorn::eInvalidInput;
    position p = sample(c.entity, status);
    EXPECT_EQ(status, Vorn::eOK) << c.name;
    EXPECT_NEAR((p - c.expected).len(), 0, 1e-6) << c.name;
  }

  Vorn::ErrorStatus status = Vorn::eOK;
  // A null, a body and a lump have no sample point. The tolerance is zero because the point must
  // be exactly the origin, even though the cube itself has been moved away from it.
  for (const ENTITY* refused : {static_cast<const ENTITY*>(nullptr), static_cast<const ENTITY*>(cube),
                                static_cast<const ENTITY*>(cube->lump())}) {
    EXPECT_NEAR((sample(refused, status) - position()).len(), 0, 0);
    EXPECT_EQ(status, Vorn::eGeneralModelingFailure);
  }
  // Top gave a good point above. When the kernel query behind it fails, the result is the same as
  // for a refused entity: the failure status and the origin.
  standin::kernel::test::fail_next_call("api_planar_face_pr", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_NEAR((sample(top, status) - position()).len(), 0, 0);
  EXPECT_EQ(status, Vorn::eGeneralModelingFailure);
}

TEST_F(BodyMarks, SeedingNumbersColouredThenMaterialFacesThenColouredEdgesConsecutively) {
  BODY* b = box();
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  // The attributes are spread so that one face has both kinds, others have one, and faces[2] has
  // none. A gap between the seeded faces shows that numbers follow the seeded entries and not the
  // face index.
  ENTITY* both = faces[0];
  ENTITY* materialOnly = faces[1];
  ENTITY* colourOnly = faces[3];
  ENTITY* colouredEdge = edges[2];
  OvCmColor red;
  red.setColorIndex(1);
  ASSERT_EQ(setColor(both, red, 0), Vorn::eOK);
  ASSERT_EQ(setMaterial(both, OvDbHandle(0x1234), 0), Vorn::eOK);
  ASSERT_EQ(setMaterial(materialOnly, OvDbHandle(0x99), 0), Vorn::eOK);
  ASSERT_EQ(setColor(colourOnly, red, 0), Vorn::eOK);
  ASSERT_EQ(setColor(colouredEdge, red, 0), Vorn::eOK);
  OvGiMapper boxed;
  boxed.setProjection(OvGiMapper::kBox);
  ASSERT_EQ(setMaterialMapper(faces[4], boxed, 0), Vorn::eOK);  // a mapper alone is not seeded
  ASSERT_EQ(hasMaterialMapper(faces[4]), 1);

  OvArray<ENTITY*> entities;
  OvArray<int> kinds;
  entities.append(b);  // appended to, not cleared
  kinds.append(0);
  modelerSeedEntitiesWithDisplayAttributes(b, "seed", 10, entities, kinds);
  // Kind 1 stands for a colour and kind 2 for a material. A face with both appears twice in a row,
  // colour first, before the next face is looked at; the edge comes after all the faces. The two
  // arrays stay parallel.
  const std::vector<std::pair<ENTITY*, int>> expected = {
      {b, 0}, {both, 1}, {both, 2}, {materialOnly, 2}, {colourOnly, 1}, {colouredEdge, 1}};
  ASSERT_EQ(entities.length(), static_cast<int>(expected.size()));
  ASSERT_EQ(kinds.length(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entities[static_cast<int>(i)], expected[i].first) << i;
    EXPECT_EQ(kinds[static_cast<int>(i)], expected[i].second) << i;
  }
  auto values = [](ENTITY* e) {
    OvArray<int64_t> v;
    modelerGetIntAttribsFromEntity(e, "seed", v);
    std::vector<int64_t> out;
    for (int i = 0; i < v.length(); ++i) out.push_back(v[i]);
    return out;
  };
  // Counting starts at 10 and goes up by one per entry: the first face takes 10 for its colour and
  // 11 for its material, then 12, 13 and 14 follow. The body was already in the array, but it gets
  // no number.
  EXPECT_EQ(values(both), (std::vector<int64_t>{10, 11}));
  EXPECT_EQ(values(materialOnly), (std::vector<int64_t>{12}));
  EXPECT_EQ(values(colourOnly), (std::vector<int64_t>{13}));
  EXPECT_EQ(values(colouredEdge), (std::vector<int64_t>{14}));
  EXPECT_TRUE(values(faces[4]).empty());
  EXPECT_TRUE(values(b).empty());

  // Neither these names nor a null body may add an entry, so the arrays keep the six entries they
  // had.
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    modelerSeedEntitiesWithDisplayAttributes(b, name, 1, entities, kinds);
    EXPECT_EQ(entities.length(), static_cast<int>(expected.size()));
  }
  modelerSeedEntitiesWithDisplayAttributes(nullptr, "seed", 1, entities, kinds);
  EXPECT_EQ(kinds.length(), static_cast<int>(expected.size()));
}

}  // namespace
