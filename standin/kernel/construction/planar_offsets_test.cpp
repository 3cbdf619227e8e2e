// Planar wire offsets and springs: the joints and numbers the kernel takes
// and the ones it refuses.
#include <cmath>

#include "kernel/construct.h"
#include "kernel/massprops.h"
#include "kernel/offsets.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// Checks planar wire offsets by their length, edge kinds and covered area, and springs by their
// end point and starting direction. Expected values are worked out by hand from a square of side
// 2, a unit circle and a two-turn helix. Refused input must give a failed outcome and leave the
// output pointer null. For the class-based offset, the gap closure is set before compute, which
// reads it.
class PlanarOffsetKernel : public KernelTest {
 protected:
  static BODY* square(double a) {
    // The first point is repeated to close the wire. The corners run counter-clockwise about +z,
    // which decides the side a positive distance goes to.
    const position p[] = {position(0, 0, 0), position(a, 0, 0), position(a, a, 0), position(0, a, 0),
                          position(0, 0, 0)};
    BODY* wire = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, wire).ok());
    return wire;
  }
  static double length(BODY* b) {
    double l = 0;
    EXPECT_TRUE(api_wire_len(b, l).ok());
    return l;
  }
};

TEST_F(PlanarOffsetKernel, JointsBySideAndClosure) {
  BODY* wire = square(2);
  struct Case {
    int closure;
    double distance, length;
  };
  const double pi = 3.141592653589793;
  // Extended outward by 0.5 the side is 3, so the length is 12. Arcs keep the four sides of 2 and
  // add four quarter circles of radius 0.5, together pi. Inward the side is 1, giving 4.
  const Case cases[] = {
      {gap_extend, 0.5, 12},                // counter-clockwise about +z: outward
      {gap_arc, 0.5, 8 + pi},
      {gap_extend, -0.5, 4},
  };
  for (const Case& k : cases) {
    QVR_OFFSET_PLANAR_WIRE offset(wire, unit_vector(0, 0, 1));
    offset.set_gap_closure(k.closure);
    BODY* result = nullptr;
    ASSERT_TRUE(offset.compute(k.distance, result).ok()) << k.closure << " " << k.distance;
    EXPECT_NEAR(length(result), k.length, 1e-6) << k.closure << " " << k.distance;
    api_del_entity(result);
  }
  BODY* flipped = nullptr;
  // Only the normal changes: tangent cross normal now points into the square, so the same positive
  // distance shrinks it.
  ASSERT_TRUE(api_offset_planar_wire(wire, 0.5, unit_vector(0, 0, -1), flipped).ok());
  EXPECT_NEAR(length(flipped), 4, 1e-6) << "clockwise about -z: inward";
  api_del_entity(flipped);
  // Neither value is an accepted closure, and compute raises the error before any geometry is
  // built.
  for (int refused : {-1, 7}) {
    QVR_OFFSET_PLANAR_WIRE offset(wire, unit_vector(0, 0, 1));
    offset.set_gap_closure(refused);
    BODY* result = nullptr;
    EXPECT_FALSE(offset.compute(0.5, result).ok()) << refused;
    EXPECT_EQ(result, nullptr);
  }
  BODY* none = nullptr;
  EXPECT_FALSE(api_offset_planar_wire(wire, std::nan(""), unit_vector(0, 0, 1), none).ok());
  EXPECT_FALSE(api_offset_planar_wire(nullptr, 1, unit_vector(0, 0, 1), none).ok());
  api_del_entity(wire);
}

