/*
 * Answers which modules are mapped and keeps what the loader remembers about them. Lookups walk
 * the dynamic linker's list afresh and hand back copies, so they follow libraries that come and
 * go. Only references, data files and parsed tables are stored, in state() and the table cache,
 * and both are to be used under loaderLock(). String and resource tables are parsed at first use,
 * from the module's file or from a data file's mapping, and are dropped by forgetStringTable() or
 * when another path appears at the same base.
 */
#include "standin/win/kernel32/modules/module_table.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/errors.h"

namespace standin::win::modules {
namespace {

// Half open: begin belongs to the segment, end does not.
struct Range {
  uintptr_t begin, end;
};

struct Object {
  Mapped module;
  std::vector<Range> segments;
};

// Read once, since the dynamic linker does not report a usable path for the program itself. Empty
// when the link cannot be read.
std::string mainProgramPath() {
  static const std::string path = [] {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }();
  return path;
}

// Callback of dl_iterate_phdr; returning 0 continues the walk. The program is reported first, so
// an empty list identifies it.
int collect(dl_phdr_info* info, size_t, void* data) {
  auto& objects = *static_cast<std::vector<Object>*>(data);
  bool main = objects.empty();
  // Skip the vDSO and anything else without a file of its own.
  if (!main && (info->dlpi_name == nullptr || info->dlpi_name[0] != '/')) return 0;
  Object o;
  uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    lowest = std::min<uintptr_t>(lowest, ph.p_vaddr);
    o.segments.push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
  }
  if (o.segments.empty()) return 0;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The base is the lowest loadable address rounded down to a page: with 4096-byte pages, 0x1234
  // gives 0x1000, added to the load offset. This number is the module's handle, so lookups compare
  // it exactly.
  o.module.base = info->dlpi_addr + (lowest & ~(page - 1));
  o.module.main = main;
  o.module.path = main ? mainProgramPath() : std::string(info->dlpi_name);
  objects.push_back(std::move(o));
  return 0;
}

std::vector<Object> objects() {
  std::vector<Object> all;
  dl_iterate_phdr(collect, &all);
  return all;
}

bool hasFolder(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

// What the loader read from a module's file: its string table and its
// other resources, each read at first use.
struct CachedTable {
  std::string path;  // empty for a data file
  // Kept apart from the pointers so that "read, but has none" is remembered too and the file is
  // not parsed again.
  bool tableRead = false, resourcesRead = false;
  std::shared_ptr<const StringTable> table;
  std::shared_ptr<const ResourceSet> resources;
};

// The loader's tables live for the whole process (never destroyed), so that a
// FreeLibrary made from another module's exit handler still finds them.
std::map<uintptr_t, CachedTable>& tableCache() {
  static auto* cache = new std::map<uintptr_t, CachedTable>;
  return *cache;
}

template <class T>
std::shared_ptr<const T> shared(std::optional<T> value) {
  // An empty optional becomes a null pointer. Shared ownership lets a caller go on using a table
  // after the cache has dropped it.
  return value ? std::make_shared<const T>(std::move(*value)) : nullptr;
}

// Runs `use` with a reader of the file at `path` (nothing when it cannot be
// opened).
template <class Use>
auto withFileReader(const std::string& path, Use use) -> decltype(use(ByteReader{})) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  auto result = use([fd](uint64_t offset, size_t size, void* out) {
    // A larger offset would turn negative as off_t. A short read, such as one running past the end
    // of the file, counts as a failure.
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    return pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  });
  // The reader holds this descriptor, so `use` must finish its reading before it returns and must
  // not keep the reader.
  close(fd);
  return result;
}

ByteReader imageReader(const unsigned char* image, size_t imageSize) {
  return [image, imageSize](uint64_t offset, size_t size, void* out) {
    // Compares with what is left instead of adding, which could overflow. With an image of 100
    // bytes, offset 90 and size 20 fail because only 10 remain; the first test keeps the
    // subtraction from wrapping.
    if (offset > imageSize || size > imageSize - offset) return false;
    std::memcpy(out, image + offset, size);
    return true;
  };
}

// The cache entry of a module or data-file handle (null: the main program),
// read with `fill` when it is new or its file changed. Caller holds
// loaderLock(). Null when the handle designates no module.
CachedTable* cachedEntry(HMODULE module) {
  uintptr_t handle = module ? reinterpret_cast<uintptr_t>(module) : mainProgram().base;
  auto& cache = tableCache();
  auto load = state().loads.find(handle);
  // Tested before mappedAt(), which would not find a data file: its handle is not the base of a
  // loaded object.
  if (load != state().loads.end() && load->second.dataFile) return &cache[handle];
  std::optional<Mapped> m = mappedAt(handle);
  if (!m) return nullptr;
  auto it = cache.find(handle);
  // A different path at the same base means that another module now occupies the address, so the
  // old tables are replaced.
  if (it == cache.end() || it->second.path != m->path) it = cache.insert_or_assign(handle, CachedTable{m->path, false, false, nullptr, nullptr}).first;
  return &it->second;
}

// Reads what `parse` gets from the module's file (or data-file image).
template <class Parse>
auto readModule(HMODULE module, const CachedTable& entry, Parse parse) -> decltype(parse(ByteReader{})) {
  uintptr_t handle = module ? reinterpret_cast<uintptr_t>(module) : mainProgram().base;
  auto load = state().loads.find(handle);
  if (load != state().loads.end() && load->second.dataFile)
    return parse(imageReader(load->second.image, load->second.imageSize));
  return withFileReader(entry.path, parse);
}

}  // namespace

