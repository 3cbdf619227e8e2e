// Wires, covered sheets and sweeps: the steps of a wedge made from a triangle.
#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelSheets = KernelTest;

// A right triangle in the plane at minus half of y, with legs x and z. The fourth point repeats
// the first, so api_make_wire closes the ring.
BODY* triangle(double x, double y, double z) {
  position p[] = {position(-x / 2, -y / 2, -z / 2), position(x / 2, -y / 2, -z / 2), position(-x / 2, -y / 2, z / 2),
                  position(-x / 2, -y / 2, -z / 2)};
  BODY* w = nullptr;
  EXPECT_TRUE(api_make_wire(nullptr, 4, p, w).ok());
  return w;
}

TEST_F(KernelSheets, AClosedPolylineIsOneWireOfCoedgesInARing) {
  BODY* w = triangle(2, 1, 1);
  auto c = standin::kernel::test::count_entities(w);
  EXPECT_EQ(c.wires, 1);
  EXPECT_EQ(c.edges, 3);
  EXPECT_EQ(c.coedges, 3);
  EXPECT_EQ(c.lumps, 0);
  COEDGE* first = w->wire()->coedge();
  // Three steps of next() return to the start, which shows a ring and not a chain.
  EXPECT_EQ(first->next()->next()->next(), first);
  EXPECT_EQ(first->partner(), nullptr);
  api_del_entity(w);
}

TEST_F(KernelSheets, AnOpenPolylineEndsWithoutNeighbours) {
  // Three points with distinct ends make two edges, so the chain has no coedge before the first or
  // after the second.
  position p[] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)};
  BODY* w = nullptr;
  ASSERT_TRUE(api_make_wire(nullptr, 3, p, w).ok());
  COEDGE* first = w->wire()->coedge();
  EXPECT_EQ(first->previous(), nullptr);
  ASSERT_NE(first->next(), nullptr);
  EXPECT_EQ(first->next()->next(), nullptr);
  api_del_entity(w);
}

// Runs the whole chain on one body. The triangle has area 2 * 1 / 2 = 1, so a sweep of 1 must give
// volume 1.
TEST_F(KernelSheets, CoverSweepAndGetTheWedgesVolume) {
  BODY* body = triangle(2, 1, 1);
  ENTITY_LIST faces;
  plane p(position(0, -0.5, 0), unit_vector(0, -1, 0));
  ASSERT_TRUE(api_cover_wires(body, p, faces).ok());
  EXPECT_EQ(faces.count(), 1);
  // The list is added to, not cleared, so the second cover brings it to two faces.
  ASSERT_TRUE(api_cover_sheet(body, p, faces, false).ok());
  EXPECT_EQ(faces.count(), 2);
  // The covering face comes first; it faces away from the plane's normal.
  FACE* first = body->lump()->shell()->first_face();
  EXPECT_EQ(first, faces[1]);
  ASSERT_EQ(first->next_face(), faces[0]);
  // This face looks along +y, so the sweep runs from y = -0.5 to 0.5.
  ASSERT_TRUE(api_sw_face_norm(first, false, 1.0, 0.0, 2).ok());
  EXPECT_NEAR(volume(body), 1.0, 1e-9);
  box b = body->bound();
  EXPECT_NEAR(b.low().y(), -0.5, 1e-7);
  EXPECT_NEAR(b.high().y(), 0.5, 1e-7);
  // Two triangles and three side faces.
  EXPECT_EQ(standin::kernel::test::count_entities(body).faces, 5);
  api_del_entity(body);
}

TEST_F(KernelSheets, RefuseWhatTheyCannotBuild) {
  position same[] = {position(0, 0, 0), position(0, 0, 0)};
  BODY* w = nullptr;
  EXPECT_FALSE(api_make_wire(nullptr, 2, same, w).ok());
  EXPECT_EQ(w, nullptr);
  // One point makes a wire of one vertex.
  ASSERT_TRUE(api_make_wire(nullptr, 1, same, w).ok());
  EXPECT_EQ(standin::kernel::test::count_entities(w).vertices, 1);
  api_del_entity(w);
  w = nullptr;
  ENTITY_LIST faces;
  EXPECT_FALSE(api_cover_wires(nullptr, faces).ok());
  BODY* solid = cuboid(1, 1, 1);
  EXPECT_FALSE(api_cover_wires(solid, faces).ok());
  EXPECT_FALSE(api_sw_face_norm(solid->lump()->shell()->first_face(), false, 0.0).ok());
  EXPECT_FALSE(api_sw_face_norm(nullptr, false, 1.0).ok());
  // The refused cover and sweep must leave the cuboid as it was.
  EXPECT_NEAR(volume(solid), 1, 1e-9);
  api_del_entity(solid);
}

}  // namespace
