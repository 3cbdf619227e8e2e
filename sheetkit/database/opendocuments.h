// The drawings open in the host's editor, reached through the document
// manager of the host core module when that module is loaded.
#pragma once

#include <functional>

#include "host/ovstring.h"

class OvDbDatabase;

namespace ovsm {

// The file name of the editor's document of the drawing; false when the
// module, its manager or such a document is missing.
bool openDocumentFileName(OvDbDatabase* drawing, OvString& name);
// Calls visit with the drawing of every open document whose file names the
// same file, while that document is locked (mode 4, command "SheetSetupd").
void forEachOpenDocumentOf(const WCHAR* drawingFile, const std::function<void(OvDbDatabase*)>& visit);

}  // namespace ovsm
