// Windows semaphores over POSIX semaphores. A named one is a POSIX named
// semaphore ("/hfsem." and the name, with "/" and "%" escaped); its maximum
// count lives beside it in a small shared-memory object, so that every
// process that opens the name enforces it. The process that created a name
// removes it when it closes its handle or exits; processes that still hold
// the semaphore keep it.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "standin/common/text.h"
#include "standin/win/kernel32/processes/waitable.h"
#include "win/errors.h"
#include "win/synchapi.h"

namespace standin::win {
namespace {

// Counted in UTF-16 units of the Windows name, before conversion to UTF-8 and escaping.
constexpr size_t kMaxNameLength = 240;

// `kind` keeps the two objects of one name apart: "a/b" becomes "/hfsem.a%2Fb" for the semaphore
// and "/hfsemmax.a%2Fb" for its maximum. POSIX names should have no slash after the first. "%" is
// escaped as well so that different names stay different: "a%2Fb" turns into "a%252Fb".
std::string posixName(const char* kind, std::u16string_view name) {
  std::string escaped;
  for (char c : standin::toUtf8(name)) {
    if (c == '/') {
      escaped += "%2F";
    } else if (c == '%') {
      escaped += "%25";
    } else {
      escaped += c;
    }
  }
  return std::string("/hfsem") + kind + escaped;
}

// O_TRUNC drops whatever an earlier owner of the name left behind. A short write counts as
// failure.
bool writeMaximum(const std::string& name, LONG maximum) {
  int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  bool done = write(fd, &maximum, sizeof maximum) == ssize_t(sizeof maximum);
  close(fd);
  return done;
}

// If the object cannot be opened or holds too few bytes, the answer is INT32_MAX, which in effect
// means no limit of its own.
LONG readMaximum(const std::string& name) {
  LONG maximum = INT32_MAX;
  int fd = shm_open(name.c_str(), O_RDONLY, 0);
  if (fd < 0) return maximum;
  if (read(fd, &maximum, sizeof maximum) != ssize_t(sizeof maximum)) maximum = INT32_MAX;
  close(fd);
  return maximum;
}

// Removes only the names. Processes that have the semaphore open go on using it, while a later
// open by name no longer finds it.
void unlinkName(std::u16string_view name) {
  sem_unlink(posixName(".", name).c_str());
  shm_unlink(posixName("max.", name).c_str());
}

// Names this process created and has not removed yet; removed at exit.
class CreatedNames {
 public:
  void removeAll() {
    std::lock_guard lock(mutex_);
    for (const auto& name : names_) unlinkName(name);
    names_.clear();
  }
  void add(const std::u16string& name) {
    std::lock_guard lock(mutex_);
    names_.insert(name);
  }
  void remove(const std::u16string& name) {
    std::lock_guard lock(mutex_);
    // Unlinks only if the name is still listed, so a handle closed after removeAll does not unlink
    // it a second time.
    if (names_.erase(name)) unlinkName(name);
  }

 private:
  std::mutex mutex_;
  std::set<std::u16string> names_;
};

// Lives as long as the process, so that handles closed late still find it.
CreatedNames& createdNames() {
  static CreatedNames* names = [] {
    auto* created = new CreatedNames;
    // Registered once, during the first call. The handler runs at exit, when the pointer is
    // already set, so its own call to createdNames() just returns it.
    std::atexit([] { createdNames().removeAll(); });
    return created;
  }();
  return *names;
}

// Either an unnamed semaphore stored in local_ or a named one from sem_open; semaphore_ points at
// whichever is in use. The pointer may lead into the object itself, so an instance must not be
// copied or moved.
class Semaphore : public Waitable {
 public:
  Semaphore(sem_t* named, std::u16string name, LONG maximum, DWORD access, bool creator)
      : semaphore_(named), name_(std::move(name)), maximum_(maximum), access_(access), creator_(creator) {
    if (creator_) createdNames().add(name_);
  }
  // The 0 passed to sem_init keeps the semaphore private to this process.
  Semaphore(LONG initial, LONG maximum) : semaphore_(&local_), maximum_(maximum), access_(SEMAPHORE_ALL_ACCESS) {
    sem_init(&local_, 0, unsigned(initial));
  }
  ~Semaphore() override {
    // The two kinds end differently: sem_destroy is only for semaphores made by sem_init,
    // sem_close only for those from sem_open.
    if (semaphore_ == &local_) {
      sem_destroy(&local_);
      return;
    }
    sem_close(semaphore_);
    if (creator_) createdNames().remove(name_);
  }

