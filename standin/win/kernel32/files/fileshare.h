// The files open in this process, by device and inode, with the counts that
// the Windows share rules look at.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "win/types.h"

namespace standin::win {

struct FileNode {
  dev_t device = 0;
  ino_t inode = 0;
  std::string host;   // where delete-on-close finds the file
  int handles = 0;    // every open
  int openCount = 0;  // opens with read, write or delete access
  int readers = 0, writers = 0, deleters = 0;
  int sharedRead = 0, sharedWrite = 0, sharedDelete = 0;
  bool deleteOnClose = false;
  bool deletePending = false;  // the delete-on-close handle is closed, others are not
};

// Registers an open with `access` (file rights) and `share`. Null with
// ERROR_SHARING_VIOLATION when the share modes refuse it, or
// ERROR_ACCESS_DENIED when the file waits to be deleted.
std::shared_ptr<FileNode> attachOpen(dev_t device, ino_t inode, const std::string& host, DWORD access, DWORD share,
                                     DWORD& error);
// The file goes when its last handle closes.
void markDeleteOnClose(FileNode& node);
// Removes an open; the last one deletes the file when delete-on-close was asked.
void detachOpen(const std::shared_ptr<FileNode>& node, DWORD access, DWORD share, bool deleteOnClose);

// Whether an open with `access` and `share` would be refused by the handles
// open on the file. Deleting or renaming is such an open with DELETE access
// and full sharing.
bool shareConflict(dev_t device, ino_t inode, DWORD access, DWORD share);
bool isOpen(dev_t device, ino_t inode);
// Follows an open file to its new host path.
void fileRenamed(dev_t device, ino_t inode, const std::string& newHost);

// The share rules between processes. Each open marks what it does (read,
// write, delete) and what it refuses to share with open-file-description
// locks on bytes past any data, on a descriptor of its own, so that they go
// when the open closes or its process ends. An open is refused when another
// process's opens refuse what it does, or do what it refuses to share;
// where this process holds a mark itself the in-process rules decide.
// Whether the open would be refused by another process (fd: any descriptor
// of the file).
bool foreignShareConflict(int fd, dev_t device, ino_t inode, DWORD access, DWORD share);
// Takes the marks of an open: a descriptor holding them, or -1 (a file that
// cannot be opened for reading or a file system without such locks).
int takeShareMarks(const std::string& host, DWORD access, DWORD share);
// Whether deleting or renaming the file at the host path is refused by
// another process.
bool foreignDeleteConflict(const std::string& host);

}  // namespace standin::win
