// The reporter of failed kernel outcomes, the installed error function and
// its default, the printer through the host's print callback.
#include "solidbridge/modlintf_report.h"

#include <string>

#include "kernel/outcome.h"
#include "kernelshim/ansitext.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {

// Is never null: it starts as printError, and modelerSetErrFunc puts printError back when given
// null. modelerReportOutcome can therefore call it without a test.
ModelerErrFunc gErrFunc = modlintf::printError;
bool gPrinting = true;
bool gMouseInterrupts = false;

}  // namespace

// Resource texts are printed as arguments, never as formats.
void modlintf::printError(int code, const WCHAR* kernelText, const WCHAR* context, bool, const WCHAR*, int) {
  if (code == get_baseutil_errorbase_errmod().message_code(12) || !onMainThread() || !gPrinting) return;
  ModelerPrintFunc print = host().print;
  if (!print) return;
  if (context) print(u"\n%s\n", context);
  print(u"\n");
  if (kernelText) {
    print(u"\n");
    print(u"%s", modelerMessageText(modlmsg::kKernelMessageHeading).c_str());
    print(u"     %s\n", kernelText);
  } else {
    print(u"%s", modelerMessageText(modlmsg::kNoKernelMessage).c_str());
  }
}

// Returns true for error number 0 without calling anything, so callers can use the result directly
// as their success test.
bool modelerReportOutcome(outcome& result, const WCHAR* context, bool flag, const WCHAR* file, int line) {
  const int number = result.error_number();
  if (number == 0) return true;
  const char* narrow = find_err_mess(number);
  const std::u16string text = narrow ? ansiToWide(narrow) : std::u16string();
  // The wide text is a local string, so an error function that wants to keep it must copy it. Null
  // means the kernel has no message, which printError turns into its own note.
  gErrFunc(number, narrow ? text.c_str() : nullptr, context, flag, file, line);
  // The abort callback comes after the error function, so the message is already out if abort does
  // not return. If it does return, the caller still gets false.
  if (number == get_baseutil_mmgr_errmod().message_code(0)) {
    if (ModelerAbortFunc abort = modlintf::host().abort) abort(u"");
  }
  return false;
}

void modelerSetErrFunc(ModelerErrFunc function) { gErrFunc = function ? function : modlintf::printError; }

void modelerOutputErrorString(bool on) { gPrinting = on; }

// Hands back the earlier setting so that a caller can put it back afterwards.
bool modelerSetMouseInterrupts(bool on) {
  const bool previous = gMouseInterrupts;
  gMouseInterrupts = on;
  return previous;
}

bool modelerMouseInterrupts() { return gMouseInterrupts; }
