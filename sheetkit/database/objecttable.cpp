/*
 * Keeps the ids of one database, found by handle through an index and listed in a vector that is
 * sorted only when its order is asked for. createObjectId hands out an id, and setObjectOwner then
 * binds it together with everything below it once its owner is bound. The table holds one
 * reference to each id and gives it up through detachAndRelease. Binding and content changes also
 * feed a queue of sheets to refresh: sheetsToRefresh picks them, sheetRefreshed marks each one
 * done, and refreshDone closes the round.
 */
#include "sheetkit/database/objecttable.h"

#include <algorithm>
#include <typeinfo>

#include "com/objbase.h"
#include "sheetkit/database/objectid.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/persistence/custompropertybag.h"
#include "sheetkit/persistence/classid_text.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/persistchildren.h"

using ovsm::check;
using ovsm::fail;
using ovsm::guarded;

// Attach takes over the string without copying it. Failures leave as exceptions, so callers that
// return an HRESULT need to be inside guarded.
CComBSTR newObjectHandle() {
  GUID guid;
  check(CoCreateGuid(&guid));
  CComBSTR handle;
  handle.Attach(ovsm::guidToGText(guid));
  if (!handle) fail(E_OUTOFMEMORY);
  return handle;
}

namespace {

// The part of one of the module's own objects that lists its children; null
// for any other object. A dynamic_cast walks the object's class hierarchy
// each time, so its answer is kept per class and per interface part of the
// object that the pointer reaches: the same class and part give the same
// offset.
ovsm::PersistChildren* ownChildren(IOvSmPersist* object) {
  struct Known {
    const std::type_info* type;
    std::ptrdiff_t part;
    std::ptrdiff_t offset;
    bool own;
  };
  // One list per thread, so no lock is needed. Classes without a child list are remembered too,
  // which saves them the failing cast.
  thread_local std::vector<Known> known;
  const std::type_info* type = &typeid(*object);
  auto* at = reinterpret_cast<char*>(object);
  // The cast to void* gives the start of the whole object. If the interface lies at byte 16 and
  // the child part at byte 40, part is 16 and offset is 24, and the next object of that class is
  // answered by adding 24.
  std::ptrdiff_t part = at - static_cast<char*>(dynamic_cast<void*>(object));
  for (const Known& k : known)
    if (k.type == type && k.part == part)
      return k.own ? reinterpret_cast<ovsm::PersistChildren*>(at + k.offset) : nullptr;
  auto* own = dynamic_cast<ovsm::PersistChildren*>(object);
  known.push_back({type, part, own ? reinterpret_cast<char*>(own) - at : 0, own != nullptr});
  return own;
}

}  // namespace

OvSmObjectTable::OvSmObjectTable(IOvSmDatabase* database) : database_(database) {}

OvSmObjectTable::~OvSmObjectTable() { clear(); }

COvSmObjectId* OvSmObjectTable::locate(BSTR handle) const {
  auto found = index_.find(ovsm::equalityKey(handle));
  return found == index_.end() ? nullptr : found->second;
}

COvSmObjectId* OvSmObjectTable::heldId(IOvSmObjectId* id) const {
  // The exact type is checked before the cast because another implementation of the interface may
  // be passed in. A detached id has no table and so is not held.
  if (!id || typeid(*id) != typeid(COvSmObjectId)) return nullptr;
  auto* own = static_cast<COvSmObjectId*>(id);
  return own->table() == this ? own : nullptr;
}

// Only called for an id whose handle is not in the table.
void OvSmObjectTable::insertId(COvSmObjectId* id) {
  index_.emplace(ovsm::equalityKey(id->handle()), id);
  order_.push_back(id);
}

void OvSmObjectTable::eraseId(COvSmObjectId* id) {
  // Uses the handle the id has now, so this must run before the id is renamed or detached.
  index_.erase(ovsm::equalityKey(id->handle()));
  auto at = std::find(order_.begin(), order_.end(), id);
  if (at == order_.end()) return;
  // Taking an id out of the sorted front makes that front one shorter; one from the unsorted tail
  // leaves it as it is.
  if (static_cast<size_t>(at - order_.begin()) < sorted_) --sorted_;
  order_.erase(at);
}

