/*
 * Returns the test-visible state to its defaults by calling the reset of each area in turn; the
 * class and service dictionaries are not among them.
 */
#include "standin/host/rx/testing.h"

#include "standin/host/rx/resets.h"
#include "standin/host/rx/testing_ledger.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/db/references/testing_references.h"

void standin::host::test::reset() {
  detail::resetFatalMessages();
  detail::resetApplicationServices();
  detail::resetHeaps();
  detail::resetLinkerCalls();
  detail::resetDatabaseFaults();
  resetDrawingState();
  resetReferenceState();
  clearNotImplementedHits();
  detail::resetObjectFaults();
}
