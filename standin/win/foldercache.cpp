/*
 * Remembers which host folder a spelled path led to, along with stamps of the folders that decided
 * the answer. After a miss in cachedFolder, the result of a fresh mapping can be stored with
 * rememberFolder; its stamps must be taken before the folders are read, or a change in between
 * goes unseen. Each hit is checked against the disk again, which notices changes made by other
 * processes, while folderEntriesChanged drops the affected entries directly. One mutex guards the
 * entries and the counts kept beside them.
 */
#include "standin/win/foldercache.h"

#include <sys/stat.h>
#include <time.h>

#include <iterator>
#include <mutex>
#include <unordered_map>

namespace standin::win {
namespace {

// A folder's time can only tell changes made after a tick of the file
// system's clock has passed; a stamp taken within this much of its folder's
// last change is not relied on.
constexpr long long kRecentNanoseconds = 20'000'000;
// On reaching this size the cache is emptied whole; there is no order of use to evict by.
constexpr size_t kMaxEntries = 4096;

struct Entry {
  std::string resolved;
  FolderStamp self;                  // the resolved folder: the same folder
  std::vector<FolderStamp> deciding;  // the same entries (times unchanged)
};

// Device and inode show when another folder has taken the same name; a folder that is gone yields
// a stamp that is not taken.
bool sameFolder(const FolderStamp& was, bool compareTimes) {
  FolderStamp now = stampFolder(was.folder);
  return now.taken && now.device == was.device && now.inode == was.inode &&
         (!compareTimes || (now.seconds == was.seconds && now.nanoseconds == was.nanoseconds));
}

long long nanosecondsOf(long long seconds, long long nanoseconds) { return seconds * 1'000'000'000LL + nanoseconds; }

// A change 5 ms ago gives 5,000,000, below the limit, and counts as recent; one 30 ms ago does
// not. A folder time ahead of the clock gives a negative difference and so counts as recent too.
bool changedRecently(const FolderStamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return nanosecondsOf(now.tv_sec, now.tv_nsec) - nanosecondsOf(stamp.seconds, stamp.nanoseconds) < kRecentNanoseconds;
}

class FolderCache {
 public:
  bool lookup(const std::string& spelled, std::string& resolved) {
    std::lock_guard lock(mutex_);
    if (!enabled_) return false;
    auto it = entries_.find(spelled);
    if (it == entries_.end()) return false;
    // Times are ignored for the resolved folder: new entries inside it do not alter where the path
    // leads.
    bool valid = sameFolder(it->second.self, false);
    for (const FolderStamp& stamp : it->second.deciding) valid = valid && sameFolder(stamp, true);
    if (!valid) {
      drop(it);
      return false;
    }
    resolved = it->second.resolved;
    return true;
  }

  void remember(const std::string& spelled, const std::string& resolved, const std::vector<FolderStamp>& deciding) {
    for (const FolderStamp& stamp : deciding)
      if (!stamp.taken || changedRecently(stamp)) return;
    // Stamped before the lock is taken, so other threads do not wait for this disk access.
    Entry entry{resolved, stampFolder(resolved), deciding};
    if (!entry.self.taken) return;
    std::lock_guard lock(mutex_);
    if (!enabled_) return;
    if (entries_.size() >= kMaxEntries) dropAll();
    // emplace would keep an existing entry, and the old entry's counts have to be taken back
    // before the new ones are added.
    if (auto old = entries_.find(spelled); old != entries_.end()) drop(old);
    for (const FolderStamp& stamp : entry.deciding) ++deciding_[stamp.folder];
    entries_.emplace(spelled, std::move(entry));
  }

  // Most changes are in folders that decide no entry: one look tells.
  void changed(const std::string& folder) {
    std::lock_guard lock(mutex_);
    if (deciding_.find(folder) == deciding_.end()) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
      bool decides = false;
      for (const FolderStamp& stamp : it->second.deciding) decides = decides || stamp.folder == folder;
      // drop returns the iterator after the erased entry, so the loop must not advance again in
      // that case.
      it = decides ? drop(it) : std::next(it);
    }
  }

  void setEnabled(bool on) {
    std::lock_guard lock(mutex_);
    enabled_ = on;
    // Changes reported while the cache is off have nothing to drop, so it must hold no entries
    // that could outlive them.
    if (!on) dropAll();
  }

  size_t size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  using Entries = std::unordered_map<std::string, Entry>;

  // Call with the mutex held. Lowers one count for each stamp, mirroring remember, so a folder's
  // count disappears with the last entry it decides.
  Entries::iterator drop(Entries::iterator it) {
    for (const FolderStamp& stamp : it->second.deciding)
      if (auto d = deciding_.find(stamp.folder); d != deciding_.end() && --d->second <= 0) deciding_.erase(d);
    return entries_.erase(it);
  }
  void dropAll() {
    entries_.clear();
    deciding_.clear();
  }

  std::mutex mutex_;
  bool enabled_ = true;
  Entries entries_;
  // How many entries each deciding folder decides.
  std::unordered_map<std::string, int> deciding_;
};

// Never destroyed: paths may be mapped from other objects' destructors at exit.
FolderCache& cache() {
  static auto* made = new FolderCache;
  return *made;
}

}  // namespace

FolderStamp stampFolder(const std::string& folder) {
  FolderStamp stamp;
  stamp.folder = folder;
  struct stat st;
  // stat follows links, so the stamp describes the folder the path leads to. Anything else returns
  // early, without marking the stamp as taken.
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return stamp;
  stamp.taken = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  // The modification time moves when names are added, removed or renamed in the folder, not when a
  // file's contents change.
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

bool cachedFolder(const std::string& spelled, std::string& resolved) { return cache().lookup(spelled, resolved); }

void rememberFolder(const std::string& spelled, const std::string& resolved, const std::vector<FolderStamp>& deciding) {
  cache().remember(spelled, resolved, deciding);
}

// Folders are matched as strings, so the path must be spelled as it is in the stamps.
void folderEntriesChanged(const std::string& hostFolder) { cache().changed(hostFolder); }

namespace test {

void usePathCache(bool on) { cache().setEnabled(on); }

size_t cachedFolders() { return cache().size(); }

}  // namespace test
}  // namespace standin::win
