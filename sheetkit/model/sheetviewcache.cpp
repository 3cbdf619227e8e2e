/*
 * Remembers the ids of removed sheet views by file name and key, so that a later caller can take
 * an id back. Each id can be taken once. A purge, run at most once per interval, drops the sets of
 * files whose databases the manager no longer lists.
 */
#include "sheetkit/model/sheetviewcache.h"

#include <map>
#include <string>

#include "sheetkit/persistence/bstr_order.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/server/interfaces.h"
#include "sheetkit/server/module.h"
#include "win/system.h"

namespace ovsm {
namespace {

// In milliseconds, as GetTickCount counts: ten minutes.
constexpr DWORD kPurgeInterval = 600000;

struct KeyLess {
  bool operator()(const CComBSTR& a, const CComBSTR& b) const { return BstrLess{}(a.m_str, b.m_str); }
};
using Entries = std::map<CComBSTR, CComBSTR, KeyLess>;

struct Cache {
  std::map<CComBSTR, Entries, KeyLess> sets;
  bool clockStarted = false;
  DWORD lastPurge = 0;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

// Null becomes an empty string, so both find the same entry.
CComBSTR copyOf(BSTR text) { return text ? CComBSTR(static_cast<int>(SysStringLen(text)), text) : CComBSTR(u""); }

}  // namespace

// Runtime id 42 and handle "gAB" give "42_gAB"; a null handle gives "42_".
CComBSTR sheetViewCacheKey(int64_t runtimeId, const WCHAR* handle) {
  const std::string number = std::to_string(runtimeId);
  std::u16string key(number.begin(), number.end());
  key += u'_';
  if (handle) key += handle;
  return CComBSTR(static_cast<int>(key.size()), key.data());
}

CComBSTR takeCachedSheetView(BSTR fileName, BSTR key) {
  auto set = cache().sets.find(copyOf(fileName));
  if (set == cache().sets.end()) return CComBSTR();
  auto entry = set->second.find(copyOf(key));
  if (entry == set->second.end()) return CComBSTR();
  // Copied before the erase destroys the entry.
  CComBSTR id = entry->second;
  set->second.erase(entry);
  return id;
}

void cacheRemovedSheetView(BSTR fileName, BSTR key, BSTR id) {
  // emplace keeps an existing entry: a second id for the same key is ignored until the first is
  // taken.
  cache().sets[copyOf(fileName)].emplace(copyOf(key), copyOf(id));
}

HRESULT purgeSheetViewCache() {
  Cache& held = cache();
  // An empty cache does not start the clock. The first call that finds entries starts it and
  // purges nothing.
  if (held.sets.empty()) return S_OK;
  const DWORD now = GetTickCount();
  if (!held.clockStarted) {
    held.clockStarted = true;
    held.lastPurge = now;
  }
  // Unsigned difference: a wrapped tick count still measures the interval.
  if (static_cast<DWORD>(now - held.lastPurge) < kPurgeInterval) return S_OK;
  return guarded([&] {
    CComPtr<IOvSmSheetSetMgr> manager;
    check(createModuleObject(CLSID_OvSmSheetSetMgr, IID_PPV_ARGS(&manager)));
    checkPointer(manager.p);
    CComPtr<IOvSmEnumDatabase> databases;
    check(manager->GetDatabaseEnumerator(&databases));
    checkPointer(databases.p);
    // All names are gathered before anything is erased, so a failed enumeration loses no entries.
    std::map<CComBSTR, bool, KeyLess> loaded;
    for (;;) {
      CComPtr<IOvSmDatabase> database;
      HRESULT hr = check(databases->Next(&database));
      if (hr != S_OK) break;
      checkPointer(database.p);
      CComBSTR name;
      check(database->GetFileName(&name));
      loaded[copyOf(name)] = true;
    }
    for (auto set = held.sets.begin(); set != held.sets.end();)
      set = loaded.count(set->first) ? std::next(set) : held.sets.erase(set);
    // Set only after success, so a failed purge is tried again on the next call.
    held.lastPurge = GetTickCount();
    return S_OK;
  });
}

namespace test {

// Also stops the clock, so the interval starts afresh.
void resetSheetViewCache() { cache() = Cache{}; }

// A null file name counts the entries of all files.
size_t cachedSheetViewCount(BSTR fileName) {
  size_t count = 0;
  for (const auto& [name, entries] : cache().sets)
    if (!fileName || bstrEqual(name.m_str, fileName)) count += entries.size();
  return count;
}

}  // namespace test

}  // namespace ovsm
