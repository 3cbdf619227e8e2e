// The process-wide state behind the drawing files, the automation bridge and
// the host core module: the faults a test set, the core module's documents,
// settings and plot state, and what was recorded for the test interface.
#pragma once

#include <cstdint>

#include "com/hresult.h"
#include "host/errorstatus.h"
#include "host/ovcore.h"

class OvDbDatabase;

namespace standin::host::db {

// The failure a test set for the next automation call, once; S_OK otherwise.
HRESULT injectedAutomationFailure();
void recordFieldEvaluation(int64_t runtimeId, int context, bool undoRecording);
// A database that goes away leaves the documents.
void forgetDocument(const OvDbDatabase* database);
void setNextRuntimeId(int64_t id);
// Whether the application services have internal services.
bool internalServicesPresent();

}  // namespace standin::host::db

// What the core module's exports answer.
namespace standin::host::core {

OvApDocManager* documentManager();
int plotState();
int getEnv(const WCHAR* name, WCHAR* value);

}  // namespace standin::host::core
