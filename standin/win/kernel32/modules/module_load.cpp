// LoadLibraryW, LoadLibraryExW, FreeLibrary and SetDllDirectoryW over dlopen.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "standin/common/text.h"
#include "standin/win/kernel32/modules/module_table.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/libloader.h"

namespace standin::win::modules {
namespace {

using EntryPoint = BOOL (*)(HINSTANCE, DWORD, LPVOID);

constexpr DWORD kDataFileFlags =
    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
constexpr DWORD kKnownFlags = kDataFileFlags | LOAD_WITH_ALTERED_SEARCH_PATH;

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::u16string folderOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return toWindowsPath(slash == 0 ? "/" : hostPath.substr(0, slash));
}

std::u16string join(std::u16string folder, std::u16string_view name) {
  if (!folder.empty() && !isSeparator(folder.back())) folder += u'\\';
  return folder + std::u16string(name);
}

// Finds the file a library name designates. A name with a drive, a share or a
// leading separator is taken as it is; a relative folder resolves against the
// caller's folder only; a bare name is first matched against the modules
// already mapped (as Windows matches base names), then looked for in the
// caller's folder, the SetDllDirectoryW folder and the system folder.
bool findLibrary(std::u16string_view fileName, const void* caller, std::string& host, DWORD& error) {
  std::u16string name = withDefaultExtension(fileName);
  bool rooted = (name.size() >= 2 && name[1] == u':') || (!name.empty() && isSeparator(name[0]));
  bool bare = name.find_first_of(u"\\/") == std::u16string_view::npos && !rooted;
  std::vector<std::u16string> candidates;
  if (rooted) {
    candidates.emplace_back(name);
  } else {
    std::optional<Mapped> owner = mappedContaining(caller);
    std::u16string callerFolder = folderOf(owner ? owner->path : mainProgram().path);
    if (bare) {
      if (std::optional<Mapped> loaded = mappedByName(fileName)) {
        host = loaded->path;
        return true;
      }
    }
    candidates.push_back(join(callerFolder, name));
    if (bare) {
      if (!state().dllDirectory.empty()) candidates.push_back(join(state().dllDirectory, name));
      candidates.push_back(join(toWindowsPath(HF_SYSTEM_DIR), name));
    }
  }
  error = ERROR_MOD_NOT_FOUND;
  for (const auto& candidate : candidates) {
    std::u16string full;
    DWORD pathError = 0;
    if (!canonicalPath(candidate, full, pathError) || !toHostPath(full, host, pathError)) {
      if (pathError == ERROR_FILENAME_EXCED_RANGE) error = pathError;
      continue;
    }
    if (isRegularFile(host)) return true;
  }
  return false;
}

bool startsLikeElf(const std::string& path) {
  unsigned char header[64] = {};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, header, sizeof header);
  close(fd);
  return n == static_cast<ssize_t>(sizeof header) && isElf64Header(header, sizeof header);
}

