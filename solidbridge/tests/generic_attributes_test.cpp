// Named integer attributes: values cut to 32 bits, chain order, the first
// attribute of a name deciding, body-wide removal and search, unusable names,
// reported kernel failures and values that follow a split.
#include <cmath>
#include <vector>

#include "kernel/named_attrib.h"
#include "kernel_bodies.h"
#include "solidbridge/modlGenericAttributes.h"

namespace {

using standin::kernel::test::fail_next_call;

class GenericAttributes : public KernelBodiesTest {
 protected:
  // Sends the bridge's error reports to the record that reports() reads, so a test can check that
  // a kernel failure was reported or that nothing was.
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  static std::vector<sbtest::Reported>& reports() { return sbtest::record().reported; }
  // An empty result can mean no such attribute, a non-integer one in front or a failed read, so
  // tests of failures look at reports() as well.
  static std::vector<int64_t> values(const ENTITY* e, const char* name = "mark") {
    OvArray<int64_t> out;
    modelerGetIntAttribsFromEntity(e, name, out);
    return std::vector<int64_t>(out.begin(), out.end());
  }
  static std::vector<ENTITY*> found(const BODY* b, int64_t value, const char* name = "mark") {
    OvArray<ENTITY*> out;
    modelerFindEntitiesWithIntAttrib(b, name, value, out);
    return std::vector<ENTITY*>(out.begin(), out.end());
  }
  // Walks from the first face through its loop to an edge, so the face, edge and vertex used by a
  // test touch one another. Nothing is checked for null on the way: the body must have a face with
  // a loop.
  static EDGE* firstEdge(const BODY* b) { return firstFace(b)->loop()->start()->edge(); }
  static VERTEX* firstVertex(const BODY* b) { return firstEdge(b)->start(); }
};

TEST_F(GenericAttributes, ValuesAreCutTo32BitsAndReadBackSignExtended) {
  const struct {
    // Only the low 32 bits are kept, and bit 31 becomes the sign on reading. 2^32 + 7 loses its
    // upper part and reads 7, while 0x80000000 has only bit 31 set and reads -2147483648.
    int64_t attached, read;
  } cases[] = {{(int64_t{1} << 32) + 7, 7}, {-1, -1}, {int64_t{0x80000000}, INT32_MIN}, {INT32_MAX, INT32_MAX}};
  for (const auto& c : cases) {
    // A new box for each case, since attaching adds a value to those already there and does not
    // replace them.
    FACE* f = firstFace(box());
    modelerAttachIntAttribToEntity(f, "mark", c.attached);
    EXPECT_EQ(values(f), std::vector<int64_t>{c.read}) << c.attached;
  }
}

TEST_F(GenericAttributes, TwoValuesReadInChainOrderAndTheFaceIsFoundOnce) {
  BODY* b = box();
  FACE* f = firstFace(b);
  modelerAttachIntAttribToEntity(f, "mark", 3);
  modelerAttachIntAttribToEntity(f, "mark", 4);
  // Has the same value under another name, so it shows that reading and searching go by the name
  // too.
  modelerAttachIntAttribToEntity(f, "other", 4);
  EXPECT_EQ(values(f), (std::vector<int64_t>{3, 4}));
  // The 4 is the second value on the face, so the search has to look past the first one.
  EXPECT_EQ(found(b, 4), std::vector<ENTITY*>{f});
  EXPECT_EQ(found(b, 3), std::vector<ENTITY*>{f});
  EXPECT_TRUE(found(b, 5).empty());
}

TEST_F(GenericAttributes, TheFirstAttributeOfTheNameDecidesWhetherThereAreValues) {
  BODY* b = box();
  FACE* plain = firstFace(b);
  // The constructor hooks the attribute onto the face, so the pointer need not be held. Being
  // first in the chain and not an integer, it hides the 5 attached behind it from both reading and
  // searching.
  new ATTRIB_GEN_NAME(plain, "mark");
  modelerAttachIntAttribToEntity(plain, "mark", 5);
  EXPECT_TRUE(values(plain).empty());
  EXPECT_TRUE(found(b, 5).empty());
  // After an integer first, a later non-integer is skipped.
  FACE* mixed = plain->next_face();
  modelerAttachIntAttribToEntity(mixed, "mark", 1);
  new ATTRIB_GEN_NAME(mixed, "mark");
  modelerAttachIntAttribToEntity(mixed, "mark", 2);
  EXPECT_EQ(values(mixed), (std::vector<int64_t>{1, 2}));
  // Removal stops at a non-integer first attribute.
  modelerRemoveIntAttribsFromEntity(plain, "mark");
  // The attribute without a value is still there: removal of integers must not take others that
  // share the name.
  EXPECT_NE(find_named_attrib(plain, "mark"), nullptr);
}

TEST_F(GenericAttributes, RemovalFromABodyClearsItsFacesEdgesAndVerticesButNotTheBody) {
  BODY* b = box();
  std::vector<ENTITY*> parts = {firstFace(b), firstEdge(b), firstVertex(b)};
  // The body gets a value of its own to show that removal covers its parts and not the body
  // itself.
  modelerAttachIntAttribToEntity(b, "mark", 9);
  for (ENTITY* e : parts) {
    modelerAttachIntAttribToEntity(e, "mark", 1);
    // The second value under the same name makes sure that removal goes on until none is left, not
    // just once per entity.
    modelerAttachIntAttribToEntity(e, "mark", 2);
    modelerAttachIntAttribToEntity(e, "other", 3);
  }
  modelerRemoveIntAttribsFromBody(b, "mark");
  EXPECT_EQ(values(b), std::vector<int64_t>{9});
  for (ENTITY* e : parts) {
    EXPECT_TRUE(values(e).empty()) << e->type_name();
    EXPECT_EQ(values(e, "other"), std::vector<int64_t>{3}) << e->type_name();
  }
}

TEST_F(GenericAttributes, SearchingSeveralValuesGivesOneListPerValueFacesBeforeEdgesAndVertices) {
  BODY* b = box();
  FACE* f = firstFace(b);
  EDGE* e = firstEdge(b);
  VERTEX* v = firstVertex(b);
  // Attached in the order vertex, edge, face, the reverse of the expected result, so the order of
  // the lists must come from the search and not from the order of attaching.
  modelerAttachIntAttribToEntity(v, "mark", 2);
  modelerAttachIntAttribToEntity(e, "mark", 2);
  modelerAttachIntAttribToEntity(f, "mark", 1);
  modelerAttachIntAttribToEntity(f, "mark", 2);
  OvArray<int64_t> wanted;
  // No entity holds 7. It must still get its own empty list, so that the list at an index belongs
  // to the wanted value at the same index.
  for (int64_t value : {1, 2, 7}) wanted.append(value);
  OvArray<OvArray<ENTITY*>> lists;
  modelerFindEntitiesWithIntAttribs(b, "mark", wanted, lists);
  ASSERT_EQ(lists.length(), 3);
  EXPECT_EQ(std::vector<ENTITY*>(lists[0].begin(), lists[0].end()), std::vector<ENTITY*>{f});
  EXPECT_EQ(std::vector<ENTITY*>(lists[1].begin(), lists[1].end()), (std::vector<ENTITY*>{f, e, v}));
  EXPECT_TRUE(lists[2].isEmpty());
  EXPECT_EQ(found(b, 2), (std::vector<ENTITY*>{f, e, v}));
}

TEST_F(GenericAttributes, UnusableNamesAndNullEntitiesChangeNothingAndEmptyTheResults) {
  BODY* b = box();
  FACE* f = firstFace(b);
  modelerAttachIntAttribToEntity(f, "mark", 1);
  OvArray<int64_t> wanted;
  wanted.append(1);
  // The cast gives both entries one type, which the braced list needs to be deduced: a bare
  // nullptr and a string literal would not agree.
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    modelerAttachIntAttribToEntity(f, name, 2);
    modelerRemoveIntAttribsFromEntity(f, name);
    modelerRemoveIntAttribsFromBody(b, name);
    OvArray<int64_t> read;
    // The result starts with a stale value, so finding it empty shows that the call clears it even
    // when it refuses the name.
    read.append(99);
    modelerGetIntAttribsFromEntity(f, name, read);
    EXPECT_TRUE(read.isEmpty());
    OvArray<ENTITY*> one;
    one.append(f);
    modelerFindEntitiesWithIntAttrib(b, name, 1, one);
    EXPECT_TRUE(one.isEmpty());
    OvArray<OvArray<ENTITY*>> lists;
    // By now the inner list is empty, but the outer one holds one entry. It must end with no
    // entries at all, not with an empty list for the one wanted value.
    lists.append(one);
    modelerFindEntitiesWithIntAttribs(b, name, wanted, lists);
    EXPECT_TRUE(lists.isEmpty());
  }
  // The original value has survived the attaching and both kinds of removal with unusable names,
  // and nothing was added beside it.
  EXPECT_EQ(values(f), std::vector<int64_t>{1});
  // Null entities and bodies: nothing happens, results are emptied.
  modelerAttachIntAttribToEntity(nullptr, "mark", 1);
  modelerRemoveIntAttribsFromEntity(nullptr, "mark");
  modelerRemoveIntAttribsFromBody(nullptr, "mark");
  EXPECT_TRUE(values(nullptr).empty());
  EXPECT_TRUE(found(nullptr, 1).empty());
  // Unusable arguments are turned away silently; reports are for failures of the kernel.
  EXPECT_TRUE(reports().empty());
}

