// The record and the injected results behind the test interface.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "standin/pcengine/testing.h"

namespace standin::pcengine {

struct EngineState {
  std::mutex mutex;
  std::vector<test::EngineCall> calls;
  int importsUntilFailure = 0;  // 0: none injected
  int32_t importFailure = 0;
  std::optional<int32_t> mergeFailure;
};

EngineState& engineState();

}  // namespace standin::pcengine
