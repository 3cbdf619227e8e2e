// The C runtime's streams and path calls over Windows paths. Streams are
// glibc FILE objects made with fopencookie over the same open files that
// handles use, so share modes and the test faults apply to them as well.
#include "win/crtfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "standin/win/kernel32/files/fileobject.h"
#include "standin/win/kernel32/files/filepath.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using standin::win::errnoFromError;
using standin::win::FileObject;

// The -1 lets a caller set errno and report failure in one return statement.
int failErrno(int value) {
  errno = value;
  return -1;
}

// Call it straight after the Win32 call that failed: another call in between could replace the
// last error.
int failLastError() { return failErrno(errnoFromError(GetLastError())); }

// Stream callbacks.
struct Stream {
  // The stream's share of the open file; streamClose gives it up together with the cookie.
  std::shared_ptr<FileObject> file;
};

// A result of 0 means end of file to stdio, and a count below size is a normal short read.
ssize_t streamRead(void* cookie, char* buffer, size_t size) {
  DWORD done = 0, error = 0;
  // size_t can exceed a DWORD. A plain cast would turn a 4 GiB request into 0, which reads as end
  // of file; the 1 GiB cap gives a short read instead.
  DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
  if (!static_cast<Stream*>(cookie)->file->read(buffer, chunk, done, nullptr, error))
    return failErrno(errnoFromError(error));
  return done;
}

ssize_t streamWrite(void* cookie, const char* buffer, size_t size) {
  DWORD done = 0, error = 0;
  DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
  if (!static_cast<Stream*>(cookie)->file->write(buffer, chunk, done, nullptr, error)) {
    errno = errnoFromError(error);
    return done > 0 ? static_cast<ssize_t>(done) : -1;
  }
  return done;
}

// By the fopencookie contract, offset brings in a displacement and takes back the new absolute
// position, so it is written only after the seek has worked.
int streamSeek(void* cookie, off64_t* offset, int whence) {
  DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
  int64_t position = 0;
  DWORD error = 0;
  if (!static_cast<Stream*>(cookie)->file->seek(*offset, method, position, error)) return failErrno(EINVAL);
  *offset = position;
  return 0;
}

// fclose reports a close that failed.
int streamClose(void* cookie) {
  auto* stream = static_cast<Stream*>(cookie);
  // release is called here because it returns the error of closing, and only when no one else
  // holds the file. The count must be read before the delete drops this reference.
  DWORD error = stream->file.use_count() == 1 ? stream->file->release() : 0;
  delete stream;
  return error != 0 ? failErrno(errnoFromError(error)) : 0;
}

