// Test interface of the outside file watcher.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "win/types.h"

namespace standin::com::test {

// Queues an event (1 to 5) or an error for every watch of the Windows path,
// to be delivered on each watch's thread at its next pump; the number of
// watches reached. Callable from any thread.
size_t injectFileWatchEvent(std::u16string_view path, int eventNumber);
size_t injectFileWatchError(std::u16string_view path, int errorCode);
// The next `count` starts of a watch fail with `result`.
void failFileWatchStarts(int count, HRESULT result = E_FAIL);

struct FileWatchRecord {
  std::u16string path;  // full Windows path
  ULONG filter;
};
// The watches running, in the order they started.
std::vector<FileWatchRecord> fileWatches();

}  // namespace standin::com::test
