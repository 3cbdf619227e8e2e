// Entity-list save and restore with callbacks, temporary files and copies.
#include "kernelshim/savelist.h"

#include "kernel/api.h"
#include "kernel/shim_support.h"
#include "kernelshim/callbacks.h"
#include "win/crtfile.h"
#include "win/fileapi.h"

namespace {
// Saves and restores entity lists and lets registered callbacks veto single entities. Two lists
// shared by the whole process hold the save and the restore callbacks, so a callback stays active
// for later calls until it is removed or cleared. The file variants open a stream, pass it to the
// callback variants and close it; restoring goes through a temporary copy. Both copy functions
// share one block loop.
callback_list g_save_callbacks;
callback_list g_restore_callbacks;
constexpr DWORD kPathSize = 260;
constexpr size_t kBlock = 4096;

outcome file_failure() { return outcome(get_kernel_api_errmod().message_code(0)); }

// True when every callback keeps the entity.
bool kept(callback_list& callbacks, ENTITY* entity) {
  // The first callback that returns 0 decides; those after it are not asked.
  callbacks.init();
  while (void* fn = callbacks.next())
    if (reinterpret_cast<entity_callback>(fn)(entity) == 0) return false;
  return true;
}

// Copies block by block; a short write, or a close that fails to flush, fails.
bool copy_stream(FILE* from, FILE* to) {
  char block[kBlock];
  bool ok = true;
  for (;;) {
    // A file of 10000 bytes comes as 4096, 4096 and 1808 bytes, then 0 ends the loop.
    size_t n = std::fread(block, 1, sizeof block, from);
    if (n == 0) break;
    if (std::fwrite(block, 1, n, to) != n) {
      ok = false;
      break;
    }
  }
  if (std::fflush(to) != 0) ok = false;
  return ok;
}

bool copy_files(FILE* from, FILE* to) {
  // Either stream may be null; whatever was opened is closed here, even after a failed copy.
  bool ok = from && to && copy_stream(from, to);
  if (from) std::fclose(from);
  if (to && std::fclose(to) != 0) ok = false;
  return ok;
}
}  // namespace

void api_register_save_callback(entity_callback fn) { g_save_callbacks.add(reinterpret_cast<void*>(fn)); }
void api_register_restore_callback(entity_callback fn) { g_restore_callbacks.add(reinterpret_cast<void*>(fn)); }
void api_remove_save_callback(entity_callback fn) { g_save_callbacks.remove(reinterpret_cast<void*>(fn)); }
void api_remove_restore_callback(entity_callback fn) { g_restore_callbacks.remove(reinterpret_cast<void*>(fn)); }
void api_clear_save_callback() { g_save_callbacks.clear(); }
void api_clear_restore_callback() { g_restore_callbacks.clear(); }

outcome api_save_entity_list_cb(FILE* file, int text, const ENTITY_LIST& list) {
  // Without active callbacks nothing can be dropped, so the entities are saved directly and no
  // copies are made.
  if (g_save_callbacks.iteration_count() == 0) return api_save_entity_list(file, text != 0, list);
  ENTITY_LIST kept_copies;
  outcome result;
  list.init();
  while (ENTITY* entity = list.next()) {
    ENTITY* copy = nullptr;
    result = api_copy_entity(entity, copy);
    if (!result.ok()) break;
    kept_copies.add(copy);
    if (!kept(g_save_callbacks, copy)) {
      // Taken out of the list before it is deleted, or the final loop would delete it a second
      // time.
      kept_copies.remove(copy);
      api_del_entity(copy);
    }
  }
  if (result.ok()) result = api_save_entity_list(file, text != 0, kept_copies);
  kept_copies.init();
  while (ENTITY* copy = kept_copies.next()) api_del_entity(copy);
  return result;
}

outcome api_restore_entity_list_cb(FILE* file, int text, ENTITY_LIST& list) {
  // A separate list keeps the caller's list unchanged when restoring fails, and free of rejected
  // entities.
  ENTITY_LIST restored;
  outcome result = api_restore_entity_list(file, text != 0, restored);
  if (!result.ok()) return result;
  if (g_restore_callbacks.iteration_count() > 0) {
    restored.init();
    while (ENTITY* entity = restored.next())
      if (!kept(g_restore_callbacks, entity)) {
        restored.remove(entity);
        api_del_entity(entity);
      }
  }
  restored.init();
  while (ENTITY* entity = restored.next()) list.add(entity);
  return result;
}

outcome api_save_entity_list_to_file(const WCHAR* file, int text, const ENTITY_LIST& list) {
  FILE* f = file ? yvk_wfopen(file, text ? "w" : "wb") : nullptr;
  if (!f) return file_failure();
  outcome result = api_save_entity_list_cb(f, text, list);
  // Buffered data may fail to reach the file only at the close, so its result counts, but an
  // earlier failure is kept.
  if (yvk_fclose(f) != 0 && result.ok()) result = file_failure();
  return result;
}

outcome api_restore_entity_list_from_file(const WCHAR* file, int text, ENTITY_LIST& list) {
  char folder[kPathSize] = {};
  char temp[kPathSize] = {};
  DWORD n = GetTempPathA(kPathSize, folder);
  // GetTempPathA returns the size it needs when the buffer is too small, hence the upper test.
  // Given 0 as the number, GetTempFileNameA also creates the file, so it must be removed later.
  if (n == 0 || n >= kPathSize || GetTempFileNameA(folder, "ACIS", 0, temp) == 0) return file_failure();
  // Preset, so a null name, a failed copy or a failed open falls through to the removal below.
  outcome result = file_failure();
  if (file && *file && api_copy_file(file, temp)) {
    if (FILE* f = yvk_fopen(temp, text ? "r" : "rb")) {
      result = api_restore_entity_list_cb(f, text, list);
      yvk_fclose(f);
    }
  }
  crt::remove(temp);
  return result;
}

bool api_get_temp_file(char* name) {
  if (!name) return false;
  char folder[kPathSize] = {};
  DWORD n = GetTempPathA(kPathSize, folder);
  if (n == 0 || n >= kPathSize) return false;
  return GetTempFileNameA(folder, "ACIS", 0, name) != 0;
}

bool api_copy_file(const WCHAR* from, const char* to) {
  if (!from || !*from || !to || !*to) return false;
  FILE* source = _wfopen(from, u"rb");
  // Opening the target empties it, so that waits until the source is open.
  FILE* target = source ? crt::fopen(to, "wb") : nullptr;
  return copy_files(source, target);
}

bool api_copy_file(const char* from, const WCHAR* to) {
  if (!from || !*from || !to || !*to) return false;
  FILE* source = crt::fopen(from, "rb");
  FILE* target = source ? _wfopen(to, u"wb") : nullptr;
  return copy_files(source, target);
}
