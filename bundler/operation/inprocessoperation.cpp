/*
 * Hands out the in-process operation, from a replaceable factory when one is set and from the
 * bridge otherwise, and translates file type numbers between records and add-file handlers.
 */
#include "bundler/operation/inprocessoperation.h"

#include <utility>

namespace bundler {

namespace {

// The function-local static is built on the first call, so its use does not depend on the start-up
// order of other statics.
std::function<std::unique_ptr<InProcessOperation>()>& operationFactory() {
  static std::function<std::unique_ptr<InProcessOperation>()> factory;
  return factory;
}

}  // namespace

std::unique_ptr<InProcessOperation> createInProcessOperation() {
  if (operationFactory()) return operationFactory()();
  return createTransmittalOperationBridge();
}

int fileTypeToTransmittalKind(int fileType) {
  static constexpr int kKinds[] = {0, 1, 2, 3, 11, 12, 13, 20, 21, 27, 22, 23, 25, 26, 24, 14};
  if (fileType < 0 || fileType >= static_cast<int>(std::size(kKinds))) return -1;
  return kKinds[fileType];
}

int fileKindFromHandler(int kind) { return kind >= 0 && kind <= 15 ? kind : -1; }

namespace testing {

void setOperationFactory(std::function<std::unique_ptr<InProcessOperation>()> factory) {
  operationFactory() = std::move(factory);
}

}  // namespace testing

}  // namespace bundler
