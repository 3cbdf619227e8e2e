/*
 * Keeps the record of one file in a transmittal and answers for it through COM getters and
 * setters. Each record is tied to a graph node that points back to it, so dependencies and
 * referrers are found by walking the node's edges and casting the node's data. File sizes and
 * times are coarsened before they are stored, and the getters then report the stored values. The
 * included and unloaded flags depend on the graph: a setter may consult the referrers' flags
 * before it decides its own. Interfaces handed out by the getters carry a reference for the
 * caller, but a record fresh from create does not.
 */
#include "bundler/objects/transmittalfile.h"

#include <ctime>

#include "bundler/objects/comvalues.h"
#include "com/bstr.h"
#include "com/vardate.h"
#include "host/dbgraph.h"

namespace bundler {
namespace {

// Converts to local time, not UTC. The result is false when the year lies outside 100 to 9999, the
// range an automation date can hold; out has been filled by then, so callers must go by the return
// value. Day of week and milliseconds stay 0.
bool localSystemTime(int64_t seconds, SYSTEMTIME& out) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&time, &local)) return false;
  out = {};
  out.wYear = static_cast<WORD>(local.tm_year + 1900);
  out.wMonth = static_cast<WORD>(local.tm_mon + 1);
  out.wDay = static_cast<WORD>(local.tm_mday);
  out.wHour = static_cast<WORD>(local.tm_hour);
  out.wMinute = static_cast<WORD>(local.tm_min);
  out.wSecond = static_cast<WORD>(local.tm_sec);
  return local.tm_year + 1900 >= 100 && local.tm_year + 1900 <= 9999;
}

CTransmittalFile* recordOfNode(OvDbGraphNode* node) {
  return node ? static_cast<CTransmittalFile*>(node->data()) : nullptr;
}

}  // namespace

// Goes to the next multiple of 1024 strictly above the size: 0 and 1023 both give 1024, while 1024
// gives 2048. An exact multiple therefore grows by a full block.
uint64_t recordedSize(uint64_t bytes) { return (bytes + 1024) & ~uint64_t{1023}; }

// Sends the time through the DOS date format and back, which stores seconds in units of two. A
// time the format cannot hold, such as one before 1980, makes it return false and leaves rounded
// untouched.
bool twoSecondTime(int64_t seconds, int64_t& rounded) {
  SYSTEMTIME system;
  DATE date = 0;
  USHORT dosDate = 0, dosTime = 0;
  if (!localSystemTime(seconds, system) || !SystemTimeToVariantTime(&system, &date) ||
      !VariantTimeToDosDateTime(date, &dosDate, &dosTime))
    return false;
  std::tm local{};
  // The DOS year counts from 1980 and tm_year from 1900, hence the 80: for 2024 the field holds
  // 44, which gives 124.
  local.tm_year = ((dosDate >> 9) & 0x7F) + 80;
  local.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
  local.tm_mday = dosDate & 0x1F;
  local.tm_hour = (dosTime >> 11) & 0x1F;
  local.tm_min = (dosTime >> 5) & 0x3F;
  local.tm_sec = (dosTime & 0x1F) * 2;
  // A negative value lets mktime work out whether daylight saving applied on that date; a fixed 0
  // would shift summer times by an hour.
  local.tm_isdst = -1;
  std::time_t back = std::mktime(&local);
  if (back == static_cast<std::time_t>(-1)) return false;
  rounded = back;
  return true;
}

LONG reportedKind(LONG kind) { return kind == 16 || kind == 17 ? 1 : kind; }
bool isDrawingKind(LONG kind) { return kind == 0 || kind == 1 || kind == 16 || kind == 17; }

CTransmittalFile::CTransmittalFile() : node_(new OvDbGraphNode(this)) {}

// The node is deleted only while the record owns it; otherwise it is left alone here, since
// deleting it as well could free it twice.
CTransmittalFile::~CTransmittalFile() {
  if (nodeOwned_) delete node_;
}