TEST_F(GenericAttributes, AFailedFindIsReportedAndGivesNoValues) {
  BODY* b = box();
  FACE* f = firstFace(b);
  modelerAttachIntAttribToEntity(f, "mark", 1);
  const int failure = get_kernel_api_errmod().message_code(4);
  // The failure applies to one call of the named function. Later calls work again, which is why
  // the value can be read back further down.
  fail_next_call("api_find_named_attribute", failure);
  EXPECT_TRUE(values(f).empty());
  ASSERT_EQ(reports().size(), 1u);
  const sbtest::Reported& r = reports()[0];
  EXPECT_EQ(r.code, failure);
  EXPECT_EQ(r.context, u"QVR_GENERIC_NAMED_ATTRIB failed.\n");
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(r.file, u"modlGenericAttributes.cpp");
  // The removal loop stops at a failed find and keeps the value.
  fail_next_call("api_find_named_attribute", failure);
  modelerRemoveIntAttribsFromEntity(f, "mark");
  EXPECT_EQ(values(f), std::vector<int64_t>{1});
  // One report came from the failed read and one from the failed removal; the successful read
  // between them added none.
  EXPECT_EQ(reports().size(), 2u);
}

TEST_F(GenericAttributes, ARefusedRemovalEndsTheLoopInsteadOfRetryingForever) {
  FACE* f = firstFace(box());
  modelerAttachIntAttribToEntity(f, "mark", 1);
  modelerAttachIntAttribToEntity(f, "mark", 2);
  // Removal finds the first attribute, removes it and looks again. A refused removal leaves that
  // attribute in place, so going on would find the same one without end. The loop must stop at the
  // first refusal, with both values still there.
  fail_next_call("api_remove_generic_named_attribute", get_kernel_api_errmod().message_code(4));
  modelerRemoveIntAttribsFromEntity(f, "mark");
  EXPECT_EQ(values(f), (std::vector<int64_t>{1, 2}));
  // The failure has been used up, so the same call now removes both values.
  modelerRemoveIntAttribsFromEntity(f, "mark");
  EXPECT_TRUE(values(f).empty());
}

