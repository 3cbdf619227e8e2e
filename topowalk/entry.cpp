// The module's entry point, called by the host with module messages.
#include "topowalk/imp/module_entry.h"

extern "C" int ovrxEntryPoint(int message, void* application) {
  switch (message) {
    case topowalk::kLoad: topowalk::moduleLoad(application); break;
    case topowalk::kUnload: topowalk::moduleUnload(); break;
    case topowalk::kRenewListsA:
    case topowalk::kRenewListsB: topowalk::moduleRenewLists(); break;
    default: break;
  }
  return 0;
}
