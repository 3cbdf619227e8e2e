// The transmittal COM objects' public interfaces: the file record, the files
// graph, the operation with its relocation interface, the settings object,
// the notification handlers, the sheet progress sink, the package callback
// with IDrawingAccess and the outside per-drawing check component. Methods
// follow each other in slot order after IDispatch (slot 7 on); where the
// class's destructor sits between two slots in the original layout, the
// later slots simply follow here.
//
// Every method returns an HRESULT. 32-bit values are LONG; flags are LONG
// where any value but 0 counts as set.
#pragma once

#include "bundler/checkcomponent.h"
#include "com/guid.h"
#include "com/oaidl.h"
#include "com/safearray.h"
#include "com/unknwn.h"

class OvDbDatabase;
class OvDbGraphNode;
struct IOvSmSheetSet;

namespace bundler {
class CTransmittalFile;
}

// Class ids of the four creatable classes.
constexpr CLSID CLSID_TransmittalFile = hf::guid("6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B101");
constexpr CLSID CLSID_TransmittalFilesGraph = hf::guid("6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B102");
constexpr CLSID CLSID_TransmittalOperation = hf::guid("6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B103");
constexpr CLSID CLSID_TransmittalInfo = hf::guid("6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B104");
// The type library the dual interfaces' type information would come from
// (none is registered on this platform).
constexpr GUID LIBID_TRANSMITTALLib = hf::guid("6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B100");


struct ITransmittalFilesGraph;
struct ITransmittalInfo;
struct ITransmittalOperation;

// The add-out status of the operation's add calls.
enum FileStatus : LONG {
  kFileAdded = 0,
  kFileSkipped = 2,      // a URL or a remote file
  kFileNotAdded = 4,     // empty name, refused by the layout, unreadable drawing
  kFileAlreadyKnown = 5  // the existing record is handed out
};

// The link status of the graph's add and link calls.
enum LinkStatus : LONG {
  kLinkAdded = 0,
  kLinkLinked = 1,
  kLinkAlreadyLinked = 2,
  kLinkRefused = 3,  // would close a cycle, or the node is the referencing file's own
  kLinkInvalid = 4   // with E_INVALIDARG
};

