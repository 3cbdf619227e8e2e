// Combining bodies: the pieces of both in one body, entities and attributes
// kept, free wires of a body with lumps on a shell of their own.
#include <cstdio>

#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/test_attrib.h"

namespace {

using KernelCombine = KernelTest;
using standin::kernel::test::count_entities;

// Joins the points in order, so n points give n - 1 edges. Repeating the first point at the end
// closes the wire.
BODY* polyline(std::initializer_list<position> points) {
  BODY* w = nullptr;
  EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(points.size()), points.begin(), w).ok());
  return w;
}

TEST_F(KernelCombine, TwoBoxesApartBecomeTwoLumpsInOrder) {
  BODY* to = cuboid(1, 1, 1);
  BODY* from = moved(cuboid(2, 2, 2), 10, 0, 0);
  FACE* first_face = to->lump()->shell()->first_face();
  new TEST_ATTRIB(first_face, 7);
  // These pointers are taken before the bodies are combined, since the test is about the same
  // entities turning up again in the result, not about equal ones.
  LUMP* to_lump = to->lump();
  LUMP* from_lump = from->lump();
  SHELL* from_shell = from_lump->shell();
  FACE* from_face = from_shell->first_face();
  new TEST_ATTRIB(from_lump, 8);
  new TEST_ATTRIB(from_shell, 9);
  ASSERT_TRUE(api_combine_body(from, to).ok());
  EXPECT_TRUE(from->is_lost());
  auto c = count_entities(to);
  EXPECT_EQ(c.lumps, 2);
  EXPECT_EQ(c.faces, 12);
  // Each box brings its own 12 edges; nothing is merged or intersected.
  EXPECT_EQ(c.edges, 24);
  EXPECT_NEAR(volume(to), 1 + 8, 1e-9);
  EXPECT_EQ(to->lump()->shell()->first_face(), first_face);
  ASSERT_NE(find_test_attrib(first_face), nullptr);
  // Both lumps keep their entities, from's with its attributes.
  EXPECT_EQ(to->lump(), to_lump);
  // The lumps of to come first and those of from are chained after them.
  ASSERT_EQ(to->lump()->next(), from_lump);
  EXPECT_EQ(from_lump->body(), to);
  EXPECT_EQ(from_lump->shell(), from_shell);
  EXPECT_EQ(from_shell->first_face(), from_face);
  ASSERT_NE(find_test_attrib(from_lump), nullptr);
  EXPECT_EQ(find_test_attrib(from_lump)->value, 8);
  ASSERT_NE(find_test_attrib(from_shell), nullptr);
  EXPECT_EQ(find_test_attrib(from_shell)->value, 9);
  // The second lump is the moved box, in model coordinates.
  box b = to->bound();
  // A box of side 2 centred at x = 10 ends at 11, so the transform of from must have gone into the
  // result.
  EXPECT_NEAR(b.high().x(), 11, 1e-6);
  api_del_entity(to);
}

TEST_F(KernelCombine, AWireJoinsASolidOnAShellOfItsOwn) {
  BODY* to = cuboid(2, 2, 2);
  BODY* wire = polyline({position(5, 0, 0), position(6, 0, 0), position(6, 1, 0)});
  WIRE* from_wire = wire->wire();
  COEDGE* from_first = from_wire->coedge();
  COEDGE* from_second = from_first->next();
  new TEST_ATTRIB(from_wire, 3);
  new TEST_ATTRIB(from_second, 4);
  ASSERT_TRUE(api_combine_body(wire, to).ok());
  // Since to has a lump, the wire may not hang on the body itself; it goes to the shell of a
  // second lump.
  EXPECT_EQ(to->wire(), nullptr);
  auto c = count_entities(to);
  EXPECT_EQ(c.lumps, 2);
  EXPECT_EQ(c.wires, 1);
  // The box has 12 edges and the three points of the wire give 2 more.
  EXPECT_EQ(c.edges, 12 + 2);
  LUMP* second = to->lump()->next();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->next(), nullptr);
  SHELL* s = second->shell();
  ASSERT_NE(s, nullptr);
  // A shell that carries a free wire has no faces, so code that walks shells has to allow for a
  // null first face.
  EXPECT_EQ(s->first_face(), nullptr);
  ASSERT_NE(s->wire(), nullptr);
  EXPECT_EQ(s->wire()->shell(), s);
  EXPECT_EQ(s->wire()->owner(), s);
  COEDGE* first = s->wire()->coedge();
  EXPECT_EQ(first->wire(), s->wire());
  // The wire is open, so its chain of two coedges ends in null instead of running back to the
  // start.
  EXPECT_EQ(first->next()->next(), nullptr);
  // The wire and its coedges are the ones from had, attributes and all.
  EXPECT_EQ(s->wire(), from_wire);
  EXPECT_EQ(first, from_first);
  EXPECT_EQ(first->next(), from_second);
  ASSERT_NE(find_test_attrib(from_wire), nullptr);
  EXPECT_EQ(find_test_attrib(from_wire)->value, 3);
  ASSERT_NE(find_test_attrib(from_second), nullptr);
  EXPECT_EQ(find_test_attrib(from_second)->value, 4);
  api_del_entity(to);
}