// Opens a stream as the Windows C runtime does; `secure` gives the share mode
// of fopen_s.
errno_t openStream(const WCHAR* filename, const WCHAR* mode, bool secure, FILE*& stream) {
  // Cleared before any check, so a failed open leaves the caller with null and not an old pointer.
  stream = nullptr;
  if (filename == nullptr || mode == nullptr || filename[0] == 0) return EINVAL;
  struct Kind {
    WCHAR letter;
    DWORD access;
    DWORD disposition;
  };
  // The first mode letter fixes what happens to the file: "r" needs it to exist, "w" empties or
  // creates it, "a" keeps or creates it.
  static const Kind kKinds[] = {
      {u'r', GENERIC_READ, OPEN_EXISTING}, {u'w', GENERIC_WRITE, CREATE_ALWAYS}, {u'a', GENERIC_WRITE, OPEN_ALWAYS}};
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (k.letter == mode[0]) kind = &k;
  }
  if (kind == nullptr) return EINVAL;
  bool plus = false, textOrBinary = false;  // "t" and "b" both transfer bytes unchanged
  // "+" may appear once, and "b" and "t" share one place, in either order. So "r+b" and "rb+"
  // pass, while "r++", "wbt" and "rw" give EINVAL before any file is touched.
  for (const WCHAR* m = mode + 1; *m != 0; ++m) {
    if (*m == u'+' && !plus) {
      plus = true;
    } else if ((*m == u'b' || *m == u't') && !textOrBinary) {
      textOrBinary = true;
    } else {
      return EINVAL;
    }
  }
  // "+" widens the access but leaves the disposition: "r+" still fails on a missing file and "w+"
  // still empties an old one.
  DWORD access = plus ? GENERIC_READ | GENERIC_WRITE : kind->access;
  // A secure "r" shares reading; a secure "w", "a" or "r+" shares nothing. FILE_SHARE_DELETE is
  // given in neither form, so the file cannot be deleted while the stream is open.
  DWORD share = secure ? (access == GENERIC_READ ? FILE_SHARE_READ : 0) : FILE_SHARE_READ | FILE_SHARE_WRITE;
  DWORD error = 0;
  auto file = standin::win::openFile(filename, access, share, kind->disposition, FILE_ATTRIBUTE_NORMAL, error);
  if (!file) return errnoFromError(error);
  // OPEN_ALWAYS keeps the old content, so writes must be sent to the end: "new" written to "old"
  // has to give "oldnew".
  if (kind->letter == u'a') file->appendAlways();
  // This mode tells glibc just the directions it may use. The file is already open, so "w"
  // truncates nothing here and also serves "a"; "w+" and "a+" both become "r+".
  const char* hostMode = access == GENERIC_READ ? "r" : access == GENERIC_WRITE ? "w" : "r+";
  auto* cookie = new Stream{std::move(file)};
  stream = fopencookie(cookie, hostMode, cookie_io_functions_t{streamRead, streamWrite, streamSeek, streamClose});
  // Without a stream there is no later call to streamClose, so the cookie, and the file with it,
  // is freed here.
  if (stream == nullptr) {
    delete cookie;
    return ENOMEM;
  }
  return 0;
}

// Callers check for null first and use c_str() within the same expression, as the temporary string
// dies at its end.
std::u16string wide(const char* text) { return standin::win::fromAnsi(text); }

}  // namespace

errno_t _wfopen_s(FILE** pFile, const WCHAR* filename, const WCHAR* mode) {
  // Checked first because openStream takes *pFile by reference. On success errno is left alone.
  if (pFile == nullptr) return errno = EINVAL;
  errno_t error = openStream(filename, mode, true, *pFile);
  if (error != 0) errno = error;
  return error;
}

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
  FILE* stream = nullptr;
  if (errno_t error = openStream(filename, mode, false, stream)) errno = error;
  return stream;
}

errno_t fopen_s(FILE** pFile, const char* filename, const char* mode) {
  if (pFile == nullptr || filename == nullptr || mode == nullptr) {
    // _wfopen_s is not reached on this path, so the result is cleared here.
    if (pFile != nullptr) *pFile = nullptr;
    return errno = EINVAL;
  }
  return _wfopen_s(pFile, wide(filename).c_str(), wide(mode).c_str());
}

int _wremove(const WCHAR* path) {
  if (path == nullptr) return failErrno(EINVAL);
  return DeleteFileW(path) ? 0 : failLastError();
}

int _wrename(const WCHAR* oldName, const WCHAR* newName) {
  if (oldName == nullptr || newName == nullptr) return failErrno(EINVAL);
  // A move to another volume may copy. MOVEFILE_REPLACE_EXISTING is left out, so an existing
  // target makes the call fail.
  return MoveFileExW(oldName, newName, MOVEFILE_COPY_ALLOWED) ? 0 : failLastError();
}

int _wchmod(const WCHAR* path, int mode) {
  if (path == nullptr) return failErrno(EINVAL);
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return failLastError();
  // The directory bit cannot be set by this call, and FILE_ATTRIBUTE_NORMAL is valid only on its
  // own, so both go before the read-only bit is changed.
  attributes &= ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL);
  attributes = (mode & _S_IWRITE) ? attributes & ~FILE_ATTRIBUTE_READONLY : attributes | FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesW(path, attributes) ? 0 : failLastError();
}

