// Tree events go to the handlers registered on the database's sheet set.
#pragma once

#include "sheetkit/model/interfaces.h"
#include "sheetkit/persistence/comfailure.h"

namespace ovsm {

// The sheet set of the object's database: the failure of GetDatabase, or
// E_POINTER when there is no database or no sheet set.
inline HRESULT sheetSetOf(IOvSmPersist* object, IOvSmSheetSet** sheetSet) {
  *sheetSet = nullptr;
  CComPtr<IOvSmDatabase> database;
  HRESULT hr = object->GetDatabase(&database);
  if (FAILED(hr)) return hr;
  if (!database) return E_POINTER;
  hr = database->GetSheetSet(sheetSet);
  if (FAILED(hr)) return hr;
  return *sheetSet ? S_OK : E_POINTER;
}

// Sends the event with the component to the handlers of the sheet set.
inline HRESULT notifyTree(IOvSmPersist* from, LONG code, IUnknown* component) {
  CComPtr<IOvSmSheetSet> sheetSet;
  HRESULT hr = sheetSetOf(from, &sheetSet);
  if (FAILED(hr)) return hr;
  return sheetSet->NotifyRegisteredEventHandlers(code, component);
}

// The tree's event codes.
enum TreeEvent : LONG {
  kSheetAdded = 0,
  kSheetRemoved = 1,
  kSubsetAdded = 2,
  kSubsetRemoved = 3,
  kSelSetAdded = 4,
  kSelSetRemoved = 5,
  kSheetViewAdded = 6,
  kSheetViewRemoved = 7,
  kViewCategoryAdded = 8,
  kViewCategoryRemoved = 9,
  kResourceAdded = 10,
  kResourceRemoved = 11,
  kCalloutBlockAdded = 12,
  kCalloutBlockRemoved = 13,
};

}  // namespace ovsm