TEST_F(KernelCombine, EachLumpStaysWithItsFacesWhateverKindComesFirst) {
  // A sheet's lump is ordered after a solid's, so the lumps of the result
  // are in another order than the operands'.
  BODY* sheet = polyline({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(0, 0, 0)});
  ENTITY_LIST covers;
  // Covering the closed triangle turns the wire body into a sheet with a lump and a face, as the
  // next lines rely on.
  ASSERT_TRUE(api_cover_wires(sheet, covers).ok());
  ASSERT_NE(sheet->lump(), nullptr);
  LUMP* sheet_lump = sheet->lump();
  FACE* sheet_face = sheet_lump->shell()->first_face();
  new TEST_ATTRIB(sheet_lump, 1);
  BODY* solid = moved(cuboid(1, 1, 1), 5, 0, 0);
  LUMP* solid_lump = solid->lump();
  FACE* solid_face = solid_lump->shell()->first_face();
  new TEST_ATTRIB(solid_lump, 2);
  ASSERT_TRUE(api_combine_body(solid, sheet).ok());
  ASSERT_EQ(lumps(sheet), 2);
  // The loop takes the lumps as they come and tells them apart by their first face. A lump matched
  // by position instead of by its pieces would show up here with the wrong face or the wrong
  // attribute value.
  for (LUMP* l = sheet->lump(); l; l = l->next()) {
    FACE* f = l->shell()->first_face();
    ASSERT_TRUE(f == sheet_face || f == solid_face);
    EXPECT_EQ(l, f == sheet_face ? sheet_lump : solid_lump);
    ASSERT_NE(find_test_attrib(l), nullptr);
    EXPECT_EQ(find_test_attrib(l)->value, f == sheet_face ? 1 : 2);
  }
  api_del_entity(sheet);
}

