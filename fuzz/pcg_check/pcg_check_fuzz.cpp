// The PCG checker over any bytes: read the file and, when it reads, check
// its whole layout.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pointcloud/tools/pcgcheck/pcgcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::writeScratch("cloud.pcg", data, size);
  pcgcheck::PcgFile file;
  std::string problem;
  if (!pcgcheck::readPcg(path, file, problem)) {
    if (problem.empty()) __builtin_trap();
    return 0;
  }
  std::vector<std::string> problems = pcgcheck::checkPcg(file);
  (void)problems;
  return 0;
}
