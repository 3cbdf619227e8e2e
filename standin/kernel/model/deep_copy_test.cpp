// Deep copies: nothing shared with the original, attributes copied, and
// attributes that cannot be deep-copied refused or skipped as asked.
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/test_attrib.h"

namespace {

using KernelDeepCopy = KernelTest;

// An attribute that a plain copy takes but a deep copy cannot.
int SHALLOW_ATTRIB_TYPE = new_entity_type();
// Runs api_deep_copy_entity on cuboids and their edges, then looks on the copy for the attributes
// hung on the original. SHALLOW_ATTRIB answers false to is_deepcopyable but still has a working
// make_copy, so one body can be refused by a deep copy and accepted by a plain one. The tests also
// cover the skip argument, the different treatment of a lone edge, and input that is refused.
class SHALLOW_ATTRIB : public ATTRIB {
 public:
  explicit SHALLOW_ATTRIB(ENTITY* owner = nullptr) : ATTRIB(owner) {}
  // Levels 0 and 2 give this class's own type and level 3 gives -1. Level 1 goes to ATTRIB as it
  // is, and a negative level moves one step nearer zero first, so -1 asks ATTRIB for its level 0.
  int identity(int level = 0) const override {
    if (level == 0 || level == 2) return SHALLOW_ATTRIB_TYPE;
    return level > 2 ? -1 : ATTRIB::identity(level < 0 ? level + 1 : level);
  }
  int level() const override { return 2; }
  bool is_deepcopyable() const override { return false; }
  // The new attribute has no owner; hooking it onto the copied entity is left to the caller.
  ATTRIB* make_copy() const override { return new SHALLOW_ATTRIB; }
};

FACE* first_face(const BODY* b) { return b->lump()->shell()->first_face(); }

TEST_F(KernelDeepCopy, CopiesTheBodyWithItsAttributes) {
  BODY* b = cuboid(1, 2, 3);
  // The constructor hooks the attribute onto the face, so no pointer is kept here and it ends with
  // its owner.
  new TEST_ATTRIB(first_face(b), 5);
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_deep_copy_entity(b, copy).ok());
  ASSERT_TRUE(is_BODY(copy));
  auto* c = static_cast<BODY*>(copy);
  EXPECT_NE(first_face(c), first_face(b));
  ASSERT_NE(find_test_attrib(first_face(c)), nullptr);
  EXPECT_EQ(find_test_attrib(first_face(c))->value, 5);
  EXPECT_NEAR(volume(c), 6, 1e-9);
  api_del_entity(copy);
  api_del_entity(b);
}

TEST_F(KernelDeepCopy, RefusesAnAttributeThatCannotBeDeepCopied) {
  BODY* b = cuboid(1, 1, 1);
  new SHALLOW_ATTRIB(first_face(b));
  ENTITY* copy = nullptr;
  outcome r = api_deep_copy_entity(b, copy);
  EXPECT_EQ(r.error_number(), get_kernel_topology_errmod().message_code(10));
  // A refusal must leave no half-made copy behind.
  EXPECT_EQ(copy, nullptr);
  // A plain copy takes it.
  ASSERT_TRUE(api_copy_entity(b, copy).ok());
  EXPECT_NE(find_attrib(first_face(static_cast<BODY*>(copy)), SHALLOW_ATTRIB_TYPE), nullptr);
  api_del_entity(copy);
  api_del_entity(b);
}

TEST_F(KernelDeepCopy, SkipsAnAttributeThatCannotBeDeepCopiedWhenAsked) {
  BODY* b = cuboid(1, 1, 1);
  new SHALLOW_ATTRIB(first_face(b));
  new TEST_ATTRIB(first_face(b), 9);
  ENTITY* copy = nullptr;
  // With true as the third argument the attribute is dropped instead of failing the call, and the
  // other one on the same face must still come across.
  ASSERT_TRUE(api_deep_copy_entity(b, copy, true).ok());
  FACE* f = first_face(static_cast<BODY*>(copy));
  EXPECT_EQ(find_attrib(f, SHALLOW_ATTRIB_TYPE), nullptr);
  ASSERT_NE(find_test_attrib(f), nullptr);
  api_del_entity(copy);
  api_del_entity(b);
}

TEST_F(KernelDeepCopy, CopiesAnEdgeAsAOneEdgeWire) {
  BODY* b = cuboid(1, 1, 1);
  EDGE* e = first_face(b)->loop()->start()->edge();
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_deep_copy_entity(e, copy).ok());
  ASSERT_TRUE(is_EDGE(copy));
  auto* ce = static_cast<EDGE*>(copy);
  EXPECT_NE(ce, e);
  EXPECT_NEAR(ce->length(), 1, 1e-12);
  EXPECT_TRUE(same_point(ce->start_pos(), e->start_pos()));
  api_del_entity(copy);
  api_del_entity(b);
}

// No skip argument is passed, yet the call succeeds, unlike the copy of a body with such an
// attribute on its face.
TEST_F(KernelDeepCopy, CopiesAnEdgeWhateverAttributesItCarries) {
  BODY* b = cuboid(1, 1, 1);
  EDGE* e = first_face(b)->loop()->start()->edge();
  new SHALLOW_ATTRIB(e);
  new TEST_ATTRIB(e, 4);
  ENTITY* copy = nullptr;
  outcome r = api_deep_copy_entity(e, copy);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  ASSERT_TRUE(copy && is_EDGE(copy));
  EXPECT_NE(copy, e);
  // The edge's copy takes none of its attributes.
  EXPECT_EQ(find_attrib(copy, SHALLOW_ATTRIB_TYPE), nullptr);
  EXPECT_EQ(find_test_attrib(copy), nullptr);
  // The original edge must keep its attribute; only the copy goes without.
  EXPECT_NE(find_attrib(e, SHALLOW_ATTRIB_TYPE), nullptr);
  api_del_entity(copy);
  api_del_entity(b);
}

TEST_F(KernelDeepCopy, RefusesNullAndEntitiesItCannotCopy) {
  ENTITY* copy = nullptr;
  EXPECT_FALSE(api_deep_copy_entity(nullptr, copy).ok());
  BODY* b = cuboid(1, 1, 1);
  EXPECT_FALSE(api_deep_copy_entity(first_face(b), copy).ok());
  // Checked after both refusals, by null and by a face inside a body, so neither may have set the
  // output.
  EXPECT_EQ(copy, nullptr);
  api_del_entity(b);
}

}  // namespace