int _chmod(const char* path, int mode) {
  if (path == nullptr) return failErrno(EINVAL);
  return _wchmod(wide(path).c_str(), mode);
}

int _waccess(const WCHAR* path, int mode) {
  // Modes are made of 2 (write) and 4 (read), with 0 for existence; any other bit, such as 1, is
  // refused.
  if (path == nullptr || (mode & ~6) != 0) return failErrno(EINVAL);
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return failLastError();
  bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // On a folder the read-only attribute does not prevent writing inside it, so folders pass.
  if (!folder && (attributes & FILE_ATTRIBUTE_READONLY) && (mode & 2)) return failErrno(EACCES);
  return 0;
}

int _access(const char* path, int mode) {
  if (path == nullptr) return failErrno(EINVAL);
  return _waccess(wide(path).c_str(), mode);
}

// An empty or null relative path gives the current directory. A null buffer
// gets at least MAX_PATH characters.
WCHAR* _wfullpath(WCHAR* absPath, const WCHAR* relPath, size_t maxLength) {
  if (relPath == nullptr || relPath[0] == 0)
    return _wgetcwd(absPath, maxLength > INT_MAX ? INT_MAX : static_cast<int>(maxLength));
  // With no buffer the call returns the size needed including the terminator, which both branches
  // below rely on.
  DWORD needed = GetFullPathNameW(relPath, 0, nullptr, nullptr);
  if (needed == 0) {
    failLastError();
    return nullptr;
  }
  if (absPath == nullptr) {
    size_t size = needed < MAX_PATH ? MAX_PATH : needed;
    auto* buffer = static_cast<WCHAR*>(std::malloc(size * sizeof(WCHAR)));
    if (buffer == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
    GetFullPathNameW(relPath, static_cast<DWORD>(size), buffer, nullptr);
    return buffer;
  }
  if (needed > maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  GetFullPathNameW(relPath, static_cast<DWORD>(maxLength), absPath, nullptr);
  return absPath;
}

int _getdrive() {
  const std::u16string current = standin::win::currentDirectory();
  // Drive A is 1 and T is 20; a current directory without a drive letter, such as a network path,
  // gives 0.
  if (current.size() >= 2 && current[1] == u':') {
    const char16_t letter = current[0];
    if (letter >= u'A' && letter <= u'Z') return letter - u'A' + 1;
    if (letter >= u'a' && letter <= u'z') return letter - u'a' + 1;
  }
  return 0;
}

// A null buffer gets at least maxLength characters.
WCHAR* _wgetcwd(WCHAR* buffer, int maxLength) {
  std::u16string current = standin::win::currentDirectory();
  // A zero length is an error only with a caller's buffer; with a null one it asks for just the
  // space needed. Refusing negative lengths here keeps the casts to size_t below from giving huge
  // values.
  if (maxLength < 0 || (buffer != nullptr && maxLength == 0)) {
    errno = EINVAL;
    return nullptr;
  }
  size_t needed = current.size() + 1;
  if (buffer == nullptr) {
    size_t size = needed > static_cast<size_t>(maxLength) ? needed : static_cast<size_t>(maxLength);
    buffer = static_cast<WCHAR*>(std::malloc(size * sizeof(WCHAR)));
    if (buffer == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (needed > static_cast<size_t>(maxLength)) {
    errno = ERANGE;
    return nullptr;
  }
  // copy writes no terminator, so the next line adds it in the one extra place counted in needed.
  current.copy(buffer, current.size());
  buffer[current.size()] = 0;
  return buffer;
}

namespace crt {

FILE* fopen(const char* filename, const char* mode) {
  if (filename == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return _wfopen(wide(filename).c_str(), wide(mode).c_str());
}

int rename(const char* oldName, const char* newName) {
  if (oldName == nullptr || newName == nullptr) return failErrno(EINVAL);
  return _wrename(wide(oldName).c_str(), wide(newName).c_str());
}

int remove(const char* path) {
  if (path == nullptr) return failErrno(EINVAL);
  return _wremove(wide(path).c_str());
}

}  // namespace crt