// One file of a transmittal job.
struct ITransmittalFile : IDispatch {
  HF_COM_INTERFACE(ITransmittalFile, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B201")
  virtual HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) = 0;                                 // 7
  virtual HRESULT STDMETHODCALLTYPE GetFound(LONG* found) = 0;                                   // 8
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;                       // 9
  virtual HRESULT STDMETHODCALLTYPE GetSize(LONG* size) = 0;                                     // 10
  virtual HRESULT STDMETHODCALLTYPE GetFileDate(DATE* date) = 0;                                 // 11
  virtual HRESULT STDMETHODCALLTYPE GetTargetPathAlias(BSTR* path) = 0;                          // 12
  virtual HRESULT STDMETHODCALLTYPE SetTargetPath(BSTR path) = 0;                                // 13
  virtual HRESULT STDMETHODCALLTYPE GetKind(LONG* kind) = 0;                                     // 14
  virtual HRESULT STDMETHODCALLTYPE GetIncluded(LONG* included) = 0;                             // 15
  virtual HRESULT STDMETHODCALLTYPE SetIncluded(LONG included) = 0;                              // 16
  virtual HRESULT STDMETHODCALLTYPE GetTargetPath(BSTR* path) = 0;                               // 17
  virtual HRESULT STDMETHODCALLTYPE GetReportedKind(LONG* kind) = 0;                             // 18
  virtual HRESULT STDMETHODCALLTYPE GetDependencyCount(LONG* count) = 0;                         // 19
  virtual HRESULT STDMETHODCALLTYPE GetReferrerCount(LONG* count) = 0;                           // 20
  virtual HRESULT STDMETHODCALLTYPE GetDatabase(IDispatch** database) = 0;                       // 21
  virtual HRESULT STDMETHODCALLTYPE GetDependency(LONG index, ITransmittalFile** file) = 0;      // 22
  virtual HRESULT STDMETHODCALLTYPE GetReferrer(LONG index, ITransmittalFile** file) = 0;        // 23
  virtual HRESULT STDMETHODCALLTYPE GetIpaState(LONG* state) = 0;                                // 24
  virtual HRESULT STDMETHODCALLTYPE GetChecked(LONG* checked) = 0;                               // 25
  virtual HRESULT STDMETHODCALLTYPE GetReadOnly(LONG* readOnly) = 0;                             // 26
  virtual HRESULT STDMETHODCALLTYPE GetNoDatabase(LONG* noDatabase) = 0;                         // 27
  virtual HRESULT STDMETHODCALLTYPE GetEmrMark(LONG* mark) = 0;                                  // 28
  virtual HRESULT STDMETHODCALLTYPE GetEncrypted(LONG* encrypted) = 0;                           // 29
  virtual HRESULT STDMETHODCALLTYPE GetPackageFlag(LONG* flag) = 0;                              // 30
  virtual HRESULT STDMETHODCALLTYPE SetPackageFlag(LONG flag) = 0;                               // 31
  virtual HRESULT STDMETHODCALLTYPE GetVersion(LONG* version) = 0;                               // 32
  virtual HRESULT STDMETHODCALLTYPE GetMaintenanceVersion(LONG* version) = 0;                    // 33
  virtual HRESULT STDMETHODCALLTYPE SetTransmitted(LONG transmitted) = 0;                        // 34
  virtual HRESULT STDMETHODCALLTYPE GetTransmitted(LONG* transmitted) = 0;                       // 35
  virtual HRESULT STDMETHODCALLTYPE SetDescription(BSTR description) = 0;                        // 36
  virtual HRESULT STDMETHODCALLTYPE SetUserValue(LONG value) = 0;                                // 37
  virtual HRESULT STDMETHODCALLTYPE GetUserValue(LONG* value) = 0;                               // 38
  virtual HRESULT STDMETHODCALLTYPE GetUnloaded(LONG* unloaded) = 0;                             // 39
  virtual HRESULT STDMETHODCALLTYPE SetUnloaded(LONG unloaded) = 0;                              // 40
  virtual HRESULT STDMETHODCALLTYPE GetReserved(LONG* value) = 0;                                // 42
};

