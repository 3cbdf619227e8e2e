// Counting, separating and cleaning bodies.
#include "kernel/entity_boxes.h"
#include "kernel/local_ops.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlcleanup.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::count_entities;

class Cleanup : public StartedModelerTest {
 protected:
  // Three unit boxes 5 apart along x, one body of three lumps.
  BODY* threeBoxes() {
    // twoBoxes() supplies the lumps at 0 and 5. The union merges the third box into body, so only
    // body is left to use.
    BODY* body = twoBoxes();
    BODY* third = ModelerTest::box(1, 1, 1);
    EXPECT_TRUE(api_apply_transf(third, Yvk::translate_transf(vector(10, 0, 0))).ok());
    EXPECT_TRUE(api_unite(third, body).ok());
    return body;
  }
};

TEST_F(Cleanup, LumpsAreCountedAndSeparatedAfterWhatTheArrayHeld) {
  EXPECT_EQ(modelerCountLumps(nullptr), 0);
  EXPECT_EQ(modelerCountLumps(twoBoxes()), 2);
  OvArray<void*> bodies;
  int marker = 0;
  // Stands for earlier contents. The refused calls, one with a single lump and one with null, must
  // leave the array at this one entry.
  bodies.append(&marker);
  EXPECT_EQ(modelerSeparateBody(box(), bodies), Vorn::eInvalidInput);
  EXPECT_EQ(modelerSeparateBody(nullptr, bodies), Vorn::eInvalidInput);
  EXPECT_EQ(bodies.length(), 1);

  BODY* body = threeBoxes();
  FACE* first = firstFace(body);
  // Noted before the separation, because afterwards the other lumps belong to new bodies and this
  // list can no longer be walked.
  std::vector<double> lumpX;
  for (LUMP* l = body->lump(); l; l = l->next()) lumpX.push_back(get_lump_box(l).low().x());
  ASSERT_EQ(modelerSeparateBody(body, bodies), Vorn::eOK);
  ASSERT_EQ(bodies.length(), 4);
  EXPECT_EQ(bodies[0], &marker);
  EXPECT_EQ(bodies[1], body);
  std::vector<double> lowX;
  for (int i = 1; i < 4; ++i) {
    auto* piece = static_cast<BODY*>(bodies[i]);
    // The first piece is the original body, which the fixture already keeps; only the new ones are
    // registered.
    if (piece != body) keep(piece);
    EXPECT_EQ(modelerCountLumps(piece), 1) << i;
    EXPECT_NEAR(sbtest::volume(piece), 1, 1e-9) << i;
    EXPECT_EQ(count_entities(piece).faces, 6) << i;
    lowX.push_back(piece->bound().low().x());
  }
  EXPECT_EQ(lowX, lumpX);  // in lump order
  EXPECT_EQ(firstFace(body), first);  // the first lump keeps its entities
}

TEST_F(Cleanup, CleaningMergesFacesOnOneSurface) {
  // Two unit boxes side by side lose their common faces, leaving 6 + 6 - 2 = 10. Four pairs of
  // those lie in one plane, and merging them gives 6.
  BODY* whole = twoBoxes(1);
  ASSERT_EQ(count_entities(whole).faces, 10);
  ASSERT_EQ(modelerCleanBody(whole), Vorn::eOK);
  EXPECT_EQ(count_entities(whole).faces, 6);
  EXPECT_NEAR(sbtest::volume(whole), 2, 1e-9);

  BODY* body = twoBoxes(1);
  BODY* other = box();
  Darray entities;
  // This edge at x = 0.5 separates two coplanar halves, so removing it merges one pair and 10
  // faces become 9.
  entities.append(edgeWithMid(body, position(0.5, 0, 0.5)));
  entities.append(edgeWithMid(other, position(0.5, 0, 0.5)));  // not this body's: left alone
  ASSERT_TRUE(entities[0] && entities[1]);
  ASSERT_EQ(modelerCleanEntities(entities), Vorn::eOK);
  EXPECT_EQ(count_entities(body).faces, 9);
  EXPECT_EQ(count_entities(other).faces, 6);
  EXPECT_EQ(count_entities(other).edges, 12);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(Cleanup, CleaningEntitiesOfNoBodyOrNoneAtAll) {
  Darray none;
  EXPECT_EQ(modelerCleanEntities(none), Vorn::eOK);
  // A vertex built on its own has no owning body, which gives an error, while an empty array is
  // fine. It was never registered with keep(), so the test deletes it through lose() in a kernel
  // frame.
  VERTEX* lone = new VERTEX(new APOINT(position(1, 2, 3)));
  Darray loose;
  loose.append(lone);
  EXPECT_EQ(modelerCleanEntities(loose), Vorn::eNullObjectPointer);
  kernel_frame(bb_normal, [&] { lone->lose(); });
}

}  // namespace
