// Face iteration: kernel order across lumps and shells, the end and the
// start over, bodies without faces and a missing body.
#include "kernel_bodies.h"
#include "solidbridge/collectors.h"
#include "solidbridge/facetfce.h"

namespace {

using FaceIteration = KernelBodiesTest;

TEST_F(FaceIteration, VisitsTheFacesOfEveryLumpInOrderThenStartsOver) {
  BODY* b = twoBoxes();
  Darray faces;
  ASSERT_EQ(getAllFaces(b, faces), Vorn::eOK);
  ASSERT_EQ(faces.count(), 12);
  FaceIterator it(b);
  EXPECT_EQ(it.index(), -1);
  for (int i = 0; i < faces.count(); ++i) {
    EXPECT_EQ(it.nextFace(), faces[i]) << i;
    EXPECT_EQ(it.index(), i);
    EXPECT_EQ(it.currentFace(), faces[i]);
  }
  EXPECT_EQ(it.nextFace(), nullptr);
  EXPECT_EQ(it.index(), -1);
  EXPECT_EQ(it.currentFace(), nullptr);
  EXPECT_EQ(it.nextFace(), faces[0]);
}

TEST_F(FaceIteration, PassesOverAShellWithoutFaces) {
  BODY* b = boxWithWire();  // the wire's lump has a shell with no face
  FaceIterator it(b);
  int n = 0;
  while (it.nextFace()) ++n;
  EXPECT_EQ(n, 6);
}

TEST_F(FaceIteration, ABodyWithoutFacesGivesNothingTwice) {
  BODY* bodies[] = {polyline({position(0, 0, 0), position(1, 0, 0)}), keep(new BODY)};
  for (BODY* b : bodies) {
    FaceIterator it(b);
    EXPECT_EQ(it.nextFace(), nullptr);
    EXPECT_EQ(it.index(), -1);
    EXPECT_EQ(it.nextFace(), nullptr);
    EXPECT_EQ(it.index(), -1);
  }
}

TEST_F(FaceIteration, WithoutABodyPrintsAndGivesNothing) {
  FaceIterator it(nullptr);
  ::testing::internal::CaptureStdout();
  FACE* f = it.nextFace();
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "FaceIterator()::nextFace(): currentBody == NULL\n");
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(it.index(), -1);
}

}  // namespace
