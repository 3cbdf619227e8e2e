#include "standin/win/kernel32/processes/handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "win/errors.h"
#include "win/fileapi.h"

namespace standin::win {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 4;  // Windows handles are multiples of four.
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // lives as long as the process, so late closes still work
  return *t;
}

uintptr_t key(HANDLE handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

HANDLE registerHandle(std::shared_ptr<KernelObject> object) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  uintptr_t id = t.next;
  t.next += 4;
  t.objects.emplace(id, std::move(object));
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(key(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool closeHandle(HANDLE handle, DWORD& error) {
  error = 0;
  std::shared_ptr<KernelObject> object;
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(key(handle));
    if (it == t.objects.end()) return false;
    object = std::move(it->second);
    t.objects.erase(it);
  }
  // Released outside the table lock: it may do file work.
  if (object.use_count() == 1) error = object->release();
  return true;
}

}  // namespace standin::win

// INVALID_HANDLE_VALUE is also the current process's pseudo handle, which
// Windows lets one "close" without effect.
BOOL CloseHandle(HANDLE hObject) {
  if (hObject == INVALID_HANDLE_VALUE) return TRUE;
  DWORD error = 0;
  if (!standin::win::closeHandle(hObject, error)) error = ERROR_INVALID_HANDLE;
  if (error == 0) return TRUE;
  SetLastError(error);
  return FALSE;
}
