/*
 * Ends a fatal call by recording its message and throwing it as a FatalError. The record outlives
 * the exception, so a test can read the message even after something has caught the throw.
 */
#include "standin/host/rx/fatal.h"

#include <cstdarg>
#include <mutex>
#include <vector>

#include "host/rxobject.h"
#include "standin/common/text.h"
#include "standin/host/rx/resets.h"
#include "standin/host/rx/testing.h"
#include "standin/win/crt/wformat.h"

namespace {

std::mutex gFatalMutex;
std::vector<std::u16string> gFatalMessages;

}  // namespace

namespace standin::host {

// The base class is initialised before mMessage, so toUtf8 reads the message before it is moved
// away.
FatalError::FatalError(std::u16string message) : std::runtime_error(toUtf8(message)), mMessage(std::move(message)) {}

FatalError::~FatalError() = default;

// The inner block releases the lock before the throw, and the list takes a copy because the
// exception still needs the message.
void raiseFatal(std::u16string message) {
  {
    std::lock_guard lock(gFatalMutex);
    gFatalMessages.push_back(message);
  }
  throw FatalError(std::move(message));
}

std::u16string fatalText(const char16_t* format, va_list args) {
  std::u16string message;
  if (!standin::win::formatWide(format, args, message)) message = format != nullptr ? format : u"";
  return message;
}

std::vector<std::u16string> test::fatalMessages() {
  std::lock_guard lock(gFatalMutex);
  return gFatalMessages;
}

void detail::resetFatalMessages() {
  std::lock_guard lock(gFatalMutex);
  gFatalMessages.clear();
}

}  // namespace standin::host

void ovrx_abort(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string message = standin::host::fatalText(format, args);
  // Must come before raiseFatal, which never returns.
  va_end(args);
  standin::host::raiseFatal(std::move(message));
}
