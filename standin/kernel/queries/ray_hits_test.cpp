// Ray tests against bodies, faces, edges and vertices, measured against
// analytic intersections, and the hit-list and box helpers.
#include <cmath>
#include <vector>

#include "kernel/curves.h"
#include "kernel/queries.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// Checks ray hits, hit-list helpers, box clipping and body separation against values that can be
// worked out by hand. Ray calls that report errors by raising run inside kernel_frame, and collect
// copies the resulting list into plain records and frees it, so most tests compare simple vectors.
// Bodies passed to keep are deleted by the fixture after each test. Directions have unit length,
// so expected parameters are plain distances from the ray's root.
struct seen {
  ENTITY* entity;
  double t;
  hit_type type;
};

// Consumes the list: its nodes are deleted here, so the caller must not touch it again. The entity
// pointers in the records still belong to their body.
std::vector<seen> collect(hit* list) {
  std::vector<seen> out;
  for (hit* h = list; h; h = h->next) out.push_back({h->entity_hit, h->ray_param, h->type});
  delete_hit_list(list);
  return out;
}

// Normalising the direction makes the hit parameters distances. The default wanted count of 0 asks
// for all hits.
hit* body_hits(BODY* b, const position& root, const vector& dir, int wanted = 0) {
  hit* list = nullptr;
  EXPECT_TRUE(kernel_frame(bb_none, [&] { list = raytest_body(ray(root, normalise(dir), 1e-6, wanted), b); }).ok());
  return list;
}

class RayHitsTest : public KernelTest {
 protected:
  // Bodies go before the base class tears down, while the kernel is still there to delete them.
  void TearDown() override {
    for (BODY* b : bodies_) api_del_entity(b);
    KernelTest::TearDown();
  }
  // Returns its argument so that a body can be created and registered in one expression.
  BODY* keep(BODY* b) {
    bodies_.push_back(b);
    return b;
  }
  std::vector<BODY*> bodies_;
};

TEST_F(RayHitsTest, LineThroughBoxEntersAndLeavesOnTwoFaces) {
  const double a = 5, b = 7, c = 9;  // half extents
  BODY* box = keep(cuboid(2 * a, 2 * b, 2 * c));
  std::vector<seen> hits = collect(body_hits(box, position(-100, 1, 2), vector(1, 0, 0)));
  ASSERT_EQ(hits.size(), 2u);
  // The root is at x = -100 and the faces at x = -5 and 5, so the hits fall at 95 and 105.
  EXPECT_NEAR(hits[0].t, 100 - a, 1e-6);
  EXPECT_NEAR(hits[1].t, 100 + a, 1e-6);
  EXPECT_EQ(hits[0].type, hit_crossing);
  EXPECT_EQ(hits[1].type, hit_leaving);
  for (const seen& s : hits) EXPECT_TRUE(is_FACE(s.entity));
  EXPECT_NE(hits[0].entity, hits[1].entity);
}

// Both solids have radius 4 and the ray passes 1.5 from the centre, so half the chord is the root
// of 16 - 2.25, about 3.708, and the hits fall at about 46.292 and 53.708.
TEST_F(RayHitsTest, ChordsOfSphereAndCylinderAreSymmetricAboutTheFoot) {
  const double r = 4, d = 1.5, h = 10;
  BODY* ball = nullptr;
  ASSERT_TRUE(api_make_sphere(r, ball).ok());
  keep(ball);
  BODY* can = nullptr;
  ASSERT_TRUE(api_make_frustum(h, r, r, r, can).ok());
  keep(can);
  const double half = std::sqrt(r * r - d * d);
  // Along y at x = d: the foot on the sphere's centre plane and across the
  // cylinder's axis at mid height.
  for (BODY* b : {ball, can}) {
    const position root(d, -50, 0);
    std::vector<seen> hits = collect(body_hits(b, root, vector(0, 1, 0)));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].t, 50 - half, 1e-5);
    EXPECT_NEAR(hits[1].t, 50 + half, 1e-5);
    EXPECT_EQ(hits[0].type, hit_crossing);
    EXPECT_EQ(hits[1].type, hit_leaving);
  }
}

