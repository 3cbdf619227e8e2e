/*
 * Keeps one State for the process and serves two sides with it. Test functions set faults,
 * documents and settings and read back what was recorded; the db and core functions consult those
 * values and add the records. The document manager, its iterator and forgetDocument work on the
 * same list, so a removed document is gone for all of them at once. resetDrawingState replaces the
 * whole State, so document pointers obtained before it must not be used afterwards.
 */
#include "standin/host/app/drawingstate.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/dbdatabase.h"
#include "host/dbsecurity.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/references/refpaths.h"
#include "standin/host/rx/resets.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"

namespace {

// Refers to its database without owning it, so forgetDocument has to remove the document when the
// database goes away.
class Document : public OvApDocument {
 public:
  Document(OvDbDatabase* database, std::u16string name) : mDatabase(database), mName(std::move(name)) {}
  const WCHAR* fileName() const override { return mName.c_str(); }
  OvDbDatabase* database() const override { return mDatabase; }
  OvAp::DocLockMode lockMode() const override { return mLock; }

  // Public because the manager and the helpers below rename and lock documents directly, while the
  // interface above just reads.
  OvDbDatabase* mDatabase;
  std::u16string mName;
  OvAp::DocLockMode mLock = OvAp::kNotLocked;
};

struct State {
  // Held through unique_ptr so that a document keeps its address when the vector grows; callers
  // keep plain pointers to it.
  std::vector<std::unique_ptr<Document>> documents;
  std::map<std::u16string, std::u16string> settings;  // by upper-case name
  int plotState = 0;
  bool internalServices = true;
  std::vector<standin::host::test::DocumentLock> locks;
  std::vector<standin::host::test::FieldEvaluation> fields;
  // These three are one-time faults, and eOK or S_OK means that none is set.
  Vorn::ErrorStatus nextRead = Vorn::eOK;
  Vorn::ErrorStatus nextSave = Vorn::eOK;
  HRESULT nextAutomation = S_OK;
  // Saves that fail by target (upper-case full path): status and count left
  // (-1: always).
  std::map<std::u16string, std::pair<Vorn::ErrorStatus, int>> saveFaults;
  // Holds run-time ids instead of pointers, so an entry keeps its meaning after its database is
  // deleted.
  std::vector<int64_t> forcedUndos;
  std::vector<standin::host::test::SaveRecord> saves;
};
// Built on first use, so it is ready even for a call made during static initialization.
State& state() {
  static State s;
  return s;
}

// Walks a snapshot of the documents; a document closed meanwhile is skipped.
class DocumentIterator : public OvApDocumentIterator {
 public:
  DocumentIterator() {
    for (const auto& document : state().documents) mDocuments.push_back(document.get());
  }
  bool done() const override { return mIndex >= mDocuments.size(); }
  void step() override {
    if (!done()) ++mIndex;
  }
  OvApDocument* document() override {
    if (done()) return nullptr;
    // The stored address is compared with the open documents before it is handed out, so a
    // destroyed document is not touched. For one no longer open the result is null while done() is
    // still false, and the caller has to step past it.
    for (const auto& open : state().documents) {
      if (open.get() == mDocuments[mIndex]) return open.get();
    }
    return nullptr;
  }

