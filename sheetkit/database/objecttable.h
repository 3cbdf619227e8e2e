// The database's table of object ids by handle, with the handle remap used
// while another file is read into the database. The table holds one
// reference to each id; handles are ordered by VarBstrCmp under the user's
// locale. Ids are found through hash indexes; the order is made when the
// ids are listed, sorting only those added since the last listing.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "com/atlbase.h"
#include "sheetkit/database/interfaces.h"
#include "sheetkit/persistence/bstr_order.h"

class COvSmObjectId;

class OvSmObjectTable {
 public:
  // The database is not counted; it outlives the table.
  explicit OvSmObjectTable(IOvSmDatabase* database);
  ~OvSmObjectTable();
  OvSmObjectTable(const OvSmObjectTable&) = delete;
  OvSmObjectTable& operator=(const OvSmObjectTable&) = delete;

  // The id of the handle, new or existing, and its serial. An empty handle
  // gets a new one. While another file is read (foreignLoad), every handle
  // read is replaced by a fresh one, the same for every request during that
  // load. E_INVALIDARG when the handle's id is bound already.
  HRESULT createObjectId(BSTR handle, bool foreignLoad, LONG* serial, IOvSmObjectId** id);
  // Records the owner of the object whose id has that serial, and binds the
  // object's subtree exactly when the owner is bound. The database itself
  // has no owner and stays bound.
  HRESULT setObjectOwner(LONG serial, IOvSmPersist* object, IOvSmPersist* owner);
  // The object of a handle: S_FALSE and null while its id is unbound,
  // E_FAIL for a handle not in the table, E_POINTER for an empty handle.
  HRESULT findObject(BSTR handle, IOvSmPersist** object);
  // Moves the id of oldHandle to newHandle; an id that held newHandle is
  // detached. The database's own handle becomes newHandle.
  HRESULT changeObjectHandle(BSTR oldHandle, BSTR newHandle);
  // Binds (or unbinds) the object and every object below it; raises failures.
  void bindObjectTree(IOvSmPersist* object, bool bind);

  // After a load: every unbound id leaves the table and is detached.
  void purgeUnbound();
  // Every id forgets its owner and object; the ids stay with their handles.
  void forgetOwnersAndObjects();
  // Teardown: every id detached and released, the table emptied.
  void clear();
  void clearRemap() { remap_.clear(); }

  // The handle of the database's own id, kept across clearing the tree.
  BSTR ownHandle() const { return ownHandle_; }
  void setOwnHandle(BSTR handle) { ownHandle_ = handle; }
  size_t size() const { return index_.size(); }
  // Counted ids of every entry, in table order.
  std::vector<CComPtr<IOvSmObjectId>> snapshot() const;
  // Counted ids of the entries that were bound to a sheet, in table order: at
  // least every id bound to a sheet now, so that an enumerator over them
  // gives the sheets the enumerator over snapshot() gives, in its order.
  std::vector<CComPtr<IOvSmObjectId>> sheetSnapshot();

  // Refreshing the sheet set's sheet properties into the sheets visits only
  // the sheets whose outcome may have changed since they were last
  // refreshed: every sheet at first, after a change to a sheet set or its
  // custom properties and when another sheet set refreshes; otherwise the
  // sheets bound or changed (themselves, their bag or a value in it) since.
  // A sheet left out is one the refresh would leave as it is.
  //
  // Counted ids of the sheets the next refresh by that sheet set visits, in
  // table order (a subset of sheetSnapshot()).
  std::vector<CComPtr<IOvSmObjectId>> sheetsToRefresh(IOvSmPersist* sheetSet);
  // The sheet's properties are what the refresh leaves.
  void sheetRefreshed(IOvSmPersist* sheet);
  // The refresh visited every sheet sheetsToRefresh gave, each refreshed.
  void refreshDone();
  // A change to the persisted properties of the id's object.
  void noteContentChange(COvSmObjectId* changed);

 private:
  // The table's id of the object; raises E_POINTER for an object without an
  // id and E_FAIL for an id that is not this table's.
  COvSmObjectId* findObjectIdOf(IOvSmPersist* object);
  void bindSubtree(IOvSmPersist* object, COvSmObjectId* id, bool bind);
  // The children GetChildObjects gives, in its order.
  static void childObjectsOf(IOvSmPersist* object, std::vector<CComPtr<IUnknown>>& children);
  void detachAndRelease(COvSmObjectId* id);

  // The id of the handle through the index; null when there is none.
  COvSmObjectId* locate(BSTR handle) const;
  // The id when it is one this table holds, else null: the table's ids are
  // of its own class and name the table until they leave it (detached), so
  // no index is searched.
  COvSmObjectId* heldId(IOvSmObjectId* id) const;
  void insertId(COvSmObjectId* id);
  void eraseId(COvSmObjectId* id);
  // Every id in table order.
  const std::vector<COvSmObjectId*>& ordered() const;

  IOvSmDatabase* database_;
  // Every id by the exact text of its own handle (equalityKey), which the
  // view reads: an id's handle changes only while it is out of the table.
  std::unordered_map<std::u16string_view, COvSmObjectId*> index_;
  // The same ids, in table order up to sorted_, then as they were added.
  mutable std::vector<COvSmObjectId*> order_;
  mutable size_t sorted_ = 0;
  // The ids ever bound to a sheet, by handle in table order. An entry counts
  // only while the table holds that id under that handle; stale entries are
  // dropped when read.
  std::map<CComBSTR, COvSmObjectId*, ovsm::BstrLess> sheets_;
  // Ids queued for the next refresh (an entry counts while its id says so).
  std::vector<CComPtr<IOvSmObjectId>> refreshQueue_;
  bool refreshEverySheet_ = true;
  // A walk handed out and not yet done, and whether it was of every sheet.
  bool refreshUnfinished_ = false;
  bool refreshWalksEvery_ = false;
  CComPtr<IOvSmObjectId> refreshedBy_;
  void queueForRefresh(COvSmObjectId* id);
  // Handles read from another file (their exact text) to the fresh ones.
  std::unordered_map<std::u16string, CComBSTR> remap_;
  CComBSTR ownHandle_;
};

namespace ovsm {
// Tells the id's table that its object's persisted properties changed.
void noteContentChange(IOvSmObjectId* id);
}  // namespace ovsm

// A new handle: the "g" form of a new GUID.
CComBSTR newObjectHandle();