// Recursive because DllMain runs with the lock held and may call the loader again on the same
// thread.
std::recursive_mutex& loaderLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

LoaderState& state() {
  static auto* s = new LoaderState;
  return *s;
}

std::vector<Mapped> mapped() {
  std::vector<Mapped> all;
  for (auto& o : objects()) all.push_back(std::move(o.module));
  return all;
}

std::optional<Mapped> mappedAt(uintptr_t base) {
  if (base == 0) return std::nullopt;
  for (auto& o : objects())
    if (o.module.base == base) return std::move(o.module);
  return std::nullopt;
}

// An address in a gap between two segments belongs to no module.
std::optional<Mapped> mappedContaining(const void* address) {
  auto a = reinterpret_cast<uintptr_t>(address);
  for (auto& o : objects())
    for (const Range& r : o.segments)
      if (a >= r.begin && a < r.end) return std::move(o.module);
  return std::nullopt;
}

Mapped mainProgram() { return std::move(objects().front().module); }

// Compares device and inode, so a symbolic link or another spelling of the path still finds the
// module already loaded.
std::optional<Mapped> mappedFile(const std::string& hostPath) {
  struct stat wanted;
  if (stat(hostPath.c_str(), &wanted) != 0) return std::nullopt;
  for (auto& o : objects()) {
    struct stat st;
    if (stat(o.module.path.c_str(), &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
      return std::move(o.module);
  }
  return std::nullopt;
}

std::u16string fileNameOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string withDefaultExtension(std::u16string_view name) {
  std::u16string file = fileNameOf(name);
  std::u16string result(name);
  // Only the last path component decides: "foo" becomes "foo.dll", "foo." becomes "foo", "foo.bar"
  // stays, and "a.b\foo" still gets the extension.
  if (!file.empty() && file.back() == u'.') {
    result.pop_back();
  } else if (file.find(u'.') == std::u16string::npos) {
    result += u".dll";
  }
  return result;
}

std::optional<Mapped> mappedByName(std::u16string_view name) {
  std::u16string wanted = withDefaultExtension(name);
  // With a folder, whole canonical paths are compared; a bare name matches the file name of a
  // module from whatever folder it came.
  if (hasFolder(wanted)) {
    std::u16string full;
    DWORD error = 0;
    if (!canonicalPath(wanted, full, error)) return std::nullopt;
    for (auto& m : mapped())
      if (equalNoCase(toWindowsPath(m.path), full)) return m;
    return std::nullopt;
  }
  for (auto& m : mapped())
    if (equalNoCase(fileNameOf(fromUtf8(m.path)), wanted)) return m;
  return std::nullopt;
}

void addReference(const Mapped& module, bool pin) {
  auto& loads = state().loads;
  auto it = loads.find(module.base);
  if (it == loads.end()) {
    Load load;
    load.path = module.path;
    // Hold the module with a reference of our own, so that a FreeLibrary
    // balancing this one cannot unload it from under its other users.
    if (!module.main) load.dl = dlopen(module.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    it = loads.emplace(module.base, std::move(load)).first;
  }
  // Counted for modules loaded at link time as well, which get their entry here on first use. A
  // pinned entry is never unloaded by release().
  ++it->second.refs;
  if (pin) it->second.pinned = true;
}

void* ownExport(void* dl, uintptr_t base, const char* name) {
  void* symbol = dlsym(dl, name);
  if (symbol == nullptr) return nullptr;
  // dlsym also searches the module's dependencies, so a symbol that lies in another object is
  // treated as not exported.
  std::optional<Mapped> owner = mappedContaining(symbol);
  return owner && owner->base == base ? symbol : nullptr;
}

// Sets `error` only on failure. The returned table stays valid after the module is unloaded, as
// the caller shares ownership.
std::shared_ptr<const StringTable> stringTable(HMODULE module, DWORD& error) {
  std::lock_guard lock(loaderLock());
  CachedTable* entry = cachedEntry(module);
  if (entry && !entry->tableRead) {
    entry->table = shared(readModule(module, *entry, [](const ByteReader& r) { return readStringTable(r); }));
    entry->tableRead = true;
  }
  if (!entry || !entry->table) error = ERROR_RESOURCE_DATA_NOT_FOUND;
  return entry ? entry->table : nullptr;
}

std::shared_ptr<const ResourceSet> resourceSet(HMODULE module, DWORD& error) {
  std::lock_guard lock(loaderLock());
  CachedTable* entry = cachedEntry(module);
  // Has its own flag, so asking for strings does not parse the resources, nor the other way round.
  if (entry && !entry->resourcesRead) {
    entry->resources = shared(readModule(module, *entry, [](const ByteReader& r) { return readResourceSet(r); }));
    entry->resourcesRead = true;
  }
  if (!entry || !entry->resources) error = ERROR_RESOURCE_DATA_NOT_FOUND;
  return entry ? entry->resources : nullptr;
}

// Needed at each unload, as the address may be used again; data-file entries have no path by which
// cachedEntry() could notice the change.
void forgetStringTable(uintptr_t handle) {
  std::lock_guard lock(loaderLock());
  tableCache().erase(handle);
}

}  // namespace standin::win::modules