TEST_F(RayHitsTest, EdgesAndCornersNameTheLowerEntity) {
  BODY* box = keep(cuboid(10, 10, 10));
  // Diagonally across the edge x = 5, y = 5 at z = 1: enters there.
  std::vector<seen> through_edge = collect(body_hits(box, position(15, 15, 1), vector(-1, -1, 0)));
  ASSERT_EQ(through_edge.size(), 2u);
  EXPECT_TRUE(is_EDGE(through_edge[0].entity));
  EXPECT_EQ(through_edge[0].type, hit_crossing);
  // From (15, 15) to (5, 5) the ray covers 10 along both x and y.
  EXPECT_NEAR(through_edge[0].t, 10 * std::sqrt(2.0), 1e-6);
  // It leaves through the opposite vertical edge at x = -5, y = -5, so the exit names an edge too.
  EXPECT_TRUE(is_EDGE(through_edge[1].entity));
  // Through the corner (5, 5, 5) along the diagonal.
  std::vector<seen> through_corner = collect(body_hits(box, position(10, 10, 10), vector(-1, -1, -1)));
  ASSERT_EQ(through_corner.size(), 2u);
  EXPECT_TRUE(is_VERTEX(through_corner[0].entity));
  // The root is 5 away from the corner along each axis, about 8.66 in all.
  EXPECT_NEAR(through_corner[0].t, 5 * std::sqrt(3.0), 1e-6);
  EXPECT_TRUE(is_VERTEX(through_corner[1].entity));
  EXPECT_EQ(through_corner[1].type, hit_leaving);
  // Across the edge from outside: a touch only.
  std::vector<seen> graze = collect(body_hits(box, position(15, -5, 0), vector(-1, 1, 0)));
  // The ray follows the line x + y = 10, which meets the box only at x = 5, y = 5. The entry and
  // the exit fall together, so a single touching hit is expected.
  ASSERT_EQ(graze.size(), 1u);
  EXPECT_TRUE(is_EDGE(graze[0].entity));
  EXPECT_EQ(graze[0].type, hit_touching);
}

TEST_F(RayHitsTest, RayFromInsideLeavesAndWantedCountsStopTheList) {
  BODY* box = keep(cuboid(10, 10, 10));
  std::vector<seen> out = collect(body_hits(box, position(0, 0, 0), vector(0, 0, 1)));
  // The face at z = -5 lies behind the root and must not be reported.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 5, 1e-6);
  EXPECT_EQ(out[0].type, hit_leaving);
  // This ray crosses two faces, but the wanted count of 1 keeps just one hit.
  EXPECT_EQ(collect(body_hits(box, position(-20, 0, 0), vector(1, 0, 0), 1)).size(), 1u);
  // At y = 30 the ray passes well clear of the box.
  EXPECT_TRUE(collect(body_hits(box, position(-20, 30, 0), vector(1, 0, 0))).empty());
}

TEST_F(RayHitsTest, FaceHitsCrossTheInsideAndTouchTheBoundary) {
  BODY* box = keep(cuboid(10, 10, 10));
  FACE* top = nullptr;
  ENTITY_LIST faces;
  api_get_faces(box, faces);
  // The top is the face whose box has its lowest z at 5; the side faces start at z = -5.
  for (int i = 0; i < faces.count() && !top; ++i)
    if (std::fabs(get_face_box(static_cast<FACE*>(faces[i])).low().z() - 5) < 1e-9) top = static_cast<FACE*>(faces[i]);
  ASSERT_NE(top, nullptr);
  hit* list = nullptr;
  ASSERT_TRUE(kernel_frame(bb_none, [&] { list = raytest_face(ray(position(1, 2, 20), unit_vector(0, 0, -1), 1e-6), top); }).ok());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->entity_hit, top);
  EXPECT_EQ(list->type, hit_crossing);
  EXPECT_EQ(list->relation, cur_surf_crossing);
  // From z = 20 down to the face at z = 5.
  EXPECT_NEAR(list->ray_param, 15, 1e-6);
  EXPECT_EQ(list->next, nullptr);
  delete_hit_list(list);
  // In the face's plane: its two edges across the ray, touched.
  ASSERT_TRUE(kernel_frame(bb_none, [&] { list = raytest_face(ray(position(-20, 1, 5), unit_vector(1, 0, 0), 1e-6), top); }).ok());
  std::vector<seen> rim = collect(list);
  ASSERT_EQ(rim.size(), 2u);
  for (const seen& s : rim) {
    EXPECT_TRUE(is_EDGE(s.entity));
    EXPECT_EQ(s.type, hit_touching);
  }
  // The ray starts at x = -20 and meets the rim at x = -5 and x = 5.
  EXPECT_NEAR(rim[0].t, 15, 1e-6);
  EXPECT_NEAR(rim[1].t, 25, 1e-6);
}

