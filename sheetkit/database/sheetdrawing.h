// Sheet drawings on disk: a new sheet's drawing prepared from a template
// layout in a side database (no editor document), stamped and saved in the
// host's default format; and the small functions that reach drawing objects
// by handle and the automation objects of drawings and drawing objects.
#pragma once

#include "com/unknwn.h"
#include "host/dbhandle.h"
#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/ovstring.h"

class OvDbDatabase;
class OvDbObject;
struct IOvSmOvDbLayoutReference;

namespace OvDbSupport {

// Holds a side database; ending it makes the working database to restore
// (when set) the host's working database again, then deletes the side one.
struct DbCookie {
  OvDbDatabase* restoreWorking = nullptr;
  OvDbDatabase* side = nullptr;  // owned
  DbCookie() = default;
  ~DbCookie();
  DbCookie(const DbCookie&) = delete;
  DbCookie& operator=(const DbCookie&) = delete;
};

}  // namespace OvDbSupport

namespace ovsm {

// Reads a drawing into a new side database: 0 and the database, or the read
// error and null.
Vorn::ErrorStatus openSideDatabase(OvDbDatabase*& database, const WCHAR* drawingFile);
// The template layout's drawing with only that layout (renamed to the new
// name) and the model layout left, a new fingerprint and the layout current:
// the holder (the caller's) and the layout's handle. E_INVALIDARG for an
// empty name, 0x80040202 when the drawing cannot be read, 0x80040206 when a
// step in it fails; failures of the reference as they are.
HRESULT prepareSheetDrawing(const WCHAR* layoutName, IOvSmOvDbLayoutReference* templateLayout,
                            OvDbSupport::DbCookie** holder, OvDbHandle& layoutHandle);
// Removes a leading or trailing comma or semicolon and turns every other one
// into a space; true when something is left.
bool sanitizeLayoutName(OvString& name);
// Sets the creation and update dates to now (universal time) and the editing
// time and user timer to zero, then saves in the default format.
bool stampDatesAndSave(OvDbSupport::DbCookie* holder, const WCHAR* drawingFile);
// Saves (with a back-up) in the format the host's "DefaultFormatForSave"
// names; 506 for a null drawing.
Vorn::ErrorStatus saveWithDefaultFormat(OvDbDatabase* drawing, const WCHAR* drawingFile);
// The format a "DefaultFormatForSave" value gives (null: no setting).
int formatForSaveSetting(const WCHAR* setting);

// The id of the live (not erased) object with that handle text; the null id
// otherwise.
OvDbObjectId objectIdFromHandle(OvDbDatabase* drawing, const WCHAR* handle);
OvDbObjectId objectIdFromHandleInAutomationDatabase(IUnknown* automationDatabase, const WCHAR* handle);
// The automation database ({CB9F73AA-...}) of a drawing, and the automation
// object ({63728D11-...}) of a drawing object, counted.
HRESULT databaseAutomationObject(OvDbDatabase* drawing, IUnknown** automation);
HRESULT objectAutomationObject(OvDbObject* object, IUnknown** automation);

}  // namespace ovsm