 private:
  std::vector<Document*> mDocuments;
  size_t mIndex = 0;
};

// Only addresses are compared, so a null, stale or foreign pointer gives null instead of being
// read.
Document* findDocument(const OvApDocument* document) {
  for (const auto& open : state().documents) {
    if (open.get() == document) return open.get();
  }
  return nullptr;
}

class DocManager : public OvApDocManager {
 public:
  int documentCount() const override { return static_cast<int>(state().documents.size()); }
  OvApDocument* document(const OvDbDatabase* database) const override {
    for (const auto& open : state().documents) {
      // A null database matches nothing, not even a document that was added with a null one.
      if (database != nullptr && open->mDatabase == database) return open.get();
    }
    return nullptr;
  }
  OvApDocumentIterator* newOvApDocumentIterator() override { return new DocumentIterator(); }
  Vorn::ErrorStatus lockDocument(OvApDocument* document, OvAp::DocLockMode mode, const WCHAR* globalCommandName,
                                 const WCHAR* localCommandName, bool prompt) override {
    Document* open = findDocument(document);
    if (open == nullptr) return Vorn::eNullObjectPointer;
    // Locks do not nest or upgrade: a second call fails even with the same mode, and adds no
    // record.
    if (open->mLock != OvAp::kNotLocked) return Vorn::eLockViolation;
    open->mLock = mode;
    state().locks.push_back({open->mName, false, mode, globalCommandName != nullptr ? globalCommandName : u"",
                             localCommandName != nullptr ? localCommandName : u"", prompt});
    return Vorn::eOK;
  }
  Vorn::ErrorStatus unlockDocument(OvApDocument* document) override {
    Document* open = findDocument(document);
    if (open == nullptr) return Vorn::eNullObjectPointer;
    if (open->mLock == OvAp::kNotLocked) return Vorn::eNotApplicable;
    open->mLock = OvAp::kNotLocked;
    // An unlock is recorded with mode 0 and empty command names, whatever the lock was taken with.
    state().locks.push_back({open->mName, true, 0, u"", u"", false});
    return Vorn::eOK;
  }
};

// Names that differ just in case share one setting. The callers rule out a null name first.
std::u16string settingKey(const WCHAR* name) { return standin::upper(name); }

}  // namespace

namespace standin::host::db {

// The exchange returns the fault and puts eOK back in one step, so asking uses it up: after one
// failure is set, two calls give that failure and then eOK.
Vorn::ErrorStatus injectedReadFailure() { return std::exchange(state().nextRead, Vorn::eOK); }
Vorn::ErrorStatus injectedSaveFailure() { return std::exchange(state().nextSave, Vorn::eOK); }
HRESULT injectedAutomationFailure() { return std::exchange(state().nextAutomation, S_OK); }

Vorn::ErrorStatus injectedSaveFailureFor(const WCHAR* fileName) {
  auto& faults = state().saveFaults;
  if (faults.empty()) return Vorn::eOK;
  // The key must be formed just as failSavesTo forms it, or the fault is not found.
  auto found = faults.find(standin::upper(refs::fullPathOf(fileName)));
  if (found == faults.end()) return Vorn::eOK;
  // Copied first, because the next line may erase the entry it comes from.
  const Vorn::ErrorStatus status = found->second.first;
  // Only positive counts run down: with 2, the first matching save leaves 1, the second reaches 0
  // and erases the entry, and a third finds no fault. With -1 the entry stays.
  if (found->second.second > 0 && --found->second.second == 0) faults.erase(found);
  return status;
}

void recordForcedUndo(int64_t runtimeId) { state().forcedUndos.push_back(runtimeId); }

// Copies the database's values at the time of the call, so the record stands when the database
// later changes. Null security gives securityPassed false and flags 0; parameters whose flags are
// 0 still count as passed.
void recordSave(const OvDbDatabase* database, const WCHAR* fileName, int release, bool makeBackup,
                const OvSecurityParams* security) {
  test::SaveRecord record;
  record.runtimeId = database->impl()->runtimeId;
  record.fileName = fileName;
  record.release = release;
  record.makeBackup = makeBackup;
  record.securityPassed = security != nullptr;
  record.securityFlags = security != nullptr ? security->ulFlags : 0;
  record.retainThumbnail = database->impl()->retainThumbnail;
  record.withPreview = !database->impl()->thumbnail.empty();
  state().saves.push_back(std::move(record));
}

void recordFieldEvaluation(int64_t runtimeId, int context, bool undoRecording) {
  state().fields.push_back({runtimeId, context, undoRecording});
}

// Compares the stored pointer without following it, so the database may already be in destruction.
// The matching Document is destroyed here, and pointers to it become invalid.
void forgetDocument(const OvDbDatabase* database) {
  auto& documents = state().documents;
  documents.erase(std::remove_if(documents.begin(), documents.end(),
                                 [&](const auto& document) { return document->mDatabase == database; }),
                  documents.end());
}

bool internalServicesPresent() { return state().internalServices; }

}  // namespace standin::host::db

