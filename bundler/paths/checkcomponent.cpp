/*
 * Keeps one COM component for the whole process and sends every query through it.
 * getCheckComponent creates it on first use and hands out a counted reference, which the two query
 * functions hold in a smart pointer until they return. The cache has a reference of its own until
 * releaseCheckComponent or static destruction drops it. COM must be initialised on the thread
 * before the first call.
 */
#include "bundler/paths/checkcomponent.h"

#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/objbase.h"

namespace OvDwgDepends {
namespace {

// Process-wide, unguarded: the transmittal objects are single-threaded.
// Released at module unload when still held.
struct CachedComponent {
  ~CachedComponent() {
    if (IDrawingCheckComponent* held = component) {
      component = nullptr;
      held->Release();
    }
  }
  IDrawingCheckComponent* component = nullptr;
} cached;
// An alias of the struct's member, so the functions below and the destructor work on the same
// pointer.
IDrawingCheckComponent*& cachedComponent = cached.component;

}  // namespace

bool getCheckComponent(IDrawingCheckComponent** component) {
  if (!component) return false;
  *component = nullptr;
  if (!cachedComponent) {
    IDrawingCheckComponent* created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DrawingCheckComponent, nullptr, CLSCTX_INPROC_SERVER,
                                iid_of<IDrawingCheckComponent>(), reinterpret_cast<void**>(&created))) ||
        !created)
      return false;
    // The reference from the creation becomes the cache's own; the AddRef below is the caller's.
    cachedComponent = created;
  }
  cachedComponent->AddRef();
  *component = cachedComponent;
  return true;
}

bool isFlaggedByCheckComponent(const std::u16string& path) {
  CComPtr<IDrawingCheckComponent> component;
  if (!getCheckComponent(&component)) return false;
  CComBSTR name(path.c_str());
  LONG result = 0;
  // A component that is missing or whose query fails counts as not flagged.
  return SUCCEEDED(component->IsFlagged(name, 0, &result)) && result != 0;
}

bool transferCheckData(const std::u16string& source, const std::u16string& target) {
  CComPtr<IDrawingCheckComponent> component;
  if (!getCheckComponent(&component)) return false;
  CComBSTR text;
  CComPtr<IUnknown> data;
  // A failed read returns before anything is written for the target.
  if (FAILED(component->ReadCheckData(CComBSTR(source.c_str()), 0, &text, &data)))
    return false;
  return SUCCEEDED(component->WriteCheckData(CComBSTR(target.c_str()), text, data));
}

void releaseCheckComponent() {
  if (IDrawingCheckComponent* component = cachedComponent) {
    // The pointer is cleared before Release, so no call made meanwhile can find an object that is
    // going away. Callers that still hold a reference are not affected.
    cachedComponent = nullptr;
    component->Release();
  }
}

}  // namespace OvDwgDepends
