#include "standin/win/foldernames.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "standin/common/text.h"

namespace standin::win {
namespace {

// Two names are equal ignoring case exactly when their folded forms are equal.
std::u16string foldedName(std::string_view name) { return upper(fromUtf8(name)); }

// File systems whose every change to a folder reaches the change
// notifications of this machine; on network and user-space file systems
// others can change a folder unseen.
bool notifiedFileSystem(const struct statfs& fs) {
  switch (static_cast<uint64_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
constexpr size_t kMaxFolders = 64;

// The entries of one folder by folded name, each name's entries in listing
// order. The kernel queues a folder's change notification before it lets go
// of the folder, so a listing never shows a change whose notification is
// still to come: applying the queued notifications keeps the table equal to
// a fresh listing.
struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  // What decides whether the folder can be listed at all.
  mode_t mode = 0;
  uid_t owner = 0, user = 0;
  gid_t group = 0, userGroup = 0;
  std::unordered_map<std::u16string, std::vector<std::string>> names;
  // Names held by more than one entry; their listing order may change with
  // any change to the folder, so the index is dropped then.
  size_t sharedNames = 0;
  uint64_t lastUse = 0;

  bool listable(const struct stat& st) const {
    return st.st_mode == mode && st.st_uid == owner && st.st_gid == group && geteuid() == user &&
           getegid() == userGroup;
  }
  // False when the change leaves an order the table cannot know.
  bool apply(const inotify_event& event) {
    if (event.len == 0) return true;
    if (sharedNames > 0) return false;
    std::string entry(event.name);
    std::u16string key = foldedName(entry);
    auto it = names.find(key);
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      if (it == names.end()) {
        names.emplace(std::move(key), std::vector<std::string>{std::move(entry)});
        return true;
      }
      return std::find(it->second.begin(), it->second.end(), entry) != it->second.end();
    }
    if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) && it != names.end()) {
      std::erase(it->second, entry);
      if (it->second.empty()) names.erase(it);
    }
    return true;
  }
};

class FolderIndexes {
 public:
  // False when no index serves `folder`; the caller lists it then. The
  // entries equal to name ignoring case, in listing order (none: empty).
  bool lookup(const std::string& folder, const std::string& name, std::vector<std::string>& found) {
    std::lock_guard lock(mutex_);
    if (!enabled_ || !ready()) return false;
    drain();
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    FolderIndex* index = nullptr;
    auto known = byInode_.find({st.st_dev, st.st_ino});
    if (known != byInode_.end()) {
      index = &byWatch_.at(known->second);
      if (!index->listable(st)) {
        drop(known->second, true);
        index = nullptr;
      }
    }
    if (index == nullptr && (index = build(folder, st)) == nullptr) return false;
    index->lastUse = ++uses_;
    auto entry = index->names.find(foldedName(name));
    found = entry == index->names.end() ? std::vector<std::string>{} : entry->second;
    return true;
  }

  void setEnabled(bool on) {
    std::lock_guard lock(mutex_);
    if (!on) dropAll();
    enabled_ = on;
  }

  size_t size() {
    std::lock_guard lock(mutex_);
    return byWatch_.size();
  }

 private:
  // The notification queue of this process; a child made by fork shares its
  // parent's queue and must not read from it, so it makes its own.
  bool ready() {
    pid_t self = getpid();
    if (self == owner_) return queue_ >= 0;
    if (queue_ >= 0) close(queue_);
    byWatch_.clear();
    byInode_.clear();
    owner_ = self;
    queue_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return queue_ >= 0;
  }

