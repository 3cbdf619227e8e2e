/*
 * Holds the failures, free-space figures and write limits that tests arm, and deals them out to
 * the file functions as they run. The functions in the test namespace fill one shared Faults
 * object, and the take functions, freeSpaceOf and allowedWrite consult it. Path faults are used up
 * as paths match them and the disk budget shrinks with each write, while free-space figures and
 * the per-write limit stay until they are changed or resetFileFaults runs. State is touched only
 * under the object's mutex, so tests and file calls may run on different threads.
 */
#include "standin/win/kernel32/files/filefaults.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/kernel32/files/filematch.h"
#include "standin/win/kernel32/files/testing_files.h"

namespace standin::win {
namespace {

// One armed failure. The count is above zero for as long as the entry is in a list, because add
// refuses other counts and take erases the entry when it reaches zero.
struct PathFault {
  std::u16string pattern;
  int remaining;
  DWORD error;
};

struct Faults {
  std::mutex mutex;
  std::vector<PathFault> opens;
  std::vector<PathFault> closes;
  std::vector<PathFault> flushes;
  std::vector<PathFault> attributes;
  std::vector<PathFault> moves;
  std::vector<PathFault> freeExtended;
  std::vector<PathFault> freeClassic;
  std::vector<std::pair<std::u16string, uint64_t>> freeSpace;
  // Zero means no limit for a single write, so a limit of zero bytes cannot be expressed here.
  size_t writeLimit = 0;
  // A separate flag is needed because zero bytes left is a real state, a full disk, and not the
  // absence of a limit.
  bool diskLimited = false;
  uint64_t diskLeft = 0;
};

Faults& faults() {
  static Faults* f = new Faults;  // streams may still write while the process exits
  return *f;
}

// Uses up one failure from the first entry, in the order of arming, whose pattern matches. With
// "*.txt" armed twice and then "a.txt" once, the first two calls for "a.txt" get the error of
// "*.txt" and the third gets that of "a.txt". Returns 0 when nothing matches, and then no count
// changes.
DWORD take(std::vector<PathFault> Faults::*list, std::u16string_view windowsPath) {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  auto& pending = f.*list;
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (!matchesPattern(windowsPath, it->pattern)) continue;
    // Copied out first, since erasing the entry invalidates the iterator.
    DWORD error = it->error;
    if (--it->remaining <= 0) pending.erase(it);
    return error;
  }
  return 0;
}

void add(std::vector<PathFault> Faults::*list, std::u16string_view pattern, int count, DWORD error) {
  if (count <= 0) return;
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  (f.*list).push_back({std::u16string(pattern), count, error});
}

}  // namespace

DWORD takeOpenFault(std::u16string_view windowsPath) { return take(&Faults::opens, windowsPath); }
DWORD takeCloseFault(std::u16string_view windowsPath) { return take(&Faults::closes, windowsPath); }
DWORD takeFlushFault(std::u16string_view windowsPath) { return take(&Faults::flushes, windowsPath); }
DWORD takeAttributeFault(std::u16string_view windowsPath) { return take(&Faults::attributes, windowsPath); }
DWORD takeMoveFault(std::u16string_view windowsTarget) { return take(&Faults::moves, windowsTarget); }

DWORD takeFreeSpaceFault(bool extended, std::u16string_view windowsPath) {
  return take(extended ? &Faults::freeExtended : &Faults::freeClassic, windowsPath);
}

// Finds the figure of the deepest set folder that is the given folder or lies above it. With
// figures for "C:\" and "C:\data", a query for "C:\data\x" gets the second. The output is left
// alone when nothing applies.
bool freeSpaceOf(std::u16string_view windowsFolder, uint64_t& freeBytes) {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  auto isSep = [](char16_t c) { return c == u'\\' || c == u'/'; };
  size_t best = 0;
  bool found = false;
  for (const auto& [folder, bytes] : f.freeSpace) {
    // Trailing separators are dropped so that "C:\data\" and "C:\data" count as the same folder
    // and the boundary test below finds the separator in the queried path.
    std::u16string_view set(folder);
    while (!set.empty() && isSep(set.back())) set.remove_suffix(1);
    // Only a shorter folder loses to the best so far. One of equal length replaces it, so setting
    // the same folder again overrides the earlier figure.
    if (set.size() > windowsFolder.size() || (found && set.size() < best)) continue;
    // The set folder itself or one below it.
    if (!equalNoCase(windowsFolder.substr(0, set.size()), set) ||
        (set.size() < windowsFolder.size() && !isSep(windowsFolder[set.size()])))
      continue;
    best = set.size();
    freeBytes = bytes;
    found = true;
  }
  return found;
}

// Applies the per-write limit first and the disk budget second. With 100 bytes wanted, a limit of
// 40 and 30 left on the disk, the result is 30, diskFull is true and nothing is left. A write that
// exactly uses up the budget still succeeds; the next one that wants a byte gets 0 and diskFull.
DWORD allowedWrite(DWORD wanted, bool& diskFull) {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  DWORD allowed = wanted;
  if (f.writeLimit != 0 && allowed > f.writeLimit) allowed = static_cast<DWORD>(f.writeLimit);
  diskFull = false;
  if (f.diskLimited) {
    if (allowed > f.diskLeft) {
      // The cast loses nothing, because the budget is smaller here than a DWORD value.
      allowed = static_cast<DWORD>(f.diskLeft);
      diskFull = true;
    }
    f.diskLeft -= allowed;
  }
  return allowed;
}

bool writesUnlimited() {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  return f.writeLimit == 0 && !f.diskLimited;
}

namespace test {

void failOpens(std::u16string_view pattern, int count, DWORD error) { add(&Faults::opens, pattern, count, error); }
void failCloses(std::u16string_view pattern, int count, DWORD error) { add(&Faults::closes, pattern, count, error); }
void failFlushes(std::u16string_view pattern, int count, DWORD error) { add(&Faults::flushes, pattern, count, error); }
void failAttributeQueries(std::u16string_view pattern, int count, DWORD error) {
  add(&Faults::attributes, pattern, count, error);
}

void failMoves(std::u16string_view targetPattern, int count, DWORD error) {
  add(&Faults::moves, targetPattern, count, error);
}

void setFreeSpace(std::u16string_view folder, uint64_t freeBytes) {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  f.freeSpace.emplace_back(std::u16string(folder), freeBytes);
}

// A negative count stands for a failure that practically never runs out; it is turned into the
// largest int because add ignores counts below one.
void failFreeSpaceQueries(FreeSpaceQuery query, std::u16string_view pattern, int count, DWORD error) {
  add(query == FreeSpaceQuery::kExtended ? &Faults::freeExtended : &Faults::freeClassic, pattern,
      count < 0 ? INT32_MAX : count, error);
}

void limitWrites(size_t maxBytes) {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  f.writeLimit = maxBytes;
}

void fillDiskAfter(uint64_t bytes) {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  f.diskLimited = true;
  f.diskLeft = bytes;
}

void resetFileFaults() {
  auto& f = faults();
  std::lock_guard lock(f.mutex);
  f.opens.clear();
  f.closes.clear();
  f.flushes.clear();
  f.attributes.clear();
  f.moves.clear();
  f.freeExtended.clear();
  f.freeClassic.clear();
  f.freeSpace.clear();
  f.writeLimit = 0;
  f.diskLimited = false;
  f.diskLeft = 0;
}

}  // namespace test
}  // namespace standin::win
