// The process environment as Windows keeps it: one table with
// case-insensitive names, filled from the POSIX environment at first use.
// Every change is also made to the POSIX environment in UTF-8, so that child
// processes inherit it. The Win32 calls and the C runtime's _w... calls share
// the table.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "standin/common/text.h"
#include "win/errors.h"
#include "win/system.h"

extern char** environ;

namespace {

struct Variable {
  std::u16string name;  // spelling it was created with
  std::u16string value;
};

std::mutex envMutex;

// Keyed by the upper-case name. The first of several POSIX names that differ
// only in case wins, as only one can exist on Windows.
std::map<std::u16string, Variable>& table() {
  static std::map<std::u16string, Variable> vars = [] {
    std::map<std::u16string, Variable> t;
    for (char** e = environ; e && *e; ++e) {
      const char* eq = std::strchr(*e, '=');
      if (!eq || eq == *e) continue;
      std::u16string name = standin::fromUtf8(std::string_view(*e, static_cast<size_t>(eq - *e)));
      t.emplace(standin::upper(name), Variable{name, standin::fromUtf8(eq + 1)});
    }
    return t;
  }();
  return vars;
}

std::u16string_view view(const WCHAR* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Windows allows "=" only as the first character of a name.
bool validName(std::u16string_view name) { return !name.empty() && name.find(u'=', 1) == std::u16string_view::npos; }

const Variable* find(std::u16string_view name) {
  auto it = table().find(standin::upper(name));
  return it == table().end() ? nullptr : &it->second;
}

// Sets (value given) or removes a variable, in the table and in POSIX. Names
// POSIX cannot hold ("=C:") stay in the table only.
void store(std::u16string_view name, const std::u16string* value) {
  const std::u16string key = standin::upper(name);
  auto it = table().find(key);
  if (!value) {
    if (it == table().end()) return;
    if (it->second.name[0] != u'=') unsetenv(standin::toUtf8(it->second.name).c_str());
    table().erase(it);
    return;
  }
  if (it == table().end()) it = table().emplace(key, Variable{std::u16string(name), {}}).first;
  it->second.value = *value;
  if (it->second.name[0] != u'=') setenv(standin::toUtf8(it->second.name).c_str(), standin::toUtf8(*value).c_str(), 1);
}

}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  std::lock_guard lock(envMutex);
  const Variable* var = find(view(lpName));
  if (!var) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const size_t len = var->value.size();
  if (!lpBuffer || len >= nSize) return static_cast<DWORD>(len + 1);
  var->value.copy(lpBuffer, len);
  lpBuffer[len] = 0;
  return static_cast<DWORD>(len);
}

BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  if (!lpName) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return FALSE;
  }
  if (!validName(lpName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(envMutex);
  if (lpValue) {
    const std::u16string value(lpValue);
    store(lpName, &value);
  } else {
    store(lpName, nullptr);
  }
  return TRUE;
}

// %NAME% becomes the variable's value; an unknown name, "%%" and a "%"
// without a closing one are kept as written. The size returned counts the
// terminator; when it exceeds nSize the buffer holds as much as fits.
DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  const std::u16string_view src = view(lpSrc);
  std::u16string out;
  {
    std::lock_guard lock(envMutex);
    size_t i = 0;
    while (i < src.size()) {
      const size_t open = src.find(u'%', i);
      if (open == std::u16string_view::npos) {
        out += src.substr(i);
        break;
      }
      out += src.substr(i, open - i);
      const size_t close = src.find(u'%', open + 1);
      if (close == std::u16string_view::npos) {
        out += src.substr(open);
        break;
      }
      const Variable* var = close > open + 1 ? find(src.substr(open + 1, close - open - 1)) : nullptr;
      out += var ? std::u16string_view(var->value) : src.substr(open, close - open + 1);
      i = close + 1;
    }
  }
  const DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (lpDst && nSize > 0) {
    const size_t n = needed <= nSize ? out.size() : nSize - 1;
    out.copy(lpDst, n);
    lpDst[n] = 0;
  }
  if (needed > nSize) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return needed;
}

WCHAR* _wgetenv(const WCHAR* varname) {
  if (!varname) return nullptr;
  std::lock_guard lock(envMutex);
  auto it = table().find(standin::upper(varname));
  return it == table().end() ? nullptr : it->second.value.data();
}

errno_t _wdupenv_s(WCHAR** buffer, size_t* numberOfElements, const WCHAR* varname) {
  if (!buffer || !varname) return EINVAL;
  *buffer = nullptr;
  if (numberOfElements) *numberOfElements = 0;
  std::lock_guard lock(envMutex);
  const Variable* var = find(varname);
  if (!var) return 0;
  const size_t count = var->value.size() + 1;
  auto* copy = static_cast<WCHAR*>(std::malloc(count * sizeof(WCHAR)));
  if (!copy) return ENOMEM;
  var->value.copy(copy, count - 1);
  copy[count - 1] = 0;
  *buffer = copy;
  if (numberOfElements) *numberOfElements = count;
  return 0;
}

// An empty value removes the variable, as in the C runtime.
errno_t _wputenv_s(const WCHAR* varname, const WCHAR* value_string) {
  if (!varname || !value_string || !validName(varname)) return EINVAL;
  std::lock_guard lock(envMutex);
  const std::u16string value(value_string);
  store(varname, value.empty() ? nullptr : &value);
  return 0;
}
