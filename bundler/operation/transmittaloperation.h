// CTransmittalOperation: one transmittal job. It owns the files graph and
// the settings object, records drawings and the files they depend on, tells
// the process-wide handlers about them, and keeps the per-job lists that
// the package step and the report fill.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bundler/fonts/fontmap.h"
#include "bundler/operation/inprocessoperation.h"
#include "bundler/pagesetups/pagesetupsreplacer.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/atlcom.h"
#include "sheetkit/model/interfaces.h"

class OvDbDatabase;
class OvDbXrefGraphNode;

namespace bundler {

class CTransmittalFile;
class SheetSetInclusion;
// Defined beside the sheet slots, where SheetSetInclusion is complete.
struct SheetSetInclusionDeleter {
  void operator()(SheetSetInclusion* inclusion) const;
};
class CTransmittalFilesGraph;
class CTransmittalInfo;

// Case-insensitive order of file names and sheet-set handles.
struct NoCaseLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const;
};
bool sameNameNoCase(const std::u16string& a, const std::u16string& b);
// Whether anything (file or folder) is at the path.
bool fileExists(const std::u16string& path);

// A name of the job: its file, whether it was found on disk but not loaded
// (an xref without database), and an in-memory drawing to use in place of
// reading the file (owned by whoever set it).
struct FileHolder {
  CComPtr<ITransmittalFile> file;
  bool foundNotLoaded = false;
  OvDbDatabase* database = nullptr;
};

// A reference to settle after the current drawing.
struct PendingReference {
  std::u16string path;
  bool unloaded = false;
  CComPtr<ITransmittalFile> referencing;
};

// What the collectors of one drawing read of the settings object.
struct CollectSettings {
  bool xrefs = true, images = true, fonts = false, plotFiles = true, unloadedXrefs = false, nestedOverlays = false;
  bool dgn = true, dwf = true, pdf = true, textures = true, webFiles = true, dataLinks = true;
  std::u16string plotStyleFolder, plotterConfigFolder;
};

// A new file record of this module, counted; null when none can be made.
CComPtr<ITransmittalFile> newFileRecord(CTransmittalFile** record);
// The host's automation database of a drawing database (null for none).
CComPtr<IDispatch> automationDatabaseOf(OvDbDatabase* database);

