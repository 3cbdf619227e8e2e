// The sheet-set link inside a drawing: the named-object dictionary entry
// "OvSheetSetData", a dictionary of one-value xrecords naming the sheet-set
// data file, the drawing's file name when written, the layout and its handle,
// a format version, an update counter and the time of the last change. Read,
// written, removed and refreshed here; the drawing is changed in memory only.
#pragma once

#include "com/wtypes.h"
#include "host/dbhandle.h"
#include "host/ovstring.h"
#include "sheetkit/database/drawinglinks.h"

class OvDbDatabase;
class OvDbDictionary;
struct ovresbuf;

namespace ovsm {

// The callback of a refresh: (reason, drawing, linked sheet-set file); an
// answer of 1 lets a stale link be removed.
using LinkDecision = int (*)(int reason, OvDbDatabase* drawing, const WCHAR* sheetSetFile);

// True when "ShSetFileName" was found and is not empty.
bool readSheetSetLink(OvDbDatabase* drawing, OvString& sheetSetFile, OvString* storedDrawingName);
// True when anything was written; false also when the link dictionary cannot
// be made. layoutHandle may be null: "LayoutHandle" is then left as it is.
bool writeSheetSetLink(OvDbDatabase* drawing, const WCHAR* sheetSetFile, const WCHAR* layoutName,
                       const OvDbHandle* layoutHandle);
// Writes one record of the link dictionary when its value differs (always
// with the counter flag; a counter of group 90 counts up); sets changed when
// it wrote.
void writeLinkRecord(OvDbDictionary* link, const WCHAR* key, const ovresbuf& value, bool counter, bool& changed);
// True when the "OvSheetSetData" entry was removed.
bool removeSheetSetLink(OvDbDatabase* drawing);
// 0 nothing changed, 1 link written, 2 link removed.
int refreshSheetSetLink(OvDbDatabase* drawing, bool useStoredLink, bool tellComponent, LinkDecision decide);

// The drawing's file name as the editor knows it (its document's), else its
// own; true when not empty. A null drawing gives false, the name untouched.
bool documentFileName(OvDbDatabase* drawing, OvString& name);
// S_OK; E_POINTER for a null drawing or out pointer, E_FAIL without a name.
HRESULT documentFileNameBstr(OvDbDatabase* drawing, BSTR* name);

// Re-rooting a link whose drawing moved together with its sheet set.
// The common leading part of two paths (ignoring case) up to its last
// backslash; empty without one.
OvString commonFolderPrefix(const OvString& a, const OvString& b);
// The new root of a moved drawing: the current name without the stored
// name's tail from the prefix's backslash on, plus the backslash; empty when
// the current name does not end with that tail.
OvString movedRoot(const OvString& storedDrawing, const OvString& currentDrawing, const OvString& prefix);
// The moved root followed by the stored file's part after the prefix.
OvString rerootedPath(const OvString& root, const OvString& storedFile, const OvString& prefix);

}  // namespace ovsm

// Exported for the host, bound by name and parameter types.
int notifyDwgOpenInEditor(OvDbDatabase* drawing, int useStoredLink, int tellComponent,
                          int (*decide)(int, OvDbDatabase*, const WCHAR*));
int getLayoutSheetSetName(OvDbDatabase* drawing, const WCHAR* layoutName, OvString& sheetSetFile);