// New ids are appended unsorted. With 100 sorted and 3 new ones, only the 3 are sorted and then
// merged in, and with none new nothing is done.
const std::vector<COvSmObjectId*>& OvSmObjectTable::ordered() const {
  if (sorted_ == order_.size()) return order_;
  auto less = [](const COvSmObjectId* a, const COvSmObjectId* b) { return ovsm::BstrLess()(a->handle(), b->handle()); };
  auto tail = order_.begin() + static_cast<std::ptrdiff_t>(sorted_);
  std::sort(tail, order_.end(), less);
  std::inplace_merge(order_.begin(), tail, order_.end(), less);
  sorted_ = order_.size();
  return order_;
}

HRESULT OvSmObjectTable::createObjectId(BSTR handle, bool foreignLoad, LONG* serial, IOvSmObjectId** id) {
  if (!serial || !id) return E_POINTER;
  *serial = 0;
  *id = nullptr;
  return guarded([&] {
    CComBSTR key(handle ? CComBSTR(SysStringLen(handle), handle) : CComBSTR());
    // In a foreign load each handle read is replaced by a fresh one. The replacement is remembered
    // until clear, so a later reference to the same handle in the file leads to the same id.
    if (key.Length() > 0 && foreignLoad) {
      std::u16string read(ovsm::equalityKey(key.m_str));
      auto mapped = remap_.find(read);
      if (mapped != remap_.end()) {
        key = mapped->second;
      } else {
        CComBSTR fresh = newObjectHandle();
        remap_.emplace(std::move(read), fresh);
        // ownHandle_ is the handle changeObjectHandle set last. If the file uses that very handle,
        // the id under it moves to the fresh handle too, so the file's references still reach it.
        if (ownHandle_.Length() > 0 && ovsm::bstrEqual(key, ownHandle_)) check(changeObjectHandle(key, fresh));
        key = fresh;
      }
    } else if (key.Length() == 0) {
      key = newObjectHandle();
    }
    COvSmObjectId* found = locate(key.m_str);
    if (!found) {
      found = new COvSmObjectId(database_, this, key, nextObjectIdSerial());
      // The reference the id is created with belongs to the table; the caller gets its own from
      // QueryInterface below.
      insertId(found);
    } else if (found->isBound()) {
      // An unbound id is given out again with its old serial, as when a reference was read before
      // its object. A bound one is refused, since a handle stands for one object only.
      return E_INVALIDARG;
    }
    *serial = found->serial();
    return found->QueryInterface(IID_PPV_ARGS(id));
  });
}

// An id the table holds is held under its own handle, which is never empty:
// looking the id up by identity answers as looking up its handle and
// comparing the entry's id does.
COvSmObjectId* OvSmObjectTable::findObjectIdOf(IOvSmPersist* object) {
  if (!object) fail(E_POINTER);
  CComPtr<IOvSmObjectId> id;
  if (FAILED(object->GetObjectId(&id)) || !id) fail(E_POINTER);
  COvSmObjectId* held = heldId(id.p);
  if (!held || held->database() != database_) fail(E_FAIL);
  return held;
}

HRESULT OvSmObjectTable::setObjectOwner(LONG serial, IOvSmPersist* object, IOvSmPersist* owner) {
  return guarded([&] {
    COvSmObjectId* id = findObjectIdOf(object);
    // The serial must be the one createObjectId gave out with this id.
    if (id->serial() != serial) return E_INVALIDARG;
    COvSmObjectId* ownerId = owner ? findObjectIdOf(owner) : nullptr;
    id->setOwnerId(ownerId);
    // The database heads the tree: taking no owner does not unbind it.
    bool bind = ownerId ? ownerId->isBound() : ovsm::sameObject(object, database_);
    // Under an unbound owner the object is unbound too. Its subtree then waits until an ancestor
    // is bound, and is bound along with it.
    bindSubtree(object, id, bind);
    return S_OK;
  });
}

