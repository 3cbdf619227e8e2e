// Elliptical edges: full circles closed on one vertex, arcs, bad equations
// refused; a swept circle keeps its seam edge.
#include <cmath>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelCurves = KernelTest;
using standin::kernel::test::count_entities;
const double pi = 3.14159265358979323846;

// Lies in the plane z = 0 about the origin and starts on the positive x axis; left to its defaults
// it makes a full turn.
EDGE* circle(double radius, double start = 0, double end = 2 * pi) {
  EDGE* e = nullptr;
  outcome r = api_mk_ed_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(radius, 0, 0), 1, start, end, e);
  EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
  return e;
}

// The first edge of the body that take accepts; null for none.
template <class F>
EDGE* find_edge(const BODY* b, F&& take) {
  // The search follows the order in which the edges were listed, so when several match, the
  // earliest wins.
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  for (int i = 0; i < edges.count(); ++i)
    if (take(static_cast<EDGE*>(edges[i]))) return static_cast<EDGE*>(edges[i]);
  return nullptr;
}

TEST_F(KernelCurves, AFullCircleIsOneClosedEdgeOnOneVertex) {
  EDGE* e = circle(2);
  ASSERT_NE(e, nullptr);
  BODY* b = e->owning_body();
  auto c = count_entities(b);
  EXPECT_EQ(c.edges, 1);
  EXPECT_EQ(c.vertices, 1);
  EXPECT_EQ(c.wires, 1);
  // Compares the vertex pointers and not just their positions: the closed edge has one vertex
  // serving as both ends.
  EXPECT_EQ(e->start(), e->end());
  ASSERT_TRUE(is_ELLIPSE(e->geometry()));
  auto* g = static_cast<ELLIPSE*>(e->geometry());
  EXPECT_EQ(g->radius_ratio(), 1.0);
  EXPECT_NEAR(g->major_axis().len(), 2, 1e-12);
  // The circumference for radius 2 is 2 * pi * 2.
  EXPECT_NEAR(e->length(), 4 * pi, 1e-9);
  EXPECT_TRUE(same_point(e->start_pos(), position(2, 0, 0)));
  COEDGE* k = b->wire()->coedge();
  // The only coedge of a closed wire is its own neighbour on both sides, so a walk round the ring
  // ends after one step.
  EXPECT_EQ(k->next(), k);
  EXPECT_EQ(k->previous(), k);
  EXPECT_EQ(api_del_entity(e).error_number(), 0);
}

TEST_F(KernelCurves, AnEllipticalArcRunsBetweenItsAngles) {
  EDGE* e = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(1, 1, 0), unit_vector(0, 0, 1), vector(0, 2, 0), 0.5, 0, pi / 2, e).ok());
  EXPECT_NE(e->start(), e->end());
  auto* g = static_cast<ELLIPSE*>(e->geometry());
  EXPECT_NEAR(g->radius_ratio(), 0.5, 1e-12);
  // Angle 0 lies at the end of the major axis: centre (1, 1, 0) plus (0, 2, 0). The minor axis is
  // the normal crossed with the major one, times 0.5, which is (-1, 0, 0), so a quarter turn ends
  // at (0, 1, 0).
  EXPECT_TRUE(same_point(e->start_pos(), position(1, 3, 0)));
  EXPECT_TRUE(same_point(e->end_pos(), position(0, 1, 0)));
  EXPECT_NEAR(e->param_range().start_pt(), 0, 1e-12);
  EXPECT_NEAR(e->param_range().end_pt(), pi / 2, 1e-12);
  api_del_entity(e);
}

TEST_F(KernelCurves, RefuseBadEquations) {
  // Each row breaks one rule and keeps the other values acceptable, so a refusal can be put down
  // to that rule. The range of 7 is just over a turn of about 6.283.
  struct bad {
    const char* why;
    vector normal, major;
    double ratio, start, end;
  } cases[] = {
      {"zero major axis", vector(0, 0, 1), vector(0, 0, 0), 1, 0, 1},
      {"axis along the normal", vector(0, 0, 1), vector(0, 0, 1), 1, 0, 1},
      {"ratio zero", vector(0, 0, 1), vector(1, 0, 0), 0, 0, 1},
      {"ratio below zero", vector(0, 0, 1), vector(1, 0, 0), -0.5, 0, 1},
      {"empty range", vector(0, 0, 1), vector(1, 0, 0), 1, 1, 1},
      {"more than a turn", vector(0, 0, 1), vector(1, 0, 0), 1, 0, 7},
      {"not finite", vector(0, 0, 1), vector(1, 0, 0), 1, 0, NAN},
  };
  for (const bad& c : cases) {
    // Starts as something other than null and is never followed, so the null check after the call
    // shows that the output was cleared even on refusal.
    EDGE* e = reinterpret_cast<EDGE*>(1);
    EXPECT_FALSE(api_mk_ed_ellipse(position(), unit_vector(c.normal), c.major, c.ratio, c.start, c.end, e).ok())
        << c.why;
    EXPECT_EQ(e, nullptr) << c.why;
  }
}

