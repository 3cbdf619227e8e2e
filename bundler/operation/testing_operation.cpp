/*
 * Installs a factory whose operations answer from one shared script and log each file presented to
 * them. The factory and its operations share ownership of that state, so an operation may outlive
 * the scope. Ending a scope clears the factory instead of bringing back an earlier one, so scopes
 * must not be nested.
 */
#include "bundler/operation/testing_operation.h"

namespace bundler::testing {

namespace {

class Operation : public InProcessOperation {
 public:
  explicit Operation(std::shared_ptr<ScriptedOperation> state) : mState(std::move(state)) {}
  bool collectExtraFiles(const PresentedFile& file, std::vector<CollectedFile>& added) override {
    mState->presented.push_back(file);
    auto it = mState->script.find(file.name);
    if (it != mState->script.end()) added.insert(added.end(), it->second.begin(), it->second.end());
    return true;
  }

 private:
  std::shared_ptr<ScriptedOperation> mState;
};

}  // namespace

ScriptedOperationScope::ScriptedOperationScope() {
  setOperationFactory([state = mState, created = mCreated]() -> std::unique_ptr<InProcessOperation> {
    ++*created;
    return std::make_unique<Operation>(state);
  });
}

ScriptedOperationScope::~ScriptedOperationScope() { setOperationFactory(nullptr); }

}  // namespace bundler::testing
