/*
 * Answers repeated questions about computers and long paths from maps of time-stamped entries.
 * Both caches work alike: under the lock they look for an entry that is young enough, otherwise
 * work the answer out, store it, and purge once the map exceeds its threshold.
 */
#include "sheetkit/strings/reachability.h"

#include "sheetkit/references/relativepath.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/omping.h"
#include "sheetkit/strings/pathutil.h"
#include "win/system.h"
#include "win/wstring.h"

namespace {

NetComputerCache computerCache;
LongPathCache pathCache;

}  // namespace

NetComputerCache& netComputerCache() { return computerCache; }
LongPathCache& longPathCache() { return pathCache; }

bool isComputerReachable(const WCHAR* computer) {
  // The own name is taken at the first call and kept, so a later renaming goes unnoticed.
  static const OmString self = computerName();
  if (computer == nullptr) return false;
  if (!self.isEmpty() && _wcsicoll(computer, self.c_str()) == 0) return true;
  OmPing ping;
  const int result = ping.ping(computer);
  return result == OmPing::kReplied || result == OmPing::kSendingRefused;
}

NetComputerCache::~NetComputerCache() = default;

bool NetComputerCache::isReachable(const WCHAR* path) {
  std::lock_guard lock(mLock);
  // "\\OTHER\share\f" becomes the key "other".
  OmString computer = OmString(path).trimLeft(u"\\", false).splitFirst(u"\\");
  computer.makeLower();
  // Taken before the echo request, so the wait counts towards the entry's age: after a wait of
  // 2000 ms the answer lasts 8000 ms more.
  const DWORD now = GetTickCount();
  auto it = mEntries.find(computer.str());
  if (it != mEntries.end() && now - it->second.time <= mExpiry) return it->second.reachable;
  const bool reachable = isComputerReachable(computer.c_str());
  mEntries[computer.str()] = Entry{now, reachable};
  // Fresh entries stay, so the map can remain above the threshold.
  if (mEntries.size() > mPurgeThreshold) purgeExpired(now);
  return reachable;
}

void NetComputerCache::purgeExpired() {
  std::lock_guard lock(mLock);
  purgeExpired(GetTickCount());
}

size_t NetComputerCache::entryCount() {
  std::lock_guard lock(mLock);
  return mEntries.size();
}

// The caller must hold the lock.
void NetComputerCache::purgeExpired(DWORD now) {
  std::erase_if(mEntries, [&](const auto& entry) { return now - entry.second.time > mExpiry; });
}

LongPathCache::~LongPathCache() = default;

void LongPathCache::lookup(WCHAR* path) {
  if (path == nullptr) return;
  std::lock_guard lock(mLock);
  const DWORD now = GetTickCount();
  // The key is copied now because makeLongPath overwrites the path.
  const std::u16string asked(path, wcsnlen(path, kPathBufferSize - 1));
  auto it = mEntries.find(asked);
  if (it != mEntries.end() && now - it->second.time <= mExpiry) {
    // With a folder alone, makePath serves as a copy bounded to the buffer size.
    makePath(path, it->second.longForm.c_str(), nullptr, nullptr);
    return;
  }
  makeLongPath(path);
  // An unchanged path is stored as well, so a file created later is not noticed until the entry
  // expires.
  mEntries[asked] = Entry{now, std::u16string(path, wcsnlen(path, kPathBufferSize - 1))};
  if (mEntries.size() > mPurgeThreshold) purgeExpired(now);
}

void LongPathCache::purgeExpired() {
  std::lock_guard lock(mLock);
  purgeExpired(GetTickCount());
}

size_t LongPathCache::entryCount() {
  std::lock_guard lock(mLock);
  return mEntries.size();
}

// The caller must hold the lock, as both callers here do.
void LongPathCache::purgeExpired(DWORD now) {
  std::erase_if(mEntries, [&](const auto& entry) { return now - entry.second.time > mExpiry; });
}
