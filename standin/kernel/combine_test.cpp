// Combining bodies: the pieces of both in one body, entities and attributes
// kept, free wires of a body with lumps on a shell of their own.
#include <cstdio>

#include "kernel_fixture.h"
#include "test_attrib.h"

namespace {

using KernelCombine = KernelTest;
using standin::kernel::test::count_entities;

// Gives an open wire unless the caller repeats its first point: n points make n - 1 edges, so
// three points make two. A failed call is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
BODY* polyline(std::initializer_list<position> points) {
  BODY* w = nullptr;
  EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(points.size()), points.begin(), w).ok());
  return w;
}

TEST_F(KernelCombine, TwoBoxesApartBecomeTwoLumpsInOrder) {
  BODY* to = cuboid(1, 1, 1);
  BODY* from = moved(cuboid(2, 2, 2), 10, 0, 0);
  FACE* first_face = to->lump()->shell()->first_face();
  // Hung on a face of the target before combining, so that finding it afterwards shows the face
  // was kept and not rebuilt.
  new TEST_ATTRIB(first_face, 7);
  ASSERT_TRUE(api_combine_body(from, to).ok());
  // The source body is used up by a successful combine, which is why only the target is deleted at
  // the end.
  EXPECT_TRUE(from->is_lost());
  auto c = count_entities(to);
  EXPECT_EQ(c.lumps, 2);
  EXPECT_EQ(c.faces, 12);
  EXPECT_EQ(c.edges, 24);
  EXPECT_NEAR(volume(to), 1 + 8, 1e-9);
  // The target's pieces are added ahead of the source's, so its own lump, shell and face stay
  // first.
  EXPECT_EQ(to->lump()->shell()->first_face(), first_face);
  ASSERT_NE(find_test_attrib(first_face), nullptr);
  // The second lump is the moved box, in model coordinates.
  box b = to->bound();
  // The box of side 2 reaches x = 1 before its move by 10, so the combined bound must end at 10 +
  // 1 = 11.
  EXPECT_NEAR(b.high().x(), 11, 1e-6);
  api_del_entity(to);
}

TEST_F(KernelCombine, AWireJoinsASolidOnAShellOfItsOwn) {
  BODY* to = cuboid(2, 2, 2);
  BODY* wire = polyline({position(5, 0, 0), position(6, 0, 0), position(6, 1, 0)});
  ASSERT_TRUE(api_combine_body(wire, to).ok());
  EXPECT_EQ(to->wire(), nullptr);
  auto c = count_entities(to);
  EXPECT_EQ(c.lumps, 2);
  EXPECT_EQ(c.wires, 1);
  // A box has 12 edges and the three-point wire adds 2.
  EXPECT_EQ(c.edges, 12 + 2);
  LUMP* second = to->lump()->next();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->next(), nullptr);
  SHELL* s = second->shell();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->first_face(), nullptr);
  ASSERT_NE(s->wire(), nullptr);
  EXPECT_EQ(s->wire()->shell(), s);
  EXPECT_EQ(s->wire()->owner(), s);
  COEDGE* first = s->wire()->coedge();
  EXPECT_EQ(first->wire(), s->wire());
  // The wire is open, so its second and last coedge has no next; a closed wire would lead back to
  // the first.
  EXPECT_EQ(first->next()->next(), nullptr);
  api_del_entity(to);
}

// The free wire of a body with lumps hangs on the last lump's shell.
void expect_wire_on_last_shell(const BODY* b) {
  // An ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_NE(b->lump(), nullptr);
  ASSERT_NE(b->lump()->next(), nullptr);
  SHELL* s = b->lump()->next()->shell();
  ASSERT_NE(s->wire(), nullptr);
  EXPECT_EQ(s->wire()->shell(), s);
  EXPECT_EQ(b->wire(), nullptr);
}

TEST_F(KernelCombine, AWireShellSurvivesCopyAndSaveRestore) {
  BODY* to = cuboid(2, 2, 2);
  ASSERT_TRUE(api_combine_body(polyline({position(5, 0, 0), position(6, 0, 0)}), to).ok());
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(to, copy).ok());
  expect_wire_on_last_shell(static_cast<BODY*>(copy));
  api_del_entity(copy);

  FILE* f = std::tmpfile();
  ENTITY_LIST saved, restored;
  saved.add(to);
  ASSERT_TRUE(api_save_entity_list(f, true, saved).ok());
  // Reading starts where writing stopped unless the stream is put back to its beginning, and C
  // requires a repositioning between the two.
  std::rewind(f);
  outcome r = api_restore_entity_list(f, true, restored);
  // Closed before the result is asserted, so a failed restore does not leak the stream.
  std::fclose(f);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  ASSERT_EQ(restored.count(), 1);
  expect_wire_on_last_shell(static_cast<BODY*>(restored[0]));
  // 12 edges of the box and the single edge of the two-point wire.
  EXPECT_EQ(count_entities(static_cast<BODY*>(restored[0])).edges, 13);
  api_del_entity(restored[0]);
  api_del_entity(to);
}

TEST_F(KernelCombine, TwoWireBodiesStayAWireBody) {
  BODY* to = polyline({position(0, 0, 0), position(1, 0, 0)});
  ASSERT_TRUE(api_combine_body(polyline({position(5, 0, 0), position(6, 0, 0), position(6, 1, 0)}), to).ok());
  auto c = count_entities(to);
  EXPECT_EQ(c.lumps, 0);
  EXPECT_EQ(c.wires, 2);
  EXPECT_EQ(c.edges, 3);
  // With no lump there is no shell to hold the wires, so they hang on the body itself and the body
  // is their owner.
  ASSERT_NE(to->wire(), nullptr);
  EXPECT_EQ(to->wire()->owner(), to);
  api_del_entity(to);
}

TEST_F(KernelCombine, RefusesBadOperandsAndLeavesThemAlone) {
  BODY* b = cuboid(1, 1, 1);
  EXPECT_FALSE(api_combine_body(nullptr, b).ok());
  EXPECT_FALSE(api_combine_body(b, nullptr).ok());
  // Combining a body with itself is refused because the source is lost at the end, and here it
  // would also be the result.
  EXPECT_FALSE(api_combine_body(b, b).ok());
  EXPECT_EQ(count_entities(b).lumps, 1);
  EXPECT_FALSE(b->is_lost());
  api_del_entity(b);
}

}  // namespace
