// The program's start, standing in for the C runtime's wide entry: the
// arguments become UTF-16 and go to wmain. A large scan keeps a spill file
// open per cell, so the open-file limit is raised to its hard limit first.
#include <sys/resource.h>

#include <string>
#include <vector>

#include "pointcloud/scanfuse/toolrun.h"
#include "win/stringapi.h"

namespace {

void raiseOpenFileLimit() {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::u16string wide(const char* text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::u16string result(size_t(length), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
  result.resize(size_t(length - 1));
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  raiseOpenFileLimit();
  std::vector<std::u16string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(wide(argv[i]));
  std::vector<WCHAR*> pointers;
  for (auto& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return wmain(argc, pointers.data());
}
