// The native wrapper's two operations over the stand-in's ISD files, with
// each call recorded for the tests.
#include "pcengine/lumbrixwrapper.h"

#include "standin/pcengine/engine_state.h"
#include "standin/pcengine/isdfile.h"

namespace {

// Runs after the operation, so calls are listed in the order they finish. The result passes
// through unchanged, even if it is no known code.
PCE_Error recorded(const char* function, std::vector<std::u16string> inputs, const std::u16string& output,
                   int32_t result) {
  auto& state = standin::pcengine::engineState();
  std::lock_guard lock(state.mutex);
  state.calls.push_back({function, std::move(inputs), output, result});
  return static_cast<PCE_Error>(result);
}

}  // namespace

namespace LumbrixWrapper {

// The lock covers only the injection check. It must be released before recorded() locks the same
// mutex, which is not recursive.
PCE_Error importFile(const std::basic_string<WCHAR>& inputPath, const std::basic_string<WCHAR>& outputPath) {
  auto& state = standin::pcengine::engineState();
  bool injected = false;
  int32_t result = 0;
  {
    std::lock_guard lock(state.mutex);
    // With a count of 2, the first call lowers it to 1 and imports, and the second reaches 0 and
    // returns the injected result. At 0 later calls import normally.
    if (state.importsUntilFailure > 0 && --state.importsUntilFailure == 0) {
      injected = true;
      result = state.importFailure;
    }
  }
  if (!injected) result = standin::pcengine::importScan(inputPath, outputPath);
  return recorded("importFile", {inputPath}, outputPath, result);
}

PCE_Error mergeFiles(const std::vector<std::basic_string<WCHAR>>& inputPaths,
                     const std::basic_string<WCHAR>& outputPath) {
  auto& state = standin::pcengine::engineState();
  std::optional<int32_t> injected;
  {
    std::lock_guard lock(state.mutex);
    // Read and cleared under one lock, so a single merge uses up the injected result.
    injected = state.mergeFailure;
    state.mergeFailure.reset();
  }
  // The optional keeps an injected 0 apart from no injection: it too returns without merging.
  int32_t result = injected ? *injected : standin::pcengine::mergeIsdFiles(inputPaths, outputPath);
  return recorded("mergeFiles", inputPaths, outputPath, result);
}

}  // namespace LumbrixWrapper
