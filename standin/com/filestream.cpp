// Streams on files (SHCreateStreamOnFileEx, SHCreateStreamOnFileW), opened
// through CreateFileW so that Windows paths and share modes apply.
#include <cstring>
#include <new>
#include <string>

#include "com/streams.h"
#include "com/taskmem.h"
#include "standin/com/streambase.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

#define STGM_ACCESS_MASK 0x00000003L
#define STGM_SHARE_MASK 0x00000070L
#define STGM_CREATE_MASK 0x00001000L

// Must run before another call changes the thread's last error. An error of 0 would convert to
// S_OK and make the failure look like success, hence E_FAIL.
HRESULT lastError() {
  DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Owns the file handle and closes it when destroyed. The stream position is the handle's own file
// pointer, so Read, Write and Seek share it without a copy kept here. The mode and path are kept
// for the access checks and for Stat.
class FileStream final : public standin::com::StreamBase {
 public:
  FileStream(HANDLE file, DWORD mode, std::u16string path) : file_(file), mode_(mode), path_(std::move(path)) {}
  ~FileStream() override { CloseHandle(file_); }

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (!pv) return STG_E_INVALIDPOINTER;
    DWORD read = 0;
    if (!ReadFile(file_, pv, cb, &read, nullptr)) return lastError();
    if (pcbRead) *pcbRead = read;
    // A read cut short by the end of the file is no error: asking for 10 bytes with 4 left gives
    // S_FALSE and a count of 4.
    return read == cb ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (!pv) return STG_E_INVALIDPOINTER;
    if (!writable()) return STG_E_ACCESSDENIED;
    DWORD written = 0;
    if (!WriteFile(file_, pv, cb, &written, nullptr)) return lastError();
    if (pcbWritten) *pcbWritten = written;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
    // The stream origins (set, current, end) have the same values 0 to 2 as the file origins, so a
    // checked origin passes on unchanged.
    if (dwOrigin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(file_, dlibMove, &position, dwOrigin)) return lastError();
    if (plibNewPosition) plibNewPosition->QuadPart = static_cast<ULONGLONG>(position.QuadPart);
    return S_OK;
  }

  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer is moved to the new
  // size and then put back; a stream's position must not change with its size.
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) override {
    if (!writable()) return STG_E_ACCESSDENIED;
    LARGE_INTEGER zero{}, current, size;
    if (!SetFilePointerEx(file_, zero, &current, FILE_CURRENT)) return lastError();
    size.QuadPart = static_cast<LONGLONG>(libNewSize.QuadPart);
    HRESULT hr = S_OK;
    if (!SetFilePointerEx(file_, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file_)) hr = lastError();
    // Runs after a failure too. The error is already in hr, so this call cannot overwrite it.
    SetFilePointerEx(file_, current, nullptr, FILE_BEGIN);
    return hr;
  }

  // Writes what the stream holds through to the file; a read-only stream
  // has nothing to commit.
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override {
    if (writable() && !FlushFileBuffers(file_)) return lastError();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
    if (!pstatstg) return STG_E_INVALIDPOINTER;
    HRESULT hr = standin::com::checkStatFlag(grfStatFlag);
    if (FAILED(hr)) return hr;
    // Fields not set below read as zero, and the name stays null unless it is asked for.
    std::memset(pstatstg, 0, sizeof(STATSTG));
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size)) return lastError();
    GetFileTime(file_, &pstatstg->ctime, &pstatstg->atime, &pstatstg->mtime);
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
    pstatstg->grfMode = mode_;
    // The name is a copy in task memory that the caller frees with CoTaskMemFree. The size
    // includes the terminator: 4 characters take (4 + 1) * 2 = 10 bytes.
    if (grfStatFlag == STATFLAG_DEFAULT) {
      size_t bytes = (path_.size() + 1) * sizeof(WCHAR);
      pstatstg->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
      if (!pstatstg->pwcsName) return E_OUTOFMEMORY;
      std::memcpy(pstatstg->pwcsName, path_.c_str(), bytes);
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // STGM_READ is 0, so it cannot be tested as a bit; the masked access is compared as a whole.
  bool writable() const { return (mode_ & STGM_ACCESS_MASK) != STGM_READ; }

  HANDLE file_;
  DWORD mode_;
  std::u16string path_;
};

}  // namespace

// Translates the storage mode into CreateFileW arguments, then hands the open handle to a
// FileStream. Templates and transacted mode are refused, and *ppstm stays null on each failure
// after the argument check.
HRESULT SHCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate, IStream* pstmTemplate,
                               IStream** ppstm) {
  if (!pszFile || !ppstm || pstmTemplate) return E_INVALIDARG;
  *ppstm = nullptr;
  if (grfMode & STGM_TRANSACTED) return E_INVALIDARG;
  DWORD access, share, disposition;
  switch (grfMode & STGM_ACCESS_MASK) {
    case STGM_READ:
      access = GENERIC_READ;
      break;
    // A write-only stream is opened for reading as well, so Read is not refused on it.
    case STGM_WRITE:
    case STGM_READWRITE:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      return E_INVALIDARG;
  }
  // The mode says what others are denied, the share argument what they are allowed, so each case
  // names the opposite right: denying read leaves write. No share bits at all count as denying
  // nothing.
  switch (grfMode & STGM_SHARE_MASK) {
    case 0:
    case STGM_SHARE_DENY_NONE:
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    case STGM_SHARE_DENY_READ:
      share = FILE_SHARE_WRITE;
      break;
    case STGM_SHARE_DENY_WRITE:
      share = FILE_SHARE_READ;
      break;
    case STGM_SHARE_EXCLUSIVE:
      share = 0;
      break;
    default:
      return E_INVALIDARG;
  }
  // STGM_CREATE wins over fCreate and empties an existing file. Without it, fCreate demands that
  // the file not exist yet, and otherwise the file must exist.
  if (grfMode & STGM_CREATE_MASK)
    disposition = CREATE_ALWAYS;
  else
    disposition = fCreate ? CREATE_NEW : OPEN_EXISTING;
  HANDLE file = CreateFileW(pszFile, access, share, nullptr, disposition,
                            dwAttributes ? dwAttributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastError();
  *ppstm = new (std::nothrow) FileStream(file, grfMode, pszFile);
  // No stream exists to close the handle in its destructor, so it is closed here.
  if (!*ppstm) {
    CloseHandle(file);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// The simpler form refuses more flags and passes FALSE for fCreate, so the file must exist unless
// STGM_CREATE is given.
HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm) {
  if (!pszFile || !ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  if (grfMode & (STGM_CONVERT | STGM_DELETEONRELEASE | STGM_TRANSACTED)) return E_INVALIDARG;
  return SHCreateStreamOnFileEx(pszFile, grfMode, 0, FALSE, nullptr, ppstm);
}
