// The process-wide cache of removed sheet views: under the sheet set's data
// file name and a key made of a drawing's run-time id and a named view's
// handle, the ID of the sheet view that was removed for that view, so that a
// view that comes back gets a sheet view with the same ID. Keys compare with
// case. Entries of sheet sets no longer loaded in the manager are dropped by
// a purge at most every ten minutes. Not locked: used on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/atlbase.h"

namespace ovsm {

// "<run-time id>_<handle>": the whole 64-bit id in decimal.
CComBSTR sheetViewCacheKey(int64_t runtimeId, const WCHAR* handle);

// The ID under the key, taken out of the cache; empty when there is none.
CComBSTR takeCachedSheetView(BSTR fileName, BSTR key);
// Enters the ID under the key; an entry already there is kept.
void cacheRemovedSheetView(BSTR fileName, BSTR key, BSTR id);
// Drops the entries of the sheet sets the manager no longer has loaded, when
// the cache holds something and ten minutes have passed since the last purge
// (the first call only starts the clock). A failure to list the loaded sheet
// sets is the result.
HRESULT purgeSheetViewCache();

namespace test {
// Empties the cache and forgets the last purge.
void resetSheetViewCache();
// The number of entries under the file name (all of them for null).
size_t cachedSheetViewCount(BSTR fileName = nullptr);
}  // namespace test

}  // namespace ovsm
