// The repath context of one packaged drawing, taken from its transmittal
// operation: the destination, the drawing's record, the settings, the
// graph's records by name and the xref paths drawing processing found.
#pragma once

#include "bundler/repath/referencerepath.h"

struct ITransmittalFile;

namespace bundler {

class CTransmittalOperation;

RepathContext repathContextFor(CTransmittalOperation& operation, ITransmittalFile* drawing, bool keepFolderStructure);

}  // namespace bundler