namespace standin::host::core {

OvApDocManager* documentManager() {
  // The manager has no data of its own and lives until the process ends, so callers must not
  // delete it.
  static DocManager manager;
  return &manager;
}

int plotState() { return state().plotState; }

int getEnv(const WCHAR* name, WCHAR* value) {
  if (name == nullptr || value == nullptr) return kOvRtError;
  auto found = state().settings.find(settingKey(name));
  if (found == state().settings.end()) return kOvRtError;
  // Leaves room for the terminator, so value must have space for kOvEnvBufferSize characters. A
  // longer setting is cut and still reported as kOvRtNorm.
  const size_t count = std::min<size_t>(found->second.size(), kOvEnvBufferSize - 1);
  std::copy_n(found->second.data(), count, value);
  value[count] = u'\0';
  return kOvRtNorm;
}

}  // namespace standin::host::core

namespace standin::host::test {

void failNextRead(Vorn::ErrorStatus status) { state().nextRead = status; }
void failNextSave(Vorn::ErrorStatus status) { state().nextSave = status; }
// A status of eOK or a count of 0 removes the fault; otherwise a new fault for the same target
// replaces the old one, count included.
void failSavesTo(const std::u16string& target, Vorn::ErrorStatus status, int count) {
  const std::u16string key = standin::upper(refs::fullPathOf(target));
  if (status == Vorn::eOK || count == 0) {
    state().saveFaults.erase(key);
  } else {
    state().saveFaults[key] = {status, count};
  }
}
std::vector<int64_t> forcedUndos() { return state().forcedUndos; }
std::vector<SaveRecord> saves() { return state().saves; }
void failNextAutomationCall(HRESULT result) { state().nextAutomation = result; }

int openObjectCount() {
  int count = 0;
  for (OvDbDatabase* database : db::liveDatabases()) {
    for (const auto& [handle, stub] : database->impl()->stubsByHandle()) {
      // A stub may have no object behind it, so that is checked before the object is asked whether
      // it is open.
      if (stub->object != nullptr && OvDbObjectAccess::isOpen(stub->object)) ++count;
    }
  }
  return count;
}

int liveDatabaseCount() { return static_cast<int>(db::liveDatabases().size()); }

void setNextRuntimeId(int64_t id) { db::setNextRuntimeId(id); }

// A database has one document at most: adding it again renames the existing one, which keeps its
// lock and its place in the list.
void addDocument(OvDbDatabase* database, const WCHAR* fileName) {
  for (const auto& document : state().documents) {
    if (document->mDatabase == database) {
      document->mName = fileName != nullptr ? fileName : u"";
      return;
    }
  }
  state().documents.push_back(std::make_unique<Document>(database, fileName != nullptr ? fileName : u""));
}

void removeDocument(const OvDbDatabase* database) { db::forgetDocument(database); }

void setSetting(const WCHAR* name, const WCHAR* value) {
  if (name != nullptr) state().settings[settingKey(name)] = value != nullptr ? value : u"";
}
void removeSetting(const WCHAR* name) {
  if (name != nullptr) state().settings.erase(settingKey(name));
}
void setPlotState(int value) { state().plotState = value; }
void setInternalServices(bool present) { state().internalServices = present; }

std::vector<DocumentLock> documentLocks() { return state().locks; }
std::vector<FieldEvaluation> fieldEvaluations() { return state().fields; }

// Assigning a fresh State drops documents, settings, faults and records and restores the defaults,
// such as internalServices being true. The host info lives apart and needs its own reset.
void resetDrawingState() {
  state() = State();
  resetHostInfo();
}

}  // namespace standin::host::test
