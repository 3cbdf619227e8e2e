// Separate data files: the snapshots of sheets, subsets and the sheet set
// taken at the lock, the save that writes only the objects whose XML changed
// (each into its own file, the sheet set into the main file), the
// conversions between one data file and separate ones, and the references'
// stored forms after the data file's name changed.
#include <vector>

#include "sheetkit/database/database.h"
#include "sheetkit/database/datafilestreams.h"
#include "sheetkit/database/listeners.h"
#include "sheetkit/references/interfaces.h"
#include "win/wstring.h"

using ovsm::check;
using ovsm::checkPointer;
using ovsm::guarded;

namespace {

bool isSnapshotKind(IOvSmPersist* object) {
  return CComQIPtr<IOvSmSheet>(object) || CComQIPtr<IOvSmSubset>(object) || CComQIPtr<IOvSmSheetSet>(object);
}

CComBSTR handleOf(IOvSmObjectId* id) {
  CComBSTR handle;
  if (!id || FAILED(id->GetHandle(&handle))) handle.Empty();
  return handle;
}

// The object's XML in a new memory stream; none when it cannot be written.
CComPtr<IStream> objectInMemory(IOvSmDatabase* database, IOvSmPersist* object) {
  CComPtr<IStream> stream;
  if (FAILED(ovsm::createMemoryStream(&stream)) || !stream) return nullptr;
  if (FAILED(ovsm::saveObjectToStream(database, object, stream))) return nullptr;
  return stream;
}

bool readWhole(IStream* stream, ULONGLONG size, std::vector<char>& bytes) {
  bytes.resize(static_cast<size_t>(size));
  ULONG read = 0;
  return SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(size), &read)) && read == size;
}

// Whether both streams hold the same bytes; two missing ones do, one does not.
bool sameContent(IStream* a, IStream* b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  LARGE_INTEGER zero{};
  ULARGE_INTEGER sizeA{}, sizeB{};
  if (FAILED(a->Seek(zero, STREAM_SEEK_END, &sizeA)) || FAILED(b->Seek(zero, STREAM_SEEK_END, &sizeB))) return false;
  if (sizeA.QuadPart != sizeB.QuadPart || sizeA.QuadPart > 0xFFFFFFFFu) return false;
  if (FAILED(a->Seek(zero, STREAM_SEEK_SET, nullptr)) || FAILED(b->Seek(zero, STREAM_SEEK_SET, nullptr))) return false;
  std::vector<char> bytesA, bytesB;
  if (!readWhole(a, sizeA.QuadPart, bytesA) || !readWhole(b, sizeB.QuadPart, bytesB)) return false;
  return bytesA == bytesB;
}

}  // namespace

bool COvSmDatabase::NoCaseLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return _wcsicmp(a.c_str(), b.c_str()) < 0;
}

void COvSmDatabase::snapshotObjects() {
  snapshots_.clear();
  CComPtr<IOvSmEnumPersist> objects;
  if (FAILED(GetEnumerator(&objects)) || !objects) return;
  for (CComPtr<IOvSmPersist> object; objects->Next(&object) == S_OK; object.Release()) {
    if (!isSnapshotKind(object)) continue;
    CComPtr<IStream> stream = objectInMemory(database(), object);
    CComPtr<IOvSmObjectId> id;
    if (FAILED(object->GetObjectId(&id))) continue;
    CComBSTR handle = handleOf(id);
    if (handle.Length() == 0) continue;
    std::u16string key(handle.m_str, handle.Length());
    snapshots_[key] = ObjectSnapshot{OmString(key.c_str()), stream};
  }
}

HRESULT COvSmDatabase::collectChangedObjects(std::vector<CComPtr<IOvSmObjectId>>& changed, bool& sheetSetChanged) {
  changed.clear();
  sheetSetChanged = false;
  return guarded([&] {
    CComPtr<IOvSmEnumPersist> objects;
    check(GetEnumerator(&objects));
    checkPointer(objects.p);
    for (CComPtr<IOvSmPersist> object; objects->Next(&object) == S_OK; object.Release()) {
      if (!isSnapshotKind(object)) continue;
      CComPtr<IOvSmObjectId> id;
      if (FAILED(object->GetObjectId(&id)) || !id) continue;
      CComBSTR handle = handleOf(id);
      if (handle.Length() == 0) continue;
      CComPtr<IStream> stream = objectInMemory(database(), object);
      const std::u16string key(handle.m_str, handle.Length());
      auto found = snapshots_.find(key);
      // Without its XML an object cannot be shown unchanged: it is written.
      if (found != snapshots_.end() && stream && sameContent(found->second.stream, stream)) continue;
      if (found != snapshots_.end()) snapshots_.erase(found);
      changed.push_back(id);
      if (CComQIPtr<IOvSmSheetSet>(object)) sheetSetChanged = true;
      snapshots_[key] = ObjectSnapshot{OmString(key.c_str()), stream};
    }
    return S_OK;
  });
}

