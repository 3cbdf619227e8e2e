// The operation's lifecycle and its COM slots other than the add calls of
// drawings and sheet sets.
#include "bundler/operation/transmittaloperation.h"

#include <new>

#include "bundler/objects/comvalues.h"
#include "bundler/objects/transmittalfile.h"
#include "bundler/objects/transmittalfilesgraph.h"
#include "bundler/objects/transmittalinfo.h"
#include "bundler/operation/handlerlists.h"
#include "bundler/package/package.h"
#include "bundler/paths/checkcomponent.h"
#include "bundler/paths/packagelayout.h"
#include "com/oleauto.h"
#include "com/safearray.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "win/fileapi.h"
#include "win/stringapi.h"

namespace bundler {

namespace {

// Any nonzero value switches a flag on, so 1 and -1 mean the same.
HRESULT setFlag(bool& flag, LONG value) {
  flag = value != 0;
  return S_OK;
}

}  // namespace

bool NoCaseLess::operator()(const std::u16string& a, const std::u16string& b) const {
  // Uses the same comparison as sameNameNoCase(), so two names that are equal there are also
  // equivalent as keys under this order.
  return lstrcmpiW(a.c_str(), b.c_str()) < 0;
}

bool sameNameNoCase(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Any attributes will do, so an existing folder counts as well as a file.
bool fileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A function-local static, built at first use and shared by all operations rather than owned by
// one. The two lists below work the same way.
HandlerList<ITransmittalAddFileNotificationHandler>& addFileHandlers() {
  static HandlerList<ITransmittalAddFileNotificationHandler> list;
  return list;
}
HandlerList<ITransmittalDatabaseNotificationHandler>& databaseHandlers() {
  static HandlerList<ITransmittalDatabaseNotificationHandler> list;
  return list;
}
HandlerList<ITransmittalSheetSetNotification>& sheetSetHandlers() {
  static HandlerList<ITransmittalSheetSetNotification> list;
  return list;
}

CTransmittalOperation::CTransmittalOperation() { resetOutcomeLists(); }

CTransmittalOperation::~CTransmittalOperation() = default;

// Creates the parts that can fail, the graph and then the settings, here because a constructor
// could not return their HRESULT. A failure returns at once, before the flags below are set.
HRESULT CTransmittalOperation::FinalConstruct() {
  CComObject<CTransmittalFilesGraph>* graph = nullptr;
  HRESULT hr = CComObject<CTransmittalFilesGraph>::CreateInstance(&graph);
  if (FAILED(hr)) return hr;
  mGraphObject = graph;
  mGraph = static_cast<ITransmittalFilesGraph*>(graph);
  static_cast<ITransmittalFilesGraph*>(mGraphObject)->AddRef();  // the raw pointer's reference, released in FinalRelease
  CComObject<CTransmittalInfo>* info = nullptr;
  hr = CComObject<CTransmittalInfo>::CreateInstance(&info);
  if (FAILED(hr)) return hr;
  // No extra reference is taken for this raw pointer, unlike the graph's, so it must not be used
  // once mInfo has let go of the object.
  mSettingsObject = info;
  mInfo = static_cast<ITransmittalInfo*>(info);
  mBusy = mDrawingCallbackFlag = false;
  // Relocation starts switched on for these kinds; a caller opts out through the put_ slots.
  mRepathXrefs = mRepathImages = mRepathDgnUnderlays = mRepathDwfUnderlays = mRepathPdfUnderlays = true;
  mSuppressNotifications = mAddFilesBegun = mPackageBegun = false;
  // Left open: data links are rewritten like the other reference kinds.
  mRepathDataLinks = true;
  mForceDrawingAccess = false;
  mCurrentTopDatabase = nullptr;
  return S_OK;
}

void CTransmittalOperation::FinalRelease() {
  OvDwgDepends::clearFontMap(mFontMap);
  reportNotes.clear();
  // The pointer is null when creating the graph failed. Setting it to null after the release also
  // makes findFileByName() answer null from here on.
  if (mGraphObject != nullptr) {
    static_cast<ITransmittalFilesGraph*>(mGraphObject)->Release();
    mGraphObject = nullptr;
  }
  releaseSheetSetCopy();
  filesByName.clear();
  OvDwgDepends::releaseCheckComponent();
  mNotificationQueue.clear();
}

void CTransmittalOperation::resetOutcomeLists() {
  // These lists hold plain interface pointers, so clearing them releases no reference; the records
  // have to be kept alive elsewhere.
  for (auto* list : {&notOpenedDrawings, &refusedDrawings, &emrDrawings, &failedFiles, &inUseFiles, &missingFiles,
                     &packagedDrawings, &fallbackOpenedDrawings, &packagedFiles, &securedOldFormatDrawings,
                     &readOnlyInPlaceFiles}) {
    list->clear();
  }
  pageSetupProblems.clear();
  reportMarks = {};
  mCollectMode = false;
}

// --- Handler lists.

HRESULT CTransmittalOperation::AddAddFileHandler(ITransmittalAddFileNotificationHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  // The list is shared, so a handler registered through one operation is also called for files of
  // the others, until it is removed.
  addFileHandlers().add(handler);
  return S_OK;
}
HRESULT CTransmittalOperation::RemoveAddFileHandler(ITransmittalAddFileNotificationHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  addFileHandlers().remove(handler);
  return S_OK;
}
HRESULT CTransmittalOperation::AddDatabaseHandler(ITransmittalDatabaseNotificationHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  databaseHandlers().add(handler);
  return S_OK;
}
HRESULT CTransmittalOperation::RemoveDatabaseHandler(ITransmittalDatabaseNotificationHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  databaseHandlers().remove(handler);
  return S_OK;
}
HRESULT CTransmittalOperation::AddSheetSetHandler(ITransmittalSheetSetNotification* handler) {
  if (handler == nullptr) return E_POINTER;
  sheetSetHandlers().add(handler);
  return S_OK;
}
HRESULT CTransmittalOperation::RemoveSheetSetHandler(ITransmittalSheetSetNotification* handler) {
  if (handler == nullptr) return E_POINTER;
  sheetSetHandlers().remove(handler);
  return S_OK;
}

void CTransmittalOperation::notifyBeforeRepath(IOvSmSheetSet* sheetSet, BSTR dataFile) {
  if (mSuppressNotifications) return;
  // snapshot() is evaluated once, before the first call, and the loop runs over that result rather
  // than asking the list again between handlers.
  for (const auto& handler : sheetSetHandlers().snapshot()) handler->BeforeRepath(sheetSet, dataFile, this);
}
void CTransmittalOperation::notifyAfterRepath(IOvSmSheetSet* sheetSet, BSTR dataFile) {
  if (mSuppressNotifications) return;
  for (const auto& handler : sheetSetHandlers().snapshot()) handler->AfterRepath(sheetSet, dataFile, this);
}

// Queues the file and, unless a delivery is already running, delivers the queue in order. If a
// handler adds B while A is being delivered, the nested call only appends B and returns, and the
// outer loop reaches B after A's handlers are done. FileAdded rounds therefore do not nest.
void CTransmittalOperation::notifyAddFile(ITransmittalFile* file) {
  if (mSuppressNotifications || file == nullptr) return;
  mNotificationQueue.emplace_back(file);
  // A file created while the loop below runs is delivered by that loop.
  if (mBusy) return;
  if (!mAddFilesBegun) {
    // Set before the handlers are called, so a file added from inside BeginAddFiles does not
    // announce the start again. mBusy is still false at that point, so such a nested call delivers
    // the queue itself.
    mAddFilesBegun = true;
    for (const auto& handler : addFileHandlers().snapshot()) handler->BeginAddFiles(this);
  }
  mBusy = true;
  while (!mNotificationQueue.empty()) {
    // The counted pointer keeps the record alive once it has left the queue. It is taken out
    // before the handlers run because a nested add appends to the same vector and can move its
    // elements.
    CComPtr<ITransmittalFile> head = mNotificationQueue.front();
    mNotificationQueue.erase(mNotificationQueue.begin());
    LONG found = 0;
    head->GetFound(&found);
    // A file that was not found leaves the queue without any FileAdded call.
    if (found != 0) {
      for (const auto& handler : addFileHandlers().snapshot()) {
        // Tested before each handler, since one of them may switch suppression on. The remaining
        // handlers are then skipped, but the loop still empties the queue and releases the
        // databases of found files.
        if (mSuppressNotifications) break;
        handler->FileAdded(head, this);
      }
      // Comes after the round of handlers, so the record's database is not released while one of
      // them may still be using it.
      if (CTransmittalFile* record = CTransmittalFile::fromInterface(head)) record->releaseDatabase();
    }
  }
  mBusy = false;
}

// The report slots are beside the report (bundler/report/reportslots.cpp).

HRESULT CTransmittalOperation::GetSaveWarnings(BSTR* warnings) {
  std::u16string text;
  // Each path ends with a line feed, the last one too: paths a and b give "a\nb\n", and no
  // rejected path gives an empty text.
  for (const std::u16string& path : saveRejectedPaths) text += path + u"\n";
  return giveText(text, warnings);
}

// --- Settings, graph, sinks and callbacks.

HRESULT CTransmittalOperation::GetTransmittalInfo(ITransmittalInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = mInfo;
  // The caller gets a reference of its own and must release it.
  if (*info != nullptr) (*info)->AddRef();
  return S_OK;
}
HRESULT CTransmittalOperation::TransmittalInfo(ITransmittalInfo** info) { return GetTransmittalInfo(info); }

HRESULT CTransmittalOperation::GetFilesGraph(ITransmittalFilesGraph** graph) {
  if (graph == nullptr) return E_POINTER;
  *graph = mGraph;
  if (*graph != nullptr) (*graph)->AddRef();
  return S_OK;
}
HRESULT CTransmittalOperation::FilesGraph(ITransmittalFilesGraph** graph) { return GetFilesGraph(graph); }

HRESULT CTransmittalOperation::SetSheetProgressSink(ITransmittalProgressSink* sink, LONG attach) {
  if (sink == nullptr) return E_POINTER;
  if (attach != 0) {
    // One sink at a time: attaching while one is held is refused, even for the same sink, so it
    // has to be detached first.
    if (mSheetProgressSink) return E_INVALIDARG;
    mSheetProgressSink = sink;
    return S_OK;
  }
  // Detaching must name the attached sink; another one, or any sink while none is attached, is
  // refused and changes nothing.
  if (mSheetProgressSink != sink) return E_INVALIDARG;
  mSheetProgressSink.Release();
  return S_OK;
}

HRESULT CTransmittalOperation::SetDrawingCallback(ITransmittalDatabaseNotificationHandler* callback, LONG attach) {
  if (callback == nullptr) return E_POINTER;
  if (attach != 0) {
    // Unlike the progress sink, a new callback simply replaces the earlier one. Detaching drops
    // whichever is held without comparing it, though the argument still must not be null.
    mDrawingCallback = callback;
    mDrawingCallbackFlag = true;
  } else {
    mDrawingCallback.Release();
    mDrawingCallbackFlag = false;
  }
  return S_OK;
}

HRESULT CTransmittalOperation::SetForceDrawingAccess(LONG flag) { return setFlag(mForceDrawingAccess, flag); }

HRESULT CTransmittalOperation::GetFileList(LONG listIndex, SAFEARRAY** files) {
  if (files == nullptr) return E_POINTER;
  // The position in this array is the index callers pass, so the order must stay: 0 gives the
  // packaged drawings, 3 emrDrawings and 6 the refused drawings.
  const std::vector<ITransmittalFile*>* lists[] = {&packagedDrawings, &failedFiles,  &fallbackOpenedDrawings,
                                                   &emrDrawings,      &inUseFiles,   &missingFiles,
                                                   &refusedDrawings};
  // Above index 6 no list is returned: null and S_FALSE (the caller's value
  // is not read).
  // An empty list hands out no array either.
  const std::vector<ITransmittalFile*>* list =
      listIndex >= 0 && static_cast<size_t>(listIndex) < std::size(lists) ? lists[static_cast<size_t>(listIndex)] : nullptr;
  *files = list != nullptr && !list->empty() ? fileListToSafeArray(*list, true) : nullptr;
  // A negative index ends here as well, with null and S_FALSE. S_FALSE passes a SUCCEEDED test, so
  // callers should check the pointer before using the array.
  return *files != nullptr ? S_OK : S_FALSE;
}

// Works out each file's target path again from its name, its reported kind and its first referrer.
// A file that cannot be read or has no referrer keeps the path it had, and the result is S_OK even
// when the graph gives no count.
HRESULT CTransmittalOperation::UpdateTargetPaths() {
  LONG count = 0;
  if (FAILED(mGraph->GetFileCount(1, 1, &count))) return S_OK;
  for (LONG index = 0; index < count; ++index) {
    CComPtr<ITransmittalFile> file;
    if (FAILED(mGraph->GetFile(index, &file)) || !file) continue;
    LONG kind = -1;
    file->GetReportedKind(&kind);
    CComBSTR name;
    file->GetFileName(&name);
    LONG referrers = 0;
    file->GetReferrerCount(&referrers);
    if (referrers < 1) continue;
    CComPtr<ITransmittalFile> referencing;
    // Only referrer 0 decides: a file referenced by three drawings gets its folder from the first
    // of them.
    if (FAILED(file->GetReferrer(0, &referencing)) || !referencing) continue;
    std::u16string target;
    // When no folder is worked out, the stored target path is left alone instead of being
    // overwritten with an empty one.
    if (OvDwgDepends::targetSubFolder(mInfo, textOf(name), kind, referencing, target)) {
      file->SetTargetPath(CComBSTR(target.c_str()));
    }
  }
  return S_OK;
}

CComPtr<ITransmittalFile> CTransmittalOperation::findFileByName(const std::u16string& path) {
  return mGraphObject != nullptr ? mGraphObject->findFileByName(path) : nullptr;
}

// --- Relocation flags.

HRESULT CTransmittalOperation::get_SuppressNotifications(LONG* value) { return giveValue(mSuppressNotifications, value); }
// While this is on, notifyAddFile() returns before queueing, so files added in that time are not
// announced later when it is switched off again.
HRESULT CTransmittalOperation::put_SuppressNotifications(LONG value) { return setFlag(mSuppressNotifications, value); }
HRESULT CTransmittalOperation::get_RepathXrefs(LONG* value) { return giveValue(mRepathXrefs, value); }
HRESULT CTransmittalOperation::put_RepathXrefs(LONG value) { return setFlag(mRepathXrefs, value); }
HRESULT CTransmittalOperation::get_RepathImages(LONG* value) { return giveValue(mRepathImages, value); }
HRESULT CTransmittalOperation::put_RepathImages(LONG value) { return setFlag(mRepathImages, value); }
HRESULT CTransmittalOperation::get_RepathDgnUnderlays(LONG* value) { return giveValue(mRepathDgnUnderlays, value); }
HRESULT CTransmittalOperation::put_RepathDgnUnderlays(LONG value) { return setFlag(mRepathDgnUnderlays, value); }
HRESULT CTransmittalOperation::get_RepathDwfUnderlays(LONG* value) { return giveValue(mRepathDwfUnderlays, value); }
HRESULT CTransmittalOperation::put_RepathDwfUnderlays(LONG value) { return setFlag(mRepathDwfUnderlays, value); }
HRESULT CTransmittalOperation::get_RepathDataLinks(LONG* value) { return giveValue(mRepathDataLinks, value); }
HRESULT CTransmittalOperation::put_RepathDataLinks(LONG value) { return setFlag(mRepathDataLinks, value); }
HRESULT CTransmittalOperation::get_RepathPdfUnderlays(LONG* value) { return giveValue(mRepathPdfUnderlays, value); }
HRESULT CTransmittalOperation::put_RepathPdfUnderlays(LONG value) { return setFlag(mRepathPdfUnderlays, value); }

// --- AddDrawingDatabase.

HRESULT CTransmittalOperation::AddDrawingDatabase(IUnknown* database) {
  if (database == nullptr) return E_POINTER;
  CComPtr<IVornBaseDatabase> automation;
  // The object is resolved in two steps, first to its automation interface and then to the native
  // database. Failure of either gives E_INVALIDARG, which keeps a wrong object apart from a null
  // argument.
  if (FAILED(database->QueryInterface(IVornBaseDatabase::iid(), reinterpret_cast<void**>(&automation))) || !automation) {
    return E_INVALIDARG;
  }
  OvDbDatabase* native = nullptr;
  if (FAILED(automation->GetDatabase(&native)) || native == nullptr) return E_INVALIDARG;
  return addDatabaseDrawing(native);
}

}  // namespace bundler
