// The host process's .NET runtime over the SDK's hosting layer: nethost finds
// hostfxr, hostfxr starts the runtime from a runtime configuration, and the
// runtime's delegates load assemblies into the default load context and hand
// out [UnmanagedCallersOnly] methods. The isolated-context loader
// (load_assembly_and_get_function_pointer) is never used: it would give every
// add-in its own copy of each shared library.
#include "clr/clrhost.h"

#include <coreclr_delegates.h>
#include <dlfcn.h>
#include <hostfxr.h>
#include <nethost.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <mutex>
#include <string>

#include "standin/clr/testing.h"
#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"

namespace {

// HRESULTs the runtime's delegates return for the refusals callers can act on.
constexpr int32_t kFileNotFound = static_cast<int32_t>(0x80070002);
// The 0x8007 prefix wraps a Win32 error number, here 3. The cast makes the value negative, so it
// compares equal to the signed code a delegate returns.
constexpr int32_t kPathNotFound = static_cast<int32_t>(0x80070003);
constexpr int32_t kBadImageFormat = static_cast<int32_t>(0x8007000B);

// The mutex guards all the other fields. Both function pointers are stored before started turns
// true, so started means that both can be called. The overrides matter only to a start that has
// yet to happen.
struct Runtime {
  std::mutex lock;
  bool started = false;
  load_assembly_fn loadAssembly = nullptr;
  get_function_pointer_fn getFunctionPointer = nullptr;
  std::string rootOverride;
  std::string configOverride;
};

// The first call creates the state, and C++ makes that happen once even if several threads arrive
// together. It is never deleted, so the mutex stays valid during process exit.
Runtime& runtime() {
  static Runtime* state = new Runtime();  // lives as long as the runtime it started
  return *state;
}

std::string moduleFolder() {
  Dl_info info{};
  // Looks up its own address to learn which module holds this code. From /opt/app/libx.so the
  // result is /opt/app; a failed lookup or a name without a slash gives the current folder.
  if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || info.dli_fname == nullptr) return ".";
  std::string path = info.dli_fname;
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool isFile(const std::string& path) {
  struct stat st{};
  // stat follows symbolic links, so a link to a regular file counts and a folder does not.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The caller must hold rt.lock. Each failure returns before started is set, so a later call tries
// again from the beginning.
Clr::Status startLocked(Runtime& rt) {
  // The leading size tells the library which fields the structure has. A null root leaves the
  // search to its default places.
  get_hostfxr_parameters params{sizeof(get_hostfxr_parameters), nullptr, nullptr};
  if (!rt.rootOverride.empty()) params.dotnet_root = rt.rootOverride.c_str();
  char fxrPath[PATH_MAX];
  size_t size = sizeof fxrPath;
  if (get_hostfxr_path(fxrPath, &size, &params) != 0) return Clr::eRuntimeNotFound;
  // Never closed, because code in the library may still be needed after this function returns.
  void* fxr = dlopen(fxrPath, RTLD_NOW | RTLD_LOCAL);
  if (fxr == nullptr) return Clr::eRuntimeNotFound;
  auto initialize = reinterpret_cast<hostfxr_initialize_for_runtime_config_fn>(
      dlsym(fxr, "hostfxr_initialize_for_runtime_config"));
  auto getDelegate = reinterpret_cast<hostfxr_get_runtime_delegate_fn>(dlsym(fxr, "hostfxr_get_runtime_delegate"));
  auto close = reinterpret_cast<hostfxr_close_fn>(dlsym(fxr, "hostfxr_close"));
  auto setErrorWriter = reinterpret_cast<hostfxr_set_error_writer_fn>(dlsym(fxr, "hostfxr_set_error_writer"));
  // The error writer is optional, but nothing can start without the other three.
  if (initialize == nullptr || getDelegate == nullptr || close == nullptr) return Clr::eRuntimeNotFound;
  // The hosting layer's own diagnostics stay out of the host's console.
  if (setErrorWriter != nullptr) setErrorWriter([](const char_t*) {});

  std::string config = rt.configOverride.empty() ? standin::clr::test::defaultRuntimeConfig() : rt.configOverride;
  hostfxr_initialize_parameters init{sizeof(hostfxr_initialize_parameters), nullptr, nullptr};
  // The same root has to be given again here: the first one only served to find the library.
  if (!rt.rootOverride.empty()) init.dotnet_root = rt.rootOverride.c_str();
  hostfxr_handle context = nullptr;
  int32_t rc = initialize(config.c_str(), &init, &context);
  // 1 and 2 say a runtime was already running or came from another configuration: both usable.
  if (rc < 0 || rc > 2 || context == nullptr) {
    // A context can come back along with an unaccepted code and still has to be released.
    if (context != nullptr) close(context);
    return Clr::eRuntimeStartFailed;
  }
  void* load = nullptr;
  void* get = nullptr;
  // Asking for the first delegate is what actually loads and starts the runtime, so a start can
  // still fail here after a good initialization.
  bool ok = getDelegate(context, hdt_load_assembly, &load) == 0 &&
            getDelegate(context, hdt_get_function_pointer, &get) == 0 && load != nullptr && get != nullptr;
  // Closed before the result is looked at, so both outcomes release it. The runtime keeps running
  // and the delegates remain usable.
  close(context);
  if (!ok) return Clr::eRuntimeStartFailed;
  rt.loadAssembly = reinterpret_cast<load_assembly_fn>(load);
  rt.getFunctionPointer = reinterpret_cast<get_function_pointer_fn>(get);
  rt.started = true;
  return Clr::eOk;
}

}  // namespace

Clr::Status Clr::clrStart() {
  Runtime& rt = runtime();
  // Held for the whole start, so a second thread waits and then finds the runtime started instead
  // of starting it again.
  std::lock_guard<std::mutex> guard(rt.lock);
  if (rt.started) return eOk;
  return startLocked(rt);
}

bool Clr::clrIsStarted() {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> guard(rt.lock);
  return rt.started;
}

Clr::Status Clr::clrLoadAssembly(const WCHAR* assemblyPath) {
  if (assemblyPath == nullptr || *assemblyPath == u'\0') return eInvalidArgument;
  Runtime& rt = runtime();
  load_assembly_fn load = nullptr;
  {
    // The delegate is copied under the lock and called after its release. The mutex is not
    // recursive, so managed code that called back into these functions during a load would
    // otherwise hang.
    std::lock_guard<std::mutex> guard(rt.lock);
    if (!rt.started) return eNotStarted;
    load = rt.loadAssembly;
  }
  std::string host;
  DWORD error = 0;
  // Missing files and folders are turned away before the runtime is asked, since the delegate
  // needs a path of the host system.
  if (!standin::win::toHostPath(assemblyPath, host, error) || !isFile(host)) return eAssemblyNotFound;
  // The null load context means the default one; the last argument is reserved.
  int32_t rc = load(host.c_str(), nullptr, nullptr);
  if (rc == 0) return eOk;
  if (rc == kFileNotFound || rc == kPathNotFound) return eAssemblyNotFound;
  if (rc == kBadImageFormat) return eNotAnAssembly;
  return eAssemblyLoadFailed;
}

Clr::Status Clr::clrGetEntryPoint(const WCHAR* typeName, const WCHAR* methodName, void** entry) {
  // Cleared before anything is checked, so the caller finds null after each refusal, unless entry
  // itself is null.
  if (entry != nullptr) *entry = nullptr;
  if (typeName == nullptr || methodName == nullptr || entry == nullptr || *typeName == u'\0' || *methodName == u'\0')
    return eInvalidArgument;
  Runtime& rt = runtime();
  get_function_pointer_fn get = nullptr;
  {
    std::lock_guard<std::mutex> guard(rt.lock);
    if (!rt.started) return eNotStarted;
    get = rt.getFunctionPointer;
  }
  std::string type = standin::toUtf8(typeName);
  std::string method = standin::toUtf8(methodName);
  void* fn = nullptr;
  // The type name must include its assembly, as in "Type, Assembly". The marker stands in place of
  // a delegate type name and limits the search to methods marked for native callers.
  int32_t rc = get(type.c_str(), method.c_str(), UNMANAGEDCALLERSONLY_METHOD, nullptr, nullptr, &fn);
  // A missing assembly, type or method, or a method not marked for native callers.
  if (rc != 0 || fn == nullptr) return eEntryPointNotFound;
  *entry = fn;
  return eOk;
}

// The texts are literals, so the caller neither frees them nor has to copy them.
const WCHAR* Clr::clrStatusText(Status status) {
  switch (status) {
    case eOk: return u"The operation succeeded.";
    case eRuntimeNotFound: return u"The .NET runtime was not found.";
    case eRuntimeStartFailed: return u"The .NET runtime could not be started.";
    case eNotStarted: return u"The .NET runtime is not running.";
    case eInvalidArgument: return u"A path or name is missing.";
    case eAssemblyNotFound: return u"The assembly file was not found.";
    case eNotAnAssembly: return u"The file is not a .NET assembly.";
    case eAssemblyLoadFailed: return u"The assembly could not be loaded.";
    case eEntryPointNotFound: return u"The entry point was not found.";
  }
  // Reached only by a value outside the listed ones, such as a number cast to Status.
  return u"Unknown status.";
}

void standin::clr::test::setRuntimeRoot(const std::string& folder) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> guard(rt.lock);
  // Has no effect once the runtime is running, because clrStart then returns before reading it.
  rt.rootOverride = folder;
}

void standin::clr::test::setRuntimeConfig(const std::string& path) {
  Runtime& rt = runtime();
  std::lock_guard<std::mutex> guard(rt.lock);
  // Read afresh at each attempt, so a failed start can be repeated with another file.
  rt.configOverride = path;
}

std::string standin::clr::test::defaultRuntimeConfig() { return moduleFolder() + "/hostclr.runtimeconfig.json"; }
