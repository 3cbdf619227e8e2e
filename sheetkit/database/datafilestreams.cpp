/*
 * Opens streams on data files and replaces a data file without writing into it. A writer first
 * takes an exclusive guard with openWriteStream; replaceGuardedFile then fills a temporary file in
 * the same folder, lets the guard go and moves the temporary file over the data file. The move and
 * the openings in openFileStream and openWriteStream are repeated through tryWithWaits, since
 * another process may hold the file for a moment. saveObjectToStream can supply the content,
 * running an object's Save through a filer set up on the stream.
 */
#include "sheetkit/database/datafilestreams.h"

#include "com/objbase.h"
#include "com/streams.h"
#include "sheetkit/persistence/persistimpl.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "sheetkit/strings/procaddress.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/system.h"

namespace ovsm {
namespace {

using StreamOnFileEx = HRESULT (*)(LPCWSTR, DWORD, DWORD, BOOL, IStream*, IStream**);

// The extended function, bound once per process from the shell library of
// the system folder (never found through a search).
StreamOnFileEx streamOnFileEx() {
  // Declared before the getter, so the path is built first and outlives the getter made from it.
  static const OmString library = systemLibraryPath(u"Shlwapi.dll");
  static const ProcAddressGetter getter(library.isEmpty() ? nullptr : library.c_str(), u"SHCreateStreamOnFileEx");
  return reinterpret_cast<StreamOnFileEx>(getter.address());
}

using MemoryStreamCreator = IStream* (*)(const BYTE*, UINT);

// The shell library's memory-stream function, by full path as above. The
// library stays loaded for the process, as the function is kept.
MemoryStreamCreator memoryStreamCreator() {
  static const MemoryStreamCreator creator = []() -> MemoryStreamCreator {
    const OmString library = systemLibraryPath(u"Shlwapi.dll");
    HMODULE module = library.isEmpty() ? nullptr : LoadLibraryW(library.c_str());
    if (!module) return nullptr;
    return reinterpret_cast<MemoryStreamCreator>(GetProcAddress(module, MAKEINTRESOURCEA(12)));
  }();
  return creator;
}

bool fileExists(const WCHAR* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// STGM_CREATE is added only when no such file exists, because it would empty an existing one. An
// empty path or a folder counts as missing.
DWORD readMode(const WCHAR* path) {
  return (path[0] && fileExists(path)) ? STGM_READ | STGM_SHARE_DENY_WRITE
                                       : STGM_READ | STGM_SHARE_DENY_WRITE | STGM_CREATE;
}

// Sleeps between tries but not after the last: 42 tries with a wait of 100 ms sleep at most 41
// times, 4.1 seconds. With tries at 0 nothing is attempted and the answer is false.
template <class Try>
bool tryWithWaits(int tries, DWORD wait, Try attempt) {
  for (int i = 0; i < tries; ++i) {
    if (attempt()) return true;
    if (i + 1 < tries) Sleep(wait);
  }
  return false;
}

}  // namespace

HRESULT createStreamOnFile(const WCHAR* path, DWORD mode, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (canUseStreamOnFileEx()) {
    StreamOnFileEx function = streamOnFileEx();
    if (!function) return E_FAIL;
    return function(path, mode, 0, (mode & STGM_CREATE) ? TRUE : FALSE, nullptr, stream);
  }
  return SHCreateStreamOnFileW(path, mode, stream);
}

HRESULT openReadStream(IStream** stream, const WCHAR* path) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  WCHAR copy[kPathBufferSize];
  makePath(copy, path, nullptr, nullptr);
  return createStreamOnFile(copy, readMode(copy), stream);
}

HRESULT openFileStream(IStream** stream, const WCHAR* path) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  WCHAR copy[kPathBufferSize];
  makePath(copy, path, nullptr, nullptr);
  const DWORD mode = readMode(copy);
  bool opened = tryWithWaits(kReadStreamTries, kReadStreamWait,
                             [&] { return SUCCEEDED(createStreamOnFile(copy, mode, stream)) && *stream; });
  return opened ? S_OK : E_FAIL;
}

