// The in-process operation hook: kinds under which records are presented and
// taken back, the real operation by default, and the resource override.
#include <gtest/gtest.h>

#include "bundler/module/resourcelib.h"
#include "bundler/operation/inprocessoperation.h"
#include "bundler/operation/resourceoverride.h"
#include "bundler/operation/testing_operation.h"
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
  const bundler::PresentedFile presented{u"T:\\a.txt", 14, true, nullptr};
  {
    // While a test factory is set, it makes the operations.
    bundler::testing::ScriptedOperationScope scripted;
    scripted.state().script[u"T:\\a.txt"] = {{u"T:\\b.txt", 14}};
    std::unique_ptr<bundler::InProcessOperation> operation = bundler::createInProcessOperation();
    ASSERT_NE(operation, nullptr);
    std::vector<bundler::CollectedFile> added;
    EXPECT_TRUE(operation->collectExtraFiles(presented, added));
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(scripted.created(), 1);
  }
  // After it, the transmittal operation again: without handlers it adds
  // nothing where the script would have.
  std::unique_ptr<bundler::InProcessOperation> operation = bundler::createInProcessOperation();
  ASSERT_NE(operation, nullptr);
  std::vector<bundler::CollectedFile> added;
  EXPECT_TRUE(operation->collectExtraFiles(presented, added));
  EXPECT_TRUE(added.empty());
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
