// The host's listeners: objects the host registers to be asked when a stored
// file cannot be found or a separate data file is unknown, and told around
// saves and when a database was loaded, locked or unlocked. The list is one
// per process; listeners are neither counted nor owned, so the host removes a
// listener before it destroys it. Nothing here is locked: the list is used on
// the thread that calls the component.
#pragma once

#include "com/unknwn.h"
#include "host/ovarray.h"
#include "host/ovstring.h"

struct IOvSmObjectId;

namespace OvSmCompInterface {

// Implemented by the host. The component calls the methods after the first,
// in this order of slots.
class OvSmCompEventListener {
 public:
  // Never called by the component.
  virtual ~OvSmCompEventListener();
  // A stored file is missing: 0 no answer, 1 search again from the start,
  // 2 go on with the next stored form, anything else stop.
  virtual int resolveFile(IOvSmObjectId* database, const OvString& missingPath);
  // The separate data file of a sheet (isSheet) or subset is not recorded:
  // E_FAIL no answer, S_FALSE leave the object unloaded, S_OK with dataFile.
  virtual HRESULT findDataFile(IOvSmObjectId* database, IOvSmObjectId* owner, const OvString& ownerDataFile,
                               const OvString& handle, bool isSheet, OvString& dataFile);
  // Before separate data files are saved; clearing goOn stops the save.
  virtual void beforeSave(IOvSmObjectId* database, OvArray<IOvSmObjectId*>& objects, bool& goOn);
  virtual void afterSave(IOvSmObjectId* database, OvArray<IOvSmObjectId*>& objects, bool success);
  virtual void databaseLoaded(IOvSmObjectId* database);
  virtual void databaseLocked(IOvSmObjectId* database);
  virtual void databaseUnlocked(IOvSmObjectId* database, bool commit);
};

// Appends the listener (a listener may be registered more than once).
void RegisterListener(OvSmCompEventListener& listener);
// Removes the first registration of the listener; the others keep their order.
void UnRegisterListener(OvSmCompEventListener& listener);

}  // namespace OvSmCompInterface

namespace ovsm {

// Dispatch to the registered listeners. Each walks a copy of the list taken
// at its start and calls a listener only while it is still registered, so a
// listener removed during the walk is skipped and one added is not called.
// With no listener each gives its default (0, E_FAIL, go on).
int notifyListenersResolve(IOvSmObjectId* database, const OvString& missingPath);
HRESULT askListenersOnLoad(IOvSmObjectId* database, IOvSmObjectId* owner, const OvString& ownerDataFile,
                           const OvString& handle, bool isSheet, OvString& dataFile);
bool notifyListenersBeforeSave(IOvSmObjectId* database, OvArray<IOvSmObjectId*>& objects);
void notifyListenersAfterSave(IOvSmObjectId* database, OvArray<IOvSmObjectId*>& objects, bool success);
void notifyListenersDatabaseLoaded(IOvSmObjectId* database);
void notifyListenersLocked(IOvSmObjectId* database);
void notifyListenersUnlocked(IOvSmObjectId* database, bool commit);

}  // namespace ovsm
