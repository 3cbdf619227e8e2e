// The test interface's file held open by a child process.
#include <sys/wait.h>
#include <unistd.h>

#include "standin/win/kernel32/files/testing_files.h"
#include "win/fileapi.h"

namespace standin::win::test {

FileHeldElsewhere::FileHeldElsewhere(const std::u16string& path, DWORD access, DWORD share) {
  int ready[2];
  if (pipe(ready) != 0) return;
  if (pipe(end_) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    char state = file == INVALID_HANDLE_VALUE ? 'n' : 'y';
    ssize_t ignored = write(ready[1], &state, 1);
    ignored = read(end_[0], &state, 1);
    (void)ignored;
    _exit(0);
  }
  char state = 0;
  opened_ = pid_ > 0 && read(ready[0], &state, 1) == 1 && state == 'y';
  close(ready[0]);
  close(ready[1]);
}

FileHeldElsewhere::~FileHeldElsewhere() { end(); }

// Also closes the pipe when no child was started (a failed fork).
void FileHeldElsewhere::end() {
  if (pid_ > 0) {
    char state = 'x';
    ssize_t ignored = write(end_[1], &state, 1);
    (void)ignored;
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  for (int& fd : end_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace standin::win::test