// Gives the record a fresh node without edges, so its dependency and referrer counts fall to 0.
// The former node is not deleted here, and a record that already owns its node keeps it, edges
// included.
void CTransmittalFile::detachFromGraph() {
  if (nodeOwned_) return;
  node_ = new OvDbGraphNode(this);
  nodeOwned_ = true;
}

// The new object is returned without an added reference, so the caller has to take one before
// passing it to code that releases it.
HRESULT CTransmittalFile::create(CTransmittalFile** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* object = new (std::nothrow) CComObject<CTransmittalFile>();
  if (!object) return E_OUTOFMEMORY;
  *out = object;
  return S_OK;
}

// An object that implements the interface with some other class gives null, so callers have to
// test the result even for a non-null argument.
CTransmittalFile* CTransmittalFile::fromInterface(ITransmittalFile* file) {
  return file ? dynamic_cast<CTransmittalFile*>(file) : nullptr;
}

HRESULT CTransmittalFile::setFileStatus(uint64_t bytes, int64_t modified, uint8_t attribute) {
  int64_t rounded = 0;
  // The time is converted before any field is written, so a time that cannot be represented leaves
  // the whole record as it was.
  if (!twoSecondTime(modified, rounded)) return E_INVALIDARG;
  modificationTime = rounded;
  size = recordedSize(bytes);
  readOnly = attribute & 0x01;
  return S_OK;
}

// True for a file without referrers, as the loop finds nothing against it. A referrer node without
// a record counts as still loaded.
bool CTransmittalFile::allReferrersUnloaded() const {
  for (int i = 0; i < node_->numIn(); ++i) {
    CTransmittalFile* referrer = recordOfNode(node_->in(i));
    if (!referrer || !referrer->unloaded) return false;
  }
  return true;
}

HRESULT CTransmittalFile::GetFileName(BSTR* value) { return giveText(name, value); }
HRESULT CTransmittalFile::GetFound(LONG* value) { return giveValue(found, value); }
HRESULT CTransmittalFile::GetDescription(BSTR* value) { return giveText(description, value); }
HRESULT CTransmittalFile::GetSize(LONG* value) {
  // Only the reported number is capped; the stored size stays as it is.
  uint64_t reported = size > kMaxReportedSize ? kMaxReportedSize : size;
  return giveValue(static_cast<LONG>(static_cast<uint32_t>(reported)), value);
}
HRESULT CTransmittalFile::GetFileDate(DATE* value) {
  if (!value) return E_POINTER;
  SYSTEMTIME system;
  *value = 0;
  // A time that cannot be converted is reported as date 0 with S_OK, not as an error.
  if (localSystemTime(modificationTime, system)) SystemTimeToVariantTime(&system, value);
  return S_OK;
}
HRESULT CTransmittalFile::GetTargetPathAlias(BSTR* value) { return giveText(targetPath, value); }
HRESULT CTransmittalFile::SetTargetPath(BSTR value) {
  targetPath = textOf(value);
  return S_OK;
}
HRESULT CTransmittalFile::GetKind(LONG* value) { return giveValue(kind, value); }
HRESULT CTransmittalFile::GetIncluded(LONG* value) { return giveValue(included, value); }
HRESULT CTransmittalFile::SetIncluded(LONG value) {
  included = value;
  // A file on a cycle is unloaded exactly when every referrer is.
  if (node_->numCycleIn() > 0) unloaded = allReferrersUnloaded() ? 1 : 0;
  return S_OK;
}
HRESULT CTransmittalFile::GetTargetPath(BSTR* value) { return giveText(targetPath, value); }
HRESULT CTransmittalFile::GetReportedKind(LONG* value) { return giveValue(reportedKind(kind), value); }
HRESULT CTransmittalFile::GetDependencyCount(LONG* value) { return giveValue(node_->numOut(), value); }
HRESULT CTransmittalFile::GetReferrerCount(LONG* value) { return giveValue(node_->numIn(), value); }
// A record without a database returns S_OK with a null pointer, so success alone does not mean
// there is something to use.
HRESULT CTransmittalFile::GetDatabase(IDispatch** value) {
  if (!value) return E_POINTER;
  *value = automationDatabase.p;
  if (*value) (*value)->AddRef();
  return S_OK;
}

