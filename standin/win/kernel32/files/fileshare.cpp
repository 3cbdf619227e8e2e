/*
 * Decides whether an open may coexist with the other opens of the same file, and deletes
 * delete-on-close files when their last handle goes. Within the process, attachOpen checks and
 * counts an open on a node shared by all handles of that file, and detachOpen takes the same
 * counts off again. One mutex guards the map and the nodes' changing fields. Between processes,
 * takeShareMarks publishes an open as locks on single bytes, and foreignShareConflict probes for
 * the opposing ones.
 */
#include "standin/win/kernel32/files/fileshare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "standin/win/kernel32/files/deleteonclose.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace standin::win {
namespace {

// A node stays in the map as long as it has handles. Keying by device and inode makes different
// names of one file, such as hard links, share a node.
struct Registry {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<FileNode>> nodes;
};

void deleteFile(const FileNode& n);
void deleteMarkedAtExit();

Registry& registry() {
  // Never destroyed: handles may still close while the process exits.
  static Registry* r = [] {
    auto* created = new Registry;
    // Registered inside the static's initializer, so it happens once, even when several threads
    // make the first call.
    std::atexit(deleteMarkedAtExit);
    return created;
  }();
  return *r;
}

// These tests look at specific file rights, so generic rights must be translated before they get
// here. Executing counts as reading.
bool reads(DWORD access) { return (access & (FILE_READ_DATA | FILE_EXECUTE)) != 0; }
bool writes(DWORD access) { return (access & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0; }
bool deletes(DWORD access) { return (access & DELETE) != 0; }

// The check of the Windows I/O manager: an open that reads, writes or deletes
// must be allowed by every such open's share mode, and must itself share what
// those opens do. Opens with no such access take no part.
bool conflicts(const FileNode& n, DWORD access, DWORD share) {
  bool r = reads(access), w = writes(access), d = deletes(access);
  if (!r && !w && !d) return false;
  // A shared count below openCount means that at least one open refuses that access. With one
  // reader that shares only reading, openCount is 1 and sharedWrite is 0, so a writer is refused
  // whatever it shares itself.
  return (r && n.sharedRead < n.openCount) || (w && n.sharedWrite < n.openCount) ||
         (d && n.sharedDelete < n.openCount) || (n.readers > 0 && !(share & FILE_SHARE_READ)) ||
         (n.writers > 0 && !(share & FILE_SHARE_WRITE)) || (n.deleters > 0 && !(share & FILE_SHARE_DELETE));
}

// Used with +1 and -1. Both calls must get the same access and share, or the counts drift and
// later opens are judged wrongly. Opens with attribute access alone change only `handles`, which
// keeps the node alive.
void count(FileNode& n, DWORD access, DWORD share, int step) {
  n.handles += step;
  bool r = reads(access), w = writes(access), d = deletes(access);
  if (!r && !w && !d) return;
  n.openCount += step;
  n.readers += r ? step : 0;
  n.writers += w ? step : 0;
  n.deleters += d ? step : 0;
  n.sharedRead += (share & FILE_SHARE_READ) ? step : 0;
  n.sharedWrite += (share & FILE_SHARE_WRITE) ? step : 0;
  n.sharedDelete += (share & FILE_SHARE_DELETE) ? step : 0;
}

// Deletes the file of a node whose last handle closed, when the name still
// leads to that file.
void deleteFile(const FileNode& n) {
  struct stat st;
  // The name may have been given to another file since the open, so device and inode must still
  // match. lstat looks at a link itself rather than its target.
  if (lstat(n.host.c_str(), &st) != 0 || st.st_dev != n.device || st.st_ino != n.inode) return;
  if (S_ISDIR(st.st_mode))
    rmdir(n.host.c_str());
  else
    unlink(n.host.c_str());
}

// A process's handles close when it ends, so its delete-on-close files go.
void deleteMarkedAtExit() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The nodes still here are those whose handles were not closed before exit.
  for (const auto& entry : r.nodes) {
    if (entry.second->deleteOnClose) deleteFile(*entry.second);
  }
  dropDeleteOnCloseRecord();
}

}  // namespace

std::shared_ptr<FileNode> attachOpen(dev_t device, ino_t inode, const std::string& host, DWORD access, DWORD share,
                                     DWORD& error) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The lookup inserts an empty entry for a file not seen before. Both refusals need an existing
  // node, so they leave no empty entry behind.
  auto& node = r.nodes[{device, inode}];
  if (!node) {
    node = std::make_shared<FileNode>();
    node->device = device;
    node->inode = inode;
    node->host = host;
  } else if (node->deletePending) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  } else if (conflicts(*node, access, share)) {
    error = ERROR_SHARING_VIOLATION;
    return nullptr;
  }
  // Counting under the same lock as the check keeps two threads from both passing and then
  // conflicting.
  count(*node, access, share, +1);
  return node;
}

// The mark belongs to the file, not to one handle, and stays until the node goes.
void markDeleteOnClose(FileNode& node) {
  std::lock_guard lock(registry().mutex);
  node.deleteOnClose = true;
}

