// Kernel objects that WaitForSingleObject can wait on.
#pragma once

#include "standin/win/kernel32/processes/handles.h"
#include "win/types.h"

namespace standin::win {

class Waitable : public KernelObject {
 public:
  // WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
  virtual DWORD wait(DWORD milliseconds) = 0;
  // Whether the handle was opened with SYNCHRONIZE.
  virtual bool canWait() const = 0;
};

}  // namespace standin::win