  // Adds `count` to the semaphore, or fails before the first post. This is a separate overload
  // from KernelObject::release(), which closeHandle calls through the base class.
  bool release(LONG count, LONG* previous) {
    if (!(access_ & SEMAPHORE_MODIFY_STATE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    if (count <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    int value = 0;
    sem_getvalue(semaphore_, &value);
    // POSIX lets sem_getvalue report waiting threads as a negative number; for Windows the count
    // is then 0.
    if (value < 0) value = 0;
    // Subtracting on the right avoids the overflow that value + count could cause. With maximum 3
    // and value 1, a count of 3 is refused (1 > 0) and a count of 2 is accepted (1 > 1 is false).
    if (LONG(value) > maximum_ - count) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return false;
    }
    for (LONG i = 0; i < count; ++i) sem_post(semaphore_);
    if (previous) *previous = value;
    return true;
  }

  // Handles from CreateSemaphoreW carry full access; one from OpenSemaphoreW can wait only if
  // SYNCHRONIZE was asked for.
  bool canWait() const override { return (access_ & SYNCHRONIZE) != 0; }

  DWORD wait(DWORD milliseconds) override {
    int result;
    if (milliseconds == 0) {
      result = sem_trywait(semaphore_);
    } else if (milliseconds == INFINITE) {
      // A signal can interrupt the wait with EINTR, which is not a result for the caller, so the
      // wait starts again.
      while ((result = sem_wait(semaphore_)) != 0 && errno == EINTR) {
      }
    } else {
      timespec deadline;
      // sem_timedwait takes an absolute CLOCK_REALTIME time, so a retry after a signal keeps the
      // same deadline instead of starting the timeout afresh.
      clock_gettime(CLOCK_REALTIME, &deadline);
      deadline.tv_sec += milliseconds / 1000;
      deadline.tv_nsec += long(milliseconds % 1000) * 1000000;
      // tv_nsec must stay below one second. Both parts are below that, so one carry is enough:
      // 2500 ms from .7 s gives 2 s and 1200000000 ns, which becomes 3 s and 200000000 ns.
      if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
      }
      while ((result = sem_timedwait(semaphore_, &deadline)) != 0 && errno == EINTR) {
      }
    }
    if (result == 0) return WAIT_OBJECT_0;
    // EAGAIN comes from sem_trywait, ETIMEDOUT from sem_timedwait; both mean that the count stayed
    // at 0.
    if (errno == EAGAIN || errno == ETIMEDOUT) return WAIT_TIMEOUT;
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }

 private:
  sem_t local_{};
  sem_t* semaphore_;
  std::u16string name_;
  LONG maximum_;
  DWORD access_;
  bool creator_ = false;
};

// The name must not be null, as its length is measured here; callers deal with null and empty
// names first.
bool validName(LPCWSTR name) {
  if (std::u16string_view(name).size() > kMaxNameLength) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace standin::win

using standin::win::Semaphore;

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (lpName == nullptr || lpName[0] == 0) {
    SetLastError(ERROR_SUCCESS);
    return standin::win::registerHandle(std::make_shared<Semaphore>(lInitialCount, lMaximumCount));
  }
  if (!standin::win::validName(lpName)) return nullptr;
  std::u16string_view name(lpName);
  std::string semName = standin::win::posixName(".", name);
  std::string maxName = standin::win::posixName("max.", name);
  // O_EXCL makes creation atomic: of several processes racing for a name just one succeeds, and
  // that one becomes the creator who later removes it.
  sem_t* semaphore = sem_open(semName.c_str(), O_CREAT | O_EXCL, 0600, unsigned(lInitialCount));
  if (semaphore != SEM_FAILED) {
    if (!standin::win::writeMaximum(maxName, lMaximumCount)) {
      // Without its maximum the semaphore is withdrawn again, name included, so that no half-made
      // one is left to be opened.
      sem_close(semaphore);
      sem_unlink(semName.c_str());
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return standin::win::registerHandle(
        std::make_shared<Semaphore>(semaphore, std::u16string(name), lMaximumCount, SEMAPHORE_ALL_ACCESS, true));
  }
  // The name exists, so it is opened as it stands: the caller's initial count is ignored and the
  // maximum is the stored one. The handle is valid, and only ERROR_ALREADY_EXISTS tells the caller
  // that it is not new.
  if (errno != EEXIST || (semaphore = sem_open(semName.c_str(), 0)) == SEM_FAILED) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE handle = standin::win::registerHandle(std::make_shared<Semaphore>(
      semaphore, std::u16string(name), standin::win::readMaximum(maxName), SEMAPHORE_ALL_ACCESS, false));
  SetLastError(ERROR_ALREADY_EXISTS);
  return handle;
}

HANDLE OpenSemaphoreW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
  if (lpName == nullptr || lpName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!standin::win::validName(lpName)) return nullptr;
  std::u16string_view name(lpName);
  sem_t* semaphore = sem_open(standin::win::posixName(".", name).c_str(), 0);
  if (semaphore == SEM_FAILED) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  LONG maximum = standin::win::readMaximum(standin::win::posixName("max.", name));
  // The last argument marks this handle as not the creator's, so closing it leaves the name in
  // place.
  return standin::win::registerHandle(
      std::make_shared<Semaphore>(semaphore, std::u16string(name), maximum, dwDesiredAccess, false));
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount) {
  auto semaphore = standin::win::lookupHandleAs<Semaphore>(hSemaphore);
  if (!semaphore) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return semaphore->release(lReleaseCount, lpPreviousCount) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  // The shared pointer keeps the object alive for the whole wait, even if another thread closes
  // the handle meanwhile. A handle of a kind that cannot be waited on gives null here, just like
  // an unknown one.
  auto object = standin::win::lookupHandleAs<standin::win::Waitable>(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (!object->canWait()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return WAIT_FAILED;
  }
  return object->wait(dwMilliseconds);
}
