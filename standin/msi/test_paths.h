// The Windows path of a module built beside the running test program.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>
#include <string_view>

#include "standin/common/text.h"

namespace standin::msi::test {

// The test program's folder as a path on drive C:, which maps to "/".
inline std::u16string besideTestProgram(std::string_view fileName) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  path = path.substr(0, path.rfind('/') + 1) + std::string(fileName);
  std::u16string windows = u"C:" + standin::fromUtf8(path);
  for (char16_t& c : windows) c = c == u'/' ? u'\\' : c;
  return windows;
}

}  // namespace standin::msi::test
