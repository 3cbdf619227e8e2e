// Test interface of the drawing files, the filed objects, the automation
// bridge and the host core module: building drawings, failing the next read,
// save or automation call, counting open objects and live databases, and
// setting or recording what the core module answers. Deliverables never
// include this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/ovdb.h"

class OvDbDatabase;

namespace standin::host::test {

// Building drawings. Each returns the new object's id (null on failure).
// A paper layout with a block table record of its own, after the others.
OvDbObjectId addLayout(OvDbDatabase* database, const WCHAR* name);
// A named view in the view table, optionally of a layout and a category.
OvDbObjectId addNamedView(OvDbDatabase* database, const WCHAR* name, const OvDbObjectId& layout = OvDbObjectId(),
                          const WCHAR* category = nullptr, bool paperspace = false, bool viewport = false);
// A block definition (a block table record) of that name.
OvDbObjectId addBlock(OvDbDatabase* database, const WCHAR* name);
// A drawing with paper layouts of those names, saved at path in that
// release; the status of the save.
Vorn::ErrorStatus writeDrawing(const WCHAR* path, const std::vector<std::u16string>& layouts,
                               OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent);

// The next read (readDwgFile) or save (saveAs) fails with the status,
// before anything is read or written; eOK ends it.
void failNextRead(Vorn::ErrorStatus status);
void failNextSave(Vorn::ErrorStatus status);
// Saves (saveAs) to that target fail with the status before anything is
// written, count times (-1: always); the target is compared without case
// after being made a full path. eOK ends it. A target that another handle
// holds open without sharing write or delete fails the save with
// eFileSharingViolation (433) by itself.
void failSavesTo(const std::u16string& target, Vorn::ErrorStatus status, int count = -1);
// The next automation call (OvAxGetDatabase, OvAxGetIUnknownOfObject) fails
// with the result; S_OK ends it.
void failNextAutomationCall(HRESULT result);

// The next OvDbDictionary::setAt under that key (compared without case)
// fails with the status and changes nothing; eOK ends it.
void failNextSetAt(const std::u16string& key, Vorn::ErrorStatus status);

// Objects open (for read, write or notify) in all live databases, and the
// databases alive.
int openObjectCount();
int liveDatabaseCount();
// The run-time id the next database gets (later ones count up from it).
void setNextRuntimeId(int64_t id);

// The core module's documents: a document shows a database under a file
// name; the same database again changes its name.
void addDocument(OvDbDatabase* database, const WCHAR* fileName);
void removeDocument(const OvDbDatabase* database);
// Settings that ovedGetEnv answers; the plot state ovplProcessPlotState
// gives (0 at first); whether the application services have internal
// services (on at first).
void setSetting(const WCHAR* name, const WCHAR* value);
void removeSetting(const WCHAR* name);
void setPlotState(int state);
void setInternalServices(bool present);

// A document lock or unlock as the core module's document manager saw it.
struct DocumentLock {
  std::u16string fileName;
  bool unlock = false;
  int mode = 0;
  std::u16string globalCommand;
  std::u16string localCommand;
  bool prompt = false;
};
std::vector<DocumentLock> documentLocks();
// A field evaluation (OvDbDatabase::evaluateFields) and whether undo
// recording was on during it.
struct FieldEvaluation {
  int64_t runtimeId = 0;
  int context = 0;
  bool undoRecording = false;
};
std::vector<FieldEvaluation> fieldEvaluations();

// Back to the start: no documents, settings, faults or records, plot state
// 0, internal services on.
void resetDrawingState();

}  // namespace standin::host::test
