/*
 * Loads a drawing from a path through the host and hands it out either as an automation object or
 * as a bare pointer. openDrawing has to succeed first; until then both getters fail, one with
 * E_INVALIDARG, the other with E_POINTER.
 */
#include "sheetkit/references/drawingdatabase.h"

#include "host/dbdatabase.h"
#include "sheetkit/database/sheetdrawing.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/persistence/comfailure.h"

namespace {
// The host's status for a drawing it could not decrypt.
constexpr int kDecryptionFailed = 1203;
}  // namespace

// Ends the life of pointers given out by GetOvDbDatabase, so their users must keep the wrapper
// alive.
COvSmOvDbDatabase::~COvSmOvDbDatabase() { delete drawing_; }

HRESULT STDMETHODCALLTYPE COvSmOvDbDatabase::GetAutomationDatabase(IUnknown** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  if (!drawing_) return E_INVALIDARG;
  return ovsm::databaseAutomationObject(drawing_, database);
}

HRESULT STDMETHODCALLTYPE COvSmOvDbDatabase::GetOvDbDatabase(OvDbDatabase** drawing) {
  if (!drawing) return E_POINTER;
  *drawing = nullptr;
  if (!drawing_) return E_POINTER;
  *drawing = drawing_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmOvDbDatabase::openDrawing(const WCHAR* path) {
  if (!path || !path[0]) return E_POINTER;
  if (drawing_) return E_FAIL;
  return ovsm::guarded([&] {
    OvDbDatabase* read = nullptr;
    const Vorn::ErrorStatus status = ovsm::openSideDatabase(read, path);
    if (status != Vorn::eOK)
      return static_cast<int>(status) == kDecryptionFailed ? OvSmHResult::E_DRAWING_ENCRYPTED
                                                           : OvSmHResult::E_DRAWING_NOT_OPENED;
    // Stored only after a successful read, so after a failure openDrawing can be called again.
    drawing_ = read;
    return S_OK;
  });
}