TEST_F(GenericAttributes, ValuesAreCopiedToBothPiecesOfASplitFace) {
  BODY* b = box(4, 4, 4);
  // Walks the body's faces anew at each call, because the subtraction changes them and pointers
  // collected earlier may no longer be current.
  auto tops = [&] {
    std::vector<FACE*> out;
    for (FACE* f = firstFace(b); f; f = f->next_face())
      if (is_PLANE(f->geometry())) {
        const auto* p = static_cast<const PLANE*>(f->geometry());
        // The height matters as well as the direction: the floor of the slot also faces up, but it
        // lies at z = 1 and not at z = 2.
        if (p->normal().z() > 0.5 && std::fabs(p->root_point().z() - 2) < 1e-9) out.push_back(f);
      }
    return out;
  };
  ASSERT_EQ(tops().size(), 1u);
  FACE* top = tops()[0];
  modelerAttachIntAttribToEntity(top, "mark", 6);
  // Boxes are centred on the origin, so after the shift by 2 this one spans z from 1 to 3, y from
  // -3 to 3 and x from -0.5 to 0.5. It overhangs the top face in y and leaves two separate strips,
  // each 1.5 wide.
  BODY* slot = ModelerTest::box(1, 6, 2);  // across the top face; taken into b
  ASSERT_TRUE(api_apply_transf(slot, Yvk::translate_transf(vector(0, 0, 2))).ok());
  ASSERT_TRUE(api_subtract(slot, b).ok());
  std::vector<FACE*> pieces = tops();
  ASSERT_EQ(pieces.size(), 2u);
  for (FACE* f : pieces) EXPECT_EQ(values(f), std::vector<int64_t>{6});
  std::vector<ENTITY*> marked = found(b, 6);
  // Both strips carry the value already, so a count of two means that no wall or floor of the slot
  // has picked it up.
  EXPECT_EQ(marked.size(), 2u);
}

}  // namespace
