// Streams on data files and the steps shared by every writer of one: the
// read and write streams with their tries, the XML filer, and the
// replacement of a data file by a complete new file written beside it, so
// that no save ever truncates the file it replaces.
#pragma once

#include <functional>

#include "com/atlbase.h"
#include "com/objidl.h"
#include "sheetkit/persistence/interfaces.h"
#include "win/types.h"

namespace ovsm {

// Tries and waits of the data-file streams.
constexpr int kReadStreamTries = 42;
constexpr DWORD kReadStreamWait = 100;
constexpr int kWriteStreamTries = 21;
constexpr int kLockedWriteStreamTries = 41;
constexpr DWORD kWriteStreamWait = 500;

// A stream on the file: SHCreateStreamOnFileEx, from the shell library of
// the system folder, where the system has it, else SHCreateStreamOnFileW.
HRESULT createStreamOnFile(const WCHAR* path, DWORD mode, IStream** stream);
// A read stream that denies writes to others (the file is created empty when
// missing): one try, or up to 42 tries 100 ms apart (E_FAIL when none).
HRESULT openReadStream(IStream** stream, const WCHAR* path);
HRESULT openFileStream(IStream** stream, const WCHAR* path);
// The exclusive stream a writer holds on the data file while it writes the
// new content beside it: read and write, nobody else may open the file. The
// file is never truncated; a missing one is created empty (created tells).
// `tries` tries 500 ms apart; E_FAIL when none succeeded.
HRESULT openWriteStream(const WCHAR* path, int tries, IStream** stream, bool* created = nullptr);
// The module's XML filer.
HRESULT createDstFiler(IOvSmFiler** filer);

// Writes a new file beside the data file (GetTempFileNameW in its folder),
// through `write` on a stream over it, flushes and closes it, and replaces
// the data file with it (MoveFileExW with replace and write-through, tried
// as the write stream is), keeping the data file's attributes. Before the
// replacement `beforeReplace` runs (the writer lets go of its guard stream).
// Any failure deletes the new file and leaves the data file as it was.
HRESULT replaceFileWith(const WCHAR* dataFile, int tries, const std::function<HRESULT(IStream*)>& write,
                        const std::function<void()>& beforeReplace);
// The same for a writer holding `guard` (its exclusive stream from
// openWriteStream) on the file: the guard goes before the replacement, and a
// failure deletes the file when `created` says the guard's opening made it.
HRESULT replaceGuardedFile(const WCHAR* path, int tries, CComPtr<IStream>& guard, bool created,
                           const std::function<HRESULT(IStream*)>& write);

// Writes the object as the root element of a new filer's document into the
// stream: E_POINTER for a null argument, else the first failure.
HRESULT saveObjectToStream(IOvSmDatabase* database, IOvSmPersist* object, IStream* stream);

// A new, empty memory stream from the shell library of the system folder
// (its export under ordinal 12, bound once per process); E_FAIL when the
// library or the export is missing.
HRESULT createMemoryStream(IStream** stream);

}  // namespace ovsm
