// The repath job behind OvDwgDepends::DwgRepath: its state, the record
// implementation of a repath tree, and the steps of a run (open the tree,
// rewrite each drawing's references, save it). Not exported (hidden).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundler/depends/errorinfo.h"
#include "bundler/depends/fileimp.h"
#include "bundler/depends/reactorlist.h"
#include "bundler/dwgdepends.h"

class OvDbDatabase;

namespace bundler {
class PageSetupsReplacer;
}

namespace OvDwgDepends {

class [[gnu::visibility("hidden")]] DwgRepathFileImp : public FileImp {
 public:
  // The dependency record this one stands for (not owned).
  DwgFile* source = nullptr;
  // The children as given, in their order (not owned).
  std::vector<DwgRepathFile*> children;
};

class [[gnu::visibility("hidden")]] DwgRepathImp {
 public:
  explicit DwgRepathImp(DwgRepathFile* root);
  ~DwgRepathImp();
  DwgRepathImp(const DwgRepathImp&) = delete;
  DwgRepathImp& operator=(const DwgRepathImp&) = delete;

  std::u16string rootPath;
  OvDbDatabase* rootDatabase = nullptr;
  DwgRepathSettings settings = 0;
  SaveDwgFormat format = kSaveInOwnRelease;
  DwgRepathOption options = 0;
  ErrorList errors;
  DwgRepathFile* root = nullptr;
  // Made by the first run; the template it holds is dropped by each run.
  std::unique_ptr<bundler::PageSetupsReplacer> pageSetups;
  // "template|name;name"; the class API leaves it empty.
  std::u16string pageSetupSpec;
};

// The children of a drawing record by the custom data of their sources, for
// one kind of reference.
typedef std::map<std::u16string, DwgRepathFile*> RepathChildMap;

// The registered repath reactors (emptied when the library unloads).
ReactorList<DwgRepathReactor>& repathReactors();

// A run of the job: the body of DwgRepath::repath.
void repathTree(DwgRepathImp& job, DwgRepathSettings settings, DwgRepathOption options, SaveDwgFormat format);
// Reads (when needed) and marks every drawing of the tree, collecting the
// drawings that carry the EMR mark and those the check component flags.
// False when the record's drawing could not be read.
bool openRepathTree(DwgRepathFile* record, DwgRepathImp& job, bool isRoot, std::vector<DwgRepathFile*>& emrDrawings,
                    std::vector<DwgRepathFile*>& flaggedDrawings);
// Rewrites and saves one drawing, then walks its drawing children.
void repathDrawing(DwgRepathFile* record, DwgRepathImp& job);

// The rewriting steps; each sets modified when it changed the drawing.
void repathXrefs(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job, bool& modified);
void repathImages(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job, bool& modified);
void repathUnderlays(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job,
                     const WCHAR* dictionaryKey, bool& modified);
void repathDataLinks(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job, bool& modified);

// Saves (or copies) the drawing at its new path in the release the job's
// format asks for; 0 or the error condition of the failure.
int saveRepathedDrawing(OvDbDatabase* database, DwgRepathImp& job, const std::u16string& sourceName,
                        const std::u16string& newPath, bool modified, bool flaggedAccepted);

// The release the drawing is saved in (21 to 31), or 0 for a copy.
int repathTargetVersion(SaveDwgFormat format, int ownVersion, bool modified);

// The drawing's implementation record, or null.
inline DwgRepathFileImp* repathImpOf(const DwgRepathFile* record) {
  return record != nullptr ? record->repathImp() : nullptr;
}

}  // namespace OvDwgDepends