void OvSmObjectTable::bindObjectTree(IOvSmPersist* object, bool bind) {
  bindSubtree(object, findObjectIdOf(object), bind);
}

void OvSmObjectTable::bindSubtree(IOvSmPersist* object, COvSmObjectId* id, bool bind) {
  // Ends the walk at an object already in the wanted state. As the state is set before the
  // children are visited, a cycle ends here too.
  if (id->isBound() == bind) return;
  id->setObject(bind ? object : nullptr);
  if (bind) {
    using Kind = COvSmObjectId::Kind;
    if (CComQIPtr<IOvSmSheet>(object)) {
      id->setKind(Kind::sheet);
      // The end is only a hint, which makes inserting cheap when handles arrive in ascending
      // order. Unbinding does not take the entry out again.
      sheets_.insert_or_assign(sheets_.end(), CComBSTR(id->handle()), id);
      queueForRefresh(id);
    } else if (CComQIPtr<IOvSmCustomPropertyBag>(object)) {
      id->setKind(Kind::propertyBag);
    } else if (CComQIPtr<IOvSmSheetSet>(object)) {
      id->setKind(Kind::sheetSet);
      refreshEverySheet_ = true;
    } else {
      id->setKind(Kind::other);
    }
  }
  // The module's own objects list their children directly; any other
  // object through GetChildObjects.
  std::vector<CComPtr<IUnknown>> children;
  if (auto* own = ownChildren(object)) {
    check(own->childList(children));
  } else {
    childObjectsOf(object, children);
  }
  for (IUnknown* child : children) {
    CComPtr<IOvSmPersist> persist;
    // A child that cannot be persisted, or in the call below one whose id is not held here, ends
    // the walk with an exception.
    if (!child || FAILED(child->QueryInterface(IID_PPV_ARGS(&persist))) || !persist) fail(E_POINTER);
    bindObjectTree(persist, bind);
  }
}

void OvSmObjectTable::childObjectsOf(IOvSmPersist* object, std::vector<CComPtr<IUnknown>>& out) {
  SAFEARRAY* children = nullptr;
  check(object->GetChildObjects(&children));
  if (!children) return;
  // Frees the array on every way out, also when check throws in the loop.
  struct Destroy {
    SAFEARRAY* array;
    ~Destroy() { SafeArrayDestroy(array); }
  } destroy{children};
  // With these start values the loop does not run if the bounds cannot be read.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(children, 1, &lower);
  SafeArrayGetUBound(children, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    CComPtr<IUnknown> child;
    check(SafeArrayGetElement(children, &i, &child.p));
    out.push_back(child);
  }
}

HRESULT OvSmObjectTable::findObject(BSTR handle, IOvSmPersist** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (SysStringLen(handle) == 0) return E_POINTER;
  COvSmObjectId* entry = locate(handle);
  if (!entry) return E_FAIL;
  CComPtr<IOvSmObjectId> id;
  HRESULT hr = entry->QueryInterface(IID_PPV_ARGS(&id));
  if (FAILED(hr)) return hr;
  return id->GetPersistObject(object);
}

HRESULT OvSmObjectTable::changeObjectHandle(BSTR oldHandle, BSTR newHandle) {
  if (SysStringLen(oldHandle) == 0 || SysStringLen(newHandle) == 0) return E_POINTER;
  return guarded([&] {
    if (ovsm::bstrEqual(oldHandle, newHandle)) return S_OK;
    COvSmObjectId* id = locate(oldHandle);
    if (!id) return E_FAIL;
    CComBSTR key(SysStringLen(newHandle), newHandle);
    // The order matters: the entry is erased under the old handle, then the id is renamed, and
    // only then is the new handle looked up, so that an id found there is another one. That one is
    // detached and dropped in favour of the renamed id.
    eraseId(id);
    id->rename(key);
    if (COvSmObjectId* taken = locate(key.m_str)) {
      eraseId(taken);
      detachAndRelease(taken);
    }
    insertId(id);
    auto sheet = sheets_.find(oldHandle);
    // The entry moves only if it belongs to this id; a stale one under the old handle is left for
    // sheetSnapshot.
    if (sheet != sheets_.end() && sheet->second == id) {
      sheets_.erase(sheet);
      sheets_.insert_or_assign(key, id);
    }
    if (!ovsm::bstrEqual(ownHandle_, key)) ownHandle_ = key;
    return S_OK;
  });
}