void COvSmDatabase::forgetSnapshotOf(IOvSmObjectId* id) {
  CComBSTR handle = handleOf(id);
  if (handle.Length()) snapshots_.erase(std::u16string(handle.m_str, handle.Length()));
}

// Each file is replaced by a complete new one written beside it, as the
// main data file is, so that a failed write leaves the old file whole.
HRESULT COvSmDatabase::saveObjectToDataFile(IOvSmPersist* object) {
  return guarded([&] {
    CComPtr<IOvSmObjectId> id;
    check(checkPointer(object)->GetObjectId(&id));
    CComBSTR file;
    if (FAILED(GetDataFile(handleOf(checkPointer(id.p)), &file)) || file.Length() == 0) return E_FAIL;
    WCHAR path[kPathBufferSize];
    makePath(path, file, nullptr, nullptr);
    CComPtr<IStream> guard;
    bool created = false;
    if (FAILED(ovsm::openWriteStream(path, ovsm::kWriteStreamTries, &guard, &created)) || !guard) return E_FAIL;
    check(ovsm::replaceGuardedFile(path, ovsm::kWriteStreamTries, guard, created, [&](IStream* stream) {
      return ovsm::saveObjectToStream(database(), object, stream);
    }));
    recordDataFileState(path);
    return S_OK;
  });
}

// The save in separate mode, of Save (commit false) and of the committed
// unlock (`wrote` tells whether anything was written). A failure after the
// listeners agreed leaves the objects written before it on disk; the others
// lose their new snapshots, so that the next save writes them again, and a
// commit reads the tree again from disk.
HRESULT COvSmDatabase::saveSeparateFiles(bool commit, bool* wrote) {
  if (wrote) *wrote = false;
  std::vector<CComPtr<IOvSmObjectId>> changed;
  bool sheetSetChanged = false;
  HRESULT hr = collectChangedObjects(changed, sheetSetChanged);
  if (FAILED(hr)) return hr;
  if (changed.empty()) return S_OK;
  CComPtr<IOvSmObjectId> id(objectId());
  OvArray<IOvSmObjectId*> objects;
  for (auto& each : changed) objects.append(each.p);
  if (!ovsm::notifyListenersBeforeSave(id, objects)) {
    reloadFromDisk();
    return E_FAIL;
  }
  size_t written = 0;
  hr = guarded([&] {
    if (sheetSetChanged) check(saveSingleFile(commit));
    for (; written < changed.size(); ++written) {
      CComPtr<IOvSmPersist> object;
      check(changed[written]->GetPersistObject(&object));
      checkPointer(object.p);
      if (CComQIPtr<IOvSmSheetSet>(object)) continue;
      check(saveObjectToDataFile(object));
    }
    return S_OK;
  });
  if (FAILED(hr)) {
    for (size_t i = written; i < changed.size(); ++i) forgetSnapshotOf(changed[i]);
    ovsm::notifyListenersAfterSave(id, objects, false);
    if (commit && fileBacked_) reloadFromDisk();
    return hr;
  }
  ovsm::notifyListenersAfterSave(id, objects, true);
  if (wrote) *wrote = true;
  return S_OK;
}

HRESULT COvSmDatabase::resetFileReferences() {
  return guarded([&] {
    CComPtr<IOvSmEnumPersist> objects;
    check(GetEnumerator(&objects));
    checkPointer(objects.p);
    for (CComPtr<IOvSmPersist> object; objects->Next(&object) == S_OK; object.Release()) {
      CComQIPtr<IOvSmFileReference> reference(object);
      CComQIPtr<IOvSmFileReference_Internal> internal(object);
      if (!reference || !internal) continue;
      CComBSTR relative;
      if (SUCCEEDED(internal->GetRelativeFileName(&relative)) && relative.Length()) {
        internal->SetRelativeFileName(relative);
        continue;
      }
      CComBSTR name;
      if (SUCCEEDED(reference->GetFileName(&name)) && name.Length()) reference->SetFileName(name);
    }
    return S_OK;
  });
}

