// The implementation behind OvDwgDepends::DwgDepends: the set's settings, its
// discovery context, the root record, the files added while the set is
// built, and the in-process transmittal operation that lets add-file
// handlers add files. Not exported from the module (hidden).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundler/depends/discoverycontext.h"
#include "bundler/dwgdepends.h"
#include "bundler/operation/inprocessoperation.h"

namespace OvDwgDepends {

class [[gnu::visibility("hidden")]] DwgDependsImp {
 public:
  explicit DwgDependsImp(DwgDepends * owner);
  ~DwgDependsImp();
  DwgDependsImp(const DwgDependsImp&) = delete;
  DwgDependsImp& operator=(const DwgDependsImp&) = delete;

  // Loads the font map, fills the context and creates (loads and walks) the
  // root record, then announces every distinct record.
  void build(const WCHAR* drawingName, const WCHAR* readFromName, const OvDbDatabase* database,
             DwgDependsSettings settings, const WCHAR* plotStyleFolder, const WCHAR* plotterConfigFolder,
             bool walkNested, bool keepUnresolved);

  void getDependenciesImpl(std::vector<File*> & out, bool distinctOnly) const;
  bool addExtraFile(const WCHAR* name, FileType type, const DwgFile* parent);

  DwgDepends* owner;
  DwgDependsSettings settings = 0;
  // Shared with the root record, which keeps it (and every other record of
  // the set) alive after the set is gone when the caller owns the root.
  std::shared_ptr<DiscoveryContext> context;
  DwgFile* root = nullptr;
  std::vector<File*> extraFiles;
  bool deleteRoot = true;

 private:
  void announceDependencies(const std::vector<File*>& list);
  void askAddFileHandlers(DwgFile * record);
  bundler::InProcessOperation* obtainTransmittalOperation();
  void collectUniqueRecords(const DwgFile& record, std::map<std::u16string, File*>& unique) const;

  std::unique_ptr<bundler::InProcessOperation> mOperation;
};

// Appends the record's dependents in order; recursive: each dependent is
// followed by its own dependents (depth first).
[[gnu::visibility("hidden")]] void collectDependents(const DwgFile& record, std::vector<File*>& out, bool recursive);

}  // namespace OvDwgDepends
