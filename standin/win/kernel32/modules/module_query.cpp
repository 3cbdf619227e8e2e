// Questions about mapped modules: handles by name or address, file names,
// exports.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "standin/win/kernel32/modules/module_table.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/libloader.h"

using namespace standin::win::modules;

namespace {

// A null handle stands for the main program. Any other value must equal the base of an object
// mapped now, so a data-file handle, which has a low bit set, finds nothing here.
std::optional<Mapped> moduleOf(HMODULE module) {
  if (module == nullptr) return mainProgram();
  return mappedAt(reinterpret_cast<uintptr_t>(module));
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) return reinterpret_cast<HMODULE>(mainProgram().base);
  // A bare name without a dot gets ".dll" before the comparison, which ignores case. No reference
  // is taken, so the handle lasts only as long as something else keeps the module loaded.
  std::optional<Mapped> m = mappedByName(moduleName);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(m->base);
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  constexpr DWORD kPinOrKeep = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  // Pinning and leaving the count alone contradict each other, so both together are refused like
  // an unknown flag. The result was cleared above, so a failing call leaves null there.
  if ((flags & ~(kPinOrKeep | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) != 0 || (flags & kPinOrKeep) == kPinOrKeep) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Held across the lookup and addReference(), so that a FreeLibrary on another thread cannot
  // unload the module between the two.
  std::lock_guard lock(loaderLock());
  std::optional<Mapped> m;
  // A null name means the program even with FROM_ADDRESS set. With that flag a non-null name is
  // not text but an address inside a mapped segment.
  if (moduleName == nullptr)
    m = mainProgram();
  else if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
    m = mappedContaining(moduleName);
  else
    m = mappedByName(moduleName);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
    addReference(*m, (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0);
  *module = reinterpret_cast<HMODULE>(m->base);
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::optional<Mapped> m = moduleOf(module);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // A null buffer is accepted with size 0 only; that call then fails below with
  // ERROR_INSUFFICIENT_BUFFER and returns 0.
  if (fileName == nullptr && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string path;
  {
    std::lock_guard lock(loaderLock());
    path = m->main && !state().hostExecutable.empty() ? state().hostExecutable : standin::win::toWindowsPath(m->path);
  }
  // Strictly less, to leave room for the terminator: a path of 10 characters needs size 11. With
  // size 10 the caller gets 9 characters, a terminator and the result 10.
  if (path.size() < size) {
    std::copy(path.begin(), path.end(), fileName);
    fileName[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
  }
  // Too small: as much as fits, still terminated.
  if (size > 0) {
    std::copy_n(path.begin(), size - 1, fileName);
    fileName[size - 1] = 0;
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  std::lock_guard lock(loaderLock());
  std::optional<Mapped> m = moduleOf(module);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string symbol;
  // A pointer value that fits in 16 bits is an ordinal: 7 looks up "hf_ordinal_7". A null name
  // arrives here as ordinal 0 and is refused.
  if (IS_INTRESOURCE(procName)) {
    auto ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(procName));
    if (ordinal == 0) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
    symbol = "hf_ordinal_" + std::to_string(ordinal);
  } else {
    symbol = procName;
  }
  // Our own reference when we hold one, else a temporary one for the lookup.
  auto held = state().loads.find(m->base);
  void* dl = held != state().loads.end() && held->second.dl ? held->second.dl : nullptr;
  bool temporary = dl == nullptr;
  // RTLD_NOLOAD yields a handle only for an object already loaded, so a lookup never maps
  // anything. The dlclose below gives back just this extra count.
  if (temporary) dl = dlopen(m->main ? nullptr : m->path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  void* address = dl ? ownExport(dl, m->base, symbol.c_str()) : nullptr;
  if (temporary && dl) dlclose(dl);
  if (address == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
  // Threads never notify modules here, so there is nothing to switch off.
  if (module == nullptr || !mappedAt(reinterpret_cast<uintptr_t>(module))) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
