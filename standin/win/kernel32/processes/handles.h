// The process-wide table of kernel object handles. A HANDLE is an id into
// the table; the object lives until its last handle is closed and nobody is
// using it any more. Files, find handles and other kernel objects derive
// from KernelObject, so CloseHandle closes any of them.
#pragma once

#include <memory>

#include "win/types.h"

namespace standin::win {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Called when the last handle goes while nobody else uses the object: 0,
  // or the Windows error the close reports (the object is closed anyway).
  virtual DWORD release() { return 0; }
};

// A new handle for the object; never NULL nor INVALID_HANDLE_VALUE.
HANDLE registerHandle(std::shared_ptr<KernelObject> object);
// The object behind an open handle, or null.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}
// Removes the handle from the table; false when it was not open. `error` is
// what releasing the object reported (0 when it was not the last user).
bool closeHandle(HANDLE handle, DWORD& error);

}  // namespace standin::win
