// pcgcheck FILE...: validates the layout of each PCG file; exit 0 when every
// file is valid, 1 otherwise.
#include <cstdio>
#include <cstring>

#include "pointcloud/tools/pcgcheck/pcgcheck.h"

namespace {

const char kUsage[] =
    "usage: pcgcheck FILE.pcg...\n"
    "Checks the layout of each PCG file and prints one line per file when it is valid,\n"
    "else one line per problem found. Exit code: 0 every file is valid, 1 a file is not,\n"
    "2 no file was named.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Help is recognised only as the sole argument; beside other arguments the same word is taken as
  // a file name.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Once set to 1 this is not reset, so one bad file decides the exit code while the remaining
  // files are still checked.
  int result = 0;
  for (int i = 1; i < argc; ++i) {
    pcgcheck::PcgFile file;
    std::string problem;
    // A file that cannot be read yields its single reason as the problem list, so it is printed in
    // the same form as layout problems.
    std::vector<std::string> problems =
        pcgcheck::readPcg(argv[i], file, problem) ? pcgcheck::checkPcg(file) : std::vector<std::string>{problem};
    if (problems.empty()) {
      uint64_t points = file.records.size();
      std::printf("%s: valid PCG layout, %llu cells, %llu points\n", argv[i], (unsigned long long)file.cellCount(),
                  (unsigned long long)points);
      continue;
    }
    result = 1;
    for (const std::string& p : problems) std::printf("%s: %s\n", argv[i], p.c_str());
  }
  return result;
}
