/*
 * Reads and writes one host system variable through the host's internal services, which are looked
 * up anew on each call. On top of that sit two objects that undo a change. The scope hands the old
 * value to its restorer only after its own write succeeded, so the end of the scope writes nothing
 * when nothing was switched.
 */
#include "bundler/operation/savefidelity.h"

#include "host/appservices.h"
#include "host/internalservices.h"
#include "host/ovcore.h"
#include "host/ovdbresbuf.h"

namespace bundler {

namespace {

constexpr WCHAR kSaveFidelity[] = u"SAVEFIDELITY";

OvDbInternalServices* internalServices() {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  return services != nullptr ? services->vornInternalServices() : nullptr;
}

}  // namespace

bool getSaveFidelity(int16_t& value) {
  OvDbInternalServices* services = internalServices();
  if (services == nullptr) return false;
  ovresbuf result{};
  if (services->getVar(kSaveFidelity, &result) != kOvRtNorm) return false;
  value = result.resval.rint;
  return true;
}

bool setSaveFidelity(int16_t value) {
  OvDbInternalServices* services = internalServices();
  if (services == nullptr) return false;
  ovresbuf written{};
  written.restype = kOvRtShort;
  written.resval.rint = value;
  return services->setVar(kSaveFidelity, &written) == kOvRtNorm;
}

SaveFidelityRestorer::~SaveFidelityRestorer() { restore(); }

void SaveFidelityRestorer::remember(int16_t value) {
  mSaved = true;
  mValue = value;
}

void SaveFidelityRestorer::restore() {
  if (!mSaved) return;
  // Cleared before the write, so the destructor writes nothing more after an explicit restore(),
  // even when this write fails.
  mSaved = false;
  setSaveFidelity(mValue);
}

SaveFidelityScope::SaveFidelityScope(int16_t wanted) {
  int16_t old = 0;
  if (!getSaveFidelity(old) || old == wanted) return;
  if (setSaveFidelity(wanted)) mRestorer.remember(old);
}

}  // namespace bundler
