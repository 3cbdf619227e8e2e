#include "standin/win/kernel32/files/deleteonclose.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace standin::win {
namespace {

// The records' folder of this user, beside the host's temporary files: only
// the user's own records can name files for removal.
std::string recordFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/hf-delete-on-close-" + std::to_string(getuid());
}

// Whether the path is, without a link, a folder or file of this user's.
bool ownedByUser(const std::string& path, bool folder) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && st.st_uid == getuid() && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

// When the process started (clock ticks after boot), 0 when it is gone; a
// process id used again by a later process has another start.
unsigned long long processStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(text.substr(name + 2));
  std::string field;
  // Field 22 of the file, the 20th after the command's name.
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  return fields ? std::strtoull(field.c_str(), nullptr, 10) : 0;
}

std::string recordName(pid_t pid, unsigned long long start) {
  return std::to_string(pid) + "-" + std::to_string(start);
}

struct OwnRecord {
  std::mutex mutex;
  pid_t owner = 0;  // the process the descriptor was opened for
  int fd = -1;
  std::string path;
  pid_t swept = 0;
};

OwnRecord& own() {
  static OwnRecord* record = new OwnRecord;  // used while the process exits
  return *record;
}

// Removes the files a record lists that are still the files it noted.
void removeListed(const std::string& record) {
  std::ifstream in(record);
  unsigned long long device = 0, inode = 0;
  std::string host;
  while (in >> device >> inode && in.get() == ' ' && std::getline(in, host)) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0 || st.st_dev != device || st.st_ino != inode) continue;
    if (S_ISDIR(st.st_mode))
      rmdir(host.c_str());
    else
      unlink(host.c_str());
  }
}

}  // namespace

void sweepEndedProcessesDeleteOnCloseFiles() {
  OwnRecord& r = own();
  {
    std::lock_guard lock(r.mutex);
    if (r.swept == getpid()) return;
    r.swept = getpid();
  }
  const std::string folder = recordFolder();
  if (!ownedByUser(folder, true)) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    unsigned long pid = 0;
    unsigned long long start = 0;
    if (std::sscanf(entry->d_name, "%lu-%llu", &pid, &start) != 2) continue;
    if (recordName(pid_t(pid), start) != entry->d_name) continue;
    if (processStart(pid_t(pid)) == start) continue;  // still running
    const std::string record = folder + "/" + entry->d_name;
    if (!ownedByUser(record, false)) continue;
    removeListed(record);
    unlink(record.c_str());
  }
  closedir(dir);
}

void recordDeleteOnClose(const std::string& host, dev_t device, ino_t inode) {
  OwnRecord& r = own();
  std::lock_guard lock(r.mutex);
  const pid_t pid = getpid();
  if (r.owner != pid) {
    // A child of a fork keeps its parent's descriptor: it starts its own.
    if (r.fd >= 0 && r.owner != 0) close(r.fd);
    r.fd = -1;
    r.owner = pid;
    const unsigned long long start = processStart(pid);
    if (start == 0) return;
    const std::string folder = recordFolder();
    mkdir(folder.c_str(), 0700);
    if (!ownedByUser(folder, true)) return;
    r.path = folder + "/" + recordName(pid, start);
    r.fd = open(r.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (r.fd < 0) return;
  const std::string line =
      std::to_string(static_cast<unsigned long long>(device)) + " " + std::to_string(static_cast<unsigned long long>(inode)) +
      " " + host + "\n";
  if (write(r.fd, line.data(), line.size()) < 0) return;  // nothing more to do: the file still goes on close
}

void dropDeleteOnCloseRecord() {
  OwnRecord& r = own();
  std::lock_guard lock(r.mutex);
  if (r.owner != getpid() || r.fd < 0) return;
  close(r.fd);
  r.fd = -1;
  unlink(r.path.c_str());
}

}  // namespace standin::win
