// Read transactions over the database's open and close.
#include "host/dbtransman.h"

#include <map>
#include <memory>

#include "standin/host/db/testing_db.h"

namespace {

int gRefusedStarts = 0;

// The map owns one manager for each database that has asked for one. The managers are held by
// pointer, so those handed out stay valid as others are added.
std::map<OvDbDatabase*, std::unique_ptr<OvDbTransactionManager>>& managers() {
  static std::map<OvDbDatabase*, std::unique_ptr<OvDbTransactionManager>> map;
  return map;
}

}  // namespace

namespace standin::host::test {
// A count below zero is taken as 0, which ends the refusals.
void refuseNextTransactionStarts(int count) { gRefusedStarts = count > 0 ? count : 0; }
}  // namespace standin::host::test

// Transactions that are still open are finished here, which closes their objects and frees them.
OvDbTransactionManager::~OvDbTransactionManager() {
  while (!mStack.empty()) finish();
}

OvDbTransaction* OvDbTransactionManager::startTransaction() {
  if (gRefusedStarts > 0) {
    --gRefusedStarts;
    return nullptr;
  }
  mStack.push_back(new OvDbTransaction());
  return mStack.back();
}

Vorn::ErrorStatus OvDbTransactionManager::finish() {
  if (mStack.empty()) return Vorn::eNoActiveTransactions;
  OvDbTransaction* t = mStack.back();
  mStack.pop_back();
  // Only the innermost transaction ends, and its objects are closed in the reverse of the order in
  // which they were opened.
  for (auto it = t->mObjects.rbegin(); it != t->mObjects.rend(); ++it) (*it)->close();
  delete t;
  return Vorn::eOK;
}

// Ending and aborting do the same, because getObject() refuses to open for write and so leaves
// nothing to undo.
Vorn::ErrorStatus OvDbTransactionManager::endTransaction() { return finish(); }
Vorn::ErrorStatus OvDbTransactionManager::abortTransaction() { return finish(); }

Vorn::ErrorStatus OvDbTransactionManager::getObject(OvDbObject*& object, const OvDbObjectId& id, OvDb::OpenMode mode,
                                                    bool openErased) {
  object = nullptr;
  if (mStack.empty()) return Vorn::eNoActiveTransactions;
  if (mode == OvDb::kForWrite) return Vorn::eNotApplicable;
  OvDbObject* opened = nullptr;
  Vorn::ErrorStatus s = ovdbOpenOvDbObject(opened, id, mode, openErased);
  if (s != Vorn::eOK) return s;
  // The innermost transaction takes charge of the open object and closes it in finish(), so the
  // caller must not close it.
  mStack.back()->mObjects.push_back(opened);
  object = opened;
  return Vorn::eOK;
}

OvDbTransactionManager* ovdbTransactionManager(OvDbDatabase* database) {
  if (database == nullptr) return nullptr;
  std::unique_ptr<OvDbTransactionManager>& m = managers()[database];
  if (m == nullptr) m = std::make_unique<OvDbTransactionManager>();
  return m.get();
}