  void drain() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      ssize_t got = read(queue_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // Nothing more queued; any other failure leaves the indexes unknown.
        if (got == 0 || errno != EAGAIN) dropAll();
        return;
      }
      for (ssize_t at = 0; at < got;) {
        const auto& event = *reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        if (event.mask & IN_Q_OVERFLOW) {
          dropAll();
          continue;
        }
        auto it = byWatch_.find(event.wd);
        if (it == byWatch_.end()) continue;
        if (event.mask & IN_IGNORED) {
          drop(event.wd, false);
        } else if ((event.mask & IN_DELETE_SELF) || !it->second.apply(event)) {
          drop(event.wd, true);
        }
      }
    }
  }

  FolderIndex* build(const std::string& folder, const struct stat& st) {
    struct statfs fs;
    if (statfs(folder.c_str(), &fs) != 0 || !notifiedFileSystem(fs)) return nullptr;
    if (byWatch_.size() >= kMaxFolders) {
      auto oldest = std::min_element(byWatch_.begin(), byWatch_.end(),
                                     [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
      drop(oldest->first, true);
    }
    // Watched before it is listed, so that no change falls between the two.
    int watch = inotify_add_watch(queue_, folder.c_str(), kWatchedChanges);
    if (watch < 0) return nullptr;
    if (byWatch_.count(watch)) drop(watch, false);
    FolderIndex index;
    bool complete = false;
    if (DIR* d = opendir(folder.c_str())) {
      struct stat listed;
      complete = fstat(dirfd(d), &listed) == 0 && listed.st_dev == st.st_dev && listed.st_ino == st.st_ino;
      for (;;) {
        errno = 0;
        dirent* e = complete ? readdir(d) : nullptr;
        if (e == nullptr) {
          complete = complete && errno == 0;
          break;
        }
        auto& entries = index.names[foldedName(e->d_name)];
        entries.emplace_back(e->d_name);
        if (entries.size() == 2) ++index.sharedNames;
      }
      closedir(d);
    }
    if (!complete) {
      inotify_rm_watch(queue_, watch);
      return nullptr;
    }
    index.device = st.st_dev;
    index.inode = st.st_ino;
    index.mode = st.st_mode;
    index.owner = st.st_uid;
    index.group = st.st_gid;
    index.user = geteuid();
    index.userGroup = getegid();
    byInode_[{st.st_dev, st.st_ino}] = watch;
    return &(byWatch_[watch] = std::move(index));
  }

  void drop(int watch, bool removeWatch) {
    auto it = byWatch_.find(watch);
    if (it == byWatch_.end()) return;
    byInode_.erase({it->second.device, it->second.inode});
    byWatch_.erase(it);
    if (removeWatch) inotify_rm_watch(queue_, watch);
  }

  void dropAll() {
    while (!byWatch_.empty()) drop(byWatch_.begin()->first, true);
  }

  std::mutex mutex_;
  bool enabled_ = true;
  int queue_ = -1;
  pid_t owner_ = 0;
  uint64_t uses_ = 0;
  std::unordered_map<int, FolderIndex> byWatch_;
  std::map<std::pair<dev_t, ino_t>, int> byInode_;
};

// Never destroyed: lookups may run from other objects' destructors at exit.
FolderIndexes& indexes() {
  static auto* all = new FolderIndexes;
  return *all;
}

}  // namespace

std::vector<std::string> listFolderEntriesNoCase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return found;
  std::u16string wanted = fromUtf8(name);
  while (dirent* e = readdir(d)) {
    if (equalNoCase(fromUtf8(e->d_name), wanted)) found.emplace_back(e->d_name);
  }
  closedir(d);
  return found;
}

bool indexedEntriesNoCase(const std::string& folder, const std::string& name, std::vector<std::string>& found) {
  found.clear();
  return indexes().lookup(folder, name, found);
}

std::vector<std::string> folderEntriesNoCase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  if (indexes().lookup(folder, name, found)) return found;
  return listFolderEntriesNoCase(folder, name);
}

std::string listFolderEntryNoCase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found = listFolderEntriesNoCase(folder, name);
  return found.empty() ? name : found.front();
}

std::string folderEntryNoCase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found = folderEntriesNoCase(folder, name);
  return found.empty() ? name : found.front();
}

namespace test {

void useFolderIndex(bool on) { indexes().setEnabled(on); }

size_t indexedFolders() { return indexes().size(); }

}  // namespace test
}  // namespace standin::win
