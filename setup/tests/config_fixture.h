// Configuration files for the tests of the configuration-file actions, in a
// temporary folder that is drive H:. Files are written with Windows line ends,
// as the DOM writes them, and dated in the past, so that a rewrite shows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "standin/msi/testing.h"
#include "standin/msxml/testing.h"
#include "standin/win/testing.h"

namespace setuptest {

// Text with "\n" line ends as a file with "\r\n".
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "hf-cfg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    standin::win::test::mapDrive(u'H', folder_.string());
    past_ = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
            std::chrono::hours(24 * 365 * 10);
  }

  void TearDown() override {
    EXPECT_EQ(standin::msxml::test::liveNodes(), 0) << "every document is released";
    standin::win::test::mapDrive(u'H', "");
    standin::win::test::resetFileFaults();
    standin::msi::test::resetFaults();
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder_);
  }

  // Writes a file below the folder ("Host/config/log4net.conf").
  void write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << crlf(text);
    std::filesystem::last_write_time(path, past_);
  }

  std::string read(const std::string& relative) const {
    std::ifstream in(folder_ / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Whether the file was written since the test wrote it.
  bool rewritten(const std::string& relative) const {
    return std::filesystem::last_write_time(folder_ / relative) != past_;
  }

  // The file cannot be written (its read-only attribute is set).
  void makeReadOnly(const std::string& relative) {
    std::filesystem::permissions(folder_ / relative, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::file_time_type past_;
};

// Compares a log with the expected lines, where "<reason>" stands for the
// parse error's reason (any text that is not empty).
inline void expectLog(const standin::msi::test::Session& session, const std::vector<std::string>& expected) {
  std::vector<std::string> actual;
  for (const std::u16string& line : session.log()) actual.push_back(standin::toUtf8(line));
  ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == "<reason>") {
      EXPECT_FALSE(actual[i].empty()) << "line " << i;
    } else {
      EXPECT_EQ(actual[i], expected[i]) << "line " << i;
    }
  }
}

}  // namespace setuptest
