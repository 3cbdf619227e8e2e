// OvDwgDepends::DwgRepath and a run of its job: the tree is read and marked,
// the reactors may cancel, then the drawings are rewritten and saved from
// the root down with "SAVEFIDELITY" switched for the run.
#include "bundler/depends/discovery.h"
#include "bundler/operation/savefidelity.h"
#include "bundler/pagesetups/pagesetupsreplacer.h"
#include "bundler/paths/checkcomponent.h"
#include "bundler/paths/filesearch.h"
#include "bundler/repathjob/repathjob.h"
#include "host/dbdatabase.h"
#include "host/dbsecurity.h"
#include "host/ovstring.h"

namespace OvDwgDepends {

namespace {

// Reads the drawing's marks into its record: fingerprint, security, EMR
// mark, and whether the check component flags the file.
void markDrawing(DwgRepathFileImp& imp) {
  OvString guid;
  if (imp.database->getFingerprintGuid(guid) == Vorn::eOK) imp.fingerprintGuid = guid.kwszPtr();
  const OvSecurityParams* security = imp.database->cloneSecurityParams();
  imp.encrypted = security != nullptr;
  OvDbDatabase::disposeSecurityParams(security);
  imp.emr = imp.database->isEMR();
  imp.flagged = isFlaggedByCheckComponent(imp.fileName);
}

// The page-setup state of a run: an earlier template dropped, and with
// kReplacePageSetups the template and names of the job's text loaded.
void preparePageSetups(DwgRepathImp& job) {
  if (!job.pageSetups) job.pageSetups = std::make_unique<bundler::PageSetupsReplacer>();
  job.pageSetups->reset();
  if ((job.options & kReplacePageSetups) == 0) return;
  std::u16string templatePath;
  std::vector<std::u16string> names;
  if (!bundler::parsePageSetupSpec(job.pageSetupSpec, templatePath, names) || templatePath.empty()) return;
  std::vector<std::u16string> problems;
  job.pageSetups->load(templatePath, names, problems);
}

// Asks every reactor before anything changes; true when one cancelled.
bool cancelledBeforeRepath(std::vector<DwgRepathFile*>& emrDrawings, std::vector<DwgRepathFile*>& flaggedDrawings) {
  bool cancel = false;
  repathReactors().forEach(
      [&](DwgRepathReactor* reactor) { reactor->beforeRepath(emrDrawings, flaggedDrawings, cancel); });
  return cancel;
}

}  // namespace

ReactorList<DwgRepathReactor>& repathReactors() {
  static ReactorList<DwgRepathReactor> list;
  return list;
}

DwgRepathImp::DwgRepathImp(DwgRepathFile* root) : root(root) {}
DwgRepathImp::~DwgRepathImp() = default;

bool openRepathTree(DwgRepathFile* record, DwgRepathImp& job, bool isRoot, std::vector<DwgRepathFile*>& emrDrawings,
                    std::vector<DwgRepathFile*>& flaggedDrawings) {
  DwgRepathFileImp* imp = repathImpOf(record);
  if (imp == nullptr) return false;
  if (isDrawingFileName(imp)) {
    bool readHere = false;
    if (imp->database == nullptr) {
      OvDbDatabase* read = nullptr;
      if (!readDependencyDrawing(imp->fileName.c_str(), imp, job.errors, read)) return false;
      imp->takeDatabase(read);
      readHere = true;
    }
    if (isRoot) {
      WorkingDatabaseRestorer restorer;
      OvDbImpDatabase::toCurrent(imp->database, true);
      if (readHere) resolveXrefsQuietly(imp->database);
      job.rootDatabase = imp->database;
    }
    markDrawing(*imp);
    if (imp->emr) emrDrawings.push_back(record);
    if (imp->flagged) flaggedDrawings.push_back(record);
  }
  if ((job.options & kRootOnly) == 0) {
    for (DwgRepathFile* child : imp->children) openRepathTree(child, job, false, emrDrawings, flaggedDrawings);
  }
  return true;
}

void repathTree(DwgRepathImp& job, DwgRepathSettings settings, DwgRepathOption options, SaveDwgFormat format) {
  if (job.root == nullptr) {
    appendErrorInfo(job.errors, ErrorInfo(u"", DwgDepends::kFileNotFound));
    return;
  }
  job.errors.clear();
  job.rootPath = job.root->filename();
  job.rootDatabase = const_cast<OvDbDatabase*>(job.root->database());
  job.settings = settings;
  job.options = options;
  job.format = format;

  std::vector<DwgRepathFile*> emrDrawings;
  std::vector<DwgRepathFile*> flaggedDrawings;
  openRepathTree(job.root, job, true, emrDrawings, flaggedDrawings);
  if (cancelledBeforeRepath(emrDrawings, flaggedDrawings)) return;

  bundler::SaveFidelityScope fidelity((job.options & kSaveFidelity) != 0 ? 1 : 0);
  preparePageSetups(job);
  repathDrawing(job.root, job);
}

// --- the public class ------------------------------------------------------

DwgRepath::DwgRepath(DwgRepathFile* root) : mImp(std::make_shared<DwgRepathImp>(root)) {}
DwgRepath::DwgRepath(const DwgRepath& other) = default;
DwgRepath& DwgRepath::operator=(const DwgRepath& other) = default;
DwgRepath::~DwgRepath() = default;

void DwgRepath::repath(DwgRepathSettings settings, DwgRepathOption options, SaveDwgFormat format) {
  if (mImp) repathTree(*mImp, settings, options, format);
}

bool DwgRepath::getErrorInfos(std::vector<DwgDepends::ErrorInfo>& out) const {
  if (!mImp) return false;
  out.insert(out.begin(), mImp->errors.begin(), mImp->errors.end());
  return true;
}

bool DwgRepath::addReactor(DwgRepathReactor* reactor) { return repathReactors().add(reactor); }
bool DwgRepath::removeReactor(DwgRepathReactor* reactor) { return repathReactors().remove(reactor); }

}  // namespace OvDwgDepends
