// New sheets of a node of the tree: a sheet with its own new drawing made
// from the template layout the tree names, in the folder the tree names for
// new sheets; or a sheet for a layout of an existing drawing. Either sheet
// is owned by the node but not listed in it: the caller inserts it.
#pragma once

#include "sheetkit/model/interfaces.h"

namespace ovsm {

// The first node up the tree whose "DefDwtLayout" names a drawing and a
// layout: S_OK with it; S_FALSE with the top node's reference otherwise. A
// node without one gets a new, empty reference on the way.
HRESULT findTemplateLayout(IOvSmSubset* node, IOvSmOvDbLayoutReference** layout);
// The first node up the tree whose "NewSheetLocation" has a file name: S_OK
// with it; S_FALSE with the top node's location (possibly null) otherwise.
HRESULT findNewSheetLocation(IOvSmSubset* node, IOvSmFileReference** location);
// Fills in the layout's name or handle, whichever is missing, from its
// drawing; E_INVALIDARG when it has neither.
HRESULT completeLayoutReference(IOvSmOvDbLayoutReference* layout);

// Whether the text can stand as one file name in a folder: not empty, no
// separator, ":", wildcard, quote, angle bracket, bar or control character,
// not a reserved device name.
bool isSingleFileName(const WCHAR* name);

HRESULT addNewSheet(IOvSmSubset* node, BSTR name, BSTR description, IOvSmSheet** sheet);
HRESULT importSheet(IOvSmSubset* node, IOvSmOvDbLayoutReference* layout, IOvSmSheet** sheet);

}  // namespace ovsm
