/*
 * Adds and removes file references through shared collection code, passing a matching event code.
 */
#include "sheetkit/model/collections.h"

HRESULT STDMETHODCALLTYPE COvSmResources::Add(IOvSmFileReference* resource) {
  return addAndNotify(resource, ovsm::kResourceAdded);
}
HRESULT STDMETHODCALLTYPE COvSmResources::Remove(IOvSmFileReference* resource) {
  return removeAndNotify(resource, ovsm::kResourceRemoved);
}
