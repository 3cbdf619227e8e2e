// Planar sheets with holes from coplanar wires, the loops and edges of a
// face, and shells whose faces are turned to agree.
#include <cmath>
#include <numbers>

#include "kernel/heal.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/queries/testing_measure.h"

namespace {

class CoplanarSheets : public KernelTest {
 protected:
  static BODY* square(double a, double z = 0) {
    const double h = a / 2;
    // Five points for four corners: the last repeats the first to close the wire. With a = 4 the
    // corners lie at -2 and 2.
    const position p[5] = {position(-h, -h, z), position(h, -h, z), position(h, h, z), position(-h, h, z),
                           position(-h, -h, z)};
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
    return w;
  }
  static BODY* circle(double r, const position& centre = position()) {
    EDGE* e = nullptr;
    // Ratio 1 over a full turn gives a circle, whose centre may be off the origin in any direction
    // while its plane stays parallel to z = 0.
    EXPECT_TRUE(api_mk_ed_ellipse(centre, unit_vector(0, 0, 1), vector(r, 0, 0), 1, 0, 2 * std::numbers::pi, e).ok());
    return e->owning_body();
  }
  static double area(BODY* b) { return standin::kernel::test::area_of(b, 1e-8); }
  static int loops(FACE* f) {
    ENTITY_LIST l;
    EXPECT_TRUE(QVR_QUERY::get_loops(f, l).ok());
    return l.count();
  }
};

TEST_F(CoplanarSheets, ASquareWithTwoCirclesBecomesOneFaceWithTwoHoles) {
  BODY* outer = square(4);
  ENTITY_LIST wires;
  wires.add(outer);
  wires.add(circle(0.5, position(-1, 0, 0)));
  wires.add(circle(0.25, position(1, 0, 0)));
  BODY* sheet = nullptr;
  ASSERT_TRUE(QVR_CONSTRUCT::sheet_from_coplanar_wires(wires, sheet).ok());
  // The first wire in the list becomes the sheet and the circles' bodies are lost, so deleting the
  // sheet is all the cleanup there is.
  EXPECT_EQ(sheet, outer);
  ASSERT_TRUE(sheet->lump());
  FACE* f = sheet->lump()->shell()->first_face();
  EXPECT_EQ(f->next_face(), nullptr);
  // The square of 16 less the two disks, whose squared radii are 0.25 and 0.0625.
  EXPECT_NEAR(area(sheet), 16 - std::numbers::pi * (0.25 + 0.0625), 1e-6);
  ASSERT_EQ(loops(f), 3);
  int external = 0;
  for (LOOP* l = f->loop(); l; l = l->next()) {
    bool answer = false;
    ASSERT_TRUE(api_loop_external(l, &answer).ok());
    // A bool adds 0 or 1, so this counts the external loops; exactly one of the three may be.
    external += answer;
    ENTITY_LIST edges;
    ASSERT_TRUE(QVR_QUERY::get_edges(l, edges).ok());
    // The outer loop has the square's four edges, and each hole is a single closed circle edge.
    EXPECT_EQ(edges.count(), answer ? 4 : 1);
  }
  EXPECT_EQ(external, 1);
  EXPECT_EQ(sheet->wire(), nullptr);
  api_del_entity(sheet);
}

TEST_F(CoplanarSheets, ACircleAloneBoundsADisk) {
  ENTITY_LIST wires;
  // One wire alone skips the hole steps, and z = 1 shows that the plane is taken from the wire and
  // not assumed to pass through the origin.
  wires.add(circle(1, position(0, 0, 1)));
  BODY* sheet = nullptr;
  outcome r = QVR_CONSTRUCT::sheet_from_coplanar_wires(wires, sheet);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  EXPECT_NEAR(area(sheet), std::numbers::pi, 1e-6);
  api_del_entity(sheet);
}

TEST_F(CoplanarSheets, BadWiresAreRefusedAndLeftAsTheyWere) {
  struct Case {
    const char* what;
    double holeZ, holeRadius;
    bool openOuter;
  } cases[] = {
      {"a hole off the plane", 0.5, 0.5, false},
      {"a hole wider than the outer wire", 0, 5, false},
      {"an open outer wire", 0, 0.5, true},
  };
  for (const Case& c : cases) {
    BODY* outer = nullptr;
    if (c.openOuter) {
      const position p[3] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)};
      ASSERT_TRUE(api_make_wire(nullptr, 3, p, outer).ok());
    } else {
      outer = square(4);
    }
    BODY* hole = circle(c.holeRadius, position(0, 0, c.holeZ));
    ENTITY_LIST wires;
    wires.add(outer);
    wires.add(hole);
    // Any address that is not null will do, since it is never followed: the check for null below
    // then proves that the call cleared it.
    BODY* sheet = reinterpret_cast<BODY*>(&wires);
    EXPECT_FALSE(QVR_CONSTRUCT::sheet_from_coplanar_wires(wires, sheet).ok()) << c.what;
    EXPECT_EQ(sheet, nullptr) << c.what;
    EXPECT_EQ(outer->lump(), nullptr) << c.what;
    EXPECT_NE(outer->wire(), nullptr) << c.what;
    EXPECT_NE(hole->wire(), nullptr) << c.what;
    // After a refusal both bodies still belong to the test, so each is deleted on its own.
    api_del_entity(outer);
    api_del_entity(hole);
  }
  ENTITY_LIST none;
  BODY* sheet = nullptr;
  EXPECT_FALSE(QVR_CONSTRUCT::sheet_from_coplanar_wires(none, sheet).ok());
  // A solid has a lump, so it is no wire body even though it passes the type check.
  BODY* solid = cuboid(1, 1, 1);
  none.add(solid);
  EXPECT_FALSE(QVR_CONSTRUCT::sheet_from_coplanar_wires(none, sheet).ok());
  api_del_entity(solid);
}

