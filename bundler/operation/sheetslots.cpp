// Sheet-set inclusion: the operation's slots that add sheets, a sheet
// selection set or a sheet set, and the clean-up of the temporary copy of a
// sheet-set data file when the operation goes. The work is SheetSetInclusion's;
// this file gives it the operation's calls.
#include "bundler/operation/transmittaloperation.h"
#include "bundler/sheets/sheetsetinclusion.h"
#include "win/shlwapi.h"

namespace bundler {
namespace {

std::u16string text(BSTR value) { return value != nullptr ? std::u16string(value) : std::u16string(); }

// A null record, or one without the file interface, gives a null pointer, which callers have to
// test.
CComPtr<ITransmittalFile> fileOf(IUnknown* record) {
  CComPtr<ITransmittalFile> file;
  if (record != nullptr) record->QueryInterface(&file);
  return file;
}

// The caller receives its own reference through QueryInterface and must release it. A null file
// leaves the record null and still yields S_OK, so this result alone does not say whether there is
// a record.
HRESULT handOut(ITransmittalFile* file, IUnknown** record) {
  *record = nullptr;
  if (file != nullptr) file->QueryInterface(iid_of<IUnknown>(), reinterpret_cast<void**>(record));
  return S_OK;
}

// The operation's calls as sheet-set inclusion asks for them.
class OperationCalls final : public SheetSetOperation {
 public:
  explicit OperationCalls(CTransmittalOperation& operation) : mOperation(operation) {}

  HRESULT addDrawing(const std::u16string& path, IUnknown** record) override {
    CComPtr<ITransmittalFile> file;
    LONG status = 0;
    // The status stays here; inclusion gets the HRESULT and the record, which may be null.
    const HRESULT hr = mOperation.AddDrawing(CComBSTR(path.c_str()), &file, &status);
    handOut(file, record);
    return hr;
  }
  HRESULT addSheetSetDrawing(const std::u16string& path, IUnknown* referencing, IUnknown** record) override {
    CComPtr<ITransmittalFile> file;
    LONG status = 0;
    const HRESULT hr =
        mOperation.addDrawingImpl(path, u"", u"", fileOf(referencing), false, &file, &status, nullptr, 0, false);
    handOut(file, record);
    return hr;
  }
  HRESULT addDataFile(const std::u16string& path, IUnknown** record) override {
    LONG status = 0;
    // addFileCore reports through its returned pointer and the status, and the status is not
    // passed on. The method answers S_OK either way, so a null record is the caller's only sign
    // that no file was added.
    CComPtr<ITransmittalFile> file = mOperation.addFileCore(path, 18, nullptr, nullptr, false, nullptr, nullptr, &status);
    return handOut(file, record);
  }
  HRESULT findFileByName(const std::u16string& path, IUnknown** record) override {
    CComPtr<ITransmittalFile> file = mOperation.findFileByName(path);
    handOut(file, record);
    // S_FALSE passes a SUCCEEDED test, so a caller must compare with S_OK or look at the record to
    // notice a miss.
    return file ? S_OK : S_FALSE;
  }
  void resetGraph() override {
    if (ITransmittalFilesGraph* graph = mOperation.graphInterface()) graph->Reset();
  }
  void addNotCopiedPath(const std::u16string& path) override { mOperation.notCopiedPaths.push_back(path); }
  std::u16string packagePath(IUnknown* record) override {
    CComPtr<ITransmittalFile> file = fileOf(record);
    if (!file) return {};
    CComBSTR name;
    CComBSTR target;
    file->GetFileName(&name);
    file->GetTargetPath(&target);
    // With the folder C:\out, the target path sub and a record named T:\a\x.dst, the result is
    // C:\out\sub\x.dst: only the last component of the record's own name is used.
    std::u16string joined = destinationFolder();
    for (const std::u16string& part : {text(target), std::u16string(PathFindFileNameW(text(name).c_str()))}) {
      // Skipping empty parts keeps a file without a target path directly under the folder, with no
      // doubled separator.
      if (part.empty()) continue;
      if (!joined.empty() && joined.back() != u'\\') joined.push_back(u'\\');
      joined += part;
    }
    WCHAR canonical[1024] = {};
    // When canonicalizing fails, the joined path is returned as it stands rather than an empty
    // one.
    return PathCanonicalizeW(canonical, joined.c_str()) ? std::u16string(canonical) : joined;
  }
  std::u16string destinationFolder() override {
    CComBSTR folder;
    if (ITransmittalInfo* settings = mOperation.settingsInterface()) settings->get_DestinationFolder(&folder);
    return text(folder);
  }
  bool suppressNotifications() override { return mOperation.notificationsSuppressed(); }
  void notifySheetSetHandlers(bool after, IOvSmSheetSet* sheetSet, IUnknown* dataFileRecord) override {
    CComBSTR name;
    // Without a data file record the name stays a null BSTR, and the handlers are still notified.
    if (CComPtr<ITransmittalFile> file = fileOf(dataFileRecord)) file->GetFileName(&name);
    if (after) {
      mOperation.notifyAfterRepath(sheetSet, name);
    } else {
      mOperation.notifyBeforeRepath(sheetSet, name);
    }
  }