void OvSmObjectTable::detachAndRelease(COvSmObjectId* id) {
  if (!id) return;
  // Others may still hold the id, so it is detached first and no longer leads them to this table
  // or its objects.
  id->detach();
  id->Release();
}

// Detaching has no effect outside the ids, so the order of the table is
// kept without being needed here.
void OvSmObjectTable::purgeUnbound() {
  // Kept ids move forward over the gaps. With five ids, the first three sorted, and the second and
  // fifth unbound, three are kept and two of them count as sorted. Sheet entries of purged ids
  // stay until sheetSnapshot compares them.
  size_t kept = 0, sortedKept = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    COvSmObjectId* id = order_[i];
    if (id->isBound()) {
      order_[kept++] = id;
      if (i < sorted_) ++sortedKept;
      continue;
    }
    index_.erase(ovsm::equalityKey(id->handle()));
    detachAndRelease(id);
  }
  order_.resize(kept);
  sorted_ = sortedKept;
}

// The ids stay in the table with their handles and serials, so createObjectId can give them out
// again.
void OvSmObjectTable::forgetOwnersAndObjects() {
  for (COvSmObjectId* id : order_) {
    id->setOwnerId(nullptr);
    id->setObject(nullptr);
  }
}

void OvSmObjectTable::clear() {
  refreshQueue_.clear();
  refreshEverySheet_ = true;
  refreshUnfinished_ = false;
  refreshedBy_.Release();
  index_.clear();
  sheets_.clear();
  // The list is moved aside, so the table is already empty while the ids are detached and
  // released.
  auto ids = std::move(order_);
  order_.clear();
  sorted_ = 0;
  for (COvSmObjectId* id : ids) detachAndRelease(id);
  remap_.clear();
}

// The ids come in handle order and are counted, so they outlive changes to the table during the
// caller's walk.
std::vector<CComPtr<IOvSmObjectId>> OvSmObjectTable::snapshot() const {
  std::vector<CComPtr<IOvSmObjectId>> ids;
  ids.reserve(order_.size());
  for (COvSmObjectId* id : ordered()) ids.emplace_back(id);
  return ids;
}

// Lists the sheets and drops entries whose id no longer stands in the table under that handle. A
// sheet that is unbound but still in the table is included.
std::vector<CComPtr<IOvSmObjectId>> OvSmObjectTable::sheetSnapshot() {
  std::vector<CComPtr<IOvSmObjectId>> ids;
  ids.reserve(sheets_.size());
  for (auto entry = sheets_.begin(); entry != sheets_.end();) {
    // The pointer is compared before it is used: a stale one may be gone.
    if (locate(entry->first.m_str) != entry->second) {
      entry = sheets_.erase(entry);
      continue;
    }
    ids.emplace_back(entry->second);
    ++entry;
  }
  return ids;
}

void OvSmObjectTable::queueForRefresh(COvSmObjectId* id) {
  // The flag, not a search of the queue, keeps an id from being added twice.
  if (id->refreshQueued()) return;
  id->setRefreshQueued(true);
  refreshQueue_.emplace_back(id);
}

