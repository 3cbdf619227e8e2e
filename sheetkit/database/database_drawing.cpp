// The database's drawing-side query: which of its drawing-object references
// name a given drawing object.
#include "com/safearray.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "sheetkit/database/database.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/sheetdrawing.h"
#include "sheetkit/references/drawingobjects.h"

using ovsm::check;
using ovsm::guarded;

namespace {

// The handle text of a drawing object's automation object, and the
// automation database of its drawing.
HRESULT drawingObjectHandle(IUnknown* drawingObject, ovsm::HandleText& text, CComPtr<IUnknown>& automation) {
  CComPtr<IVornBaseObject> base;
  OvDbObjectId id;
  if (FAILED(drawingObject->QueryInterface(IID_PPV_ARGS(&base))) || !base || FAILED(base->GetObjectId(&id)))
    return E_FAIL;
  // Closes the object on every return below, so it has to stay in scope until the handle has been
  // read.
  ovsm::AutoCloser<OvDbObject> object;
  if (ovdbOpenOvDbObject(object.ref(), id, OvDb::kForRead) != Vorn::eOK || !object) return E_FAIL;
  // An object that does not reside in a drawing has no database, and the query cannot be answered
  // for it.
  OvDbDatabase* drawing = object->database();
  if (!drawing) return E_INVALIDARG;
  HRESULT hr = ovsm::databaseAutomationObject(drawing, &automation);
  if (FAILED(hr)) return hr;
  if (!automation) return E_POINTER;
  OvDbHandle handle;
  object->getOvDbHandle(handle);
  text = ovsm::handleText(handle);
  return S_OK;
}

}  // namespace

// The result is cleared before the arguments are checked, so a failure leaves null there. Each
// reference in the table is resolved against the drawing's automation database, and those with the
// wanted handle are collected. No match gives S_FALSE and no array.
HRESULT STDMETHODCALLTYPE COvSmDatabase::GetDrawingObjectHandles(IUnknown* drawingObject, SAFEARRAY** references) {
  if (references) *references = nullptr;
  if (!drawingObject || !references) return E_POINTER;
  return guarded([&] {
    struct Array {
      SAFEARRAY* held;
      // Frees the array on each early return and when a check fails. Success sets held to null
      // first.
      ~Array() { SafeArrayDestroy(held); }
    } array{SafeArrayCreateVector(VT_UNKNOWN, 0, 2)};
    if (!array.held) return E_OUTOFMEMORY;
    ovsm::HandleText text{};
    CComPtr<IUnknown> automation;
    check(drawingObjectHandle(drawingObject, text, automation));
    const OmString wanted(text.data());

    LONG count = 0;
    for (const CComPtr<IOvSmObjectId>& id : table_.snapshot()) {
      CComPtr<IOvSmPersist> object;
      if (!id || id->GetPersistObject(&object) != S_OK || !object) continue;
      CComQIPtr<IOvSmOvDbObjectReference> reference(object);
      CComBSTR handle;
      // A reference that cannot be resolved is passed over and does not fail the query.
      if (!reference || FAILED(reference->ResolveOvDbObject(automation, &handle))) continue;
      // Handles match without regard to case, so "1a2f" finds "1A2F".
      if (OmString(handle.m_str).collateNoCase(wanted) != 0) continue;
      // The array starts with two elements and grows by two when full. Three matches take it from
      // 2 to 4, and the final resize trims it to 3.
      if (static_cast<ULONG>(count) == array.held->rgsabound[0].cElements) {
        SAFEARRAYBOUND grown{static_cast<ULONG>(count) + 2, 0};
        check(SafeArrayRedim(array.held, &grown));
      }
      CComPtr<IUnknown> unknown;
      check(reference->QueryInterface(IID_PPV_ARGS(&unknown)));
      // The array takes its own reference, so the local one may go at the end of the pass.
      check(SafeArrayPutElement(array.held, &count, unknown.p));
      ++count;
    }
    if (count == 0) return S_FALSE;
    SAFEARRAYBOUND fitted{static_cast<ULONG>(count), 0};
    check(SafeArrayRedim(array.held, &fitted));
    *references = array.held;
    // Ownership has passed to the caller, so the destructor must not free the array.
    array.held = nullptr;
    return S_OK;
  });
}