HRESULT openWriteStream(const WCHAR* path, int tries, IStream** stream, bool* created) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (created) *created = false;
  bool opened = tryWithWaits(tries, kWriteStreamWait, [&] {
    // Looked up again on each try, since the file can appear or vanish during a wait and the mode
    // has to fit what is there now.
    const bool existed = fileExists(path);
    const DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | (existed ? 0 : STGM_CREATE);
    if (FAILED(createStreamOnFile(path, mode, stream)) || !*stream) return false;
    if (created) *created = !existed;
    return true;
  });
  return opened ? S_OK : E_FAIL;
}

HRESULT createDstFiler(IOvSmFiler** filer) {
  if (!filer) return E_POINTER;
  *filer = nullptr;
  CComPtr<IUnknown> object;
  HRESULT hr =
      CoCreateInstance(CLSID_OvSmDSTFiler, nullptr, kCreateContext, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;
  if (!object) return E_POINTER;
  hr = OleRun(object);
  if (FAILED(hr)) return hr;
  return object->QueryInterface(IID_PPV_ARGS(filer));
}

HRESULT replaceFileWith(const WCHAR* dataFile, int tries, const std::function<HRESULT(IStream*)>& write,
                        const std::function<void()>& beforeReplace) {
  const OmString folder = pathFolder(dataFile);
  WCHAR newFile[kPathBufferSize] = {};
  // GetTempFileNameW with 0 as its number also creates the file, so the stream below opens it
  // without STGM_CREATE. beforeReplace runs on this early exit too, so the caller's guard is let
  // go here as well.
  if (folder.isEmpty() || GetTempFileNameW(folder.c_str(), u"dst", 0, newFile) == 0) {
    beforeReplace();
    return E_FAIL;
  }
  HRESULT hr = S_OK;
  {
    // Held in its own block so that the new file is closed before it is moved or deleted; an
    // exclusive stream still open on it would block both.
    CComPtr<IStream> stream;
    hr = createStreamOnFile(newFile, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &stream);
    if (SUCCEEDED(hr) && !stream) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = write(stream);
    if (SUCCEEDED(hr)) hr = stream->Commit(0);
  }
  // Runs after a failed write too. It has to come before the move, which cannot replace a file
  // that a guard still holds exclusively.
  beforeReplace();
  if (SUCCEEDED(hr)) {
    // Read before the move, because afterwards this path names the new file with the attributes of
    // a temporary one.
    const DWORD attributes = GetFileAttributesW(dataFile);
    bool moved = tryWithWaits(tries, kWriteStreamWait, [&] {
      return MoveFileExW(newFile, dataFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    });
    if (moved) {
      if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(dataFile, attributes);
      return S_OK;
    }
    hr = E_FAIL;
  }
  // Reached only on failure, either of the write or of the last try to move.
  DeleteFileW(newFile);
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT replaceGuardedFile(const WCHAR* path, int tries, CComPtr<IStream>& guard, bool created,
                           const std::function<HRESULT(IStream*)>& write) {
  // The guard stays held while the content is written, so others are kept out until the new file
  // is complete.
  HRESULT hr = replaceFileWith(path, tries, write, [&] { guard.Release(); });
  guard.Release();
  // A file this writer made is not left behind empty.
  if (FAILED(hr) && created) DeleteFileW(path);
  return hr;
}

HRESULT saveObjectToStream(IOvSmDatabase* database, IOvSmPersist* object, IStream* stream) {
  if (!database || !object || !stream) return E_POINTER;
  return guarded([&] {
    CComPtr<IOvSmFiler> filer;
    check(createDstFiler(&filer));
    checkPointer(filer.p);
    check(filer->Init(stream, database, VARIANT_TRUE));
    check(filer->WriteObject(object));
    HRESULT hr = object->Save(filer);
    // Called even when Save failed, so that the element begun by WriteObject is ended. Save's
    // result is checked first and so is the one reported when both fail.
    HRESULT ended = filer->EndWriteObject(VARIANT_TRUE);
    check(hr);
    check(ended);
    return filer->Flush(VARIANT_TRUE);
  });
}

HRESULT createMemoryStream(IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  MemoryStreamCreator creator = memoryStreamCreator();
  if (!creator) return E_FAIL;
  *stream = creator(nullptr, 0);
  return *stream ? S_OK : E_FAIL;
}

}  // namespace ovsm