TEST_F(RayHitsTest, VerticesAndEdgeCurvesMetByClosestApproach) {
  BODY* box = keep(cuboid(10, 10, 10));
  ENTITY_LIST edges, vertices;
  api_get_edges(box, edges);
  api_get_vertices(box, vertices);
  // The vertical edge at x = 5, y = 5 and its top corner.
  EDGE* edge = nullptr;
  // Both ends must lie at x = 5, y = 5, which singles out one of the four vertical edges.
  for (int i = 0; i < edges.count() && !edge; ++i) {
    EDGE* e = static_cast<EDGE*>(edges[i]);
    const position p = edge_start_pos(e), q = edge_end_pos(e);
    if (std::fabs(p.x() - 5) < 1e-9 && std::fabs(p.y() - 5) < 1e-9 && std::fabs(q.x() - 5) < 1e-9 &&
        std::fabs(q.y() - 5) < 1e-9)
      edge = e;
  }
  ASSERT_NE(edge, nullptr);
  // Crosses the edge at height 2, which lies between its ends at z = -5 and z = 5.
  const ray across(position(5, -10, 2), unit_vector(0, 1, 0), 1e-6);
  hit* on_edge = nullptr;
  hit* past_end = nullptr;
  ASSERT_TRUE(kernel_frame(bb_none, [&] {
                const curve& c = edge->geometry()->equation();
                // The copy is reversed for a reversed edge so that the curve runs in the edge's
                // own direction. It belongs to the test, which deletes it after both calls.
                curve* copy = trans_curve(c, nullptr, edge->sense() == REVERSED);
                on_edge = ray_straight_edge(across, edge, *static_cast<straight*>(copy));
                // At height 7 the ray meets the edge's infinite line but not the part the edge
                // spans, so no hit may come back.
                past_end = ray_straight_edge(ray(position(5, -10, 7), unit_vector(0, 1, 0), 1e-6), edge,
                                             *static_cast<straight*>(copy));
                delete copy;
              }).ok());
  std::vector<seen> hits = collect(on_edge);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].t, 15, 1e-6);
  EXPECT_EQ(hits[0].type, hit_touching);
  EXPECT_EQ(past_end, nullptr);

  // A cylinder's top circle, crossed by a ray through its plane.
  BODY* can = nullptr;
  ASSERT_TRUE(api_make_frustum(10, 3, 3, 3, can).ok());
  keep(can);
  ENTITY_LIST can_edges;
  api_get_edges(can, can_edges);
  EDGE* circle = nullptr;
  for (int i = 0; i < can_edges.count() && !circle; ++i) {
    EDGE* e = static_cast<EDGE*>(can_edges[i]);
    // The two circles of the cylinder lie at z = -5 and z = 5; the height test picks the upper
    // one.
    if (e->geometry() && e->geometry()->equation().type() == ellipse_type && edge_start_pos(e).z() > 4) circle = e;
  }
  ASSERT_NE(circle, nullptr);
  hit* round = nullptr;
  ASSERT_TRUE(kernel_frame(bb_none, [&] {
                round = ray_ellipse_edge(ray(position(-10, 0, 5), unit_vector(1, 0, 0), 1e-6), circle,
                                         static_cast<const ellipse&>(circle->geometry()->equation()));
              }).ok());
  std::vector<seen> two = collect(round);
  ASSERT_EQ(two.size(), 2u);
  // A circle of radius 3 about the z axis, met from x = -10, gives 10 - 3 and 10 + 3. The edge is
  // closed, so this also exercises the full-period span.
  EXPECT_NEAR(two[0].t, 7, 1e-6);
  EXPECT_NEAR(two[1].t, 13, 1e-6);

  VERTEX* corner = nullptr;
  for (int i = 0; i < vertices.count() && !corner; ++i) {
    VERTEX* v = static_cast<VERTEX*>(vertices[i]);
    const position p = v->geometry()->coords();
    // All three coordinates positive leaves the corner at (5, 5, 5).
    if (p.x() > 0 && p.y() > 0 && p.z() > 0) corner = v;
  }
  ASSERT_NE(corner, nullptr);
  hit* at = nullptr;
  hit* behind = nullptr;
  ASSERT_TRUE(kernel_frame(bb_none, [&] {
                at = raytest_vertex(ray(position(5, 5, 20), unit_vector(0, 0, -1), 1e-6), corner);
                // Starting at z = 0 and pointing down puts the corner at parameter -5, behind the
                // root.
                behind = raytest_vertex(ray(position(5, 5, 0), unit_vector(0, 0, -1), 1e-6), corner);
              }).ok());
  std::vector<seen> v = collect(at);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NEAR(v[0].t, 15, 1e-9);
  EXPECT_EQ(behind, nullptr);
}