// dlopen's failure in Windows terms: a missing dependency is a missing module,
// an unresolved import a missing procedure, anything else a bad image.
DWORD dlopenError() {
  const char* text = dlerror();
  std::string message = text ? text : "";
  if (message.find("cannot open shared object file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
  if (message.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

HMODULE loadImage(const std::string& host, DWORD& error) {
  if (std::optional<Mapped> present = mappedFile(host)) {
    addReference(*present, false);
    return reinterpret_cast<HMODULE>(present->base);
  }
  if (!startsLikeElf(host)) {
    error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl == nullptr) {
    error = dlopenError();
    return nullptr;
  }
  std::optional<Mapped> m = mappedFile(host);
  if (!m) {
    dlclose(dl);
    error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  auto& loads = state().loads;
  Load& load = loads[m->base];
  load.dl = dl;
  load.path = m->path;
  load.refs = 1;
  auto entry = reinterpret_cast<EntryPoint>(ownExport(dl, m->base, "DllMain"));
  if (entry == nullptr) return reinterpret_cast<HMODULE>(m->base);
  load.attached = true;
  auto handle = reinterpret_cast<HINSTANCE>(m->base);
  if (entry(handle, DLL_PROCESS_ATTACH, nullptr)) return handle;
  // A refused attach is followed by a detach, then the module is unloaded.
  entry(handle, DLL_PROCESS_DETACH, nullptr);
  loads.erase(m->base);
  forgetStringTable(m->base);
  dlclose(dl);
  error = ERROR_DLL_INIT_FAILED;
  return nullptr;
}

// Maps the file read-only without running anything. The handle is the
// mapping's address with bit 1 set for an image resource, else bit 0.
HMODULE loadDataFile(const std::string& host, DWORD flags, DWORD& error) {
  if (std::optional<Mapped> present = mappedFile(host)) {
    addReference(*present, false);
    return reinterpret_cast<HMODULE>(present->base);
  }
  error = ERROR_BAD_EXE_FORMAT;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  struct stat st;
  void* image = MAP_FAILED;
  if (fstat(fd, &st) == 0 && st.st_size > 0)
    image = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (image == MAP_FAILED) return nullptr;
  auto size = static_cast<size_t>(st.st_size);
  if (!isElf64Header(image, size)) {
    munmap(image, size);
    return nullptr;
  }
  uintptr_t handle = reinterpret_cast<uintptr_t>(image) + ((flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) ? 2 : 1);
  Load load;
  load.path = host;
  load.refs = 1;
  load.dataFile = true;
  load.image = static_cast<const unsigned char*>(image);
  load.imageSize = size;
  state().loads[handle] = load;
  return reinterpret_cast<HMODULE>(handle);
}

bool takeFailure(std::u16string_view fileName, DWORD& error) {
  auto& failures = state().failures;
  std::u16string file = fileNameOf(withDefaultExtension(fileName));
  for (auto it = failures.begin(); it != failures.end(); ++it) {
    if (!equalNoCase(it->name, file)) continue;
    error = it->error;
    if (--it->times == 0) failures.erase(it);
    return true;
  }
  return false;
}

HMODULE load(LPCWSTR fileName, HANDLE file, DWORD flags, const void* caller) {
  if (fileName == nullptr || file != nullptr || (flags & ~kKnownFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard lock(loaderLock());
  std::string host;
  DWORD error = 0;
  HMODULE module = nullptr;
  if (!takeFailure(fileName, error) && findLibrary(fileName, caller, host, error))
    module = (flags & kDataFileFlags) ? loadDataFile(host, flags, error) : loadImage(host, error);
  state().records.push_back({fileName, module ? toWindowsPath(host) : u"", flags, module ? 0 : error});
  if (module == nullptr) SetLastError(error);
  return module;
}

// Drops one reference; the last one runs DllMain's detach and unloads.
BOOL release(uintptr_t handle) {
  auto& loads = state().loads;
  auto it = loads.find(handle);
  if (it == loads.end()) {
    // Modules loaded at link time stay for the life of the process.
    if (mappedAt(handle)) return TRUE;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  Load& load = it->second;
  if (load.pinned || --load.refs > 0) return TRUE;
  if (load.dataFile) {
    munmap(const_cast<unsigned char*>(load.image), load.imageSize);
  } else if (load.attached) {
    if (auto entry = reinterpret_cast<EntryPoint>(ownExport(load.dl, handle, "DllMain")))
      entry(reinterpret_cast<HINSTANCE>(handle), DLL_PROCESS_DETACH, nullptr);
  }
  // DllMain may have called the loader: look the entry up again.
  it = loads.find(handle);
  if (it == loads.end()) return TRUE;
  void* dl = it->second.dl;
  loads.erase(it);
  forgetStringTable(handle);
  if (dl != nullptr) dlclose(dl);
  return TRUE;
}

}  // namespace
}  // namespace standin::win::modules

using namespace standin::win::modules;

HMODULE LoadLibraryW(LPCWSTR fileName) { return load(fileName, nullptr, 0, __builtin_return_address(0)); }

// On ELF a module's dependencies are found through its RPATH, so
// LOAD_WITH_ALTERED_SEARCH_PATH needs nothing beyond loading by the path.
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
  return load(fileName, file, flags, __builtin_return_address(0));
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(loaderLock());
  return release(reinterpret_cast<uintptr_t>(module));
}

BOOL SetDllDirectoryW(LPCWSTR pathName) {
  std::u16string folder;
  if (pathName != nullptr && *pathName != 0) {
    DWORD error = 0;
    if (!standin::win::canonicalPath(pathName, folder, error)) {
      SetLastError(error);
      return FALSE;
    }
  }
  std::lock_guard lock(loaderLock());
  state().dllDirectory = folder;
  return TRUE;
}
