// The database and its data file: loading the tree, saving it, and the
// upgrade of files written before the format had a version.
#include <map>
#include <vector>

#include "sheetkit/database/database.h"
#include "sheetkit/database/datafilestreams.h"
#include "sheetkit/references/drawingobjects.h"
#include "sheetkit/strings/netpath.h"
#include "win/stringapi.h"

using ovsm::check;
using ovsm::guarded;

namespace {

constexpr HRESULT kPathNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// Sends the failure event of a multi-step operation unless it was disarmed.
class NotifyOnFailure {
 public:
  NotifyOnFailure(IOvSmDatabase* database, LONG failure) : database_(database), failure_(failure) {}
  ~NotifyOnFailure() {
    if (database_) database_->NotifyEventSinks(failure_, database_);
  }
  void disarm() { database_ = nullptr; }

 private:
  IOvSmDatabase* database_;
  LONG failure_;
};

}  // namespace

HRESULT STDMETHODCALLTYPE COvSmDatabase::LoadFromFile(BSTR fileName) {
  return guarded([&] {
    WCHAR path[kPathBufferSize];
    makePath(path, fileName ? fileName : u"", nullptr, nullptr);
    const bool ownFile = !path[0] || pathsReferToSameFile(path, dataFile_);
    if (ownFile) {
      sourceFile_[0] = 0;
    } else {
      // Another file is read only into a locked database; a refusal changes nothing.
      if (!holdsLock()) return OvSmHResult::E_NOT_LOCKED;
      makePath(sourceFile_, path, nullptr, nullptr);
      table_.clearRemap();
    }
    if (ownFile && !forceReload_ && !dataFilesChangedOnDisk()) return separateDataFiles_ ? S_OK : S_FALSE;
    const WCHAR* file = ownFile ? dataFile_ : path;
    if (!file[0] || validatePath(file, kRefuseExistingFolder | kRequireExistence) != 0) {
      sourceFile_[0] = 0;
      return kPathNotFound;
    }

    // A data file that no try could open gives no stream to read.
    CComPtr<IStream> stream;
    if (FAILED(ovsm::openFileStream(&stream, file)) || !stream) return E_POINTER;
    CComPtr<IOvSmFiler> filer;
    check(ovsm::createDstFiler(&filer));
    check(filer->Init(stream, database(), VARIANT_FALSE));
    suppressLinkRefresh_ = false;
    check(filer->BeginReadObject(self()));

    notify(25);
    NotifyOnFailure failed(database(), 26);
    CComPtr<IOvSmObjectId> keptId(objectId());
    loading_ = true;
    HRESULT hr = guarded([&] {
      check(Load(filer));
      CComBSTR version;
      check(ExchangeDbVersion(0, &version));
      if (version.Length() == 0) check(upgradeWithoutVersion());
      stream.Release();
      check(filer->EndReadObject(VARIANT_TRUE));
      table_.purgeUnbound();
      check(filer->Flush(VARIANT_TRUE));
      if (ownFile) {
        if (!holdsLock()) recordDataFileStates();
        fileBacked_ = true;
      } else {
        LONG revision = 0;
        check(ExchangeFileRevision(1, &revision));
        forgetDataFileStates();
      }
      return S_OK;
    });
    loading_ = false;
    table_.clearRemap();
    if (FAILED(hr)) return hr;
    failed.disarm();
    notify(27);
    return S_OK;
  });
}

HRESULT COvSmDatabase::writeTreeTo(IStream* stream) {
  saving_ = true;
  HRESULT hr = ovsm::saveObjectToStream(database(), self(), stream);
  saving_ = false;
  return hr;
}

// The single-file save: the data file is held exclusively while the new
// content is written beside it, then replaced by it; a failure leaves the
// data file as it was.
HRESULT COvSmDatabase::saveSingleFile(bool commit) {
  CComPtr<IStream> guard;
  bool created = false;
  HRESULT hr = commit ? openLockedWriteStream(guard)
                      : ovsm::openWriteStream(dataFile_, ovsm::kWriteStreamTries, &guard, &created);
  if (FAILED(hr) || !guard) return FAILED(hr) ? hr : E_FAIL;
  hr = guarded([&] {
    if (commit) {
      LONG revision = 0;
      check(ExchangeFileRevision(0, &revision));
      ++revision;
      check(ExchangeFileRevision(1, &revision));
    }
    return S_OK;
  });
  if (FAILED(hr)) {
    guard.Release();
    if (created) DeleteFileW(dataFile_);
    return hr;
  }
  const int tries = commit ? ovsm::kLockedWriteStreamTries : ovsm::kWriteStreamTries;
  hr = ovsm::replaceGuardedFile(dataFile_, tries, guard, created, [&](IStream* stream) { return writeTreeTo(stream); });
  if (FAILED(hr)) return hr;
  recordDataFileState(dataFile_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::Save() {
  if (!dataFile_[0]) return E_FAIL;
  if (separateDataFiles_) return saveSeparateFiles(false);
  return saveSingleFile(false);
}

// Files without a version stored named drawing-object references without
// the drawing object's handle: each is looked up in its drawing, opened once
// per file, and "0" stored where the drawing or the object is not found.
HRESULT COvSmDatabase::upgradeWithoutVersion() {
  return guarded([&] {
    CComPtr<IOvSmEnumPersist> objects;
    check(GetEnumerator(&objects));
    std::map<std::u16string, std::vector<CComPtr<IOvSmNamedOvDbObjectReference>>> byFile;
    for (;;) {
      CComPtr<IOvSmPersist> object;
      if (objects->Next(&object) != S_OK) break;
      CComQIPtr<IOvSmNamedOvDbObjectReference> named(object);
      if (!named) continue;
      CComBSTR name, handle;
      if (FAILED(named->GetName(&name)) || name.Length() == 0) continue;
      if (FAILED(named->GetOvDbHandle(&handle)) || handle.Length() != 0) continue;
      CComBSTR file;
      check(named->GetFileName(&file));
      std::u16string key(file.m_str ? file.m_str : u"", file.Length());
      if (!key.empty()) CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
      byFile[key].push_back(named);
    }
    for (auto& [file, references] : byFile) {
      CComPtr<IOvSmOvDbDatabase> drawing;
      CComPtr<IUnknown> automation;
      if (SUCCEEDED(references.front()->GetOvDbDatabase(&drawing)) && drawing) {
        if (FAILED(drawing->GetAutomationDatabase(&automation))) automation.Release();
      }
      for (auto& reference : references) {
        CComBSTR found;
        if (!automation || FAILED(reference->ResolveOvDbObject(automation, &found)) || found.Length() == 0)
          found = u"0";
        check(reference->SetOvDbHandle(found));
      }
    }
    return S_OK;
  });
}
