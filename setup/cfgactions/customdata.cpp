/*
 * Fetches the text the installer hands to a custom action and, where asked, splits it into two
 * parts. The split builds on the plain read and assigns its outputs only once both parts are known
 * to be non-empty.
 */
#include "setup/cfgactions/customdata.h"

#include <memory>
#include <new>

#include "msi/msiquery.h"
#include "setup/cfgactions/msilog.h"

namespace cfgactions {

UINT ReadCustomActionData(MSIHANDLE install, std::u16string& value) {
  constexpr const WCHAR* kProperty = u"CustomActionData";
  WCHAR probe[1] = {0};
  DWORD length = 0;
  // A size of 0 leaves no room for the value, so ERROR_MORE_DATA is the expected answer here and
  // brings the length without the terminator.
  if (MsiGetPropertyW(install, kProperty, probe, &length) != ERROR_MORE_DATA) return ERROR_INSTALL_FAILURE;
  DWORD size = length + 1;
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[size]);
  if (!buffer) return ERROR_INSTALL_FAILURE;
  buffer[0] = 0;
  if (MsiGetPropertyW(install, kProperty, buffer.get(), &size) != ERROR_SUCCESS) return ERROR_INSTALL_FAILURE;
  // After the second call size holds the characters copied, again without the terminator.
  value.assign(buffer.get(), size);
  return WriteMsiLog(install, value) == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

UINT ReadTwoPartCustomActionData(MSIHANDLE install, const char16_t* action, std::u16string& first,
                                 std::u16string& second) {
  std::u16string value;
  if (const UINT result = ReadCustomActionData(install, value)) return result;
  const size_t split = value.find(u';');
  // Only the first separator counts: "a;b;c" gives "a" and "b;c", while "a;" and ";b" are refused.
  if (split == std::u16string::npos || split == 0 || split + 1 == value.size()) {
    WriteMsiLog(install, u"The property for " + std::u16string(action) + u" is NOT correct.");
    return ERROR_INSTALL_FAILURE;
  }
  first = value.substr(0, split);
  second = value.substr(split + 1);
  WriteMsiLog(install, first);
  WriteMsiLog(install, second);
  return ERROR_SUCCESS;
}

}  // namespace cfgactions
