// Which loaded sheet set holds a drawing or a layout: the drawing search of
// the manager, the matching of a sheet against a drawing and layout, and the
// exported entry points the host binds by name and parameter types.
#pragma once

#include "host/dbhandle.h"
#include "host/ovstring.h"
#include "sheetkit/model/interfaces.h"

class OvDbDatabase;

namespace ovsm {

// Statuses of the drawing search.
enum DrawingSearchStatus : int {
  kNoManager = -1,           // the manager cannot be created
  kNotHeld = 0,              // no loaded set holds the drawing; no file named
  kHeld = 1,                 // a loaded set holds it; no file named
  kHeldFileNamed = 2,        // a set already loaded holds it; a file was named
  kNamedLoadedNotHeld = 3,   // nothing holds it; the named file is loaded
  kOpenedHeld = 4,           // the named file was opened by the search and holds it
  kOpenedNotHeld = 5,        // the named file was opened and does not hold it
  kCannotOpenInFolder = 6,   // the named file cannot be opened; its folder exists
  kCannotOpenNoFolder = 7,   // the named file cannot be opened; no such folder
};

// The drawing search over the manager's loaded databases; a named sheet-set
// file that is not loaded is opened (and stays loaded). The sheet and the
// database are handed out counted on a match; either out pointer may be null.
int findDrawingInLoadedSheetSets(const WCHAR* drawingFile, const WCHAR* layoutName, const OvDbHandle* layoutHandle,
                                 const WCHAR* sheetSetFile, IOvSmSheet** sheet, IOvSmDatabase** database);

// Runs the search for the drawing and fills in the holder's data file, its
// sheet's layout name and handle (the last two optional); tells the outside
// notification component when asked. Gives the status.
int sheetSetInfoForDrawing(const WCHAR* drawingFile, const WCHAR* sheetSetFile, OvString& sheetSetFileName,
                           OvString* layoutName, OvDbHandle* layoutHandle, bool tellComponent);

namespace test {
// Set: the search walks every sheet set as the literal rule reads, without
// its index (to compare the two).
bool& literalSearch();
}  // namespace test

}  // namespace ovsm

// Whether the subset or a subset below it holds a sheet of the drawing and
// layout (name or handle, either may be null); the sheet is handed out
// counted when the out pointer is given.
bool ovsmSubsetContainsLayoutOrDwg(const WCHAR* drawingFile, const WCHAR* layoutName, const OvDbHandle* layoutHandle,
                                   IOvSmSubset* subset, IOvSmSheet** sheet);
// Writes the drawing's sheet-set link to the database's data file with the
// layout's name and handle; false when the data file's name cannot be had.
bool ovsmUpdateHint(OvDbDatabase* drawing, IOvSmDatabase* database, const WCHAR* layoutName,
                    const OvDbHandle* layoutHandle);
// Whether a loaded sheet set holds the drawing (nothing is opened).
bool dwgIsUsedByALoadedSheetSet(const WCHAR* drawingFile);