TEST_F(RayHitsTest, SplineEdgesAreMetWhereTheRayCrossesTheArch) {
  // x = 10 t, y = 20 t (1 - t): an arch of height 5 over [0, 10].
  const position poles[] = {position(0, 0, 0), position(5, 10, 0), position(10, 0, 0)};
  // A clamped knot list for degree 2 and three poles: 3 + 2 + 1 = 6 knots, which makes the curve a
  // single Bezier arc starting and ending at the outer poles.
  const double knots[] = {0, 0, 0, 1, 1, 1};
  EDGE* arch = nullptr;
  ASSERT_TRUE(api_mk_ed_int_ctrlpts(2, 0, 0, 0, 3, poles, nullptr, 1e-9, 6, knots, 1e-12, arch).ok());
  ASSERT_EQ(arch->geometry()->equation().type(), intcurve_type);
  const intcurve& c = static_cast<const intcurve&>(arch->geometry()->equation());
  hit* across = nullptr;
  hit* over = nullptr;
  ASSERT_TRUE(kernel_frame(bb_none, [&] {
                across = ray_intcurve_edge(ray(position(-10, 3.2, 0), unit_vector(1, 0, 0), 1e-6), arch, c);
                // At y = 5.5 the ray passes half a unit above the top of the arch.
                over = ray_intcurve_edge(ray(position(-10, 5.5, 0), unit_vector(1, 0, 0), 1e-6), arch, c);
              }).ok());
  std::vector<seen> two = collect(across);
  ASSERT_EQ(two.size(), 2u);
  // Solving 20 t (1 - t) = 3.2 gives t = 0.2 and 0.8, so x = 2 and 8, which are 12 and 18 from the
  // root at x = -10.
  EXPECT_NEAR(two[0].t, 12, 1e-6);
  EXPECT_NEAR(two[1].t, 18, 1e-6);
  EXPECT_EQ(two[0].entity, arch);
  EXPECT_EQ(over, nullptr);
  // The arch is a lone edge and the fixture's list holds bodies, so it is deleted here.
  api_del_entity(arch);
}

