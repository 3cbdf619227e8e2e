/*
 * Runs five subsystem resets in turn, so a test needs one call.
 */
#include "standin/host/testing.h"

#include "standin/host/resets.h"

void standin::host::test::reset() {
  detail::resetFatalMessages();
  detail::resetApplicationServices();
  detail::resetHeaps();
  detail::resetLinkerCalls();
  detail::resetDatabaseFaults();
}
