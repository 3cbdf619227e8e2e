// The kernel's save-stream restore of the text form over any bytes.
#include "fuzz/kernel_restore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::restoreAll(data, size, fuzz::RestoreForm::Text);
  return 0;
}
