// Records: numbered string fields with a template in field 0.
#include "msi/msiquery.h"
#include "standin/msi/state.h"

using standin::msi::FaultCall;
using standin::msi::RecordObject;
using standin::msi::State;

namespace {
constexpr UINT kMaxFields = 65535;
}

MSIHANDLE MsiCreateRecord(UINT cParams) {
  if (cParams > kMaxFields) return 0;
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  // The error code is dropped, because a returned handle can only report failure as 0.
  if (state.takeFault(FaultCall::CreateRecord)) return 0;
  RecordObject record;
  // One more than asked for, since field 0 holds the template: a cParams of 1 gives fields 0 and
  // 1, both null at first.
  record.fields.resize(static_cast<size_t>(cParams) + 1);
  return state.add(std::move(record));
}

UINT MsiRecordSetStringW(MSIHANDLE hRecord, UINT iField, LPCWSTR szValue) {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  RecordObject* record = state.record(hRecord);
  if (!record) return ERROR_INVALID_HANDLE;
  // The size includes field 0, so an index equal to the count given to MsiCreateRecord is still
  // valid.
  if (iField >= record->fields.size()) return ERROR_INVALID_PARAMETER;
  if (const UINT error = state.takeFault(FaultCall::RecordSetString)) return error;
  if (szValue) {
    record->fields[iField] = std::u16string(szValue);
  } else {
    record->fields[iField].reset();
  }
  return ERROR_SUCCESS;
}

UINT MsiCloseHandle(MSIHANDLE hAny) {
  // Closing 0 succeeds without a lookup, so a caller may close the result of a failed create.
  if (hAny == 0) return ERROR_SUCCESS;
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  // The table holds both kinds of object, so this closes a session as well as a record.
  return state.close(hAny) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
