// Messages to the installer: information records become lines of the log.
#include "msi/msiquery.h"
#include "standin/msi/format.h"
#include "standin/msi/state.h"
#include "win/userui.h"

using standin::msi::State;

int MsiProcessMessage(MSIHANDLE hInstall, INSTALLMESSAGE eMessageType, MSIHANDLE hRecord) {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  auto* session = state.session(hInstall);
  auto* record = state.record(hRecord);
  // A handle of the wrong kind gives null just as an unknown one does, so swapped handles return
  // -1 and nothing is stored.
  if (!session || !record) return -1;
  session->messages.push_back({eMessageType, standin::msi::formatRecord(*record)});
  // Messages of other types are stored too, but answer 0.
  return eMessageType == INSTALLMESSAGE_INFO ? IDOK : 0;
}
