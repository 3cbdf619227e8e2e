// One drawing opened for the package step, and how it is opened and closed.
#pragma once

#include <string>

#include "bundler/package/suppressor.h"

class OvDbDatabase;
struct IDrawingAccess;

namespace bundler {

class CTransmittalInfo;

struct PackageDrawing {
  // The drawing being processed (owned unless opened through access).
  OvDbDatabase* database = nullptr;
  // The caller's drawing access, or none (not counted: the callback
  // object outlives the record).
  IDrawingAccess* access = nullptr;
  BvqClassSuppressor suppressor;
  // The database came from OpenDrawing: it is given back with CloseDrawing.
  bool openedThroughAccess = false;
};

// Opens the drawing at path into the record: through its access when it has
// one and allowFallback or forceAccess is set (mode 0, then mode 1 when
// allowFallback; fallbackUsed tells), else by reading the file. Classes are
// hidden first when suppressClasses and the settings' AllowClassSuppression
// allow. 0 done; 74 when access could not open it; the read status
// otherwise.
int openPackageDrawing(PackageDrawing& record, const std::u16string& path, bool allowFallback, bool forceAccess,
                       bool suppressClasses, CTransmittalInfo* settings, bool& fallbackUsed);
// Gives the database back (CloseDrawing) or deletes it, then restores the
// hidden classes. Safe to call twice.
void closePackageDrawing(PackageDrawing& record);

}  // namespace bundler