// The graph of a job's files below its root record.
struct ITransmittalFilesGraph : IDispatch {
  HF_COM_INTERFACE(ITransmittalFilesGraph, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B202")
  virtual HRESULT STDMETHODCALLTYPE GetRoot(ITransmittalFile** root) = 0;                                  // 7
  virtual HRESULT STDMETHODCALLTYPE AddDependency(ITransmittalFile* from, ITransmittalFile* to) = 0;      // 8
  virtual HRESULT STDMETHODCALLTYPE RemoveFileTree(ITransmittalFile* file, ITransmittalFile* parent) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE GetFileCount(LONG countMissing, LONG countExcluded, LONG* count) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE GetFile(LONG index, ITransmittalFile** file) = 0;                      // 11
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                                                           // 12
  virtual HRESULT STDMETHODCALLTYPE GetTotalSize(LONG onlyIncluded, LONG* size) = 0;                       // 13
  virtual HRESULT STDMETHODCALLTYPE RemoveFile(ITransmittalFile* file, ITransmittalFile* parent,
                                               LONG recursive) = 0;                                        // 15
  virtual HRESULT STDMETHODCALLTYPE AddFile(ITransmittalFile* file, ITransmittalFile* parent,
                                            LONG* status) = 0;                                             // 16
  virtual HRESULT STDMETHODCALLTYPE AddFileRecord(ITransmittalFile* file, ITransmittalFile* parent,
                                                  bundler::CTransmittalFile* record, LONG* status) = 0;    // 17
};

// The graph's second interface, for the operation: host nodes and linking.
struct ITransmittalFilesGraphPrivate : IDispatch {
  HF_COM_INTERFACE(ITransmittalFilesGraphPrivate, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B203")
  virtual HRESULT STDMETHODCALLTYPE GetNode(LONG index, OvDbGraphNode** node) = 0;                         // 7
  virtual HRESULT STDMETHODCALLTYPE LinkFile(OvDbGraphNode* node, ITransmittalFile* referencingFile,
                                             LONG* status) = 0;                                            // 8
};

// The settings of one transmittal job: 42 get/put pairs.
struct ITransmittalInfo : IDispatch {
  HF_COM_INTERFACE(ITransmittalInfo, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B204")
#define BUNDLER_INFO_PROPERTY(Name, Type)                          \
  virtual HRESULT STDMETHODCALLTYPE get_##Name(Type* value) = 0; \
  virtual HRESULT STDMETHODCALLTYPE put_##Name(Type value) = 0;
  BUNDLER_INFO_PROPERTY(DestinationFolder, BSTR)         // 7 / 8
  BUNDLER_INFO_PROPERTY(SaveFormat, LONG)                // 9 / 10
  BUNDLER_INFO_PROPERTY(KeepFullPaths, LONG)             // 11 / 12
  BUNDLER_INFO_PROPERTY(CheckExistingFiles, LONG)        // 13 / 14
  BUNDLER_INFO_PROPERTY(RewriteXrefPaths, LONG)          // 15 / 16
  BUNDLER_INFO_PROPERTY(RewriteImagePaths, LONG)         // 17 / 18
  BUNDLER_INFO_PROPERTY(IncludeXrefs, LONG)              // 19 / 20
  BUNDLER_INFO_PROPERTY(IncludeImages, LONG)             // 21 / 22
  BUNDLER_INFO_PROPERTY(IncludeFonts, LONG)              // 23 / 24
  BUNDLER_INFO_PROPERTY(CollectPlotFiles, LONG)          // 25 / 26
  BUNDLER_INFO_PROPERTY(ResetPlotterConfigs, LONG)       // 27 / 28
  BUNDLER_INFO_PROPERTY(PlotStyleFolder, BSTR)           // 29 / 30
  BUNDLER_INFO_PROPERTY(PlotterConfigFolder, BSTR)       // 31 / 32
  BUNDLER_INFO_PROPERTY(RootFolder, BSTR)                // 33 / 34
  BUNDLER_INFO_PROPERTY(KeepFolderStructure, LONG)       // 35 / 36
  BUNDLER_INFO_PROPERTY(IncludeUnloadedXrefs, LONG)      // 37 / 38
  BUNDLER_INFO_PROPERTY(IncludeNestedOverlays, LONG)     // 39 / 40
  BUNDLER_INFO_PROPERTY(IncludeDgnUnderlays, LONG)       // 41 / 42
  BUNDLER_INFO_PROPERTY(IncludeDwfUnderlays, LONG)       // 43 / 44
  BUNDLER_INFO_PROPERTY(RewriteDgnPaths, LONG)           // 45 / 46
  BUNDLER_INFO_PROPERTY(RewriteDwfPaths, LONG)           // 47 / 48
  BUNDLER_INFO_PROPERTY(IncludeTextures, LONG)           // 49 / 50
  BUNDLER_INFO_PROPERTY(IncludeWebFiles, LONG)           // 51 / 52
  BUNDLER_INFO_PROPERTY(IncludeDataLinks, LONG)          // 53 / 54
  BUNDLER_INFO_PROPERTY(RewriteDataLinkPaths, LONG)      // 55 / 56
  BUNDLER_INFO_PROPERTY(SaveFidelity, LONG)              // 57 / 58
  BUNDLER_INFO_PROPERTY(PurgeDrawings, LONG)             // 59 / 60
  BUNDLER_INFO_PROPERTY(RewriteXrefAndImagePaths, LONG)  // 61 / 62
  BUNDLER_INFO_PROPERTY(ExtraValue1, LONG)               // 63 / 64
  BUNDLER_INFO_PROPERTY(ExtraValue2, LONG)               // 65 / 66
  BUNDLER_INFO_PROPERTY(SaveOption, LONG)                // 67 / 68
  BUNDLER_INFO_PROPERTY(AcceptFlaggedFiles, LONG)        // 69 / 70
  BUNDLER_INFO_PROPERTY(UseOpenDrawing1, LONG)           // 71 / 72
  BUNDLER_INFO_PROPERTY(UsePageSetupTemplate, LONG)      // 73 / 74
  BUNDLER_INFO_PROPERTY(PageSetupTemplate, BSTR)         // 75 / 76
  BUNDLER_INFO_PROPERTY(UseOpenDrawing2, LONG)           // 77 / 78
  BUNDLER_INFO_PROPERTY(AllowClassSuppression, LONG)     // 79 / 80
  BUNDLER_INFO_PROPERTY(PackageCallback, IUnknown*)      // 81 / 82
  BUNDLER_INFO_PROPERTY(IncludePdfUnderlays, LONG)       // 83 / 84
  BUNDLER_INFO_PROPERTY(RewritePdfPaths, LONG)           // 85 / 86
  BUNDLER_INFO_PROPERTY(ExtraValue3, LONG)               // 87 / 88
  BUNDLER_INFO_PROPERTY(ExtraValue4, LONG)               // 89 / 90
#undef BUNDLER_INFO_PROPERTY
};

// Told about every new file of an operation that exists on disk.
struct ITransmittalAddFileNotificationHandler : IDispatch {
  HF_COM_INTERFACE(ITransmittalAddFileNotificationHandler, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B301")
  virtual HRESULT STDMETHODCALLTYPE FileAdded(ITransmittalFile* file, ITransmittalOperation* operation) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE BeginAddFiles(ITransmittalOperation* operation) = 0;                      // 8
  virtual HRESULT STDMETHODCALLTYPE BeginPackage(ITransmittalOperation* operation) = 0;                       // 9
};

// Given each packaged drawing's database; an answer of 1 in changed marks the
// drawing changed. The operation's drawing callback is one of these too (its
// slot 8 is called).
struct ITransmittalDatabaseNotificationHandler : IDispatch {
  HF_COM_INTERFACE(ITransmittalDatabaseNotificationHandler, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B302")
  // 7: after the drawing is opened.
  virtual HRESULT STDMETHODCALLTYPE DatabaseOpened(IDispatch* database, ITransmittalFile* file,
                                                   ITransmittalOperation* operation, LONG* changed) = 0;
  // 8: after the purge step, to every handler.
  virtual HRESULT STDMETHODCALLTYPE DatabaseReady(IDispatch* database, ITransmittalFile* file,
                                                  ITransmittalOperation* operation, LONG* changed) = 0;
  // 9: then to the handlers until one answers 1.
  virtual HRESULT STDMETHODCALLTYPE DatabaseFinal(IDispatch* database, ITransmittalFile* file,
                                                  ITransmittalOperation* operation, LONG* changed) = 0;
};

// Told before and after the references of the sheet-set copy are rewritten.
struct ITransmittalSheetSetNotification : IDispatch {
  HF_COM_INTERFACE(ITransmittalSheetSetNotification, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B303")
  virtual HRESULT STDMETHODCALLTYPE BeforeRepath(IUnknown* sheetSet, BSTR dataFile,
                                                 ITransmittalOperation* operation) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE AfterRepath(IUnknown* sheetSet, BSTR dataFile,
                                                ITransmittalOperation* operation) = 0;  // 8
};

// The progress sink of SetSheetProgressSink: a cancel query (a value other
// than 0 stops the walk or the package loop) and the path about to be added.
struct ITransmittalProgressSink : IDispatch {
  HF_COM_INTERFACE(ITransmittalProgressSink, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B304")
  virtual HRESULT STDMETHODCALLTYPE QueryCancel(LONG* cancel) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE SetPath(BSTR path) = 0;         // 8
};

// The package callback object (the PackageCallback setting): asked about
// existing targets. Answers: 0 do not write, 1 write, 2 or 4 write and apply
// to all targets of its kind, 3 cancel the package.
struct ITransmittalPackageCallback : IDispatch {
  HF_COM_INTERFACE(ITransmittalPackageCallback, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B305")
  virtual HRESULT STDMETHODCALLTYPE ConfirmOverwrite(ITransmittalFile* file, BSTR targetPath, LONG* answer) = 0;  // 7
};

// Offered by the package callback object: the caller opens and closes
// drawings for the package step and confirms the package.
struct IDrawingAccess : IUnknown {
  HF_COM_INTERFACE(IDrawingAccess, "23A3D541-F18F-46E8-9E7A-1D2919B78818")
  // mode 0 or 1 (the fallback).
  virtual HRESULT STDMETHODCALLTYPE OpenDrawing(BSTR path, LONG mode, OvDbDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDrawing(OvDbDatabase* database) = 0;
  // EMR drawings, flagged drawings; an answer other than 0 refuses the package.
  virtual HRESULT STDMETHODCALLTYPE ConfirmPackage(SAFEARRAY* emrDrawings, SAFEARRAY* flaggedDrawings,
                                                   LONG* answer) = 0;
};

// The transmittal job.
struct ITransmittalOperation : IDispatch {
  HF_COM_INTERFACE(ITransmittalOperation, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B205")
  virtual HRESULT STDMETHODCALLTYPE AddAddFileHandler(ITransmittalAddFileNotificationHandler* handler) = 0;     // 7
  virtual HRESULT STDMETHODCALLTYPE RemoveAddFileHandler(ITransmittalAddFileNotificationHandler* handler) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE AddDatabaseHandler(ITransmittalDatabaseNotificationHandler* handler) = 0;   // 9
  virtual HRESULT STDMETHODCALLTYPE RemoveDatabaseHandler(ITransmittalDatabaseNotificationHandler* handler) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE AddFile(BSTR path, ITransmittalFile* parent, LONG kindFlag, ITransmittalFile** file,
                                            LONG* status) = 0;                                                // 11
  virtual HRESULT STDMETHODCALLTYPE AppendReportNote(BSTR text, LONG noteIndex, LONG* index) = 0;               // 12
  virtual HRESULT STDMETHODCALLTYPE AddDrawing(BSTR path, ITransmittalFile** file, LONG* status) = 0;           // 13
  virtual HRESULT STDMETHODCALLTYPE AddSheets(SAFEARRAY* sheets, LONG includeSheetSetFiles,
                                              IOvSmSheetSet** sheetSet) = 0;                                  // 14
  virtual HRESULT STDMETHODCALLTYPE AddSheetSelectionSet(IUnknown* selectionSet, LONG includeSheetSetFiles,
                                                         IOvSmSheetSet** sheetSet) = 0;                       // 15
  virtual HRESULT STDMETHODCALLTYPE AddSheetSet(IUnknown* sheetSet, LONG includeSheetSetFiles,
                                                IOvSmSheetSet** copySheetSet) = 0;                            // 16
  virtual HRESULT STDMETHODCALLTYPE Package() = 0;                                                              // 17
  virtual HRESULT STDMETHODCALLTYPE GetReport(BSTR* report) = 0;                                                // 18
  virtual HRESULT STDMETHODCALLTYPE GetTransmittalInfo(ITransmittalInfo** info) = 0;                           // 19
  virtual HRESULT STDMETHODCALLTYPE GetFilesGraph(ITransmittalFilesGraph** graph) = 0;                         // 20
  virtual HRESULT STDMETHODCALLTYPE UpdateTargetPaths() = 0;                                                    // 21
  virtual HRESULT STDMETHODCALLTYPE SetSheetProgressSink(ITransmittalProgressSink* sink, LONG attach) = 0;     // 22
  virtual HRESULT STDMETHODCALLTYPE AddSheetSetHandler(ITransmittalSheetSetNotification* handler) = 0;         // 23
  virtual HRESULT STDMETHODCALLTYPE RemoveSheetSetHandler(ITransmittalSheetSetNotification* handler) = 0;      // 24
  virtual HRESULT STDMETHODCALLTYPE SetDrawingCallback(ITransmittalDatabaseNotificationHandler* callback,
                                                       LONG attach) = 0;                                      // 25
  virtual HRESULT STDMETHODCALLTYPE GetReportEx(LONG options, LONG html, BSTR* report) = 0;                    // 26
  virtual HRESULT STDMETHODCALLTYPE GetFileList(LONG listIndex, SAFEARRAY** files) = 0;                        // 27
  virtual HRESULT STDMETHODCALLTYPE SetReportValue1(BSTR value) = 0;                                            // 28
  virtual HRESULT STDMETHODCALLTYPE SetReportValue2(BSTR value) = 0;                                            // 29
  virtual HRESULT STDMETHODCALLTYPE SetReportValue3(BSTR value) = 0;                                            // 30
  virtual HRESULT STDMETHODCALLTYPE TransmittalInfo(ITransmittalInfo** info) = 0;                              // 31
  virtual HRESULT STDMETHODCALLTYPE SetReportPreamble(BSTR text) = 0;                                           // 32
  virtual HRESULT STDMETHODCALLTYPE FilesGraph(ITransmittalFilesGraph** graph) = 0;                            // 33
  virtual HRESULT STDMETHODCALLTYPE createPackage() = 0;                                                        // 34
  virtual HRESULT STDMETHODCALLTYPE AddDrawingWithFolders(BSTR path, BSTR plotStyleFolder,
                                                          BSTR plotterConfigFolder) = 0;                      // 35
  virtual HRESULT STDMETHODCALLTYPE GetFullReport(BSTR* report) = 0;                                            // 36
  virtual HRESULT STDMETHODCALLTYPE AddFileWithDescription(BSTR path, BSTR description, ITransmittalFile* parent,
                                                           LONG kindFlag, ITransmittalFile** file,
                                                           LONG* status) = 0;                                 // 37
  virtual HRESULT STDMETHODCALLTYPE SetForceDrawingAccess(LONG flag) = 0;                                       // 38
  virtual HRESULT STDMETHODCALLTYPE GetSaveWarnings(BSTR* warnings) = 0;                                        // 39
};

// The operation's relocation interface (second vtable). It answers to the
// ids of IRelocateDrawing, IRelocateDrawing2 and IRelocateDrawing3; one set of
// slots serves all three.
struct IRelocateDrawing3 : IDispatch {
  HF_COM_INTERFACE(IRelocateDrawing3, "6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B208")
  virtual HRESULT STDMETHODCALLTYPE AddDrawingDatabase(IUnknown* database) = 0;  // 7
#define BUNDLER_RELOCATE_FLAG(Name)                               \
  virtual HRESULT STDMETHODCALLTYPE get_##Name(LONG* value) = 0; \
  virtual HRESULT STDMETHODCALLTYPE put_##Name(LONG value) = 0;
  BUNDLER_RELOCATE_FLAG(SuppressNotifications)  // 8 / 9
  BUNDLER_RELOCATE_FLAG(RepathXrefs)            // 10 / 11
  BUNDLER_RELOCATE_FLAG(RepathImages)           // 12 / 13
  BUNDLER_RELOCATE_FLAG(RepathDgnUnderlays)     // 14 / 15
  BUNDLER_RELOCATE_FLAG(RepathDwfUnderlays)     // 16 / 17
  BUNDLER_RELOCATE_FLAG(RepathDataLinks)        // 18 / 19
  BUNDLER_RELOCATE_FLAG(RepathPdfUnderlays)     // 20 / 21
#undef BUNDLER_RELOCATE_FLAG
};
constexpr IID IID_IRelocateDrawing = hf::guid("6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B206");
constexpr IID IID_IRelocateDrawing2 = hf::guid("6E6A3F6B-6A7D-4A4C-9D1B-2F55C0A1B207");
constexpr IID IID_IRelocateDrawing3 = IRelocateDrawing3::iid();

// The outside per-drawing check component, IDrawingCheckComponent with its
// class id, is declared in bundler/checkcomponent.h (included above).
