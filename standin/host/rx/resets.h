// Test-state resets of the parts of the stand-in, gathered by test::reset().
#pragma once

namespace standin::host::detail {

void resetFatalMessages();
void resetApplicationServices();
void resetHeaps();
void resetLinkerCalls();
void resetDatabaseFaults();

}  // namespace standin::host::detail
