// Hiding the "BVQ" class family: the classes leave the run-time class
// dictionary and the host's allocation control "rqxalctl" is set to 0 while
// a drawing read for the package is open; both come back afterwards.
#include "bundler/package/suppressor.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/appservices.h"
#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "win/errors.h"
#include "win/registry.h"
#include "win/wstring.h"

namespace bundler {
namespace {

constexpr const WCHAR* kAllocControl = u"rqxalctl";
constexpr const WCHAR* kSwitchValue = u"SuppressZRBOE";

int16_t* allocControl() {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  return services != nullptr ? static_cast<int16_t*>(services->vornInternalGetvar(kAllocControl)) : nullptr;
}

bool startsWithNoCase(const WCHAR* name, std::u16string_view prefix) {
  return _wcsnicmp(name, prefix.data(), prefix.size()) == 0;
}

// The machine switch: suppression is off only for a DWORD value of 0. The
// key is opened for reading only, so a standard user, who may not open it
// for writing, still has the switch read.
bool suppressionSwitchedOn() {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  const WCHAR* rootKey = services != nullptr ? services->getMachineRegistryProductRootKey() : nullptr;
  if (rootKey == nullptr) return true;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, rootKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
  DWORD type = 0, value = 1, size = sizeof(value);
  const LSTATUS read = RegQueryValueExW(key, kSwitchValue, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  return read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value) || value != 0;
}

}  // namespace

BvqClassSuppressor::BvqClassSuppressor() : mHidden(100, 8) {
  if (const int16_t* control = allocControl()) mSavedAllocControl = *control;
}

BvqClassSuppressor::~BvqClassSuppressor() { restore(); }

void BvqClassSuppressor::hide() {
  if (mActive || !suppressionSwitchedOn()) return;
  OvRxDictionary* classes = ovrxClassDictionary();
  if (classes == nullptr) return;
  // Collected first, in dictionary order, then removed by name.
  std::vector<std::u16string> names;
  std::unique_ptr<OvRxDictionaryIterator> at(classes->newIterator());
  for (; at && !at->done(); at->next()) {
    const WCHAR* name = at->key();
    if (name != nullptr && (startsWithNoCase(name, u"BVQ") || startsWithNoCase(name, u"OVBVQ"))) {
      names.emplace_back(name);
    }
  }
  for (const auto& name : names) {
    OvRxObject* removed = classes->remove(name.c_str());
    if (OvRxClass* hidden = OvRxClass::cast(removed)) {
      mHidden.append(hidden);
    } else if (removed != nullptr) {
      classes->atPut(name.c_str(), removed);  // not a class: left where it was
    }
  }
  if (int16_t* control = allocControl()) *control = 0;
  mActive = true;
}

void BvqClassSuppressor::restore() {
  if (!mActive) return;
  mActive = false;
  if (OvRxDictionary* classes = ovrxClassDictionary()) {
    for (int i = 0; i < mHidden.length(); ++i) classes->atPut(mHidden[i]->name(), mHidden[i]);
  }
  mHidden.setLogicalLength(0);
  if (int16_t* control = allocControl()) *control = mSavedAllocControl;
}

}  // namespace bundler
