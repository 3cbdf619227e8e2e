/*
 * Reads a host file's metadata into Windows form and stores the attribute bits that a Unix mode
 * cannot express. Both fileInfo overloads follow the same path: statx, then the extended
 * attribute, then storedWord to choose between the record and the memory store, then fill to
 * combine them. setFileAttributes starts from the same reading, so it writes only what differs.
 * The memory store is shared by the whole process and guarded by its own mutex.
 */
#include "standin/win/kernel32/files/fileinfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "standin/win/kernel32/files/filepath.h"
#include "win/fileapi.h"

namespace standin::win {
namespace {

constexpr const char* kAttributeName = "user.hf.attributes";
constexpr DWORD kKeptBits =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY;
constexpr mode_t kAllWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Attribute words of files on file systems without extended attributes.
struct MemoryStore {
  // The key is device and inode, so a word survives a rename and is shared by the hard links of a
  // file.
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, DWORD> words;
};
MemoryStore& memoryStore() {
  static MemoryStore store;
  return store;
}

bool unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// The stored word, or -1 when the file carries none.
long long parseWord(const char* text, ssize_t length) {
  // The attribute value has no terminating zero, so it is copied into a string before parsing.
  // Eight hexadecimal digits fit 32 bits, which leaves -1 free in the wider return type to mean
  // that there is no usable word.
  if (length <= 0 || length > 8) return -1;
  std::string s(text, static_cast<size_t>(length));
  char* end = nullptr;
  unsigned long value = std::strtoul(s.c_str(), &end, 16);
  return *end == 0 ? static_cast<long long>(value) : -1;
}

// The memory store is asked only when the file system lacks extended attributes. Other errors,
// such as a missing attribute or a value too long for the caller's buffer, count as no record, and
// the default word then applies.
long long storedWord(ssize_t length, const char* text, int error, dev_t dev, ino_t ino) {
  if (length >= 0) return parseWord(text, length);
  if (!unsupported(error)) return -1;
  auto& store = memoryStore();
  std::lock_guard lock(store.mutex);
  auto it = store.words.find({dev, ino});
  return it == store.words.end() ? -1 : static_cast<long long>(it->second);
}

DWORD defaultWord(bool directory) { return directory ? 0 : FILE_ATTRIBUTE_ARCHIVE; }
// The bits the record keeps: a file's read-only lives in its mode instead.
DWORD keptMask(bool directory) { return directory ? kKeptBits | FILE_ATTRIBUTE_READONLY : kKeptBits; }

// A negative word selects the default, so a writable file without a record reports archive. A
// stored word of 0 is different: it records that archive was cleared, and the same file then
// reports FILE_ATTRIBUTE_NORMAL.
void fill(const struct statx& sx, long long word, FileInfo& info) {
  info.directory = S_ISDIR(sx.stx_mode);
  DWORD kept = word < 0 ? defaultWord(info.directory) : static_cast<DWORD>(word);
  DWORD attributes = kept & keptMask(info.directory);
  if (info.directory) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!info.directory && (sx.stx_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  info.attributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  auto ts = [](const statx_timestamp& t) { return timespec{static_cast<time_t>(t.tv_sec), t.tv_nsec}; };
  info.lastWrite = toFileTime(ts(sx.stx_mtime));
  info.lastAccess = toFileTime(ts(sx.stx_atime));
  // The result mask tells whether the file system supplied a birth time; without that bit the
  // field must not be used.
  info.creation = (sx.stx_mask & STATX_BTIME) ? toFileTime(ts(sx.stx_btime)) : info.lastWrite;
  info.size = info.directory ? 0 : sx.stx_size;
  info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  info.inode = sx.stx_ino;
  info.links = sx.stx_nlink;
}

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

}  // namespace

int fileInfo(const std::string& host, FileInfo& info) {
  struct statx sx;
  if (statx(AT_FDCWD, host.c_str(), 0, kStatxMask, &sx) != 0) return errno;
  char text[16];
  ssize_t length = getxattr(host.c_str(), kAttributeName, text, sizeof text);
  // errno is meaningful only after a failed call, so it is read at once and only then.
  int error = length < 0 ? errno : 0;
  fill(sx, storedWord(length, text, error, makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino), info);
  return 0;
}

int fileInfo(int fd, FileInfo& info) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, kStatxMask, &sx) != 0) return errno;
  char text[16];
  ssize_t length = fgetxattr(fd, kAttributeName, text, sizeof text);
  int error = length < 0 ? errno : 0;
  fill(sx, storedWord(length, text, error, makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino), info);
  return 0;
}

// Writes the record first and the final mode last, because the record needs a writable file.
// Hiding a read-only file of mode 0444 while keeping it read-only goes to 0644, stores "00000002"
// and returns to 0444.
int setFileAttributes(const std::string& host, DWORD attributes) {
  FileInfo now;
  if (int error = fileInfo(host, now)) return error;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return errno;
  bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  DWORD word = attributes & keptMask(now.directory);
  DWORD nowWord = now.attributes & keptMask(now.directory);
  mode_t mode = st.st_mode & 07777;
  // Computed from the mode before it is loosened below, so making the file writable for the moment
  // does not leak into the result. A folder keeps its mode, as its read-only bit lives in the
  // record.
  mode_t wanted = now.directory ? mode : (readOnly ? mode & ~kAllWrite : mode | S_IWUSR);

  if (word != nowWord) {
    // Writing the record needs write permission, so a read-only file is made
    // writable for the moment.
    if (!now.directory && (mode & S_IWUSR) == 0) {
      if (chmod(host.c_str(), mode | S_IWUSR) != 0) return errno;
      // Kept in step with the disk, so that the comparison at the end notices that write
      // permission has to be taken away again.
      mode |= S_IWUSR;
    }
    char text[16];
    int length = std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(word));
    if (setxattr(host.c_str(), kAttributeName, text, static_cast<size_t>(length), 0) != 0) {
      int error = errno;
      if (!unsupported(error)) {
        // A failed record must not leave the file writable, so the earlier mode is put back before
        // the error is returned.
        if (mode != (st.st_mode & 07777)) chmod(host.c_str(), st.st_mode & 07777);
        return error;
      }
      auto& store = memoryStore();
      std::lock_guard lock(store.mutex);
      store.words[{st.st_dev, st.st_ino}] = word;
    }
  }
  if (wanted != mode && chmod(host.c_str(), wanted) != 0) return errno;
  return 0;
}

}  // namespace standin::win
