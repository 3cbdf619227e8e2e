// Two process-wide caches: whether a network computer answered an echo
// request (kept 10 s) and the long form of paths (kept 60 s). Each is guarded
// by its own lock, held for the whole of a lookup; times are tick counts, so
// ages are taken modulo 2^32 and survive the tick count's wrap-around.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "sheetkit/strings/omstring.h"
#include "win/types.h"

class NetComputerCache {
 public:
  NetComputerCache() = default;
  virtual ~NetComputerCache();
  NetComputerCache(const NetComputerCache&) = delete;
  NetComputerCache& operator=(const NetComputerCache&) = delete;

  // Whether the computer of a UNC path ("\\pc\share\f": "pc", without regard
  // to case) answers; a fresh answer is reused, an old one asked again.
  virtual bool isReachable(const WCHAR* path);
  // Removes every entry older than the expiry time.
  void purgeExpired();
  size_t entryCount();

 private:
  struct Entry {
    DWORD time = 0;
    bool reachable = false;
  };
  void purgeExpired(DWORD now);

  std::recursive_mutex mLock;
  std::map<std::u16string, Entry> mEntries;  // lower-case computer name
  DWORD mExpiry = 10000;
  size_t mPurgeThreshold = 50;
};

class LongPathCache {
 public:
  LongPathCache() = default;
  virtual ~LongPathCache();
  LongPathCache(const LongPathCache&) = delete;
  LongPathCache& operator=(const LongPathCache&) = delete;

  // Replaces a path (in a buffer of kPathBufferSize code units) by its long
  // form; a path whose long form cannot be had stays as it is. Answers are
  // kept for the path exactly as asked.
  virtual void lookup(WCHAR* path);
  void purgeExpired();
  size_t entryCount();

 private:
  struct Entry {
    DWORD time = 0;
    std::u16string longForm;
  };
  void purgeExpired(DWORD now);

  std::recursive_mutex mLock;
  std::map<std::u16string, Entry> mEntries;
  DWORD mExpiry = 60000;
  size_t mPurgeThreshold = 50;
};

// The process's two caches.
NetComputerCache& netComputerCache();
LongPathCache& longPathCache();

// True for this computer (its name without regard to case), else whether an
// echo request is answered or may not be sent for lack of rights.
bool isComputerReachable(const WCHAR* computer);