TEST_F(RayHitsTest, BoxesBoundLinesAndRays) {
  const box b(position(-1, -2, -3), position(1, 2, 3));
  // Along x through the box from x = -10: inside for t in [9, 11].
  const straight line(position(-10, 0, 0), unit_vector(1, 0, 0));
  const interval inside = line.param_range(b);
  ASSERT_FALSE(inside.empty());
  EXPECT_NEAR(inside.start_pt(), 9, 1e-12);
  EXPECT_NEAR(inside.end_pt(), 11, 1e-12);
  // The line runs parallel to the y slab from -2 to 2 but at y = 5, so it misses without any
  // division.
  EXPECT_TRUE(straight(position(-10, 5, 0), unit_vector(1, 0, 0)).param_range(b).empty());
  // An empty box contains no part of any line.
  EXPECT_TRUE(line.param_range(box()).empty());
  // A ray pointing away misses; the line it lies on would not.
  EXPECT_TRUE(rayxbox(ray(position(-10, 0, 0), unit_vector(1, 0, 0)), b));
  EXPECT_FALSE(rayxbox(ray(position(-10, 0, 0), unit_vector(-1, 0, 0)), b));
  // The ray passes 0.5 beyond the side at y = 2: a radius of 0.6 reaches it, 0.4 does not.
  EXPECT_TRUE(rayxbox(ray(position(-10, 2.5, 0), unit_vector(1, 0, 0), 0.6), b));
  EXPECT_FALSE(rayxbox(ray(position(-10, 2.5, 0), unit_vector(1, 0, 0), 0.4), b));
}

TEST_F(RayHitsTest, MergedListsRunByParameterAndRecountIntoTheRay) {
  // The first argument is the next node, so this list reads 1, 5 and the one below 3, 7.
  hit* a = new hit(new hit(nullptr, nullptr, 5, hit_leaving), nullptr, 1, hit_crossing);
  hit* b = new hit(new hit(nullptr, nullptr, 7, hit_touching), nullptr, 3, hit_touching);
  // From here on the nodes of a and b belong to the merged list, so a single delete frees all
  // four.
  hit* merged = merge_hits(a, b);
  ray r(position(0, 0, 0), unit_vector(1, 0, 0));
  enquire_hit_list(merged, r);
  EXPECT_EQ(r.hits_found(), 4);
  EXPECT_EQ(r.last_param(), 7);
  std::vector<double> ts;
  for (hit* h = merged; h; h = h->next) ts.push_back(h->ray_param);
  EXPECT_EQ(ts, (std::vector<double>{1, 3, 5, 7}));
  delete_hit_list(merged);
  // An empty list must overwrite the earlier count rather than leave 4 in the ray.
  enquire_hit_list(nullptr, r);
  EXPECT_EQ(r.hits_found(), 0);
}

TEST_F(RayHitsTest, SeparationGivesOneBodyPerLumpAndRollsBackAFailure) {
  BODY* body = cuboid(2, 2, 2);
  // Cubes of side 2 set 10 apart do not touch, so combining them leaves one body with three lumps.
  for (double x : {10.0, 20.0}) {
    BODY* other = moved(cuboid(2, 2, 2), x, 0, 0);
    ASSERT_TRUE(api_combine_body(other, body).ok());
  }
  keep(body);
  const double total = volume(body);
  // Makes the next separation fail with error 5, to check that the outputs stay empty and the body
  // keeps all three lumps.
  standin::kernel::test::fail_next_call("api_separate_body", 5);
  int n = 0;
  BODY** parts = nullptr;
  EXPECT_FALSE(api_separate_body(body, n, parts).ok());
  EXPECT_EQ(n, 0);
  EXPECT_EQ(parts, nullptr);
  EXPECT_EQ(lumps(body), 3);
  ASSERT_TRUE(api_separate_body(body, n, parts).ok());
  ASSERT_EQ(n, 3);
  // The first part is the original body itself, now reduced to one lump, not a new body.
  EXPECT_EQ(parts[0], body);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(lumps(parts[i]), 1);
    sum += volume(parts[i]);
    // Part 0 is the body registered above; keeping it again would delete it twice.
    if (i > 0) keep(parts[i]);
  }
  EXPECT_NEAR(sum, total, 1e-6 * total);
  // One cube of side 2 remains in the original body.
  EXPECT_NEAR(volume(body), 8, 1e-6);
  // Frees the array that held the pointers; the bodies themselves are left to the fixture.
  acis_discard(parts, eDeleteArray);
  EXPECT_FALSE(api_separate_body(nullptr, n, parts).ok());
}

}  // namespace