// After a failed conversion the data file's name is the old one again: the
// references recompute their forms against it, under a lock of their own
// when the conversion's lock is gone.
HRESULT COvSmDatabase::resetFileReferencesAfterFailure(bool lockTaken) {
  if (!lockTaken || holdsLock()) return resetFileReferences();
  IUnknown* me = database();
  if (FAILED(Lock(me))) return E_FAIL;
  HRESULT hr = resetFileReferences();
  Unlock(me, VARIANT_FALSE);
  return hr;
}

COvSmDatabase::FileSettings COvSmDatabase::keepFileSettings() const {
  FileSettings kept{};
  makePath(kept.dataFile, dataFile_, nullptr, nullptr);
  wcscpy_s(kept.lockFile, kPathBufferSize, lockFilePath_);
  kept.separate = separateDataFiles_;
  kept.fileBacked = fileBacked_;
  return kept;
}

void COvSmDatabase::restoreFileSettings(const FileSettings& kept) {
  makePath(dataFile_, kept.dataFile, nullptr, nullptr);
  wcscpy_s(lockFilePath_, kPathBufferSize, kept.lockFile);
  separateDataFiles_ = kept.separate;
  fileBacked_ = kept.fileBacked;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::ConvertDataFiles(VARIANT_BOOL separate, BSTR fileName,
                                                          INameValueMap_Internal* map, VARIANT_BOOL keepMap) {
  const FileSettings kept = keepFileSettings();
  bool lockTaken = false;
  HRESULT hr = guarded([&] {
    dataFile_[0] = 0;
    check(SetFileName(fileName));
    // A held lock keeps its own lock file.
    if (holdsLock()) wcscpy_s(lockFilePath_, kPathBufferSize, kept.lockFile);
    separateDataFiles_ = separate == VARIANT_TRUE;
    if (keepMap == VARIANT_FALSE) restartFileWatchers();
    if (separateDataFiles_) {
      // Every object goes to the new files, whatever the last snapshots say.
      snapshots_.clear();
      if (keepMap == VARIANT_TRUE) {
        filesUntracked_ = false;
        return Save();
      }
      check(SetDataFileMap(separate, map));
      check(Save());
      notify(21);
      return S_OK;
    }
    if (keepMap == VARIANT_TRUE) filesUntracked_ = true;
    fileBacked_ = false;
    IUnknown* me = database();
    if (!holdsLock()) {
      check(Lock(me));
      lockTaken = true;
    }
    resetFileReferences();
    HRESULT saved = lockTaken ? Unlock(me, VARIANT_TRUE) : Save();
    if (keepMap == VARIANT_TRUE) {
      separateDataFiles_ = true;
      snapshotObjects();
      separateDataFiles_ = false;
    }
    if (saved == S_OK && keepMap == VARIANT_FALSE) check(SetDataFileMap(separate, map));
    fileBacked_ = kept.fileBacked;
    return saved;
  });
  if (hr != S_OK) {
    restoreFileSettings(kept);
    if (keepMap == VARIANT_FALSE) restartFileWatchers();
    resetFileReferencesAfterFailure(lockTaken);
  }
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::SaveToSingleDataFile(BSTR fileName) {
  const FileSettings kept = keepFileSettings();
  bool lockTaken = false;
  HRESULT hr = guarded([&] {
    if (!dataFile_[0]) return E_FAIL;
    // The copy goes beside the data file, whatever folder the name has.
    const WCHAR* given = fileName ? fileName : u"";
    if (pathBaseName(given).isEmpty()) return E_INVALIDARG;
    replaceFileName(dataFile_, pathBaseName(given).c_str());
    replaceExtension(dataFile_, pathExtension(given).c_str());
    if (!dataFile_[0] || validatePath(dataFile_, 0) != 0) return E_INVALIDARG;
    separateDataFiles_ = fileBacked_ = false;
    IUnknown* me = database();
    if (!holdsLock()) {
      // The copy's own lock file guards it while it is written.
      lockFilePath_[0] = 0;
      check(Lock(me));
      lockTaken = true;
    }
    resetFileReferences();
    return lockTaken ? Unlock(me, VARIANT_TRUE) : Save();
  });
  restoreFileSettings(kept);
  if (hr != S_OK && dataFile_[0]) resetFileReferencesAfterFailure(lockTaken);
  recordDataFileStates();
  return hr;
}
