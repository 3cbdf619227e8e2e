#include "netlayer/runtime/tests/runtime_probe.h"

#include <stdexcept>

#include "host/ovnotimplemented.h"
#include "standin/host/rx/notimplemented.h"
#include "standin/host/rx/testing.h"

int32_t runtimeTestStatusCount() { return static_cast<int32_t>(Vorn::kErrorStatusCount); }

int32_t runtimeTestStatusAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= Vorn::kErrorStatusCount) throw std::out_of_range("status index");
  return Vorn::kAllErrorStatuses[index];
}

namespace {
// The names in declaration order, as the host's list spells them.
constexpr const char16_t* kNames[] = {
#define RUNTIME_TEST_STATUS_NAME(name, value) u"e" #name,
    VORN_ERROR_STATUS_LIST(RUNTIME_TEST_STATUS_NAME)
#undef RUNTIME_TEST_STATUS_NAME
};
}  // namespace

const char16_t* runtimeTestStatusNameAt(int32_t index) {
  runtimeTestStatusAt(index);
  return kNames[index];
}

Vorn::ErrorStatus runtimeTestOutOfReachStatus() { return standin::host::notImplementedStatus("OvTestHost::statusMember"); }

double runtimeTestOutOfReachQuery() { ovThrowNotImplementedYet("OvTestHost::query"); }

int32_t runtimeTestOutOfReachHits() {
  return static_cast<int32_t>(standin::host::test::notImplementedHits().size());
}