 private:
  CTransmittalOperation& mOperation;
};

// The operation's sheet progress sink, read at each call (it can change).
class OperationProgress final : public SheetProgress {
 public:
  explicit OperationProgress(CTransmittalOperation& operation) : mOperation(operation) {}
  bool cancelled() override {
    ITransmittalProgressSink* sink = mOperation.sheetProgressSink();
    if (sink == nullptr) return false;
    // Starts at 0, so a sink that does not set it counts as not cancelled.
    LONG cancel = 0;
    sink->QueryCancel(&cancel);
    return cancel != 0;
  }
  void adding(const std::u16string& path) override {
    if (ITransmittalProgressSink* sink = mOperation.sheetProgressSink()) sink->SetPath(CComBSTR(path.c_str()));
  }

 private:
  CTransmittalOperation& mOperation;
};

// Inclusion together with the calls it makes.
class OperationSheetSets final : public SheetSetInclusion {
 public:
  // The base class is constructed before mCalls and mProgress, so its constructor may keep the
  // reference to mCalls but must not call through it. The progress object is connected afterwards
  // by watchProgress(), when every member exists.
  explicit OperationSheetSets(CTransmittalOperation& operation)
      : SheetSetInclusion(mCalls, static_cast<ITransmittalOperation*>(&operation)),
        mCalls(operation),
        mProgress(operation) {}
  void watchProgress() { setProgress(&mProgress); }

 private:
  OperationCalls mCalls;
  OperationProgress mProgress;
};

// Builds the inclusion at the first sheet call and keeps it in the operation, so later sheet calls
// work on the same object until releaseSheetSetCopy() drops it.
SheetSetInclusion& sheetSetsOf(CTransmittalOperation& operation) {
  if (!operation.sheetSets) {
    auto* made = new OperationSheetSets(operation);
    made->watchProgress();
    operation.sheetSets.reset(made);
  }
  return *operation.sheetSets;
}

}  // namespace

// The operation holds the inclusion by its base type. Casting back to the type that sheetSetsOf()
// creates destroys the call and progress members too; the pointer must therefore never own an
// object of another type.
void SheetSetInclusionDeleter::operator()(SheetSetInclusion* inclusion) const {
  delete static_cast<OperationSheetSets*>(inclusion);
}

HRESULT CTransmittalOperation::AddSheets(SAFEARRAY* sheets, LONG includeSheetSetFiles, IOvSmSheetSet** sheetSet) {
  // Checked before sheetSetsOf(), so a call with a null argument does not create the inclusion.
  // The two slots below keep the same order.
  if (sheets == nullptr || sheetSet == nullptr) return E_POINTER;
  return sheetSetsOf(*this).addSheets(sheets, includeSheetSetFiles, sheetSet);
}

HRESULT CTransmittalOperation::AddSheetSelectionSet(IUnknown* selectionSet, LONG includeSheetSetFiles,
                                                    IOvSmSheetSet** sheetSet) {
  if (selectionSet == nullptr || sheetSet == nullptr) return E_POINTER;
  return sheetSetsOf(*this).addSheetSelectionSet(selectionSet, includeSheetSetFiles, sheetSet);
}

HRESULT CTransmittalOperation::AddSheetSet(IUnknown* sheetSetIn, LONG includeSheetSetFiles,
                                           IOvSmSheetSet** copySheetSet) {
  if (sheetSetIn == nullptr || copySheetSet == nullptr) return E_POINTER;
  return sheetSetsOf(*this).addSheetSet(sheetSetIn, includeSheetSetFiles, copySheetSet);
}

void CTransmittalOperation::releaseSheetSetCopy() {
  // release() has to run before reset() destroys the object it works on. When no sheet call was
  // made, or on a second call, the pointer is null and nothing happens.
  if (sheetSets) sheetSets->release();
  sheetSets.reset();
}

}  // namespace bundler
