// A scripted in-process operation for tests: for each presented file name
// (compared exactly) it answers with the (path, kind) pairs a handler would
// add, and records every file it was shown.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundler/operation/inprocessoperation.h"

namespace bundler::testing {

struct ScriptedOperation {
  std::map<std::u16string, std::vector<CollectedFile>> script;
  std::vector<PresentedFile> presented;
};

// Makes createInProcessOperation give operations that follow the script
// (shared by all of them) for the scope's life; the default comes back after.
class ScriptedOperationScope {
 public:
  ScriptedOperationScope();
  ~ScriptedOperationScope();
  ScriptedOperationScope(const ScriptedOperationScope&) = delete;
  ScriptedOperationScope& operator=(const ScriptedOperationScope&) = delete;

  ScriptedOperation& state() { return *mState; }
  // How many operations were created.
  int created() const { return *mCreated; }

 private:
  std::shared_ptr<ScriptedOperation> mState = std::make_shared<ScriptedOperation>();
  std::shared_ptr<int> mCreated = std::make_shared<int>(0);
};

}  // namespace bundler::testing