TEST_F(KernelCombine, AFailedFrameGivesFromItsPiecesBack) {
  BODY* to = cuboid(1, 1, 1);
  BODY* from = moved(cuboid(2, 2, 2), 10, 0, 0);
  LUMP* to_lump = to->lump();
  LUMP* from_lump = from->lump();
  FACE* from_face = from_lump->shell()->first_face();
  new TEST_ATTRIB(from_lump, 6);
  // The inner call succeeds, and then the error makes the enclosing frame fail. So this tests the
  // undoing of a finished combine, not the refusal of a bad one.
  outcome r = kernel_frame(bb_normal, [&] {
    api_combine_body(from, to);
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  ASSERT_FALSE(r.ok());
  // Rolling back has to revive from as well as give it back its lump, with the face and attribute
  // in place.
  EXPECT_FALSE(from->is_lost());
  EXPECT_EQ(to->lump(), to_lump);
  // The lump of to must also be unchained from the one that had been appended to it.
  EXPECT_EQ(to_lump->next(), nullptr);
  ASSERT_EQ(from->lump(), from_lump);
  EXPECT_EQ(from_lump->body(), from);
  EXPECT_EQ(from_lump->shell()->first_face(), from_face);
  ASSERT_NE(find_test_attrib(from_lump), nullptr);
  EXPECT_EQ(find_test_attrib(from_lump)->value, 6);
  EXPECT_NEAR(volume(from), 8, 1e-9);
  // Both bodies are alive again after the rollback, so both are deleted, unlike in the tests where
  // the combine stands.
  api_del_entity(from);
  api_del_entity(to);
}

// The free wire of a body with lumps hangs on the last lump's shell.
void expect_wire_on_last_shell(const BODY* b) {
  ASSERT_NE(b->lump(), nullptr);
  ASSERT_NE(b->lump()->next(), nullptr);
  // The bodies tested here have two lumps, the solid's and the wire's, so the one after the first
  // is the last.
  SHELL* s = b->lump()->next()->shell();
  ASSERT_NE(s->wire(), nullptr);
  EXPECT_EQ(s->wire()->shell(), s);
  EXPECT_EQ(b->wire(), nullptr);
}

TEST_F(KernelCombine, AWireShellSurvivesCopyAndSaveRestore) {
  BODY* to = cuboid(2, 2, 2);
  // The wire body is handed over without being kept: a successful combine loses it, so there is
  // nothing left to delete.
  ASSERT_TRUE(api_combine_body(polyline({position(5, 0, 0), position(6, 0, 0)}), to).ok());
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(to, copy).ok());
  expect_wire_on_last_shell(static_cast<BODY*>(copy));
  api_del_entity(copy);

  FILE* f = std::tmpfile();
  ENTITY_LIST saved, restored;
  saved.add(to);
  ASSERT_TRUE(api_save_entity_list(f, true, saved).ok());
  // Saving leaves the file position at the end, so it must go back to the start before the restore
  // reads.
  std::rewind(f);
  outcome r = api_restore_entity_list(f, true, restored);
  std::fclose(f);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  ASSERT_EQ(restored.count(), 1);
  expect_wire_on_last_shell(static_cast<BODY*>(restored[0]));
  // The 12 edges of the box and the single edge of the two-point wire.
  EXPECT_EQ(count_entities(static_cast<BODY*>(restored[0])).edges, 13);
  api_del_entity(restored[0]);
  api_del_entity(to);
}

TEST_F(KernelCombine, TwoWireBodiesStayAWireBody) {
  BODY* to = polyline({position(0, 0, 0), position(1, 0, 0)});
  BODY* from = polyline({position(5, 0, 0), position(6, 0, 0), position(6, 1, 0)});
  WIRE* to_wire = to->wire();
  WIRE* from_wire = from->wire();
  COEDGE* from_coedge = from_wire->coedge();
  new TEST_ATTRIB(from_coedge, 5);
  ASSERT_TRUE(api_combine_body(from, to).ok());
  auto c = count_entities(to);
  // With no lump on either side there is no need for a wire shell: the wires stay directly on the
  // body, which is their owner.
  EXPECT_EQ(c.lumps, 0);
  EXPECT_EQ(c.wires, 2);
  // Two points give 1 edge and three points give 2.
  EXPECT_EQ(c.edges, 3);
  ASSERT_NE(to->wire(), nullptr);
  EXPECT_EQ(to->wire()->owner(), to);
  EXPECT_EQ(to->wire(), to_wire);
  // The wires are chained like lumps, those of to first, and from's wire now names to as its
  // owner.
  ASSERT_EQ(to_wire->next(), from_wire);
  EXPECT_EQ(from_wire->owner(), to);
  EXPECT_EQ(from_wire->coedge(), from_coedge);
  ASSERT_NE(find_test_attrib(from_coedge), nullptr);
  EXPECT_EQ(find_test_attrib(from_coedge)->value, 5);
  api_del_entity(to);
}

TEST_F(KernelCombine, RefusesBadOperandsAndLeavesThemAlone) {
  BODY* b = cuboid(1, 1, 1);
  EXPECT_FALSE(api_combine_body(nullptr, b).ok());
  EXPECT_FALSE(api_combine_body(b, nullptr).ok());
  // Combining a body with itself is refused, as from is lost at the end of a combine and would
  // take the result with it.
  EXPECT_FALSE(api_combine_body(b, b).ok());
  EXPECT_EQ(count_entities(b).lumps, 1);
  EXPECT_FALSE(b->is_lost());
  api_del_entity(b);
}

}  // namespace
