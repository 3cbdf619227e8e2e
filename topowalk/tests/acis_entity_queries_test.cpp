// Boxes, shell types, loop types and the kernel check of kernel entities.
#include <algorithm>

#include "host/geboundblock3d.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_entity_queries.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

namespace {

// The limits come in pairs, low then high for each axis, not as two corner points. Each is
// compared on its own, so a failure names the limit that is off.
void expectBox(const AcisBox& b, double xlo, double xhi, double ylo, double yhi, double zlo, double zhi) {
  const double tol = 1e-6;
  EXPECT_NEAR(b.xlo, xlo, tol);
  EXPECT_NEAR(b.xhi, xhi, tol);
  EXPECT_NEAR(b.ylo, ylo, tol);
  EXPECT_NEAR(b.yhi, yhi, tol);
  EXPECT_NEAR(b.zlo, zlo, tol);
  EXPECT_NEAR(b.zhi, zhi, tol);
}

// The face of a box body whose loop lies at height z.
FACE* faceAtZ(BODY* b, double z) {
  // Both z limits have to match. In a box of height 30 the side faces also reach z = 15, but their
  // boxes start at -15, so only the top face passes.
  for (FACE* f = b->lump()->shell()->first_face(); f; f = f->next_face()) {
    AcisBox box;
    if (acisEntityBox(f, box) == 0 && std::abs(box.zlo - z) < 1e-6 && std::abs(box.zhi - z) < 1e-6) return f;
  }
  return nullptr;
}

}  // namespace

// The three sizes differ so that swapped axes would show up. The box is centred on the origin,
// which gives half sizes of 5, 10 and 15.
TEST_F(WalkTest, BoxesOfEveryKind) {
  BODY* b = box(10, 20, 30);
  AcisBox out;
  ASSERT_EQ(acisEntityBox(b, out), 0);
  expectBox(out, -5, 5, -10, 10, -15, 15);
  // The body has a single lump with a single shell, so both have the same box as the body.
  for (ENTITY* e : std::vector<ENTITY*>{b->lump(), b->lump()->shell()}) {
    AcisBox part;
    ASSERT_EQ(acisEntityBox(e, part), 0);
    expectBox(part, -5, 5, -10, 10, -15, 15);
  }
  FACE* top = faceAtZ(b, 15);
  ASSERT_NE(top, nullptr);
  AcisBox loop;
  ASSERT_EQ(acisEntityBox(top->loop(), loop), 0);
  expectBox(loop, -5, 5, -10, 10, 15, 15);

  // An edge of the top loop, so its box is flat at z = 15. Its start may be at either end in x and
  // y, hence the min and max below.
  EDGE* e = top->loop()->start()->edge();
  AcisBox edge;
  ASSERT_EQ(acisEntityBox(e, edge), 0);
  position s = e->start()->geometry()->coords(), t = e->end()->geometry()->coords();
  expectBox(edge, std::min(s.x(), t.x()), std::max(s.x(), t.x()), std::min(s.y(), t.y()), std::max(s.y(), t.y()), 15,
            15);

  // A vertex gives the degenerate box at its point.
  AcisBox vertex;
  ASSERT_EQ(acisEntityBox(e->start(), vertex), 0);
  expectBox(vertex, s.x(), s.x(), s.y(), s.y(), s.z(), s.z());

  OvGeBoundBlock3d block;
  // The host block is built from the same limits. One coordinate of each corner is enough to show
  // that low and high are not exchanged.
  ASSERT_EQ(acisBoundBlock(b, block), 0);
  OvGePoint3d lo, hi;
  block.getMinMaxPoints(lo, hi);
  EXPECT_NEAR(lo.x, -5, 1e-6);
  EXPECT_NEAR(hi.z, 15, 1e-6);
}

// The status separates the reasons: null gives kNoFirstElement, an entity of a kind without a box,
// such as a surface or a coedge, gives 3013, and a body with nothing left in it gives 5.
TEST_F(WalkTest, BoxesRefuseNullGeometryAndEmptyEntities) {
  BODY* b = box();
  AcisBox out;
  EXPECT_EQ(acisEntityBox(nullptr, out), kNoFirstElement);
  EXPECT_EQ(acisEntityBox(b->lump()->shell()->first_face()->geometry(), out), 3013);
  EXPECT_EQ(acisEntityBox(b->lump()->shell()->first_face()->loop()->start(), out), 3013);  // a coedge
  OvGeBoundBlock3d block;
  EXPECT_EQ(acisBoundBlock(nullptr, block), kNoFirstElement);
  // A body emptied by a subtraction has no box.
  BODY* small = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 1, 1, small).ok());
  BODY* whole = nullptr;
  ASSERT_TRUE(api_make_cuboid(5, 5, 5, whole).ok());
  // The first argument is the tool and the second is the body that is changed. The 5 cube covers
  // the 1 cube completely, so nothing of small remains. Only small is handed to the fixture
  // afterwards.
  ASSERT_TRUE(api_subtract(whole, small).ok());
  keep(small);
  AcisBox empty;
  EXPECT_EQ(acisEntityBox(small, empty), 5);
}

