// A reference of a drawing becomes a record of its dependency list.
#include "bundler/depends/discoverycontext.h"
#include "bundler/depends/fileimp.h"
#include "bundler/depends/resolution.h"

namespace OvDwgDepends {

// Resolves a referenced name to a path, creates its record and appends it to the list; a missing
// argument, or an unresolved name that is not to be kept, returns false with the list untouched.
bool addDependencyFile(const WCHAR* name, FileType type, DiscoveryContext* context, OvDbDatabase* database,
                       std::vector<File*>& list, const WCHAR* customData, uint64_t id, DwgFile** outRecord) {
  if (name == nullptr || context == nullptr) return false;
  std::u16string path;
  if (!resolveDependencyPath(name, type, context, path, context->rootDatabase)) {
    if (!context->keepUnresolved) return false;
    path = name;
  }
  DwgFile* record = createDwgFile(path.c_str(), type, context, database, false, nullptr);
  list.push_back(record);
  if (outRecord != nullptr) *outRecord = record;
  FileImp* imp = record->imp();
  if (customData != nullptr) imp->customData = customData;
  // The caller's id wins; otherwise the path's hash serves, and a zero hash leaves xrefId as
  // created.
  if (id != 0) {
    imp->xrefId = id;
  } else {
    const uint64_t hash = fileNameHash(path);
    if (hash != 0) imp->xrefId = hash;
  }
  return true;
}

}  // namespace OvDwgDepends
