/*
 * Holds the engine's shared state and the test functions that arm, clear and read it. The wrapper
 * takes injected results from this state and appends its calls to it, with both sides locking the
 * mutex inside it. readIsd stands apart from that state: it uses the index reader to find the
 * entries and then loads their data.
 */
#include "standin/pcengine/testing.h"

#include <memory>

#include "standin/pcengine/engine_state.h"
#include "standin/pcengine/isdfile.h"
#include "win/fileapi.h"

namespace standin::pcengine {

EngineState& engineState() {
  static EngineState* state = new EngineState;  // lives as long as the process
  return *state;
}

namespace test {

std::vector<EngineCall> calls() {
  std::lock_guard lock(engineState().mutex);
  // The copy is made while the lock is held, so the caller's list does not change with later
  // calls.
  return engineState().calls;
}

void resetEngine() {
  std::lock_guard lock(engineState().mutex);
  engineState().calls.clear();
  // importFailure can keep its old value, since it is read only when this count runs down to 0.
  engineState().importsUntilFailure = 0;
  engineState().mergeFailure.reset();
}

void failImport(int nth, int32_t result) {
  std::lock_guard lock(engineState().mutex);
  // A second call replaces the count and result of the first; an `nth` of 0 disarms the injection.
  engineState().importsUntilFailure = nth;
  engineState().importFailure = result;
}

void failMerge(int32_t result) {
  std::lock_guard lock(engineState().mutex);
  engineState().mergeFailure = result;
}

bool readIsd(const std::u16string& path, std::vector<IsdContent>& entries) {
  std::vector<IsdEntry> index;
  DWORD error = 0;
  entries.clear();
  if (!readIsdIndex(path, index, error)) return false;
  // The index reader has closed its own handle by now, so the file is opened a second time for the
  // data.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (const IsdEntry& entry : index) {
    IsdContent content{entry.name, std::string(entry.size, '\0')};
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(entry.offset);
    DWORD read = 0;
    // After one failure `ok` stays false and later reads are skipped, yet entries are still added
    // with zero-filled data. Only a true result makes the list usable. Empty entries need no read.
    ok = ok && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         (entry.size == 0 ||
          (ReadFile(file, content.data.data(), DWORD(entry.size), &read, nullptr) && read == entry.size));
    entries.push_back(std::move(content));
  }
  CloseHandle(file);
  return ok;
}

}  // namespace test
}  // namespace standin::pcengine