TEST_F(WalkTest, ShellTypes) {
  BODY* b = box();
  // Recording has to start before the query, since the count below is taken from the calls logged
  // during it.
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(acisShellType(b->lump()->shell()), kShellExterior);
  std::vector<std::string> calls = standin::kernel::test::recorded_calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_shell_external"), 0);  // one shell: no kernel call

  BODY* hollow = hollowBox();
  SHELL* first = hollow->lump()->shell();
  SHELL* second = first->next();
  ASSERT_NE(second, nullptr);
  // The order of the two shells in the lump is not assumed. Comparing the minimum and maximum
  // accepts either order, and relies on the exterior constant being the lower of the two.
  int outer = acisShellType(first), inner = acisShellType(second);
  EXPECT_EQ(std::min(outer, inner), kShellExterior);
  EXPECT_EQ(std::max(outer, inner), kShellInterior);
  AcisBox outerBox;
  // Checks that the shell reported as exterior really is the larger one, which the types alone
  // could not show.
  ASSERT_EQ(acisEntityBox(outer == kShellExterior ? first : second, outerBox), 0);
  expectBox(outerBox, -10, 10, -10, 10, -10, 10);

  // A failed kernel call has no status of its own here. It gives the undetermined type, the same
  // answer as a null shell. A body with two shells is needed, because a lone shell is answered
  // without the call.
  standin::kernel::test::fail_next_call("api_shell_external", 5);
  EXPECT_EQ(acisShellType(second), kShellUndetermined);
  EXPECT_EQ(acisShellType(nullptr), kShellUndetermined);
}

// The types seen here are 1 for a periphery, 2 for a hole, 3 for a loop that goes once round a
// closed surface, and 0 for a null loop.
TEST_F(WalkTest, LoopTypes) {
  BODY* b = box(10, 20, 30);
  EXPECT_EQ(acisLoopType(b->lump()->shell()->first_face()->loop()), 1);

  // A cylinder's side is bounded by two circles, each once round it.
  BODY* cyl = frustum(20, 5, 5);
  int rounds = 0;
  for (FACE* f = cyl->lump()->shell()->first_face(); f; f = f->next_face())
    for (LOOP* l = f->loop(); l; l = l->next()) {
      int type = acisLoopType(l);
      // The kernel has no cylinder class: a cylinder is a cone surface without taper, so the side
      // face is found by CONE_TYPE.
      if (f->geometry()->identity(2) == CONE_TYPE) {
        EXPECT_EQ(type, 3);
        ++rounds;
      } else {
        EXPECT_EQ(type, 1);
      }
    }
  // Without this count the test would also pass if no side face or loop had been visited.
  EXPECT_EQ(rounds, 2);

  // A hole through a plate: its top face has a periphery and a hole.
  BODY* drill = nullptr;
  // The drill is 60 long and the plate 30 thick, both centred, so it passes right through and the
  // top face gets a second loop.
  ASSERT_TRUE(api_make_frustum(60, 2, 2, 2, drill).ok());
  ASSERT_TRUE(api_subtract(drill, b).ok());
  FACE* top = faceAtZ(b, 15);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->loop()->next(), nullptr);
  // Either loop may come first in the face, so the pair of types is compared without regard to
  // order.
  int a = acisLoopType(top->loop()), c = acisLoopType(top->loop()->next());
  EXPECT_EQ(std::min(a, c), 1);
  EXPECT_EQ(std::max(a, c), 2);
  EXPECT_EQ(acisLoopType(nullptr), 0);
}

TEST_F(WalkTest, KernelCheckOfAValidBody) {
  BODY* b = box();
  EXPECT_EQ(acisCheckEntity(b), 1);
  // The result 0 also stands for a check that could not be made, whether for a null entity or
  // after a failed kernel call. It does not by itself mean that a fault was found in the body.
  EXPECT_EQ(acisCheckEntity(nullptr), 0);
  standin::kernel::test::fail_next_call("api_check_entity", 5);
  EXPECT_EQ(acisCheckEntity(b), 0);
}
