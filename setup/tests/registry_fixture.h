// A registry for the clean-up tests, prepared as a registry file that the
// Windows stand-in loads and writes back after every change.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "standin/win/testing.h"
#include "win/registry.h"

namespace setuptest {

class RegistryFixture : public ::testing::Test {
 protected:
  // Starts the registry from this file content (sections and values).
  void useRegistry(const std::string& content) {
    std::string pattern = (std::filesystem::temp_directory_path() / "hf-setup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    file_ = folder_ + "/registry.txt";
    std::ofstream(file_) << content;
    setenv("HF_REGISTRY_FILE", file_.c_str(), 1);
    standin::win::test::resetRegistry();
    ASSERT_TRUE(keyExists(HKEY_USERS, u"S-1-5-21-1000")) << standin::win::test::registryFileMessage();
  }

  void TearDown() override {
    unsetenv("HF_REGISTRY_FILE");
    standin::win::test::resetRegistry();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // The registry file as the stand-in last wrote it.
  std::string persisted() const {
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static bool keyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

 private:
  std::string folder_;
  std::string file_;
};

}  // namespace setuptest