// Serves both directions of the graph. Valid indexes run from 0 to count - 1, and the out pointer
// is cleared first, so it is null after a bad index or a node without a record. On success the
// caller owns a reference.
HRESULT CTransmittalFile::neighbour(bool outgoing, LONG index, ITransmittalFile** file) {
  if (!file) return E_POINTER;
  *file = nullptr;
  const int count = outgoing ? node_->numOut() : node_->numIn();
  if (index < 0 || index >= count) return E_INVALIDARG;
  CTransmittalFile* record = recordOfNode(outgoing ? node_->out(index) : node_->in(index));
  if (!record) return E_INVALIDARG;
  *file = record;
  record->AddRef();
  return S_OK;
}
HRESULT CTransmittalFile::GetDependency(LONG index, ITransmittalFile** file) { return neighbour(true, index, file); }
HRESULT CTransmittalFile::GetReferrer(LONG index, ITransmittalFile** file) { return neighbour(false, index, file); }

HRESULT CTransmittalFile::GetIpaState(LONG* value) { return giveValue(ipaState, value); }
HRESULT CTransmittalFile::GetChecked(LONG* value) { return giveValue(checked, value); }
HRESULT CTransmittalFile::GetReadOnly(LONG* value) { return giveValue(readOnly, value); }
HRESULT CTransmittalFile::GetNoDatabase(LONG* value) { return giveValue(noDatabase, value); }
HRESULT CTransmittalFile::GetEmrMark(LONG* value) { return giveValue(emrMark, value); }
HRESULT CTransmittalFile::GetEncrypted(LONG* value) { return giveValue(encrypted, value); }
HRESULT CTransmittalFile::GetPackageFlag(LONG* value) { return giveValue(packageFlag, value); }
HRESULT CTransmittalFile::SetPackageFlag(LONG value) {
  packageFlag = value;
  return S_OK;
}
HRESULT CTransmittalFile::GetVersion(LONG* value) { return giveValue(version, value); }
HRESULT CTransmittalFile::GetMaintenanceVersion(LONG* value) { return giveValue(maintenanceVersion, value); }
HRESULT CTransmittalFile::SetTransmitted(LONG value) {
  transmitted = value;
  return S_OK;
}
// A file that is not included reports 0, but the stored flag is kept and shows again once the file
// is included.
HRESULT CTransmittalFile::GetTransmitted(LONG* value) { return giveValue(included ? transmitted : 0, value); }
HRESULT CTransmittalFile::SetDescription(BSTR value) {
  description = textOf(value);
  return S_OK;
}
HRESULT CTransmittalFile::SetUserValue(LONG value) {
  userValue = value;
  return S_OK;
}
HRESULT CTransmittalFile::GetUserValue(LONG* value) { return giveValue(userValue, value); }
HRESULT CTransmittalFile::GetUnloaded(LONG* value) { return giveValue(unloaded, value); }

// With referrers present the request is weighed against their state, and S_OK is returned even
// when it has no effect. Take three referrers, one of them still loaded: a request for 1 leaves
// the flag unchanged, and a request for 0 clears it. Once all three are unloaded, either request
// gives 1.
HRESULT CTransmittalFile::SetUnloaded(LONG value) {
  const int referrers = node_->numIn();
  if (referrers == 0) {
    unloaded = value;
    return S_OK;
  }
  const bool allUnloaded = allReferrersUnloaded();
  if (value == 0) {
    unloaded = allUnloaded ? 1 : 0;
  } else if (value == 1) {
    // A single referrer does not hold the file back: it may be marked unloaded even while that
    // referrer is loaded.
    if (referrers < 2 || allUnloaded) unloaded = 1;
  } else {
    unloaded = value;
  }
  return S_OK;
}

HRESULT CTransmittalFile::GetReserved(LONG* value) { return giveValue(reserved, value); }

}  // namespace bundler