// The object, its owner and its owner's owner: a sheet, its bag and a value
// in that bag all reach the sheet within three steps.
void OvSmObjectTable::noteContentChange(COvSmObjectId* changed) {
  using Kind = COvSmObjectId::Kind;
  const COvSmObjectId* below = nullptr;
  COvSmObjectId* id = changed;
  // For a value in a sheet's bag, level 0 is the value, level 1 the bag and level 2 the sheet,
  // which is queued.
  for (int level = 0; id && level < 3; ++level) {
    if (id->kind() == Kind::sheet) {
      if (id->table() == this) queueForRefresh(id);
      return;
    }
    if (id->kind() == Kind::sheetSet) {
      // A change to the sheet set itself, or one coming through its property bag, concerns all
      // sheets. A change through another child of the set does not.
      if (!below || below->kind() == Kind::propertyBag) refreshEverySheet_ = true;
      return;
    }
    below = id;
    id = id->ownerId();
  }
}

std::vector<CComPtr<IOvSmObjectId>> OvSmObjectTable::sheetsToRefresh(IOvSmPersist* sheetSet) {
  CComPtr<IOvSmObjectId> by;
  if (sheetSet) sheetSet->GetObjectId(&by);
  // A different sheet set than last time, or one without an id, makes what is known about
  // refreshed sheets worthless, so every sheet is taken.
  if (!by || by != refreshedBy_) {
    refreshEverySheet_ = true;
    refreshedBy_ = by;
  }
  // A full round that never reached refreshDone is started again in full. A partial one needs no
  // such step, since its unfinished sheets are still queued.
  if (refreshUnfinished_ && refreshWalksEvery_) refreshEverySheet_ = true;
  refreshUnfinished_ = true;
  refreshWalksEvery_ = refreshEverySheet_;
  // Cleared before the round starts, so a change made during it counts for the next one.
  refreshEverySheet_ = false;
  if (refreshWalksEvery_) return sheetSnapshot();
  std::vector<COvSmObjectId*> picked;
  for (const CComPtr<IOvSmObjectId>& entry : refreshQueue_) {
    auto* id = static_cast<COvSmObjectId*>(entry.p);
    if (id->refreshQueued() && id->handle() && locate(id->handle()) == id) picked.push_back(id);
  }
  auto less = [](const COvSmObjectId* a, const COvSmObjectId* b) { return ovsm::BstrLess()(a->handle(), b->handle()); };
  std::sort(picked.begin(), picked.end(), less);
  // An id refreshed and changed again before refreshDone stands in the queue twice. Sorting by
  // handle brings the two together, and one is dropped.
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  return {picked.begin(), picked.end()};
}

void OvSmObjectTable::sheetRefreshed(IOvSmPersist* sheet) {
  CComPtr<IOvSmObjectId> id;
  if (!sheet || FAILED(sheet->GetObjectId(&id)) || !heldId(id.p)) return;
  // Only the flag is cleared; the queue entry stays until refreshDone.
  static_cast<COvSmObjectId*>(id.p)->setRefreshQueued(false);
}

// An unbound sheet is queued again when it is bound.
void OvSmObjectTable::refreshDone() {
  refreshUnfinished_ = false;
  std::vector<CComPtr<IOvSmObjectId>> kept;
  for (CComPtr<IOvSmObjectId>& entry : refreshQueue_) {
    auto* id = static_cast<COvSmObjectId*>(entry.p);
    // With the flag left set, queueForRefresh would return early when the sheet is bound again,
    // and the sheet would be missing from the queue.
    if (id->refreshQueued() && !id->isBound()) id->setRefreshQueued(false);
    // Still flagged means not refreshed in this round or changed since, so the entry is kept for
    // the next one.
    if (id->refreshQueued()) kept.push_back(std::move(entry));
  }
  refreshQueue_.swap(kept);
}

namespace ovsm {
// Without an id nothing can be ruled out, so null answers true.
bool hasOwnedObjects(IOvSmObjectId* id) { return !id || static_cast<COvSmObjectId*>(id)->hasOwned(); }

void noteContentChange(IOvSmObjectId* changed) {
  // Every id is made by an object table.
  auto* id = static_cast<COvSmObjectId*>(changed);
  // A detached id has no table, so its changes are passed over.
  if (id && id->table()) id->table()->noteContentChange(id);
}
}  // namespace ovsm