TEST_F(CoplanarSheets, LoopQueriesRefuseNullAndOtherEntities) {
  ENTITY_LIST out;
  EXPECT_FALSE(QVR_QUERY::get_loops(nullptr, out).ok());
  EXPECT_FALSE(QVR_QUERY::get_edges(nullptr, out).ok());
  EXPECT_FALSE(api_loop_external(nullptr, nullptr).ok());
  BODY* b = cuboid(1, 1, 1);
  FACE* f = b->lump()->shell()->first_face();
  // A face passed off as a loop, to show that the query tests the entity's real type and does not
  // rely on the pointer's.
  EXPECT_FALSE(QVR_QUERY::get_edges(reinterpret_cast<LOOP*>(f), out).ok());
  // Makes the next call of this name fail on purpose. The output list must then stay empty, and
  // the following call must work again.
  standin::kernel::test::fail_next_call("QVR_QUERY::get_loops", get_kernel_api_errmod().message_code(2));
  EXPECT_FALSE(QVR_QUERY::get_loops(f, out).ok());
  EXPECT_EQ(out.count(), 0);
  EXPECT_EQ(loops(f), 1);
  api_del_entity(b);
}

// Shared edges of the body whose two coedges do not run opposite ways.
int disagreeing(BODY* b) {
  ENTITY_LIST edges;
  EXPECT_TRUE(api_get_edges(b, edges).ok());
  int n = 0;
  for (int i = 0; i < edges.count(); ++i) {
    COEDGE* c = static_cast<EDGE*>(edges[i])->coedge();
    COEDGE* p = c ? c->partner() : nullptr;
    // Two coedges agree when each starts where the other ends. Edges with no partner, such as
    // those round an opening, are not counted. An edge closed on one vertex passes whichever way
    // it runs.
    if (p && p != c && (p->start() != c->end() || p->end() != c->start())) ++n;
  }
  return n;
}

TEST_F(CoplanarSheets, AFlippedSheetFaceIsTurnedToAgreeByTheShellHealer) {
  // An open box: five faces, eight shared edges; one face turned round
  // disagrees with its neighbours along those it shares (three or four).
  BODY* b = cuboid(1, 1, 1);
  FACE* top = b->lump()->shell()->first_face();
  ASSERT_TRUE(api_uncover_face(top).ok());
  FACE* flipped = b->lump()->shell()->first_face()->next_face();
  ASSERT_TRUE(api_reverse_face(flipped).ok());
  const int before = disagreeing(b);
  ASSERT_GE(before, 3);
  // The forced failure has to leave the count as it was before the real repair brings it to 0.
  standin::kernel::test::fail_next_call("QVR_HEAL::fix_shell_orient", get_kernel_api_errmod().message_code(2));
  EXPECT_FALSE(QVR_HEAL::fix_shell_orient(b->lump()->shell()).ok());
  EXPECT_EQ(disagreeing(b), before);
  ASSERT_TRUE(QVR_HEAL::fix_shell_orient(b->lump()->shell()).ok());
  EXPECT_EQ(disagreeing(b), 0);
  EXPECT_FALSE(QVR_HEAL::fix_shell_orient(nullptr).ok());
  api_del_entity(b);
}

TEST_F(CoplanarSheets, SettingContainmentKeepsTheSides) {
  BODY* b = cuboid(1, 1, 1);
  FACE* f = b->lump()->shell()->first_face();
  // Both values are set first, so that a later change of containment alone would show if it also
  // reset the sides.
  f->set_sides(DOUBLE_SIDED, BOTH_INSIDE);
  f->set_cont(BOTH_OUTSIDE);
  EXPECT_EQ(f->sides(), DOUBLE_SIDED);
  EXPECT_EQ(f->cont(), BOTH_OUTSIDE);
  api_del_entity(b);
}

}  // namespace
