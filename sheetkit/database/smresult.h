// OvSmHResult: the sheet-set component's own result codes (interface
// facility). Callers outside the component compare against these numbers, so
// the values are fixed; no message texts exist for them.
#pragma once

#include "com/hresult.h"

namespace OvSmHResult {

// Success: the database was reloaded from its data file while the call ran.
constexpr HRESULT S_RELOADED = HF_HRESULT(0x00040201);
// Success: a stored file was found, but not through the first stored path form.
constexpr HRESULT S_FOUND_BY_OTHER_PATH = HF_HRESULT(0x00040202);

constexpr HRESULT E_TEMPLATE_UNREADABLE = HF_HRESULT(0x80040202);    // a new sheet's template drawing
constexpr HRESULT E_NEW_SHEET_LOCATION = HF_HRESULT(0x80040203);     // the folder for a new sheet's drawing
constexpr HRESULT E_NEW_SHEET_NOT_SAVED = HF_HRESULT(0x80040204);    // a new sheet's drawing could not be saved
constexpr HRESULT E_DRAWING_ENCRYPTED = HF_HRESULT(0x80040205);      // the host could not decrypt a drawing
constexpr HRESULT E_DRAWING_NOT_OPENED = HF_HRESULT(0x80040206);     // a drawing, its automation object or layout
constexpr HRESULT E_DRAWING_NOT_FOUND = HF_HRESULT(0x80040207);      // the named drawing is missing or another one
constexpr HRESULT E_LOCK_BUSY = HF_HRESULT(0x8004020B);              // already locked here, or loading or saving
constexpr HRESULT E_LOCK_FILE_EXISTS = HF_HRESULT(0x8004020C);       // a lock file exists
constexpr HRESULT E_LOCK_READ_ONLY = HF_HRESULT(0x8004020D);         // the data file is read-only
constexpr HRESULT E_LOCK_NO_FOLDER = HF_HRESULT(0x8004020E);         // the data file's folder is missing
constexpr HRESULT E_LOCK_NO_FILE_NAME = HF_HRESULT(0x8004020F);      // no file name can be formed there
constexpr HRESULT E_NOT_LOCKED = HF_HRESULT(0x80040210);             // the database is not locked: nothing changes
constexpr HRESULT E_DRAWING_OBJECT_MISSING = HF_HRESULT(0x80040211);  // the named drawing object does not exist

// The lock status (1, 2, 4, 8 or 16) that a lock refusal stands for; 0 for
// any other code.
constexpr long lockStatusOfRefusal(HRESULT hr) {
  return hr >= E_LOCK_BUSY && hr <= E_LOCK_NO_FILE_NAME ? 1L << (hr - E_LOCK_BUSY) : 0;
}

// The refusal of a lock status; S_OK for a value that is not one of them.
constexpr HRESULT refusalOfLockStatus(long status) {
  for (HRESULT hr = E_LOCK_BUSY; hr <= E_LOCK_NO_FILE_NAME; ++hr)
    if (lockStatusOfRefusal(hr) == status) return hr;
  return S_OK;
}

}  // namespace OvSmHResult
