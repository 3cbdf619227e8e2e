// Lumps moved between bodies and deleted keep their entities and
// attributes, and a failed frame puts both bodies back.
#include "kernel/lumps.h"
#include "kernel/local_ops.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

class LumpOps : public KernelTest {
 protected:
  // Two unit boxes 5 apart along x in one body.
  static BODY* pair() {
    BODY* body = cuboid(1, 1, 1);
    EXPECT_TRUE(api_unite(moved(cuboid(1, 1, 1), 5, 0, 0), body).ok());
    return body;
  }
  static FACE* faceOf(LUMP* l) { return l->shell()->first_face(); }
};

TEST_F(LumpOps, AMovedLumpTakesItsEntitiesAndAFailedFrameUndoesIt) {
  BODY* from = pair();
  BODY* to = cuboid(2, 2, 2);
  LUMP* second = from->lump()->next();
  FACE* face = faceOf(second);
  ENTITY_LIST marked;
  marked.add(face);
  ASSERT_TRUE(api_set_no_merge_attrib(marked).ok());
  const std::string before = describe(from), other = describe(to);

  // The frame fails after the move: both bodies are as they were.
  outcome failed = kernel_frame(bb_normal, [&] {
    move_lump(second, to);
    sys_error(get_kernel_topology_errmod().message_code(7));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(describe(from), before);
  EXPECT_EQ(describe(to), other);
  EXPECT_EQ(lumps(from), 2);

  ASSERT_TRUE(kernel_frame(bb_normal, [&] { move_lump(second, to); }).ok());
  EXPECT_EQ(lumps(from), 1);
  EXPECT_EQ(lumps(to), 2);
  EXPECT_EQ(face->owning_body(), to);  // the same entity, now in to
  EXPECT_NE(find_NO_MERGE_ATTRIB(face), nullptr);
  EXPECT_NEAR(volume(to), 9, 1e-9);
  EXPECT_NEAR(volume(from), 1, 1e-9);

  ASSERT_TRUE(kernel_frame(bb_normal, [&] { delete_lump(to->lump()); }).ok());
  EXPECT_EQ(lumps(to), 1);
  EXPECT_NEAR(volume(to), 1, 1e-9);
  api_del_entity(from);
  api_del_entity(to);
}

TEST_F(LumpOps, SeparationKeepsTheFirstLumpInTheBody) {
  BODY* body = pair();
  FACE* first = faceOf(body->lump());
  ENTITY_LIST bodies;
  ASSERT_TRUE(QVR_TOPT::separate_body(body, bodies).ok());
  ASSERT_EQ(bodies.count(), 2);
  EXPECT_EQ(bodies[0], body);
  EXPECT_EQ(first->owning_body(), body);
  EXPECT_EQ(lumps(body), 1);
  EXPECT_EQ(lumps(static_cast<BODY*>(bodies[1])), 1);
  EXPECT_FALSE(QVR_TOPT::separate_body(nullptr, bodies).ok());
  api_del_entity(bodies[1]);
  api_del_entity(body);
}

}  // namespace
