// One drawing of a repath run: the reactors, field evaluation, the
// rewriting steps the settings choose, page setups, the purge, the save, and
// then the drawing children that have children of their own.
#include <optional>

#include "bundler/pagesetups/pagesetupsreplacer.h"
#include "bundler/repathjob/repathjob.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbpurge.h"
#include "host/dbunderlay.h"

namespace OvDwgDepends {

namespace {

// Field evaluation runs for drawings whose flags hold this bit.
constexpr uint8_t kEvaluateFieldsOnSave = 0x8;
constexpr int kFieldContextSave = 8;
// The purge: passes and the host's purgeable-type mask, passed through.
constexpr int kPurgePasses = 100;
constexpr uint32_t kPurgeableTypes = 466431;

typedef void (DwgRepathReactor::*DrawingStage)(DwgRepathFile*, DwgRepathOption, bool&);

void tellReactors(DrawingStage stage, DwgRepathFile* record, DwgRepathOption options, bool& modified) {
  repathReactors().forEach([&](DwgRepathReactor* reactor) { (reactor->*stage)(record, options, modified); });
}

// The children of each kind the rewriting steps use, by the custom data of
// their sources.
struct ChildMaps {
  RepathChildMap xrefs, images, dgn, dwf, pdf, dataLinks;

  RepathChildMap* forKind(FileType type) {
    switch (type) {
      case kXrefDrawing: return &xrefs;
      case kRasterImage: return &images;
      case kDgnUnderlay: return &dgn;
      case kDwfUnderlay: return &dwf;
      case kPdfUnderlay: return &pdf;
      case kDataLinkFile: return &dataLinks;
      default: return nullptr;
    }
  }
};

ChildMaps childMapsOf(const DwgRepathFileImp& imp) {
  ChildMaps maps;
  for (DwgRepathFile* child : imp.children) {
    if (child == nullptr || child->sourceDwgFile() == nullptr) continue;
    if (RepathChildMap* map = maps.forKind(child->fileType())) map->emplace(child->sourceDwgFile()->customdata(), child);
  }
  return maps;
}

void rewriteReferences(DwgRepathFile* record, DwgRepathImp& job, bool& modified) {
  const ChildMaps maps = childMapsOf(*record->repathImp());
  const DwgRepathSettings settings = job.settings & 0xFF;
  if ((settings & kRepathXrefs) && !maps.xrefs.empty()) repathXrefs(record, maps.xrefs, job, modified);
  if ((settings & kRepathImages) && !maps.images.empty()) repathImages(record, maps.images, job, modified);
  struct UnderlayStep {
    bool selected;
    const RepathChildMap& children;
    const OvRxClass* definitionClass;
  };
  const UnderlayStep underlays[] = {
      {(settings & kRepathDgnUnderlays) != 0, maps.dgn, OvDbDgnDefinition::desc()},
      {(settings & kRepathDwfUnderlays) != 0, maps.dwf, OvDbDwfDefinition::desc()},
      {(settings & kRepathPdfUnderlaysMask) != 0, maps.pdf, OvDbPdfDefinition::desc()},
  };
  for (const UnderlayStep& step : underlays) {
    if (!step.selected || step.children.empty()) continue;
    const OvString key = OvDbUnderlayDefinition::dictionaryKey(step.definitionClass);
    repathUnderlays(record, step.children, job, key.kwszPtr(), modified);
  }
  if ((settings & kRepathDataLinksMask) && !maps.dataLinks.empty()) {
    repathDataLinks(record, maps.dataLinks, job, modified);
  }
}

// Whether evaluating the drawing's fields changed it (when its flags ask
// for an evaluation); nullopt when no evaluation ran.
std::optional<bool> evaluateFieldsOnSave(OvDbDatabase* database) {
  if ((database->fieldEvaluationFlags() & kEvaluateFieldsOnSave) == 0) return std::nullopt;
  const int before = database->modificationState();
  database->evaluateFields(kFieldContextSave);
  return database->modificationState() != before;
}

// The changes of one drawing before its save, with the reactors told each
// stage: fields, references, page setups, purge. True when it changed (or
// a reactor or its own save fidelity asks for a save).
bool changeDrawing(DwgRepathFile* record, OvDbDatabase* database, DwgRepathImp& job) {
  bool modified = false;
  tellReactors(&DwgRepathReactor::beginDrawing, record, job.options, modified);
  if (std::optional<bool> changed = evaluateFieldsOnSave(database)) modified = *changed;
  rewriteReferences(record, job, modified);
  if ((job.options & kReplacePageSetups) && job.pageSetups && job.pageSetups->hasTemplate()) {
    job.pageSetups->apply(database, modified);
  }
  tellReactors(&DwgRepathReactor::afterPageSetups, record, job.options, modified);
  if (job.options & kPurgeDrawings) {
    bool purged = false;
    DbPurgeHelper::purgeDatabase(database, kPurgePasses, kPurgeableTypes, purged);
    if (purged) modified = true;
  }
  tellReactors(&DwgRepathReactor::afterPurge, record, job.options, modified);
  tellReactors(&DwgRepathReactor::beforeSave, record, job.options, modified);
  const int16_t fidelity = (job.options & kSaveFidelity) != 0 ? 1 : 0;
  if (database->storedSaveFidelity() != fidelity) modified = true;
  return modified;
}

}  // namespace

void repathDrawing(DwgRepathFile* record, DwgRepathImp& job) {
  DwgRepathFileImp* imp = repathImpOf(record);
  if (imp == nullptr) return;
  OvDbDatabase* database = imp->database;
  if (database == nullptr) {
    appendErrorInfo(job.errors, ErrorInfo(imp->fileName, DwgDepends::kNoDatabase));
    return;
  }
  bool flaggedAccepted = false;
  if (imp->flagged) {
    if ((job.options & kAcceptFlaggedDrawings) == 0) {
      appendErrorInfo(job.errors, ErrorInfo(u"", DwgDepends::kRefusedFlagged));
      return;
    }
    flaggedAccepted = true;
  }
  if (OvDbHostApplicationServices* services = ovdbHostApplicationServices()) services->setWorkingDatabase(database);
  const bool modified = changeDrawing(record, database, job);

  if (job.format == kSaveInOwnRelease && !modified) return;
  const std::u16string sourceName = imp->source != nullptr ? imp->source->filename() : u"";
  const int result = saveRepathedDrawing(database, job, sourceName, imp->fileName, modified, flaggedAccepted);
  if (result != 0) {
    appendErrorInfo(job.errors, ErrorInfo(imp->fileName, static_cast<DwgDepends::ErrorCondition>(result)));
    return;
  }
  if (job.options & kRootOnly) return;
  for (DwgRepathFile* child : imp->children) {
    const DwgRepathFileImp* childImp = repathImpOf(child);
    if (childImp == nullptr || childImp->children.empty()) continue;
    if (childImp->fileType != kRootDrawing && childImp->fileType != kXrefDrawing) continue;
    repathDrawing(child, job);
  }
}

}  // namespace OvDwgDepends
