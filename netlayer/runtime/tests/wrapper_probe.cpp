/*
 * Bridges a host line to a managed object, so that a virtual copyFrom call made by the host lands
 * in the managed override. When that override calls its base, the same virtual is entered again,
 * and a bit in the object's flag word sends this second entry to the host's implementation. Atomic
 * counters shared by all bridges record base calls, the last crossing and live objects for the
 * tests.
 */
#include "netlayer/runtime/tests/wrapper_probe.h"

#include <atomic>

#include "WrapperTestAbi_abi.h"
#include "netlayer/runtime/crossing/crossing.h"
#include "netlayer/runtime/native/rxbridge.h"

namespace {

std::atomic<int> gBaseCalls{0};
std::atomic<int32_t> gLastCrossing{0};
std::atomic<int> gLive{0};

class OvMgTestLine : public OvMgRxObject<OvDbLine> {
 public:
  static constexpr int32_t kCopyFromBit = 0x1;

  explicit OvMgTestLine(void* owner) : OvMgRxObject<OvDbLine>(owner) { ++gLive; }
  ~OvMgTestLine() override { --gLive; }

  Vorn::ErrorStatus copyFrom(const OvRxObject* other) override {
    // The managed override called its base: the host's own implementation.
    if (WrapperCallWrapper::IsCalling(mCalling, kCopyFromBit)) {
      ++gBaseCalls;
      return OvDbLine::copyFrom(other);
    }
    // Marks copyFrom as running before managed code is entered; without the mark, a base call from
    // the override would cross again without end.
    WrapperCallWrapper guard(&mCalling, kCopyFromBit);
    int32_t status = Vorn::eOK;
    // Two results come back: crossing tells whether the managed call completed, status what the
    // override answered. The latter counts only when crossing is kOk.
    int32_t crossing =
        abi::WrapperTestAbi::TestLine_CopyFromOverride(wrapper(), const_cast<OvRxObject*>(other), &status);
    gLastCrossing = crossing;
    return crossing == netlayer::crossing::kOk ? static_cast<Vorn::ErrorStatus>(status) : Vorn::eNotHandled;
  }

  int32_t flags() const { return mCalling; }
};

}  // namespace

OvDbLine* wrapperTestNewBridge(void* owner) { return new OvMgTestLine(owner); }

Vorn::ErrorStatus wrapperTestHostCopyFrom(OvDbLine* line, const OvRxObject* source) { return line->copyFrom(source); }

int32_t wrapperTestFlags(OvDbLine* line) {
  auto* bridge = dynamic_cast<OvMgTestLine*>(line);
  if (bridge == nullptr) throw std::invalid_argument("not a bridge");
  return bridge->flags();
}

int wrappertest::baseCalls() { return gBaseCalls; }
int32_t wrappertest::lastCrossingStatus() { return gLastCrossing; }
int wrappertest::liveBridges() { return gLive; }