// A circle edge of a solid, copied by each way of copying an edge, is the
// edge of a wire body that covers to a disk.
TEST_F(KernelCurves, ACopiedCircleEdgeIsAWireThatCovers) {
  BODY* cylinder = nullptr;
  ASSERT_TRUE(api_make_frustum(2, 0.5, 0.5, 0.5, cylinder).ok());
  // The straight edges of the cylinder are passed over; the first elliptical one is a rim of
  // radius 0.5.
  EDGE* rim = find_edge(cylinder, [](EDGE* e) { return is_ELLIPSE(e->geometry()); });
  ASSERT_NE(rim, nullptr);
  const struct {
    const char* how;
    // Lambdas without captures convert to plain function pointers, which lets three calls of
    // different shapes share one table.
    outcome (*copy)(ENTITY*, ENTITY*&);
  } ways[] = {
      {"api_copy_entity", [](ENTITY* e, ENTITY*& c) { return api_copy_entity(e, c); }},
      {"api_deep_copy_entity", [](ENTITY* e, ENTITY*& c) { return api_deep_copy_entity(e, c); }},
      {"QVR_COPY::copy_edge",
       [](ENTITY* e, ENTITY*& c) {
         EDGE* made = nullptr;
         outcome r = QVR_COPY().copy_edge(static_cast<EDGE*>(e), made);
         // The copy is handed on whatever the outcome, as the caller checks the outcome first.
         c = made;
         return r;
       }},
  };
  for (const auto& way : ways) {
    ENTITY* made = nullptr;
    ASSERT_TRUE(way.copy(rim, made).ok()) << way.how;
    ASSERT_TRUE(made && is_EDGE(made)) << way.how;
    auto* copy = static_cast<EDGE*>(made);
    BODY* b = copy->owning_body();
    ASSERT_NE(b->wire(), nullptr) << way.how;
    // The edge handed back must be the very one on the new body's wire, not another copy of it.
    EXPECT_EQ(b->wire()->coedge()->edge(), copy) << way.how;
    ENTITY_LIST covers;
    outcome r = api_cover_wires(b, covers);
    ASSERT_TRUE(r.ok()) << way.how << ": " << find_err_mess(r.error_number());
    EXPECT_EQ(covers.count(), 1) << way.how;
    double area = 0, achieved = 0;
    ASSERT_TRUE(api_ent_area(b, 1e-6, area, achieved).ok()) << way.how;
    // A disk of radius 0.5 has the area pi * 0.25.
    EXPECT_NEAR(area, pi * 0.25, 1e-6) << way.how;
    // Only the copy's body goes; the cylinder has to outlive the loop because its rim is copied
    // again in each round.
    api_del_entity(b);
  }
  api_del_entity(cylinder);
}

// A cone's apex edge has no curve and would be no EDGE of a wire body of
// its own: copying it fails and leaves nothing behind.
TEST_F(KernelCurves, CopyingAConesApexEdgeFails) {
  BODY* cone = nullptr;
  ASSERT_TRUE(api_make_frustum(2, 1, 1, 0, cone).ok());
  // The top radius of 0 makes the frustum a cone, and its apex edge is the one with no geometry.
  EDGE* apex = find_edge(cone, [](EDGE* e) { return !e->geometry(); });
  ASSERT_NE(apex, nullptr);
  ENTITY* copy = nullptr;
  EXPECT_FALSE(api_copy_entity(apex, copy).ok());
  EXPECT_EQ(copy, nullptr);
  EDGE* edge_copy = nullptr;
  EXPECT_FALSE(QVR_COPY().copy_edge(apex, edge_copy).ok());
  EXPECT_EQ(edge_copy, nullptr);
  api_del_entity(cone);
}

TEST_F(KernelCurves, ASweptDiskKeepsTheSeamEdgeOfItsSideFace) {
  EDGE* e = circle(1);
  BODY* b = e->owning_body();
  ENTITY_LIST faces;
  ASSERT_TRUE(api_cover_wires(b, faces).ok());
  ASSERT_EQ(faces.count(), 1);
  ASSERT_TRUE(api_sw_face_norm(static_cast<FACE*>(faces[0]), true, 3).ok());
  // A disk of radius 1 swept by 3.
  EXPECT_NEAR(volume(b), pi * 3, 1e-6);
  auto c = count_entities(b);
  EXPECT_EQ(c.faces, 3);
  EXPECT_EQ(c.edges, 3);  // two circles and the seam
  int seams = 0;
  for (FACE* f = b->lump()->shell()->first_face(); f; f = f->next_face()) {
    // Passes over the two flat caps and leaves the side face.
    if (!f->geometry() || is_PLANE(f->geometry())) continue;
    ASSERT_NE(f->loop(), nullptr);
    EXPECT_EQ(f->loop()->next(), nullptr);
    COEDGE* k = f->loop()->start();
    // The coedges of a loop form a ring, so the walk tests for its start only after the first
    // step. A partner in the same loop marks the seam, which the face uses twice, once in each
    // sense.
    do {
      COEDGE* p = k->partner();
      if (p && p->loop() == k->loop()) {
        ++seams;
        EXPECT_EQ(p->edge(), k->edge());
        EXPECT_NE(p->sense(), k->sense());
      }
      k = k->next();
    } while (k != f->loop()->start());
  }
  EXPECT_EQ(seams, 2);  // both coedges of the seam
  api_del_entity(b);
}

}  // namespace
