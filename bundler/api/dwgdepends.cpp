// OvDwgDepends::DwgDepends: builds the dependency set of one drawing when
// constructed (discovery, reactors, add-file handlers) and answers queries
// over it afterwards.
#include <algorithm>
#include <utility>

#include "bundler/api/dwgdependsimp.h"
#include "bundler/depends/errorinfo.h"
#include "bundler/depends/fileimp.h"
#include "bundler/depends/pathkey.h"
#include "bundler/depends/reactorlist.h"
#include "bundler/fonts/fontmap.h"
#include "win/fileapi.h"

namespace OvDwgDepends {

namespace {

// Registered reactors, in registration order, duplicates allowed; emptied
// when the library unloads.
ReactorList<DwgDependsReactor>& reactors() {
  // A local static is built on first use, so a reactor may be registered while other static
  // objects are still being initialised.
  static ReactorList<DwgDependsReactor> list;
  return list;
}

// The strings of the context cannot be built from a null pointer, so optional arguments pass
// through here.
const WCHAR* orEmpty(const WCHAR* text) { return text != nullptr ? text : u""; }

// settings() returns a reference, so the answer for an object without an implementation needs
// storage that outlives the call.
const DwgDependsSettings kNoSettings = 0;

}  // namespace

// --- the implementation ----------------------------------------------------

DwgDependsImp::DwgDependsImp(DwgDepends* owner) : owner(owner), context(std::make_shared<DiscoveryContext>()) {}

// The context member is destroyed after this body, so it still exists while the root is deleted.
DwgDependsImp::~DwgDependsImp() {
  mOperation.reset();
  if (deleteRoot) delete root;
  // Without the root the context goes with the set; with a root the caller
  // keeps, it stays while that root lives.
}

// The context is filled before the root is created, because creating the root already loads and
// walks the drawing with these settings, folders and flags. Announcing comes last, when root is
// set and reactors can query the set.
void DwgDependsImp::build(const WCHAR* drawingName, const WCHAR* readFromName, const OvDbDatabase* database,
                          DwgDependsSettings newSettings, const WCHAR* plotStyleFolder,
                          const WCHAR* plotterConfigFolder, bool walkNested, bool keepUnresolved) {
  settings = newSettings;
  context->settings = newSettings;
  loadFontMap(context->fontMap);
  context->plotStyleFolder = orEmpty(plotStyleFolder);
  context->plotterConfigFolder = orEmpty(plotterConfigFolder);
  context->drawingName = orEmpty(drawingName);
  context->walkNested = walkNested;
  context->keepUnresolved = keepUnresolved;

  // An empty read-from name counts as none.
  const WCHAR* saveName = readFromName != nullptr && readFromName[0] != u'\0' ? readFromName : nullptr;
  root = createDwgFile(orEmpty(drawingName), kRootDrawing, context.get(), const_cast<OvDbDatabase*>(database), true,
                       saveName);
  // Set only once the root exists; until then the record has the plain context pointer, kept valid
  // by this object.
  if (root != nullptr && root->dwgImp() != nullptr) root->dwgImp()->contextKeepAlive = context;

  std::vector<File*> distinct;
  getDependenciesImpl(distinct, true);
  announceDependencies(distinct);
}

// Appends to out without clearing it, the root first in both views. The full view keeps the order
// of the dependents and their repeats; the distinct view follows the map, so it is sorted by
// lower-case path.
void DwgDependsImp::getDependenciesImpl(std::vector<File*>& out, bool distinctOnly) const {
  if (root == nullptr) return;
  out.push_back(root);
  if (!distinctOnly) {
    collectDependents(*root, out, context->walkNested);
    return;
  }
  std::map<std::u16string, File*> unique;
  collectUniqueRecords(*root, unique);
  for (const auto& entry : unique) out.push_back(entry.second);
}

// Works on drawing records only: a dependent of another type does not appear in the distinct view.
// Because a path enters the map before its record is descended, a cycle of references among the
// dependents ends at the repeated path.
void DwgDependsImp::collectUniqueRecords(const DwgFile& record, std::map<std::u16string, File*>& unique) const {
  const DwgFileImp* imp = record.dwgImp();
  if (imp == nullptr) return;
  for (File* dependent : imp->dependents) {
    auto* file = dynamic_cast<DwgFile*>(dependent);
    if (file == nullptr) continue;
    // The first record met for a path stays; a repeated path is not descended.
    if (!unique.emplace(lowerCaseKey(orEmpty(file->filename())), file).second) continue;
    if (context->walkNested) collectUniqueRecords(*file, unique);
  }
}

// Works in rounds. If the handlers add A and B for the root, the next round announces A and B, and
// whatever they bring forms the round after that. The reactors see a record before the handlers
// are asked about it.
void DwgDependsImp::announceDependencies(const std::vector<File*>& list) {
  std::vector<File*> pending = list;
  while (!pending.empty()) {
    for (File* entry : pending) {
      auto* record = dynamic_cast<DwgFile*>(entry);
      if (record == nullptr) continue;
      reactors().forEach([&](DwgDependsReactor* reactor) { reactor->dwgFileFound(record, owner); });
      askAddFileHandlers(record);
    }
    // What the handlers added is announced in turn, until they add nothing.
    pending = std::move(extraFiles);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // round collects into it.
    extraFiles.clear();
  }
}

bundler::InProcessOperation* DwgDependsImp::obtainTransmittalOperation() {
  // Created at the first request and kept for the life of the set, so one operation serves every
  // record. If creation gives nothing, the next request tries again.
  if (!mOperation) mOperation = bundler::createInProcessOperation();
  return mOperation.get();
}

void DwgDependsImp::askAddFileHandlers(DwgFile* record) {
  bundler::InProcessOperation* operation = obtainTransmittalOperation();
  if (operation == nullptr) return;
  bundler::PresentedFile presented;
  presented.name = record->filename();
  presented.kind = bundler::fileTypeToTransmittalKind(record->fileType());
  presented.found = GetFileAttributesW(record->filename()) != INVALID_FILE_ATTRIBUTES;
  presented.database = record->database();
  // The handlers' answers are gathered first and turned into records after the call has returned.
  std::vector<bundler::CollectedFile> added;
  operation->collectExtraFiles(presented, added);
  for (const bundler::CollectedFile& file : added) {
    // The handler's kind number is translated to a file type; the record asked about becomes the
    // parent of the new one.
    addExtraFile(file.path.c_str(), static_cast<FileType>(bundler::fileKindFromHandler(file.kind)), record);
  }
}

// Serves both the handlers during construction and addFile() later. A null parent means the root.
// An empty name is accepted, a null one is not.
bool DwgDependsImp::addExtraFile(const WCHAR* name, FileType type, const DwgFile* parent) {
  if (name == nullptr || root == nullptr) return false;
  DwgFile* record = createDwgFile(name, type, context.get(), nullptr, false, nullptr);
  if (record == nullptr) return false;
  // Named exactly as passed: the id is the hash of that name, even when 0.
  record->dwgImp()->xrefId = fileNameHash(name);
  // Only the announcing loop in build() reads this list, so a file added after construction is not
  // announced.
  extraFiles.push_back(record);
  // Descends whatever the walkNested setting is, so that files found below an added drawing are
  // announced too.
  collectDependents(*record, extraFiles, true);
  DwgFileImp* target = parent != nullptr ? parent->dwgImp() : root->dwgImp();
  if (target == nullptr) return false;
  // This link is what makes the record appear in getDependencies().
  target->dependents.push_back(record);
  return true;
}

// Keeps no note of what it has visited: a record reachable by two ways is listed twice, and the
// recursion relies on the dependents forming no cycle.
void collectDependents(const DwgFile& record, std::vector<File*>& out, bool recursive) {
  const DwgFileImp* imp = record.dwgImp();
  if (imp == nullptr) return;
  for (File* dependent : imp->dependents) {
    out.push_back(dependent);
    if (!recursive) continue;
    if (auto* drawing = dynamic_cast<DwgFile*>(dependent)) collectDependents(*drawing, out, true);
  }
}

// --- the public class ------------------------------------------------------

DwgDepends::DwgDepends(const WCHAR* drawingName, const WCHAR* readFromName, DwgDependsSettings settings,
                       const WCHAR* plotStyleFolder, const WCHAR* plotterConfigFolder, bool walkNested,
                       bool keepUnresolved)
    : mImp(std::make_shared<DwgDependsImp>(this)) {
  // mImp is already set when build() runs, so a reactor that is handed this object can query it
  // before the constructor returns.
  mImp->build(drawingName, readFromName, nullptr, settings, plotStyleFolder, plotterConfigFolder, walkNested,
              keepUnresolved);
}

DwgDepends::DwgDepends(const WCHAR* drawingName, DwgDependsSettings settings, const WCHAR* plotStyleFolder,
                       const WCHAR* plotterConfigFolder, bool walkNested, bool keepUnresolved)
    : mImp(std::make_shared<DwgDependsImp>(this)) {
  mImp->build(drawingName, nullptr, nullptr, settings, plotStyleFolder, plotterConfigFolder, walkNested,
              keepUnresolved);
}

DwgDepends::DwgDepends(const WCHAR* drawingName, const OvDbDatabase* database, DwgDependsSettings settings,
                       const WCHAR* plotStyleFolder, const WCHAR* plotterConfigFolder, bool walkNested,
                       bool keepUnresolved)
    : mImp(std::make_shared<DwgDependsImp>(this)) {
  mImp->build(drawingName, nullptr, database, settings, plotStyleFolder, plotterConfigFolder, walkNested,
              keepUnresolved);
}

// A copy shares the implementation: files added or flags set through one object show in the
// others. The owner passed to reactors stays the object that was first constructed.
DwgDepends::DwgDepends(const DwgDepends& other) = default;
DwgDepends& DwgDepends::operator=(const DwgDepends& other) = default;
DwgDepends::~DwgDepends() = default;

// Applies to all copies, as they share the flag. With false the caller must delete the root itself
// once it is done with it.
void DwgDepends::setDeleteRoot(bool deleteRoot) {
  if (mImp) mImp->deleteRoot = deleteRoot;
}

// The reference stays valid while some copy of the set lives.
const DwgDependsSettings& DwgDepends::settings() const { return mImp ? mImp->settings : kNoSettings; }

bool DwgDepends::getDependencies(std::vector<File*>& out, bool distinctOnly) const {
  if (!mImp) return false;
  mImp->getDependenciesImpl(out, distinctOnly);
  return true;
}

// An object without an implementation counts as having no errors, although getErrorInfos() returns
// false for it.
bool DwgDepends::isOk() const { return !mImp || mImp->context->errors.empty(); }

bool DwgDepends::getErrorInfos(std::vector<ErrorInfo>& out) const {
  if (!mImp) return false;
  // Inserted at the front, so entries the caller already holds move behind these.
  out.insert(out.begin(), mImp->context->errors.begin(), mImp->context->errors.end());
  return true;
}

bool DwgDepends::addFile(const WCHAR* name, FileType type, const DwgFile* parent) {
  return mImp && mImp->addExtraFile(name, type, parent);
}

// The list is shared by all sets. Since announcing happens inside the constructor, a reactor has
// to be added before the set is created.
bool DwgDepends::addReactor(DwgDependsReactor* reactor) { return reactors().add(reactor); }

bool DwgDepends::removeReactor(DwgDependsReactor* reactor) { return reactors().remove(reactor); }

}  // namespace OvDwgDepends
