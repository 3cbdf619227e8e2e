// The discovery context of one dependency set: what the walkers and the
// resolution read (names, folders, settings, flags, the font map) and the
// error list both add to. Created and owned by the set's implementation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bundler/depends/errorinfo.h"
#include "bundler/dwgdepends.h"
#include "bundler/fonts/fontmap.h"

class OvDbDatabase;

namespace OvDwgDepends {

struct DiscoveryContext {
  // The name under which the root drawing is reported.
  std::u16string drawingName;
  // The root drawing's database once loaded (used by the host file search).
  OvDbDatabase* rootDatabase = nullptr;
  FontMap fontMap;
  std::u16string plotStyleFolder;
  std::u16string plotterConfigFolder;
  DwgDependsSettings settings = 0;
  bool walkNested = false;
  bool keepUnresolved = false;
  ErrorList errors;
  // Every record of the set other than the root, in creation order. They
  // live as long as the context: records never delete their dependents.
  std::vector<std::unique_ptr<DwgFile>> records;
};

}  // namespace OvDwgDepends
