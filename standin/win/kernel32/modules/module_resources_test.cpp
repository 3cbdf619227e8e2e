/*
 * Checks resource lookup by comparing what a built library, hftestrsrc.dll, returns with the
 * source files in the testdata folder. The parameterised suite loads that library once through
 * dlopen and once as a read-only data file, because the bytes are read by different routes but
 * must be the same. Separate tests cover a library without such resources, the turning of names
 * into keys, and the hf_rcgen tool's refusal of malformed scripts. The expected files are found
 * through HF_SOURCE_DIR, or from the working directory when it is unset.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/kernel32/modules/resource_table.h"
#include "win/windows.h"

namespace sw = standin::win;

namespace {

// Libraries are looked for beside the running program, so the working directory does not matter.
// readlink writes no terminator, hence the explicit length; a failed call gives an empty folder.
std::string binFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return std::filesystem::path(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().string();
}

std::string testdata(const char* name) {
  const char* source = std::getenv("HF_SOURCE_DIR");
  return std::string(source ? source : ".") + "/standin/win/testdata/" + name;
}

std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Copies the bytes out, so the result does not depend on the module staying loaded. A resource
// that is not found gives an empty vector.
std::vector<unsigned char> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  return {data, data + SizeofResource(module, found)};
}

}  // namespace

class ModuleResources : public ::testing::TestWithParam<DWORD> {
 protected:
  void SetUp() override {
    module = LoadLibraryExW(sw::toWindowsPath(binFolder() + "/hftestrsrc.dll").c_str(), nullptr, GetParam());
    // A fatal failure here skips the test body, but TearDown still runs; FreeLibrary then gets
    // null and merely returns FALSE.
    ASSERT_NE(module, nullptr) << GetLastError();
  }
  void TearDown() override { FreeLibrary(module); }
  HMODULE module = nullptr;
};

INSTANTIATE_TEST_SUITE_P(LoadKinds, ModuleResources,
                         ::testing::Values(DWORD{0}, DWORD{LOAD_LIBRARY_AS_DATAFILE}),
                         [](const auto& info) { return info.param ? "DataFile" : "Image"; });

TEST_P(ModuleResources, BinaryAndIconResourcesAreTheFilesBytes) {
  EXPECT_EQ(resourceBytes(module, u"IDB_PNG_TITLE_LINE", u"PNG"), fileBytes(testdata("red4x2.png")));
  // Names and types match without regard to case, and the text "#647" further down designates the
  // same resource as the number 647.
  EXPECT_EQ(resourceBytes(module, u"idb_png_title_line", u"png"), fileBytes(testdata("red4x2.png")));
  EXPECT_EQ(resourceBytes(module, MAKEINTRESOURCEW(647), RT_GROUP_ICON), fileBytes(testdata("blue16.png")));
  EXPECT_EQ(resourceBytes(module, u"#647", RT_GROUP_ICON), fileBytes(testdata("blue16.png")));
}

TEST_P(ModuleResources, DialogTemplatesKeepTheirControls) {
  std::vector<unsigned char> dialog = resourceBytes(module, MAKEINTRESOURCEW(378), RT_DIALOG);
  ASSERT_GE(dialog.size(), 8u);
  EXPECT_EQ(std::string(dialog.begin(), dialog.begin() + 8), "OVDLG001");
  // Reads a 32-bit field at a byte offset, by memcpy because the vector's bytes are not typed as
  // integers. The caption starts at 32; its 11 two-byte characters take 22 bytes, padded to 24,
  // which puts the control count at 56 and the first control's id at 60.
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, dialog.data() + at, 4);
    return v;
  };
  EXPECT_EQ(u32(8), 0x80C80000u);                    // style
  EXPECT_EQ(u32(12), 10u);                           // x
  EXPECT_EQ(u32(24), 200u);                          // height
  EXPECT_EQ(u32(28), 11u);                           // caption length
  EXPECT_EQ(u32(28 + 4 + 24), 2u);                   // controls, after "Test dialog" padded to 24 bytes
  EXPECT_EQ(u32(28 + 4 + 24 + 4), 1003u);            // the first control's id
  EXPECT_NE(FindResourceW(module, u"named", RT_DIALOG), nullptr);
}

TEST_P(ModuleResources, MissingResourcesAreReportedByKind) {
  // The library has dialogs but none numbered 999, so the name is what is missing. It has no
  // RT_RCDATA at all, so there the type is reported instead.
  EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(999), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FindResourceW(module, nullptr, RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// This library carries strings but no dialogs, and the error must name the missing type. Null
// resource handles must give null and 0.
TEST(ModuleResourcesWithout, ModuleWithoutResourcesHasNone) {
  HMODULE strings = LoadLibraryW(sw::toWindowsPath(binFolder() + "/hftestres.dll").c_str());
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(FindResourceW(strings, MAKEINTRESOURCEW(378), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  FreeLibrary(strings);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

// A key is either a number or an upper-case name. "#70000" does not fit in 16 bits and "#1x" is
// not wholly digits, so both stay names.
TEST(ResourceKeys, NumbersNamesAndHashForms) {
  EXPECT_EQ(sw::resourceKey(MAKEINTRESOURCEW(5)), (sw::ResourceKey{5, {}}));
  EXPECT_EQ(sw::resourceKey(u"#378"), (sw::ResourceKey{378, {}}));
  EXPECT_EQ(sw::resourceKey(u"Png"), (sw::ResourceKey{0, u"PNG"}));
  EXPECT_EQ(sw::resourceKey(u"#70000"), (sw::ResourceKey{0, u"#70000"}));
  EXPECT_EQ(sw::resourceKey(u"#1x"), (sw::ResourceKey{0, u"#1X"}));
}

// The resource tool refuses a script it cannot read correctly, naming the line.
TEST(ResourceTool, RefusesBadScripts) {
  // The process id keeps runs at the same time out of each other's folder.
  const std::string dir = std::filesystem::temp_directory_path() / ("rcgen_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/t.txt") << "1\tx\n";
  const char* bad[] = {"CONTROL\t1\tButton\t0\t0 0 1 1\tx\n",          // outside a dialog
                       "DIALOG\t1\t0\t0 0 1\tx\n",                      // short rectangle
                       "ICON\t647\tmissing.png\n",                      // no such file
                       "BINARY\tPNG\t0\tred.png\n",                     // id 0
                       "MENU\t1\tx\n"};                                 // unknown kind
  for (const char* script : bad) {
    // The temporary stream is closed at the end of this statement, so the script is on disk before
    // the tool starts.
    std::ofstream(dir + "/r.txt") << script;
    const std::string command = binFolder() + "/hf_rcgen " + dir + "/t.txt " + dir + "/out.cpp " + dir +
                                "/r.txt 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0) << script;
  }
  std::filesystem::remove_all(dir);
}
