// A fresh folder per test, which is also the temporary folder, and small
// file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "standin/win/kernel32/files/testing_files.h"

// Gives each test a new folder, points TMP at it so that temporary files land there too, and
// offers byte-exact file helpers and a listing for finding leftovers.
class ShimFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kernelshim_XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("TMP", (dir_ + "/").c_str(), 1);
  }
  void TearDown() override {
    // Faults still pending would carry over into the next test.
    standin::win::test::resetFileFaults();
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Widens byte by byte, which is right for ASCII names only.
  static std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  static void write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the folder, sorted.
  std::string listing() const {
    std::string out;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, and the tests compare the result as one string such
    // as "a;b;".
    std::sort(names.begin(), names.end());
    for (const auto& n : names) out += n + ";";
    return out;
  }

  std::string dir_;
};
