#include "standin/host/testing.h"

#include "standin/host/resets.h"
#include "standin/host/testing_drawing.h"
#include "standin/host/testing_references.h"

void standin::host::test::reset() {
  detail::resetFatalMessages();
  detail::resetApplicationServices();
  detail::resetHeaps();
  detail::resetLinkerCalls();
  detail::resetDatabaseFaults();
  resetDrawingState();
  resetReferenceState();
}
