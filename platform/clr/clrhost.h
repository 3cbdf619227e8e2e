// The host process's .NET runtime: started once per process, assemblies loaded
// into its default load context (so every add-in shares one copy of each
// library), and static [UnmanagedCallersOnly] methods handed out as native
// function pointers. Every failure is a status; nothing here throws or ends
// the process.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace Clr {

enum Status : int32_t {
  eOk = 0,
  eRuntimeNotFound,     // no runtime library (hostfxr) in the runtime's folder
  eRuntimeStartFailed,  // the runtime configuration could not be read or its framework is missing
  eNotStarted,          // a load or a look-up before a successful start
  eInvalidArgument,     // a null or empty path or name
  eAssemblyNotFound,    // no file at the path
  eNotAnAssembly,       // the file is not a managed assembly
  eAssemblyLoadFailed,  // any other refusal of the load
  eEntryPointNotFound,  // no such type, or no such static method marked for native callers
};

// Starts the runtime with the runtime configuration the build writes beside
// the host's modules ("hostclr.runtimeconfig.json"). Once it runs, later calls
// return eOk and reuse it; a failed start leaves nothing running.
Status clrStart();
bool clrIsStarted();

// Loads the assembly at an absolute path into the default load context.
// Loading one that is already loaded is eOk.
Status clrLoadAssembly(const WCHAR* assemblyPath);

// The native entry of a public static method marked [UnmanagedCallersOnly]:
// typeName is assembly-qualified ("Namespace.Type, Assembly").
Status clrGetEntryPoint(const WCHAR* typeName, const WCHAR* methodName, void** entry);

// A short English text for a status.
const WCHAR* clrStatusText(Status status);

}  // namespace Clr
