// The modeler session: the callbacks and integers the host installs before it
// models, the start and end of modeling, and boolean kernel options. All of
// it is process-wide and unlocked: the host registers, then calls
// modelerInit, before any modeling call, and modelerTerm after the last.
#pragma once

#include <cstddef>

#include "host/errorstatus.h"
#include "win/types.h"

class Darray;
class OvDbDatabase;
class OvDbDwgFiler;
class message_loader;

using ModelerPrintFunc = int (*)(const WCHAR* format, ...);
using ModelerAbortFunc = void (*)(const WCHAR* text, ...);
// Nonzero when the user asked to break.
using ModelerUserBreakFunc = int (*)();
using ModelerTmpFileNameFunc = void (*)();
using ModelerSaveEntitiesToDwgFilerFunc = Vorn::ErrorStatus (*)(OvDbDwgFiler* filer, const Darray& entities,
                                                                OvDbDatabase* database);
using ModelerRestoreEntitiesFromDwgFilerFunc = Vorn::ErrorStatus (*)(OvDbDwgFiler* filer, Darray& entities);
using ModelerAllocFunc = void* (*)(size_t size);
using ModelerReallocFunc = void* (*)(void* block, size_t size);
using ModelerFreeFunc = void (*)(void* block);

// Each registration replaces the previous function (null clears it) and
// returns eOK.
Vorn::ErrorStatus modelerRegisterAprintfFunc(ModelerPrintFunc function);
Vorn::ErrorStatus modelerRegisterErabtFunc(ModelerAbortFunc function);
Vorn::ErrorStatus modelerRegisterQusrbrkFunc(ModelerUserBreakFunc function);
Vorn::ErrorStatus modelerRegisterInventAcisTmpFileNameFunc(ModelerTmpFileNameFunc function);
Vorn::ErrorStatus modelerRegisterOvdbAcisSaveEntitiesToDwgFilerFunc(ModelerSaveEntitiesToDwgFilerFunc function);
Vorn::ErrorStatus modelerRegisterOvdbAcisRestoreEntitiesFromDwgFilerFunc(
    ModelerRestoreEntitiesFromDwgFilerFunc function);
// The host's skip-deletion integer and interrupted flag; the pointers are
// kept, not the values.
Vorn::ErrorStatus modelerRegisterVornVariables(int* skipDeletion, int* interrupted);
// Kept for the host; the modeler itself allocates through the kernel heap.
void modelerInitMemoryHooks(ModelerAllocFunc allocate, ModelerReallocFunc reallocate, ModelerFreeFunc free);

// Starts modeling once; a failed start is reported through the error
// function and leaves the session uninitialised.
void modelerInit();
void modelerTerm();

// An integer option's value as a boolean (false for other kinds); 150 when
// no option has the name.
Vorn::ErrorStatus modelerGetBooleanOptionValue(const char* name, bool& value);
Vorn::ErrorStatus modelerSetBooleanOptionValue(const char* name, bool value);

namespace modlintf {

// The reporting source name of the session, primitive and deletion code.
inline constexpr WCHAR kSourceFile[] = u"modlintf.cpp";

struct HostCallbacks {
  ModelerPrintFunc print = nullptr;
  ModelerAbortFunc abort = nullptr;
  ModelerUserBreakFunc userBreak = nullptr;
  ModelerTmpFileNameFunc inventTmpFileName = nullptr;
  ModelerSaveEntitiesToDwgFilerFunc saveEntitiesToDwgFiler = nullptr;
  ModelerRestoreEntitiesFromDwgFilerFunc restoreEntitiesFromDwgFiler = nullptr;
  int* skipDeletion = nullptr;
  int* interrupted = nullptr;
  ModelerAllocFunc allocate = nullptr;
  ModelerReallocFunc reallocate = nullptr;
  ModelerFreeFunc free = nullptr;
};
HostCallbacks& host();

struct Session {
  bool initialised = false;
  int vornutStarted = 0;        // utility layer, loader, stack limit and polling in place
  int kernelRunning = 0;        // found started or started by modelerInit
  HMODULE resources = nullptr;  // the host database's resource library
  message_loader* loader = nullptr;
};
Session& session();

// True when OVPERFLOG was defined at library load: the display code then
// writes performance-log events around drawing solids and shells.
bool perfLogSolids();
bool perfLogShells();

// True on the host's main thread (ovdbGetMainThreadId()).
bool onMainThread();

}  // namespace modlintf
