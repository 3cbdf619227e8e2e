#include "standin/win/fileshare.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "win/errors.h"
#include "win/fileapi.h"

namespace standin::win {
namespace {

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
    std::atexit(deleteMarkedAtExit);
    return created;
  }();
  return *r;
}

bool reads(DWORD access) { return (access & (FILE_READ_DATA | FILE_EXECUTE)) != 0; }
bool writes(DWORD access) { return (access & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0; }
bool deletes(DWORD access) { return (access & DELETE) != 0; }

// The check of the Windows I/O manager: an open that reads, writes or deletes
// must be allowed by every such open's share mode, and must itself share what
// those opens do. Opens with no such access take no part.
bool conflicts(const FileNode& n, DWORD access, DWORD share) {
  bool r = reads(access), w = writes(access), d = deletes(access);
  if (!r && !w && !d) return false;
  return (r && n.sharedRead < n.openCount) || (w && n.sharedWrite < n.openCount) ||
         (d && n.sharedDelete < n.openCount) || (n.readers > 0 && !(share & FILE_SHARE_READ)) ||
         (n.writers > 0 && !(share & FILE_SHARE_WRITE)) || (n.deleters > 0 && !(share & FILE_SHARE_DELETE));
}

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
  for (const auto& entry : r.nodes) {
    if (entry.second->deleteOnClose) deleteFile(*entry.second);
  }
}

}  // namespace

std::shared_ptr<FileNode> attachOpen(dev_t device, ino_t inode, const std::string& host, DWORD access, DWORD share,
                                     DWORD& error) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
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
  count(*node, access, share, +1);
  return node;
}

void markDeleteOnClose(FileNode& node) {
  std::lock_guard lock(registry().mutex);
  node.deleteOnClose = true;
}

void detachOpen(const std::shared_ptr<FileNode>& node, DWORD access, DWORD share, bool deleteOnClose) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  count(*node, access, share, -1);
  if (node->handles > 0) {
    if (deleteOnClose) node->deletePending = true;
    return;
  }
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

bool isOpen(dev_t device, ino_t inode) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.nodes.count({device, inode}) != 0;
}

void fileRenamed(dev_t device, ino_t inode, const std::string& newHost) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.nodes.find({device, inode});
  if (it != r.nodes.end()) it->second->host = newHost;
}

}  // namespace standin::win
