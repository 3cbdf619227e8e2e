// The in-process operation hook: kinds under which records are presented and
// taken back, the real operation by default, and the resource override.
#include <gtest/gtest.h>

#include "bundler/module/resourcelib.h"
#include "bundler/operation/inprocessoperation.h"
#include "bundler/operation/resourceoverride.h"
#include "mfc/afxstate.h"
#include "mfc/afxstr.h"

namespace {

TEST(InProcessOperation, RecordsArePresentedUnderTheirTransmittalKinds) {
  const int expected[] = {0, 1, 2, 3, 11, 12, 13, 20, 21, 27, 22, 23, 25, 26, 24, 14};
  for (int type = 0; type < 16; ++type) EXPECT_EQ(bundler::fileTypeToTransmittalKind(type), expected[type]) << type;
  for (int type : {-1, 16, 17, 18, 19, 1000}) EXPECT_EQ(bundler::fileTypeToTransmittalKind(type), -1) << type;
}

TEST(InProcessOperation, HandlerKindsOutsideTheFileTypesBecomeMinusOne) {
  for (int kind = 0; kind <= 15; ++kind) EXPECT_EQ(bundler::fileKindFromHandler(kind), kind);
  for (int kind : {-1, 16, 24, 99}) EXPECT_EQ(bundler::fileKindFromHandler(kind), -1) << kind;
}

TEST(InProcessOperation, TheTransmittalOperationIsCreatedByDefault) {
  EXPECT_NE(bundler::createInProcessOperation(), nullptr);
}

TEST(ResourceOverride, StringsComeFromBundlerResWhileHeld) {
  HINSTANCE before = AfxGetResourceHandle();
  ASSERT_NE(OvDwgDepends::bundlerResourceHandle(), nullptr);
  {
    CTemporaryResourceOverride scope;
    EXPECT_EQ(AfxGetResourceHandle(), OvDwgDepends::bundlerResourceHandle());
    CString text;
    EXPECT_TRUE(text.LoadString(OvDwgDepends::kFontMapOpenFailedString));
    EXPECT_FALSE(text.IsEmpty());
    {
      CTemporaryResourceOverride none(nullptr);
      EXPECT_EQ(AfxGetResourceHandle(), OvDwgDepends::bundlerResourceHandle());
    }
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
}

}  // namespace
