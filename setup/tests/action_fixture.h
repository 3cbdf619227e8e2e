// What the tests of the installer actions share: the libraries' paths, text
// conversion for messages, and a temporary folder that is drive H:.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "standin/common/text.h"
#include "standin/msi/test_paths.h"
#include "standin/msi/testing.h"

namespace setuptest {

inline const std::u16string& cfgactionsLibrary() {
  static const std::u16string path = standin::msi::test::besideTestProgram("cfgactions.dll");
  return path;
}

inline const std::u16string& cleanupactionsLibrary() {
  static const std::u16string path = standin::msi::test::besideTestProgram("cleanupactions.dll");
  return path;
}

inline std::string utf8(std::u16string_view text) { return standin::toUtf8(text); }

// The log as UTF-8 lines, so that a failing comparison prints readably.
inline std::vector<std::string> logOf(const standin::msi::test::Session& session) {
  std::vector<std::string> lines;
  for (const std::u16string& line : session.log()) lines.push_back(utf8(line));
  return lines;
}

}  // namespace setuptest
