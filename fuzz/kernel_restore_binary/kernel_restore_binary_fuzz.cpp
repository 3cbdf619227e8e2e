// The kernel's save-stream restore of the binary form over any bytes, from a
// file and through an application's stream.
#include "fuzz/kernel_restore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::restoreAll(data, size, fuzz::RestoreForm::Binary);
  return 0;
}
