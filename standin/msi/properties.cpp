// Installer properties of a session, with the Windows buffer rules.
#include <string_view>

#include "msi/msiquery.h"
#include "standin/msi/state.h"

using standin::msi::FaultCall;
using standin::msi::State;

UINT MsiGetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPWSTR szValueBuf, LPDWORD pcchValueBuf) {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  auto* session = state.session(hInstall);
  if (!session) return ERROR_INVALID_HANDLE;
  if (!szName || !pcchValueBuf) return ERROR_INVALID_PARAMETER;
  // Taken after the handle and argument checks, so a rejected call uses up neither a pending fault
  // nor its skip count.
  if (const UINT error = state.takeFault(FaultCall::GetProperty)) return error;

  auto it = session->properties.find(szName);
  const std::u16string_view value = it == session->properties.end() ? std::u16string_view() : it->second;
  // The capacity is saved first because the same variable then receives the value's length,
  // without the terminator.
  const DWORD size = *pcchValueBuf;
  *pcchValueBuf = static_cast<DWORD>(value.size());
  if (!szValueBuf) return ERROR_SUCCESS;
  if (size > 0) {
    // One character is kept for the terminator: "abc" with size 3 gives "ab", a reported length of
    // 3 and ERROR_MORE_DATA.
    const size_t copied = value.copy(szValueBuf, size - 1);
    szValueBuf[copied] = 0;
  }
  // Strictly less, since the terminator needs room too; even an empty value with size 0 gives
  // ERROR_MORE_DATA.
  return value.size() < size ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

UINT MsiSetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPCWSTR szValue) {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  auto* session = state.session(hInstall);
  if (!session) return ERROR_INVALID_HANDLE;
  if (!szName) return ERROR_INVALID_PARAMETER;
  if (const UINT error = state.takeFault(FaultCall::SetProperty)) return error;
  const bool empty = !szValue || !szValue[0];
  // Nothing can be stored under an empty name, but clearing it counts as done.
  if (!szName[0]) return empty ? ERROR_SUCCESS : ERROR_FUNCTION_FAILED;
  if (empty) {
    session->properties.erase(szName);
  } else {
    session->properties[szName] = szValue;
  }
  return ERROR_SUCCESS;
}
