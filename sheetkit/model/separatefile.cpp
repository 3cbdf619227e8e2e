/*
 * Finds and opens the data file of a single sheet or subset when the database keeps them apart.
 * readingFilerFor is the entry: it asks usesSeparateDataFiles, then either keeps the given filer
 * or has openSeparateFiler make another. The file comes from the database's record for the handle
 * or, failing that, from a listener, whose answer is then recorded. The caller owns the
 * SeparateFiler and must call finish() once reading is over.
 */
#include "sheetkit/model/separatefile.h"

#include "sheetkit/database/datafilestreams.h"
#include "sheetkit/database/listeners.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/strings/pathutil.h"

namespace ovsm {
namespace {

CComPtr<IOvSmDatabase_Internal2> internalOf(IOvSmDatabase* database) {
  // An object without the internal interface gives an empty pointer, which the callers test.
  CComQIPtr<IOvSmDatabase_Internal2> internal(database);
  return CComPtr<IOvSmDatabase_Internal2>(internal.p);
}

// The data file recorded for the handle; empty when none is.
CComBSTR recordedDataFile(IOvSmDatabase_Internal2* internal, BSTR handle) {
  CComBSTR file;
  // A failed lookup counts as no record, which sends openSeparateFiler on to the listeners.
  if (FAILED(internal->GetDataFile(handle, &file))) file.Empty();
  return file;
}

}  // namespace

HRESULT SeparateFiler::finish() {
  // Makes a second call harmless: the first one empties the filer, so later ones return S_OK at
  // once.
  if (!filer) return S_OK;
  filer->EndReadObject(VARIANT_TRUE);
  HRESULT hr = filer->Flush(VARIANT_TRUE);
  filer.Release();
  stream.Release();
  return hr;
}

HRESULT usesSeparateDataFiles(IOvSmFiler* filer, bool* separate) {
  *separate = false;
  CComPtr<IOvSmDatabase> database;
  HRESULT hr = filer->GetDatabase(&database);
  if (FAILED(hr)) return hr;
  if (!database) return E_POINTER;
  auto internal = internalOf(database);
  if (!internal) return E_POINTER;
  VARIANT_BOOL flag = VARIANT_FALSE;
  hr = internal->GetUseSeparateDataFiles(&flag);
  if (FAILED(hr)) return hr;
  *separate = flag == VARIANT_TRUE;
  return S_OK;
}

HRESULT openSeparateFiler(IOvSmPersist* object, IOvSmFiler* filer, bool isSheet, SeparateFiler& out) {
  return guarded([&] {
    CComPtr<IOvSmDatabase> database;
    check(filer->GetDatabase(&database));
    checkPointer(database.p);
    auto internal = internalOf(database);
    checkPointer(internal.p);
    CComQIPtr<IOvSmPersistImpl_Internal> self(object);
    checkPointer(self.p);
    CComBSTR handle;
    // The handle is taken from the ID attribute in the given filer, since the object's own content
    // has yet to be read.
    check(self->GetFilerAttribute(filer, CComBSTR(u"ID"), &handle));
    CComBSTR file = recordedDataFile(internal, handle);
    if (file.Length() == 0) {
      CComQIPtr<IOvSmFiler_Internal> filerInternal(filer);
      checkPointer(filerInternal.p);
      CComPtr<IOvSmPersist> parent;
      check(filerInternal->GetParentObject(&parent));
      checkPointer(parent.p);
      CComPtr<IOvSmObjectId> parentId;
      check(parent->GetObjectId(&parentId));
      checkPointer(parentId.p);
      CComBSTR parentFile;
      // Listeners are told the parent's file: the database file under the sheet set, else the file
      // recorded for the parent, which may be empty.
      if (CComQIPtr<IOvSmSheetSet>(parent)) {
        check(database->GetFileName(&parentFile));
      } else {
        CComBSTR parentHandle;
        check(parentId->GetHandle(&parentHandle));
        parentFile = recordedDataFile(internal, parentHandle);
      }
      CComPtr<IOvSmObjectId> databaseId;
      check(database->GetObjectId(&databaseId));
      OvString answer;
      HRESULT hr = askListenersOnLoad(databaseId, parentId, OvString(parentFile.m_str ? parentFile.m_str : u""),
                                      OvString(handle.m_str ? handle.m_str : u""), isSheet, answer);
      // Returned before check, because S_FALSE is a success code and would pass it.
      if (hr == E_FAIL || hr == S_FALSE) return hr;
      check(hr);
      if (!answer.isEmpty()) {
        file = answer.kwszPtr();
        // Recorded under the handle, so the next lookup finds the file without asking again.
        check(internal->AddOrSetDataFile(handle, file));
      }
    }
    // Reached with empty text when the listeners succeed but name no file.
    if (file.Length() == 0) return E_FAIL;
    WCHAR path[kPathBufferSize];
    makePath(path, nullptr, file, nullptr);
    if (path[0] == 0 || validatePath(path, kRefuseExistingFolder | kRequireExistence) != 0)
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    CComPtr<IStream> stream;
    if (FAILED(openFileStream(&stream, path)) || !stream) return E_FAIL;
    CComPtr<IOvSmFiler> separate;
    check(createDstFiler(&separate));
    checkPointer(separate.p);
    check(separate->Init(stream, database, VARIANT_FALSE));
    check(separate->BeginReadObject(object));
    // Filled only after each step has worked; after a failure `out` is untouched and finish() has
    // nothing new to close.
    out.filer = separate;
    out.stream = stream;
    return S_OK;
  });
}

HRESULT readingFilerFor(IOvSmPersist* object, IOvSmFiler* filer, bool isSheet, SeparateFiler& separate,
                        IOvSmFiler** reading) {
  *reading = filer;
  if (!filer) return E_POINTER;
  bool separateFiles = false;
  HRESULT hr = usesSeparateDataFiles(filer, &separateFiles);
  // The sheet set is read from the given filer even in separate-file mode.
  if (FAILED(hr) || !separateFiles || CComQIPtr<IOvSmSheetSet>(object)) return FAILED(hr) ? hr : S_OK;
  hr = openSeparateFiler(object, filer, isSheet, separate);
  // A borrowed pointer: it is valid only while `separate` holds the filer, so not after finish().
  if (hr == S_OK) *reading = separate.filer;
  return hr;
}

}  // namespace ovsm