TEST_F(PlanarOffsetKernel, StraightJointsAreTheChordsOfTheCornerArcs) {
  // A square of side 2 offset by 0.5 outward: each corner cut by a chord of
  // the quarter circle about it; inward the sides meet as they are; a circle
  // stays a circle. Areas are those of the covered offsets.
  const double r2 = std::sqrt(2.0);
  EDGE* round = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 2 * M_PI, round).ok());
  BODY* circle = round->owning_body();
  struct Case {
    BODY* wire;
    double distance;
    int lines, arcs;
    double length, area;
  };
  // Each chord of a quarter circle of radius 0.5 is 0.5 * sqrt(2) long and cuts a triangle of
  // 0.125 off the outer square of area 9. The circle grows to radius 1.5, which differs from the
  // distance 0.5, so its arcs are not taken for corner arcs and stay uncut.
  const Case cases[] = {
      {square(2), 0.5, 8, 0, 8 + 4 * 0.5 * r2, 9 - 4 * 0.125},
      {square(2), -0.5, 4, 0, 4, 1},
      {circle, 0.5, 0, 2, 2 * M_PI * 1.5, M_PI * 2.25},  // in two halves
  };
  for (const Case& k : cases) {
    QVR_OFFSET_PLANAR_WIRE offset(k.wire, unit_vector(0, 0, 1));
    offset.set_gap_closure(gap_straight);
    BODY* result = nullptr;
    ASSERT_TRUE(offset.compute(k.distance, result).ok()) << k.distance;
    EXPECT_NEAR(length(result), k.length, 1e-9) << k.distance;
    ENTITY_LIST edges;
    ASSERT_TRUE(api_get_edges(result, edges).ok());
    int lines = 0, arcs = 0;
    for (int i = 0; i < edges.count(); ++i) {
      const CURVE* c = static_cast<EDGE*>(edges[i])->geometry();
      // Circles count as ELLIPSE here, so the two halves of the round wire show up as arcs.
      lines += dynamic_cast<const STRAIGHT*>(c) != nullptr;
      arcs += dynamic_cast<const ELLIPSE*>(c) != nullptr;
    }
    EXPECT_EQ(lines, k.lines) << k.distance;
    EXPECT_EQ(arcs, k.arcs) << k.distance;
    // Rules out edges of some third curve kind.
    EXPECT_EQ(edges.count(), k.lines + k.arcs);
    ENTITY_LIST faces;
    ASSERT_TRUE(api_cover_wires(result, faces).ok());
    ASSERT_EQ(faces.count(), 1);
    double area = 0, accuracy = 0;
    position centroid;
    planar_face_pr(static_cast<FACE*>(faces[0]), 1e-9, area, centroid, accuracy);
    // The absolute value keeps the check independent of the sign the area comes back with.
    EXPECT_NEAR(std::abs(area), k.area, 1e-7 * k.area) << k.distance;
    api_del_entity(result);
    api_del_entity(k.wire);
  }
}

TEST_F(PlanarOffsetKernel, SpringNumbersAndRefusals) {
  const double turns = 2, angle = 0, zero = 0, taper = 0.1;
  EDGE* spring = nullptr;
  // One section of two turns at 0.5 per turn climbs 1 and ends at the angle it started from, hence
  // (1, 0, 1).
  ASSERT_TRUE(api_edge_spring_taper(position(0, 0, 0), unit_vector(0, 0, 1), position(1, 0, 0), 0.5, 0, 1, &turns,
                                    &angle, &zero, &zero, spring)
                  .ok());
  EXPECT_LT((spring->end_pos() - position(1, 0, 1)).len(), 1e-6);
  // Left-handed: the start runs clockwise about the axis.
  const interval r = spring->param_range();
  position p;
  vector d;
  spring->geometry()->equation().eval(r.start_pt(), p, &d);
  // At (1, 0, 0) counter-clockwise motion heads towards +y, so a negative y shows the left-handed
  // sense.
  EXPECT_LT(d.y(), 0);
  api_del_entity(spring);
  // The section values are pointers so that a null array can be a case too; each one points to a
  // single double, matching a helix count of 1.
  struct Case {
    const double *turns, *taper, *transition;
    position start;
  };
  // The last start point lies 3 along the axis with no radial part, so its radius is 0 and there
  // is no cylinder to wind round.
  const Case refused[] = {
      {&turns, &taper, &zero, position(1, 0, 0)},   // tapered
      {&turns, &zero, &taper, position(1, 0, 0)},   // with a transition
      {nullptr, &zero, &zero, position(1, 0, 0)},   // no turns
      {&zero, &zero, &zero, position(1, 0, 0)},     // zero turns
      {&turns, &zero, &zero, position(0, 0, 3)},    // on the axis
  };
  for (const Case& k : refused) {
    EDGE* none = nullptr;
    EXPECT_FALSE(api_edge_spring_taper(position(0, 0, 0), unit_vector(0, 0, 1), k.start, 0.5, 1, 1, k.turns, &angle,
                                       k.taper, k.transition, none)
                     .ok());
    EXPECT_EQ(none, nullptr);
  }
}

}  // namespace
