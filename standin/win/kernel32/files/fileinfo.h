// What the file functions report about a host file, and the Windows
// attributes kept with it.
//
// Read-only is the owner's write permission of a file (clearing it removes
// every write permission, setting it gives the owner write permission back).
// Hidden, system, archive and temporary, and read-only of a folder, are kept
// in the extended attribute "user.hf.attributes" as eight hexadecimal digits;
// on a file system without extended attributes they are kept in memory for
// the life of the process. A file without that record reports archive, as a
// new file on Windows does; a folder reports nothing beyond being a folder.
#pragma once

#include <sys/types.h>

#include <string>

#include "win/types.h"

namespace standin::win {

struct FileInfo {
  DWORD attributes = 0;  // FILE_ATTRIBUTE_NORMAL when nothing else applies
  FILETIME creation{};   // the birth time where the file system keeps one, else the last write
  FILETIME lastAccess{};
  FILETIME lastWrite{};
  ULONGLONG size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  DWORD links = 0;
  bool directory = false;
};

// 0 or an errno value. Links are followed.
int fileInfo(const std::string& host, FileInfo& info);
int fileInfo(int fd, FileInfo& info);

// Gives a host file or folder the Windows attributes (bits that cannot be set
// are ignored). 0 or an errno value.
int setFileAttributes(const std::string& host, DWORD attributes);

}  // namespace standin::win
