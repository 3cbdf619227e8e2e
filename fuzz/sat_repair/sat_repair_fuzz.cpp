// The repair of a saved model's text over any bytes, in place: the outcome
// is one of the two statuses of a file that opened.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kernelshim/repairsat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::writeScratch("model.sat", data, size);
  Vorn::ErrorStatus status = repair_sat_data(path.c_str());
  if (status != Vorn::eOK && status != Vorn::eInvalidExtents) __builtin_trap();
  return 0;
}
