// Planar wire offsets and springs: the joints and numbers the kernel takes
// and the ones it refuses.
#include <cmath>

#include "kernel/construct.h"
#include "kernel/offsets.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

class PlanarOffsetKernel : public KernelTest {
 protected:
  static BODY* square(double a) {
    const position p[] = {position(0, 0, 0), position(a, 0, 0), position(a, a, 0), position(0, a, 0),
                          position(0, 0, 0)};
    BODY* wire = nullptr;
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
  ASSERT_TRUE(api_offset_planar_wire(wire, 0.5, unit_vector(0, 0, -1), flipped).ok());
  EXPECT_NEAR(length(flipped), 4, 1e-6) << "clockwise about -z: inward";
  api_del_entity(flipped);
  for (int refused : {static_cast<int>(gap_straight), 7}) {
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

TEST_F(PlanarOffsetKernel, SpringNumbersAndRefusals) {
  const double turns = 2, angle = 0, zero = 0, taper = 0.1;
  EDGE* spring = nullptr;
  ASSERT_TRUE(api_edge_spring_taper(position(0, 0, 0), unit_vector(0, 0, 1), position(1, 0, 0), 0.5, 0, 1, &turns,
                                    &angle, &zero, &zero, spring)
                  .ok());
  EXPECT_LT((spring->end_pos() - position(1, 0, 1)).len(), 1e-6);
  // Left-handed: the start runs clockwise about the axis.
  const interval r = spring->param_range();
  position p;
  vector d;
  spring->geometry()->equation().eval(r.start_pt(), p, &d);
  EXPECT_LT(d.y(), 0);
  api_del_entity(spring);
  struct Case {
    const double *turns, *taper, *transition;
    position start;
  };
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
