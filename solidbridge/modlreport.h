// Error reporting and progress polling of the modeler: every failed kernel
// outcome goes to one reporter, which hands it to the installed error
// function (by default a printer through the host's print callback); long
// kernel operations arm the progress-polling callback around their call.
#pragma once

#include <string>

#include "kernel/outcome.h"
#include "win/types.h"

// The error function: (code, kernel text, context text, flag, source file, line).
using ModelerErrFunc = void (*)(int code, const WCHAR* kernelText, const WCHAR* context, bool flag, const WCHAR* file,
                                int line);

// True when the outcome succeeded; otherwise reports it and returns false.
// context is a message text or null, file the reporting source ("modlintf.cpp").
bool modelerReportOutcome(outcome& result, const WCHAR* context, bool flag, const WCHAR* file, int line);
// Installs the error function; null installs the default printer again.
void modelerSetErrFunc(ModelerErrFunc function);
// Switches the default printer's output on or off.
void modelerOutputErrorString(bool on);
bool modelerSetMouseInterrupts(bool on);
bool modelerMouseInterrupts();

// Arm and disarm progress polling around a long kernel call (main thread only).
void beginAcisProgressPolling(bool showWaitCursor);
void endAcisProgressPolling();
// The callback the kernel's interrupt checker reaches while polling is armed.
void modelerProgressPoll();

// The text of a message id of the host database's resource library; empty
// while no library is loaded or the id has no text.
std::u16string modelerMessageText(unsigned id);
