// The host core module: the part of the host that keeps the editor's open
// documents, the plot state and the host's settings. Components never load
// it: they look it up among the modules already loaded (GetModuleHandleW
// with OVCORE_MODULE_NAME) and take its functions by name (GetProcAddress).
// When it is not loaded there are no documents and no settings.
#pragma once

#include "host/errorstatus.h"
#include "win/types.h"

class OvDbDatabase;

#define OVCORE_MODULE_NAME u"ovcore.dll"
// Exported names and the types of the three functions.
#define OVCORE_DOC_MANAGER_PTR "ovDocManagerPtr"
#define OVCORE_PROCESS_PLOT_STATE "ovplProcessPlotState"
#define OVCORE_GET_ENV "ovedGetEnv"

// The normal answer of the host's command-level functions.
constexpr int kOvRtNorm = 5100;
// ovedGetEnv: no setting of that name.
constexpr int kOvRtError = -5001;
// Size of the buffer ovedGetEnv fills, terminator included.
constexpr int kOvEnvBufferSize = 1024;

namespace OvAp {
// How a document is locked for a command.
enum DocLockMode { kNone = 0, kAutoWrite = 1, kNotLocked = 2, kWrite = 4, kProtectedAutoWrite = 8, kRead = 16 };
}  // namespace OvAp

// A document open in the editor: its drawing and the file it came from.
class OvApDocument {
 public:
  virtual ~OvApDocument() = default;
  // The full path of the document's file ("" for a drawing never saved).
  virtual const WCHAR* fileName() const = 0;
  virtual OvDbDatabase* database() const = 0;
  virtual OvAp::DocLockMode lockMode() const = 0;
};

// Walks the open documents in the order they were opened.
class OvApDocumentIterator {
 public:
  virtual ~OvApDocumentIterator() = default;
  virtual bool done() const = 0;
  virtual void step() = 0;
  virtual OvApDocument* document() = 0;
};

class OvApDocManager {
 public:
  virtual ~OvApDocManager() = default;
  virtual int documentCount() const = 0;
  // The document of a drawing database; null when none shows it.
  virtual OvApDocument* document(const OvDbDatabase* database) const = 0;
  // A new iterator over the open documents; the caller deletes it.
  virtual OvApDocumentIterator* newOvApDocumentIterator() = 0;
  // Locks a document for a command (the global and local command names say
  // which); eNullObjectPointer, eLockViolation when it is locked already.
  virtual Vorn::ErrorStatus lockDocument(OvApDocument* document, OvAp::DocLockMode mode = OvAp::kWrite,
                                         const WCHAR* globalCommandName = nullptr,
                                         const WCHAR* localCommandName = nullptr, bool prompt = true) = 0;
  // eNullObjectPointer, eNotApplicable when it is not locked.
  virtual Vorn::ErrorStatus unlockDocument(OvApDocument* document) = 0;
};

// The three exports of the module.
extern "C" {
typedef OvApDocManager* (*OvDocManagerPtrFn)();
// The host's plot state: 1 while the host plots (or publishes) in the
// background.
typedef int (*OvplProcessPlotStateFn)();
// Copies the setting's text into value (at most kOvEnvBufferSize units with
// the terminator; a longer text is cut): kOvRtNorm, or kOvRtError when there
// is no such setting or an argument is null.
typedef int (*OvedGetEnvFn)(const WCHAR* name, WCHAR* value);
}
