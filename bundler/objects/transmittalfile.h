// CTransmittalFile: one file of a transmittal job (name, kind, state on
// disk, version data, package folder, place in the files graph). The
// operation fills the fields when it creates a record; clients read them
// through ITransmittalFile.
#pragma once

#include <cstdint>
#include <string>

#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/atlcom.h"

namespace bundler {

// Sizes as a record keeps them: the byte count plus 1024 with the low ten
// bits cleared (64-bit); GetSize hands out at most 0xFFFFFC00.
uint64_t recordedSize(uint64_t bytes);
constexpr uint32_t kMaxReportedSize = 0xFFFFFC00u;
// Seconds since 1970 at the two-second resolution of a DOS date and time, in
// local time; false when the time does not convert.
bool twoSecondTime(int64_t seconds, int64_t& rounded);
// The kind clients are told: 16 and 17 (xref drawings) report as 1.
LONG reportedKind(LONG kind);
bool isDrawingKind(LONG kind);

class CTransmittalFile : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CTransmittalFile, CLSID_TransmittalFile>,
                         public IDispatchImpl<ITransmittalFile> {
 public:
  using ComMap = ::ComMap<ITransmittalFile, IDispatch>;

  CTransmittalFile();
  ~CTransmittalFile();

  // A new record with reference count 0 (the caller AddRefs).
  static HRESULT create(CTransmittalFile** out);
  // The record behind an interface of this module's class; null otherwise.
  static CTransmittalFile* fromInterface(ITransmittalFile* file);

  // The file's size, read-only bit and modification time from its status
  // on disk; E_INVALIDARG (nothing changed) when the time does not convert.
  HRESULT setFileStatus(uint64_t bytes, int64_t modificationTime, uint8_t attribute);
  void releaseDatabase() { automationDatabase.Release(); }

  // The record's node in the files graph (allocated with the record; the
  // graph owns it once added).
  OvDbGraphNode* node() const { return node_; }
  // The graph took the node over (or deleted it).
  void nodeTakenOver() { nodeOwned_ = false; }
  // Before the graph deletes the node: the record gets a fresh node of its
  // own (no edges), so a record kept by a client stays usable.
  void detachFromGraph();

  // Whether every referencing record answers unloaded (also with none).
  bool allReferrersUnloaded() const;

  std::u16string name;
  int64_t modificationTime = 0;
  uint64_t size = 0;
  LONG kind = -1;
  LONG found = 0;
  LONG included = 1;
  LONG checked = 0;
  LONG readOnly = 0;
  LONG noDatabase = 0;
  LONG transmitted = 1;
  LONG emrMark = 0;
  LONG encrypted = 0;
  LONG version = 31;
  LONG maintenanceVersion = 57;
  LONG reserved = 0;
  LONG userValue = 0;
  LONG unloaded = 0;
  std::u16string description;
  LONG ipaState = 0;
  std::u16string targetPath;
  CComPtr<IDispatch> automationDatabase;
  LONG packageFlag = 0;

  HRESULT STDMETHODCALLTYPE GetFileName(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetFound(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetSize(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetFileDate(DATE* value) override;
  HRESULT STDMETHODCALLTYPE GetTargetPathAlias(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetTargetPath(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetKind(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetIncluded(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetIncluded(LONG value) override;
  HRESULT STDMETHODCALLTYPE GetTargetPath(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetReportedKind(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetDependencyCount(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetReferrerCount(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetDatabase(IDispatch** value) override;
  HRESULT STDMETHODCALLTYPE GetDependency(LONG index, ITransmittalFile** file) override;
  HRESULT STDMETHODCALLTYPE GetReferrer(LONG index, ITransmittalFile** file) override;
  HRESULT STDMETHODCALLTYPE GetIpaState(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetChecked(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetReadOnly(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetNoDatabase(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetEmrMark(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetEncrypted(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetPackageFlag(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetPackageFlag(LONG value) override;
  HRESULT STDMETHODCALLTYPE GetVersion(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetMaintenanceVersion(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetTransmitted(LONG value) override;
  HRESULT STDMETHODCALLTYPE GetTransmitted(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetDescription(BSTR value) override;
  HRESULT STDMETHODCALLTYPE SetUserValue(LONG value) override;
  HRESULT STDMETHODCALLTYPE GetUserValue(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetUnloaded(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetUnloaded(LONG value) override;
  HRESULT STDMETHODCALLTYPE GetReserved(LONG* value) override;

 private:
  HRESULT neighbour(bool outgoing, LONG index, ITransmittalFile** file);

  OvDbGraphNode* node_ = nullptr;
  bool nodeOwned_ = true;
};

}  // namespace bundler
