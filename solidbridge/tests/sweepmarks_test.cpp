// The sweep end-face marks go from every face of a body and from nothing else.
#include "solidbridge/sweepmarks.h"

#include "solidbridge/tests/save_test_support.h"

namespace {

using SweepMarks = SaveTest;

// Looks on the entity itself, so a mark on the body does not count for its faces.
bool marked(ENTITY* e, const char* name) { return find_named_attrib(e, name) != nullptr; }

// The faces carry a start mark, an end mark and both, so removal must handle each name alone and
// the two together. The extra attribute and the mark on the body show what has to survive.
TEST_F(SweepMarks, AreRemovedFromEveryFaceOfABody) {
  BODY* body = madeBox(1, 1, 1);
  FACE* first = body->lump()->shell()->first_face();
  FACE* second = first->next_face();
  FACE* third = second->next_face();
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(first, "sweep_start_face", 1).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(first, "keep", 2).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(second, "sweep_end_face", 1).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(third, "sweep_start_face", 1).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(third, "sweep_end_face", 1).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(body, "sweep_start_face", 1).ok());

  removeSweepEndcapFaceAttribs(body);

  // The walk goes on past the three marked faces to the end of the shell's list.
  for (FACE* f = first; f; f = f->next_face()) {
    EXPECT_FALSE(marked(f, "sweep_start_face"));
    EXPECT_FALSE(marked(f, "sweep_end_face"));
  }
  EXPECT_TRUE(marked(first, "keep")) << "other names stay";
  EXPECT_TRUE(marked(body, "sweep_start_face")) << "only faces lose the marks";
}

// Null must be accepted quietly. A face passed directly keeps its mark, since the function works
// only from a body down to its faces.
TEST_F(SweepMarks, StayOnEntitiesThatAreNotBodies) {
  BODY* body = madeBox(1, 1, 1);
  FACE* face = body->lump()->shell()->first_face();
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(face, "sweep_start_face", 1).ok());
  removeSweepEndcapFaceAttribs(nullptr);
  removeSweepEndcapFaceAttribs(face);
  EXPECT_TRUE(marked(face, "sweep_start_face"));
}

}  // namespace
