// Fixture of the file tests: a fresh host folder mapped as drive T: and made
// the current directory, no faults, and helpers that look at the host side.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/errors.h"
#include "win/fileapi.h"

// Path mapping and faults live outside the fixture, so they are reset both before and after each
// test, and one test's settings cannot reach the next.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::win::test::resetPaths();
    standin::win::test::resetFileFaults();
    // A writable array, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/hf_files_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    standin::win::test::mapDrive(u'T', root);
    DWORD error = 0;
    ASSERT_TRUE(standin::win::setCurrentDirectory(u"T:\\", error)) << error;
  }
  void TearDown() override {
    standin::win::test::resetFileFaults();
    standin::win::test::resetPaths();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(root, ignored);
  }

  std::string host(const std::string& relative) const { return root + "/" + relative; }
  // Replaces an existing file. The folder must already exist, as the stream does not create it.
  void put(const std::string& relative, const std::string& content = "x") const {
    std::ofstream(host(relative), std::ios::binary) << content;
  }
  // A missing file also reads as an empty string; use exists to tell them apart.
  std::string content(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& relative) const {
    struct stat st;
    // lstat makes a dangling link count as existing.
    return lstat(host(relative).c_str(), &st) == 0;
  }
  void makeFolder(const std::string& relative) const { std::filesystem::create_directories(host(relative)); }
  void makeReadOnly(const std::string& relative) const { chmod(host(relative).c_str(), 0444); }

  // The caller owns the handle and must close it.
  static HANDLE open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  }
  static std::string u8(std::u16string_view text) { return standin::toUtf8(text); }

  std::string root;
};
