/*
 * Keeps one process-wide list of event listeners and passes database events to them in order of
 * registration. Each notify function wraps one listener method in a call for dispatch, which goes
 * on until a call asks to stop. The resolve, load and before-save events can end early on an
 * answer; the others go to every listener still registered at its turn. The list holds plain
 * pointers and owns nothing, so a listener has to be unregistered before it is destroyed.
 */
#include "sheetkit/database/listeners.h"

#include <algorithm>
#include <vector>

#include "com/hresult.h"

namespace OvSmCompInterface {

OvSmCompEventListener::~OvSmCompEventListener() = default;
// The default answers, 0 here and E_FAIL from findDataFile, mean no answer and let dispatch go on
// to the next listener.
int OvSmCompEventListener::resolveFile(IOvSmObjectId*, const OvString&) { return 0; }
HRESULT OvSmCompEventListener::findDataFile(IOvSmObjectId*, IOvSmObjectId*, const OvString&, const OvString&, bool,
                                            OvString&) {
  return E_FAIL;
}
void OvSmCompEventListener::beforeSave(IOvSmObjectId*, OvArray<IOvSmObjectId*>&, bool&) {}
void OvSmCompEventListener::afterSave(IOvSmObjectId*, OvArray<IOvSmObjectId*>&, bool) {}
void OvSmCompEventListener::databaseLoaded(IOvSmObjectId*) {}
void OvSmCompEventListener::databaseLocked(IOvSmObjectId*) {}
void OvSmCompEventListener::databaseUnlocked(IOvSmObjectId*, bool) {}

namespace {

// Built on first use, so a listener registered during static initialization finds the list ready.
std::vector<OvSmCompEventListener*>& listenerList() {
  static std::vector<OvSmCompEventListener*> list;
  return list;
}

}  // namespace

void RegisterListener(OvSmCompEventListener& listener) { listenerList().push_back(&listener); }

// Removes one entry: a listener registered twice stays in the list once. An unknown listener is
// ignored.
void UnRegisterListener(OvSmCompEventListener& listener) {
  auto& list = listenerList();
  auto found = std::find(list.begin(), list.end(), &listener);
  if (found != list.end()) list.erase(found);
}

}  // namespace OvSmCompInterface

namespace ovsm {
namespace {

using OvSmCompInterface::OvSmCompEventListener;

// Calls `call` on each listener of a copy of the list that is still in the
// live list when its turn comes, until `call` answers true (stop).
template <class Call>
void dispatch(Call call) {
  const std::vector<OvSmCompEventListener*>& live = OvSmCompInterface::listenerList();
  if (live.empty()) return;
  // A listener may register or unregister others during its call, which would upset a loop over
  // the live list. One added meanwhile waits for the next event; one removed before its turn is
  // skipped without its pointer being followed.
  const std::vector<OvSmCompEventListener*> copy = live;
  for (OvSmCompEventListener* listener : copy) {
    if (std::find(live.begin(), live.end(), listener) == live.end()) continue;
    if (call(*listener)) return;
  }
}

}  // namespace

int notifyListenersResolve(IOvSmObjectId* database, const OvString& missingPath) {
  // With answers 0, 3 and 5 the third listener is not asked and 3 is returned; 0 means that nobody
  // answered.
  int answer = 0;
  dispatch([&](OvSmCompEventListener& listener) {
    answer = listener.resolveFile(database, missingPath);
    return answer != 0;
  });
  return answer;
}

HRESULT askListenersOnLoad(IOvSmObjectId* database, IOvSmObjectId* owner, const OvString& ownerDataFile,
                           const OvString& handle, bool isSheet, OvString& dataFile) {
  HRESULT answer = E_FAIL;
  dispatch([&](OvSmCompEventListener& listener) {
    answer = listener.findDataFile(database, owner, ownerDataFile, handle, isSheet, dataFile);
    // A failure code other than E_FAIL also counts as an answer and ends the round.
    return answer != E_FAIL;
  });
  return answer;
}

bool notifyListenersBeforeSave(IOvSmObjectId* database, OvArray<IOvSmObjectId*>& objects) {
  // Stays true without listeners, so the save goes on; the first listener to clear it ends the
  // round.
  bool goOn = true;
  dispatch([&](OvSmCompEventListener& listener) {
    listener.beforeSave(database, objects, goOn);
    return !goOn;
  });
  return goOn;
}

void notifyListenersAfterSave(IOvSmObjectId* database, OvArray<IOvSmObjectId*>& objects, bool success) {
  dispatch([&](OvSmCompEventListener& listener) {
    listener.afterSave(database, objects, success);
    return false;
  });
}

void notifyListenersDatabaseLoaded(IOvSmObjectId* database) {
  dispatch([&](OvSmCompEventListener& listener) {
    listener.databaseLoaded(database);
    return false;
  });
}

void notifyListenersLocked(IOvSmObjectId* database) {
  dispatch([&](OvSmCompEventListener& listener) {
    listener.databaseLocked(database);
    return false;
  });
}

void notifyListenersUnlocked(IOvSmObjectId* database, bool commit) {
  dispatch([&](OvSmCompEventListener& listener) {
    listener.databaseUnlocked(database, commit);
    return false;
  });
}

}  // namespace ovsm
