// The COM error exception of the compiler's COM support: an HRESULT thrown as
// an object, raised by _com_issue_error.
#pragma once

#include "com/hresult.h"

class _com_error {
 public:
  explicit _com_error(HRESULT result) noexcept : mResult(result) {}
  HRESULT Error() const noexcept { return mResult; }

 private:
  HRESULT mResult;
};

// Throws _com_error with the result.
[[noreturn]] void _com_issue_error(HRESULT result);
