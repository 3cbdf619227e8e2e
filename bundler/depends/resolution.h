// Turning a referenced name into a full path for its kind, and a reference
// into a record of a dependency list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bundler/dwgdepends.h"

class OvDbDatabase;

namespace OvDwgDepends {

struct DiscoveryContext;

// True when name resolved to an existing file; out holds the best path known
// (untouched for a URL). An unresolved name is appended to the context's
// error list as (name, 2), except URLs and local copies of remote files.
bool resolveDependencyPath(const WCHAR* name, FileType type, DiscoveryContext* context, std::u16string& out,
                           OvDbDatabase* database);

// Resolves name, creates a record (the unresolved name itself when the
// context keeps those) and appends it to list. Record id: the given id, or
// the file-name hash of the path used when id is 0. True when added.
bool addDependencyFile(const WCHAR* name, FileType type, DiscoveryContext* context, OvDbDatabase* database,
                       std::vector<File*>& list, const WCHAR* customData, uint64_t id, DwgFile** outRecord = nullptr);

}  // namespace OvDwgDepends