void detachOpen(const std::shared_ptr<FileNode>& node, DWORD access, DWORD share, bool deleteOnClose) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  count(*node, access, share, -1);
  if (node->handles > 0) {
    // Other handles remain, so the file stays for now, but from here on attachOpen refuses new
    // opens with ERROR_ACCESS_DENIED.
    if (deleteOnClose) node->deletePending = true;
    return;
  }
  // Whether to delete depends on the mark from markDeleteOnClose, not on the parameter. Deleting
  // and erasing under one lock matters because a new file may reuse the inode number and must not
  // meet the old node.
  if (node->deleteOnClose) deleteFile(*node);
  auto it = r.nodes.find({node->device, node->inode});
  if (it != r.nodes.end() && it->second == node) r.nodes.erase(it);
}

bool shareConflict(dev_t device, ino_t inode, DWORD access, DWORD share) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.nodes.find({device, inode});
  return it != r.nodes.end() && conflicts(*it->second, access, share);
}

// Handles with attribute access alone count too.
bool isOpen(dev_t device, ino_t inode) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.nodes.count({device, inode}) != 0;
}

void fileRenamed(dev_t device, ino_t inode, const std::string& newHost) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.nodes.find({device, inode});
  // Without this, delete-on-close would look at the old name and leave the file in place.
  if (it != r.nodes.end()) it->second->host = newHost;
}

// The marks: a byte per access kind done and per kind refused to others.
namespace {

constexpr off_t kMarkBase = 0x7FFFFFFF00000000LL;
// The values are byte offsets from kMarkBase, so kReads is byte 0 and kDeniesDelete byte 5.
// Processes that share files must agree on this order.
enum Mark { kReads, kWrites, kDeletes, kDeniesRead, kDeniesWrite, kDeniesDelete };

bool heldByAnyone(int fd, Mark mark) {
  struct flock probe {};
  // The marks are read locks, which a write lock conflicts with, so this probe finds any held
  // through another open file description, including this process's own. The query places no lock,
  // and a failed one counts as not held.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kMarkBase + mark;
  probe.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// How many of this process's opens hold the mark.
int ownHolders(const FileNode& n, Mark mark) {
  switch (mark) {
    case kReads:
      return n.readers;
    case kWrites:
      return n.writers;
    case kDeletes:
      return n.deleters;
    case kDeniesRead:
      // Opens that do not share reading: with three counted opens of which two share it, one
      // denies it.
      return n.openCount - n.sharedRead;
    case kDeniesWrite:
      return n.openCount - n.sharedWrite;
    case kDeniesDelete:
      return n.openCount - n.sharedDelete;
  }
  return 0;
}

std::vector<Mark> marksOf(DWORD access, DWORD share) {
  std::vector<Mark> marks;
  // An open without read, write or delete access leaves no marks, as it leaves no share counts.
  // Reading with FILE_SHARE_READ alone gives kReads, kDeniesWrite and kDeniesDelete.
  if (!reads(access) && !writes(access) && !deletes(access)) return marks;
  if (reads(access)) marks.push_back(kReads);
  if (writes(access)) marks.push_back(kWrites);
  if (deletes(access)) marks.push_back(kDeletes);
  if (!(share & FILE_SHARE_READ)) marks.push_back(kDeniesRead);
  if (!(share & FILE_SHARE_WRITE)) marks.push_back(kDeniesWrite);
  if (!(share & FILE_SHARE_DELETE)) marks.push_back(kDeniesDelete);
  return marks;
}

}  // namespace

bool foreignShareConflict(int fd, dev_t device, ino_t inode, DWORD access, DWORD share) {
  std::vector<std::pair<Mark, Mark>> checks;  // a mark of ours against the opposite one of others
  if (reads(access)) checks.push_back({kReads, kDeniesRead});
  if (writes(access)) checks.push_back({kWrites, kDeniesWrite});
  if (deletes(access)) checks.push_back({kDeletes, kDeniesDelete});
  if (checks.empty()) return false;
  if (!(share & FILE_SHARE_READ)) checks.push_back({kDeniesRead, kReads});
  if (!(share & FILE_SHARE_WRITE)) checks.push_back({kDeniesWrite, kWrites});
  if (!(share & FILE_SHARE_DELETE)) checks.push_back({kDeniesDelete, kDeletes});
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.nodes.find({device, inode});
  for (const auto& [mine, theirs] : checks) {
    // The probe cannot tell this process's marks from foreign ones, so a mark held here is left to
    // the in-process check.
    if (it != r.nodes.end() && ownHolders(*it->second, theirs) > 0) continue;
    if (heldByAnyone(fd, theirs)) return true;
  }
  return false;
}

int takeShareMarks(const std::string& host, DWORD access, DWORD share) {
  const std::vector<Mark> marks = marksOf(access, share);
  if (marks.empty()) return -1;
  // Read locks need a descriptor open for reading. O_NONBLOCK keeps a FIFO from blocking the open,
  // and O_CLOEXEC keeps an executed program from holding the marks on. The caller must keep the
  // descriptor for as long as the open lasts.
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  for (Mark mark : marks) {
    struct flock hold {};
    hold.l_type = F_RDLCK;
    hold.l_whence = SEEK_SET;
    hold.l_start = kMarkBase + mark;
    hold.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &hold);
  }
  return fd;
}

bool foreignDeleteConflict(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool refused =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      foreignShareConflict(fd, st.st_dev, st.st_ino, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  // Open-file-description locks survive the closing of an unrelated descriptor, so this does not
  // drop marks the process holds on the file.
  close(fd);
  return refused;
}

}  // namespace standin::win
