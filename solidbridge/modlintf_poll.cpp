// Progress polling: armed around long kernel calls on the host's main
// thread, it puts up the wait cursor and turns the host's user break into the
// kernel's user-break error.
#include "kernel/outcome.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "win/userui.h"

namespace {
bool gArmed = false;
bool gShowWaitCursor = false;
HCURSOR gWaitCursor = nullptr;   // loaded on first need and kept
HCURSOR gSavedCursor = nullptr;  // what SetCursor gave back when the wait cursor went up
}  // namespace

void beginAcisProgressPolling(bool showWaitCursor) {
  const bool main = modlintf::onMainThread();
  gArmed = main;
  gShowWaitCursor = main && showWaitCursor;
}

void endAcisProgressPolling() {
  gArmed = false;
  if (gShowWaitCursor && gWaitCursor) SetCursor(gSavedCursor);
}

void modelerProgressPoll() {
  if (!gArmed) return;
  if (gShowWaitCursor) {
    if (!gWaitCursor) gWaitCursor = LoadCursorW(nullptr, IDC_WAIT);
    if (gWaitCursor && GetCursor() != gWaitCursor) gSavedCursor = SetCursor(gWaitCursor);
  }
  const modlintf::HostCallbacks& host = modlintf::host();
  if (!host.interrupted || !host.userBreak || *host.interrupted != 0 || host.userBreak() == 0) return;
  if (host.print) host.print(u"%s", modelerMessageText(modlmsg::kUserBreak).c_str());
  gShowWaitCursor = false;
  *host.interrupted = 1;
  sys_error(get_baseutil_errorbase_errmod().message_code(12));
}