class CTransmittalOperation : public CComObjectRootEx<CComSingleThreadModel>,
                                            public CComCoClass<CTransmittalOperation, CLSID_TransmittalOperation>,
                                            public IDispatchImpl<ITransmittalOperation>,
                                            public IDispatchImpl<IRelocateDrawing3> {
 public:
  using ComMap = ::ComMap<ITransmittalOperation, ComEntryIid<IID_IDispatch, ITransmittalOperation>, ComEntryIid<IID_IRelocateDrawing, IRelocateDrawing3>,
                          ComEntryIid<IID_IRelocateDrawing2, IRelocateDrawing3>, IRelocateDrawing3>;

  CTransmittalOperation();
  virtual ~CTransmittalOperation();
  HRESULT FinalConstruct();
  void FinalRelease();

  // ITransmittalOperation
  HRESULT STDMETHODCALLTYPE AddAddFileHandler(ITransmittalAddFileNotificationHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveAddFileHandler(ITransmittalAddFileNotificationHandler* handler) override;
  HRESULT STDMETHODCALLTYPE AddDatabaseHandler(ITransmittalDatabaseNotificationHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveDatabaseHandler(ITransmittalDatabaseNotificationHandler* handler) override;
  HRESULT STDMETHODCALLTYPE AddFile(BSTR path, ITransmittalFile* parent, LONG kindFlag, ITransmittalFile** file,
                                    LONG* status) override;
  HRESULT STDMETHODCALLTYPE AppendReportNote(BSTR text, LONG noteIndex, LONG* index) override;
  HRESULT STDMETHODCALLTYPE AddDrawing(BSTR path, ITransmittalFile** file, LONG* status) override;
  HRESULT STDMETHODCALLTYPE AddSheets(SAFEARRAY* sheets, LONG includeSheetSetFiles, IOvSmSheetSet** sheetSet) override;
  HRESULT STDMETHODCALLTYPE AddSheetSelectionSet(IUnknown* selectionSet, LONG includeSheetSetFiles,
                                                 IOvSmSheetSet** sheetSet) override;
  HRESULT STDMETHODCALLTYPE AddSheetSet(IUnknown* sheetSet, LONG includeSheetSetFiles,
                                        IOvSmSheetSet** copySheetSet) override;
  HRESULT STDMETHODCALLTYPE Package() override;
  HRESULT STDMETHODCALLTYPE GetReport(BSTR* report) override;
  HRESULT STDMETHODCALLTYPE GetTransmittalInfo(ITransmittalInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetFilesGraph(ITransmittalFilesGraph** graph) override;
  HRESULT STDMETHODCALLTYPE UpdateTargetPaths() override;
  HRESULT STDMETHODCALLTYPE SetSheetProgressSink(ITransmittalProgressSink* sink, LONG attach) override;
  HRESULT STDMETHODCALLTYPE AddSheetSetHandler(ITransmittalSheetSetNotification* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveSheetSetHandler(ITransmittalSheetSetNotification* handler) override;
  HRESULT STDMETHODCALLTYPE SetDrawingCallback(ITransmittalDatabaseNotificationHandler* callback,
                                               LONG attach) override;
  HRESULT STDMETHODCALLTYPE GetReportEx(LONG options, LONG html, BSTR* report) override;
  HRESULT STDMETHODCALLTYPE GetFileList(LONG listIndex, SAFEARRAY** files) override;
  HRESULT STDMETHODCALLTYPE SetReportValue1(BSTR value) override;
  HRESULT STDMETHODCALLTYPE SetReportValue2(BSTR value) override;
  HRESULT STDMETHODCALLTYPE SetReportValue3(BSTR value) override;
  HRESULT STDMETHODCALLTYPE TransmittalInfo(ITransmittalInfo** info) override;
  HRESULT STDMETHODCALLTYPE SetReportPreamble(BSTR text) override;
  HRESULT STDMETHODCALLTYPE FilesGraph(ITransmittalFilesGraph** graph) override;
  HRESULT STDMETHODCALLTYPE createPackage() override;
  HRESULT STDMETHODCALLTYPE AddDrawingWithFolders(BSTR path, BSTR plotStyleFolder, BSTR plotterConfigFolder) override;
  HRESULT STDMETHODCALLTYPE GetFullReport(BSTR* report) override;
  HRESULT STDMETHODCALLTYPE AddFileWithDescription(BSTR path, BSTR description, ITransmittalFile* parent,
                                                   LONG kindFlag, ITransmittalFile** file, LONG* status) override;
  HRESULT STDMETHODCALLTYPE SetForceDrawingAccess(LONG flag) override;
  HRESULT STDMETHODCALLTYPE GetSaveWarnings(BSTR* warnings) override;

  // IRelocateDrawing3
  HRESULT STDMETHODCALLTYPE AddDrawingDatabase(IUnknown* database) override;
#define BUNDLER_OPERATION_FLAG(Name)                                 \
  HRESULT STDMETHODCALLTYPE get_##Name(LONG* value) override; \
  HRESULT STDMETHODCALLTYPE put_##Name(LONG value) override;
  BUNDLER_OPERATION_FLAG(SuppressNotifications)
  BUNDLER_OPERATION_FLAG(RepathXrefs)
  BUNDLER_OPERATION_FLAG(RepathImages)
  BUNDLER_OPERATION_FLAG(RepathDgnUnderlays)
  BUNDLER_OPERATION_FLAG(RepathDwfUnderlays)
  BUNDLER_OPERATION_FLAG(RepathDataLinks)
  BUNDLER_OPERATION_FLAG(RepathPdfUnderlays)
#undef BUNDLER_OPERATION_FLAG

  // --- The engine's own calls (drawing processing, sheet sets, packaging).

  // Adds one drawing with its dependencies (see drawingprocessing.cpp).
  HRESULT addDrawingImpl(const std::u16string& path, const std::u16string& plotStyleFolder,
                         const std::u16string& plotterConfigFolder, ITransmittalFile* referencing, bool unloaded,
                         ITransmittalFile** file, LONG* status, OvDbDatabase* database, int kind, bool link);
  // Resolves one referenced name by its kind and creates or finds its
  // record; an owned reference, or null.
  CComPtr<ITransmittalFile> addFileCore(const std::u16string& name, int kind, const WCHAR* description,
                                        ITransmittalFile* referencing, bool unloaded, FileHolder** holder,
                                        OvDbDatabase* database, LONG* status);
  // Records a resolved name (trim, target folder, link or create, notify).
  CComPtr<ITransmittalFile> createFileRecord(const std::u16string& name, int kind, const WCHAR* description,
                                             bool notFound, bool unloaded, ITransmittalFile* referencing,
                                             OvDbDatabase* database, LONG* status);
  // Links an existing record under the referencing file (the root when
  // none) through the graph's LinkFile.
  void linkUnder(ITransmittalFile* file, ITransmittalFile* referencing);
  // The add-file notification of a new record (queued while busy).
  void notifyAddFile(ITransmittalFile* file);
  // Collect mode for the dependency class API: the add-file handlers see the
  // presented file; what they add is appended to `added`.
  bool collectExtraFiles(const PresentedFile& presented, std::vector<CollectedFile>& added);
  // The first file of the graph (missing and excluded included) of that
  // name (case-insensitive), counted; null when none.
  CComPtr<ITransmittalFile> findFileByName(const std::u16string& path);
  // The sheet-set notification handlers (unless notifications are off).
  void notifyBeforeRepath(IOvSmSheetSet* sheetSet, BSTR dataFile);
  void notifyAfterRepath(IOvSmSheetSet* sheetSet, BSTR dataFile);

  CTransmittalInfo* settings() const { return mSettingsObject; }
  CTransmittalFilesGraph* graph() const { return mGraphObject; }
  ITransmittalFilesGraph* graphInterface() const { return mGraph; }
  ITransmittalInfo* settingsInterface() const { return mInfo; }
  ITransmittalProgressSink* sheetProgressSink() const { return mSheetProgressSink; }
  bool notificationsSuppressed() const { return mSuppressNotifications; }
  bool repathXrefs() const { return mRepathXrefs; }
  bool repathImages() const { return mRepathImages; }
  bool repathDgnUnderlays() const { return mRepathDgnUnderlays; }
  bool repathDwfUnderlays() const { return mRepathDwfUnderlays; }
  bool repathPdfUnderlays() const { return mRepathPdfUnderlays; }
  bool repathDataLinks() const { return mRepathDataLinks; }

  // Per-job members that sheet sets, the package step and the report use.
  std::map<std::u16string, std::unique_ptr<FileHolder>, NoCaseLess> filesByName;
  // Sheet-set inclusion's state (the manager, the copy, sheetHandleFiles),
  // made by the sheet slots on first use (sheetslots.cpp).
  std::unique_ptr<SheetSetInclusion, SheetSetInclusionDeleter> sheetSets;
  std::vector<std::u16string> crossReferencePaths, securityDroppedPaths, flaggedOldFormatPaths,
      flaggedTransferFailedPaths, notCopiedPaths, saveRejectedPaths;
  // The file lists of the package step; they hold no reference of their own.
  std::vector<ITransmittalFile*> notOpenedDrawings, refusedDrawings, emrDrawings, failedFiles, inUseFiles,
      missingFiles, packagedDrawings, fallbackOpenedDrawings, packagedFiles, securedOldFormatDrawings,
      readOnlyInPlaceFiles;
  // xref stored path -> the path it was found under (kept for the job).
  std::map<std::u16string, std::u16string, NoCaseLess> foundXrefPaths;
  std::vector<std::u16string> reportNotes;
  // Package writer: targets whose overwrite the pre-flight's ConfirmOverwrite
  // agreed to; transmitOneFile clears their read-only attribute before the
  // write test.
  std::set<std::u16string, NoCaseLess> overwriteAgreedTargets;
  // Package writer: whether a new file can be made in a target folder, found
  // once per folder (a probe file) while a package run holds `active`;
  // outside a run every new target is probed by itself.
  struct WritableFolders {
    bool active = false;
    std::map<std::u16string, bool, NoCaseLess> known;
  } writableFolders;
  // The page-setup template of the current package run: loaded by the
  // package step (its problems go to pageSetupProblems), applied to each
  // written drawing.
  PageSetupsReplacer pageSetups;
  // The drawing callback of SetDrawingCallback (null when none) and the flag
  // of SetForceDrawingAccess.
  ITransmittalDatabaseNotificationHandler* drawingCallback() const { return mDrawingCallback; }
  bool forceDrawingAccess() const { return mForceDrawingAccess; }
  bool packagedMark = false;

  // Empties the eleven file lists and clears the collect-mode flag.
  void resetOutcomeLists();

  // --- The report's state (bundler/report/).
  // Drawings of a release the package step did not know (saved in the
  // current one); the transmittal report lists them once and empties the
  // list.
  std::vector<ITransmittalFile*> unknownVersionDrawings;
  // The page-setup template's problems: its path first, then each name it
  // lacks (filled when the package step loads the template).
  std::vector<std::u16string> pageSetupProblems;
  // What the package report's file lists showed; its notes explain each.
  struct ReportMarks {
    bool referencedDrawings = false, images = false, dgn = false, dwf = false, pdf = false;
  } reportMarks;
  // The text the last report call built.
  std::u16string reportText;
  const std::u16string& reportValue1() const { return mReportValue1; }
  const std::u16string& reportValue2() const { return mReportValue2; }
  const std::u16string& reportValue3() const { return mReportValue3; }
  const std::u16string& reportPreamble() const { return mReportPreamble; }
  bool htmlReport() const { return mHtml != 0; }
  bool drawingCallbackAttached() const { return mDrawingCallbackFlag; }

 private:
  friend struct DrawingCollectors;
  HRESULT processDrawing(OvDbDatabase* database, const std::u16string& path, const std::u16string& plotStyleFolder,
                         const std::u16string& plotterConfigFolder, ITransmittalFile* referencing, bool unloaded,
                         ITransmittalFile** file, LONG* status, int kind);
  void resolvePendingReferences(OvDbDatabase* processed, int kind);
  void walkXrefNode(const OvDbXrefGraphNode* node, ITransmittalFile* referencing);
  CComPtr<ITransmittalFile> addXrefFile(const std::u16string& path, OvDbDatabase* database, bool overlay,
                                        ITransmittalFile* referencing);
  void queueNestedOverlays(const std::u16string& path, OvDbDatabase* database, ITransmittalFile* record);
  std::u16string searchFontFile(const std::u16string& name, int& kind);
  HRESULT collectModeAdd(const std::u16string& path, int kind, ITransmittalFile** file, LONG* status);
  HRESULT addDatabaseDrawing(OvDbDatabase* database);
  void releaseSheetSetCopy();

  CComPtr<ITransmittalFilesGraph> mGraph;
  CTransmittalFilesGraph* mGraphObject = nullptr;  // holds one extra reference
  CComPtr<ITransmittalInfo> mInfo;
  CTransmittalInfo* mSettingsObject = nullptr;
  CComPtr<ITransmittalProgressSink> mSheetProgressSink;
  CComPtr<ITransmittalDatabaseNotificationHandler> mDrawingCallback;
  std::vector<CComPtr<ITransmittalFile>> mNotificationQueue;
  OvDwgDepends::FontMap mFontMap;
  CollectSettings mCollect;
  std::u16string mReportValue1, mReportValue2, mReportValue3, mReportPreamble;
  int mHtml = 0;
  bool mBusy = false, mDrawingCallbackFlag = false, mRepathXrefs = true, mRepathImages = true,
       mRepathDgnUnderlays = true, mRepathDwfUnderlays = true, mRepathPdfUnderlays = true,
       mSuppressNotifications = false, mAddFilesBegun = false, mPackageBegun = false, mRepathDataLinks = true,
       mForceDrawingAccess = false, mCollectMode = false;
  std::u16string mCurrentTopPath;
  OvDbDatabase* mCurrentTopDatabase = nullptr;
  std::vector<PendingReference> mPendingReferences;
  std::map<std::u16string, bool, NoCaseLess> mResolvedThisDrawing;
  std::vector<CollectedFile> mCollected;
};

}  // namespace bundler
