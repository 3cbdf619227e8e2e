// The process environment as one block, built from the environment table
// (which every change also writes to the POSIX environment).
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "standin/common/text.h"
#include "win/errors.h"
#include "win/processenv.h"
#include "win/system.h"

extern char** environ;

LPWCH GetEnvironmentStringsW() {
  // Each POSIX name once, without regard to case, with the table's value.
  std::vector<std::u16string> names;
  std::set<std::u16string> seen;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq == nullptr || eq == *e) continue;
    std::u16string name = standin::fromUtf8(std::string_view(*e, static_cast<size_t>(eq - *e)));
    if (seen.insert(standin::upper(name)).second) names.push_back(name);
  }
  std::u16string block;
  for (const auto& name : names) {
    DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) continue;
    std::u16string value(size, u'\0');
    DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), size);
    if (length >= size) continue;
    value.resize(length);
    block += name + u"=" + value;
    block += u'\0';
  }
  block += u'\0';
  auto* copy = static_cast<LPWCH>(std::malloc(block.size() * sizeof(WCHAR)));
  if (copy == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(copy, block.data(), block.size() * sizeof(WCHAR));
  return copy;
}

BOOL FreeEnvironmentStringsW(LPWCH penv) {
  std::free(penv);
  return TRUE;
}
