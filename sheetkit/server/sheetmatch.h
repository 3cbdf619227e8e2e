// Matching a sheet of the tree against a drawing and a layout: the steps the
// drawing search takes for each sheet, shared by the walk of a subset and the
// search over a sheet set's index.
#pragma once

#include "host/dbhandle.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/strings/omstring.h"

namespace ovsm {

// The base name (no folder, no last extension) of the path as makePath
// normalises it.
OmString baseNameOf(const WCHAR* path);
// The handle a layout reference stores, or the null handle.
OvDbHandle storedHandle(IOvSmOvDbLayoutReference* layout);
// The base name of the drawing a layout reference stores; empty when the
// name cannot be read.
OmString storedBaseName(IOvSmOvDbLayoutReference* layout);

enum class SheetMatch { kMatch, kPassOver, kEndSubset };

// The steps after the stored name's test: the reference resolves to the
// drawing, and its layout is the one asked for (any layout when the name is
// null; by name ignoring case, or by a non-null handle).
SheetMatch matchResolved(IOvSmOvDbLayoutReference* layout, const WCHAR* drawingFile, const WCHAR* layoutName,
                         const OvDbHandle* layoutHandle);
// Whether the subset, or a subset below it, holds a sheet of the drawing and
// layout, walking every component in order; the sheet is handed out counted.
bool subsetHolds(IOvSmSubset* subset, const WCHAR* drawingFile, const OmString& drawingBase, const WCHAR* layoutName,
                 const OvDbHandle* layoutHandle, IOvSmSheet** sheet);

}  // namespace ovsm
