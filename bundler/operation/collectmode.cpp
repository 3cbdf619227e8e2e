// Collect mode: the dependency class API shows one of its records to the
// add-file handlers through a real operation and takes what they add.
#include "bundler/objects/transmittalfile.h"
#include "bundler/operation/handlerlists.h"
#include "bundler/operation/transmittaloperation.h"
#include "host/dbauto.h"

namespace bundler {

namespace {

// The class API's hold on one operation.
class OperationBridge final : public InProcessOperation {
 public:
  // Takes over a reference the creator has already counted and adds none of its own; the
  // destructor gives back that one.
  explicit OperationBridge(CComObject<CTransmittalOperation>* operation) : mOperation(operation) {}
  ~OperationBridge() override { mOperation->Release(); }
  bool collectExtraFiles(const PresentedFile& file, std::vector<CollectedFile>& added) override {
    return mOperation->collectExtraFiles(file, added);
  }

 private:
  CComObject<CTransmittalOperation>* mOperation;
};

}  // namespace

std::unique_ptr<InProcessOperation> createTransmittalOperationBridge() {
  CComObject<CTransmittalOperation>* operation = nullptr;
  if (FAILED(CComObject<CTransmittalOperation>::CreateInstance(&operation)) || operation == nullptr) return nullptr;
  // CreateInstance hands out an object whose reference count is zero, so this first reference is
  // the one the bridge's destructor releases.
  operation->AddRef();
  return std::make_unique<OperationBridge>(operation);
}

// The raw pointer reaches the members behind the interface. It holds no reference, so it is valid
// only while the returned pointer is kept; on failure both are null.
CComPtr<ITransmittalFile> newFileRecord(CTransmittalFile** record) {
  *record = nullptr;
  CComObject<CTransmittalFile>* object = nullptr;
  if (FAILED(CComObject<CTransmittalFile>::CreateInstance(&object)) || object == nullptr) return nullptr;
  *record = object;
  return CComPtr<ITransmittalFile>(object);
}

CComPtr<IDispatch> automationDatabaseOf(OvDbDatabase* database) {
  CComPtr<IUnknown> automation;
  CComPtr<IDispatch> dispatch;
  if (database != nullptr && SUCCEEDED(OvAxGetDatabase(database, nullptr, &automation)) && automation) {
    automation->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  }
  return dispatch;
}

// Handlers get this operation along with the file, and what they add while mCollectMode is set is
// taken from mCollected instead of entering the graph. Both flags are cleared on each return, or
// later adds would still be treated as collected.
bool CTransmittalOperation::collectExtraFiles(const PresentedFile& presented, std::vector<CollectedFile>& added) {
  mCollectMode = true;
  mBusy = true;
  mCollected.clear();
  CTransmittalFile* record = nullptr;
  CComPtr<ITransmittalFile> file = newFileRecord(&record);
  if (!file) {
    mCollectMode = mBusy = false;
    return false;
  }
  record->name = presented.name;
  // The caller gives the transmittal kind and the file-attribute answer.
  record->kind = presented.kind;
  record->found = presented.found ? 1 : 0;
  if (presented.database != nullptr) {
    record->automationDatabase = automationDatabaseOf(const_cast<OvDbDatabase*>(presented.database));
  }
  // With notifications suppressed no handler is asked, and the call succeeds with nothing added.
  if (!mSuppressNotifications) {
    for (const auto& handler : addFileHandlers().snapshot()) handler->FileAdded(file, this);
  }
  record->releaseDatabase();
  // Appends, so entries the caller already holds in added are kept.
  added.insert(added.end(), mCollected.begin(), mCollected.end());
  mCollected.clear();
  mCollectMode = mBusy = false;
  return true;
}

}  // namespace bundler
