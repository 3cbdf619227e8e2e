// RemoveLastBackslash: strips one trailing backslash from "KPAdminLocation".
#include <memory>
#include <new>

#include "msi/msiquery.h"
#include "setup/cleanupactions/msilog.h"
#include "win/wstring.h"

using cleanupactions::WriteMsiLog;
using cleanupactions::WriteMsiLogFormat;

namespace {
// The two result lines are cut one character later than the other lines.
constexpr size_t kResultLineChars = 255;
constexpr const WCHAR* kProperty = u"KPAdminLocation";
}  // namespace

// Reads the property, strips it in the buffer and writes it back. Only one backslash goes:
// "D:\KP\\" becomes "D:\KP\".
extern "C" UINT RemoveLastBackslash(MSIHANDLE install) {
  WCHAR probe[1] = {0};
  DWORD length = 0;
  // A zero length asks for the size. The length returned leaves out the terminator, hence the
  // added 1 below.
  UINT result = MsiGetPropertyW(install, kProperty, probe, &length);
  std::unique_ptr<WCHAR[]> value;
  if (result == ERROR_MORE_DATA) {
    DWORD size = length + 1;
    value.reset(new (std::nothrow) WCHAR[size]);
    if (value) {
      value[0] = 0;
      result = MsiGetPropertyW(install, kProperty, value.get(), &size);
    }
  }
  // An empty property also stops here, with ERROR_SUCCESS as the result; a failed allocation
  // returns ERROR_MORE_DATA. Past this test the text has at least one character, so end - 1 is a
  // valid index.
  if (result != ERROR_SUCCESS || !value || value[0] == 0) {
    WriteMsiLog(install, u"Fail to execute 'RemoveLastBackslash' !");
    return result;
  }

  const size_t end = wcslen(value.get());
  if (value[end - 1] == u'\\') value[end - 1] = 0;
  result = MsiSetPropertyW(install, kProperty, value.get());
  WriteMsiLogFormat(install, kResultLineChars,
                    result == ERROR_SUCCESS ? u"Succeed to remove \\ from %s." : u"Fail to remove \\ from %s.",
                    value.get());
  return result;
}
