// CObject: the run-time class of a derived class and its kind tests.
#include <gtest/gtest.h>

#include <memory>

#include "mfc/afxobject.h"

namespace {

class Shape : public CObject {
  DECLARE_DYNAMIC(Shape)
};
IMPLEMENT_DYNAMIC(Shape, CObject)

class Square : public Shape {
  DECLARE_DYNAMIC(Square)
 public:
  ~Square() override { ++destroyed; }
  static int destroyed;
};
IMPLEMENT_DYNAMIC(Square, Shape)
int Square::destroyed = 0;

TEST(MfcObject, RuntimeClassesFollowDerivation) {
  std::unique_ptr<CObject> square(new Square());
  EXPECT_STREQ(square->GetRuntimeClass()->m_lpszClassName, "Square");
  EXPECT_TRUE(square->IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_TRUE(square->IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(square->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(square->IsKindOf(nullptr));
  Shape shape;
  EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_EQ(RUNTIME_CLASS(Square)->m_pBaseClass, RUNTIME_CLASS(Shape));
  // The destructor is virtual: deleting through the base runs the derived one.
  square.reset();
  EXPECT_EQ(Square::destroyed, 1);
}

}  // namespace
