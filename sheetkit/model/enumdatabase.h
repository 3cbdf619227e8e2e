// OvSmEnumDatabase: the enumerator of the sheet-set databases the manager
// has loaded. It takes a snapshot of the live entries of the manager's list
// (their object ids) and tidies that list on the way: an entry whose id no
// longer yields a database is released and removed.
#pragma once

#include <list>
#include <vector>

#include "sheetkit/model/enumbase.h"
#include "sheetkit/model/interfaces.h"

namespace ovsm {

// The manager's loaded list: the object ids of its databases in the order
// they were loaded.
using LoadedDatabaseList = std::list<CComPtr<IOvSmObjectId>>;

// The database the id still stands for, or null when the entry is dead (no
// object, or an object that is not a database).
inline CComPtr<IOvSmDatabase> liveDatabase(IOvSmObjectId* id) {
  CComPtr<IOvSmPersist> object;
  CComPtr<IOvSmDatabase> database;
  if (id && id->GetPersistObject(&object) == S_OK && object)
    object->QueryInterface(iid_of<IOvSmDatabase>(), reinterpret_cast<void**>(&database));
  return database;
}

// Removes the dead entry at `it` and gives the next one, or gives the next
// one after a live entry; `database` is the live entry's database.
inline LoadedDatabaseList::iterator nextLoaded(LoadedDatabaseList& loaded, LoadedDatabaseList::iterator it,
                                               CComPtr<IOvSmDatabase>& database) {
  database = liveDatabase(*it);
  return database ? std::next(it) : loaded.erase(it);
}

}  // namespace ovsm

class OvSmEnumDatabase final : public OvSmEnumBaseImpl<IOvSmEnumDatabase, IOvSmDatabase> {
 public:
  explicit OvSmEnumDatabase(ovsm::LoadedDatabaseList& loaded)
      : OvSmEnumBaseImpl<IOvSmEnumDatabase, IOvSmDatabase>(liveIds(loaded)) {}

 private:
  static std::vector<CComPtr<IOvSmObjectId>> liveIds(ovsm::LoadedDatabaseList& loaded) {
    std::vector<CComPtr<IOvSmObjectId>> ids;
    for (auto it = loaded.begin(); it != loaded.end();) {
      CComPtr<IOvSmDatabase> database;
      auto current = it;
      it = ovsm::nextLoaded(loaded, it, database);
      if (database) ids.push_back(*current);
    }
    return ids;
  }
};
