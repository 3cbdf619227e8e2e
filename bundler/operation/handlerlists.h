// The three process-wide lists of notification handlers: every operation of
// the process calls the handlers added through any of them. Each entry holds
// one reference; the lists are emptied at module unload.
#pragma once

#include <vector>

#include "bundler/transmittal.h"
#include "com/atlbase.h"

namespace bundler {

template <class Handler>
class HandlerList {
 public:
  ~HandlerList() { clear(); }
  // Appends (a handler may be in the list more than once), AddRef'd.
  void add(Handler* handler) {
    handler->AddRef();
    mEntries.push_back(handler);
  }
  // Takes out the first entry equal to the pointer and releases it.
  void remove(Handler* handler) {
    for (auto at = mEntries.begin(); at != mEntries.end(); ++at) {
      if (*at == handler) {
        mEntries.erase(at);
        handler->Release();
        return;
      }
    }
  }
  // A counted copy of the entries, so a handler may change the list while
  // it is being called.
  std::vector<CComPtr<Handler>> snapshot() const { return {mEntries.begin(), mEntries.end()}; }
  size_t size() const { return mEntries.size(); }
  void clear() {
    std::vector<Handler*> entries;
    entries.swap(mEntries);
    for (Handler* handler : entries) handler->Release();
  }

 private:
  std::vector<Handler*> mEntries;
};

HandlerList<ITransmittalAddFileNotificationHandler>& addFileHandlers();
HandlerList<ITransmittalDatabaseNotificationHandler>& databaseHandlers();
HandlerList<ITransmittalSheetSetNotification>& sheetSetHandlers();

}  // namespace bundler
