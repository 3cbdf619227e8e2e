// The transaction manager of a drawing database: nested transactions, each
// of which keeps the objects opened through it open until it ends, then
// closes them. This host's transactions only read: getObject opens for read
// or notify, never for write.
#pragma once

#include <vector>

#include "host/dbobject.h"

class OvDbTransaction {
 public:
  // Every object opened through this transaction.
  int numOpenedObjects() const { return static_cast<int>(mObjects.size()); }

 private:
  friend class OvDbTransactionManager;
  std::vector<OvDbObject*> mObjects;
};

class OvDbTransactionManager {
 public:
  OvDbTransactionManager() = default;
  ~OvDbTransactionManager();
  OvDbTransactionManager(const OvDbTransactionManager&) = delete;
  OvDbTransactionManager& operator=(const OvDbTransactionManager&) = delete;

  // A new innermost transaction; null when the host refuses one.
  OvDbTransaction* startTransaction();
  // Closes the innermost transaction's objects and ends it;
  // eNoActiveTransactions when there is none.
  Vorn::ErrorStatus endTransaction();
  // The same for a transaction that is given up.
  Vorn::ErrorStatus abortTransaction();
  OvDbTransaction* topTransaction() const { return mStack.empty() ? nullptr : mStack.back(); }
  int numActiveTransactions() const { return static_cast<int>(mStack.size()); }

  // Opens the object in the innermost transaction: eNoActiveTransactions
  // without one, eNotApplicable for kForWrite, else the open's status.
  Vorn::ErrorStatus getObject(OvDbObject*& object, const OvDbObjectId& id, OvDb::OpenMode mode,
                              bool openErased = false);

 private:
  Vorn::ErrorStatus finish();
  std::vector<OvDbTransaction*> mStack;
};

// The database's transaction manager (null for a null database).
OvDbTransactionManager* ovdbTransactionManager(OvDbDatabase* database);
