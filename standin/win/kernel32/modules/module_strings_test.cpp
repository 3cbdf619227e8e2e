/*
 * Checks LoadStringW and LoadStringA against hftestres.dll, a library with a known string table
 * built beside the test program. The parameterised suite repeats each check with the library
 * loaded as an image, as a data file and as an image resource, which must all read alike.
 * Standalone tests cover modules without a table, bad arguments, and copies of the library damaged
 * at chosen offsets. Where the last error matters it is preset before the call, so that a value
 * left alone can be told from one that was set.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/windows.h"

namespace sw = standin::win;
using standin::toUtf8;

namespace {

std::string binFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return std::filesystem::path(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().string();
}

std::u16string resourcePath() { return sw::toWindowsPath(binFolder() + "/hftestres.dll"); }

// Put in the last error before a call; finding it afterwards shows that the call did not set an
// error.
constexpr DWORD kUntouched = 0xdeadbeef;

// The test table (testdata/teststrings.txt) as the loader should read it.
const std::u16string kGreek = u"Καλημέρα κόσμε";
const std::u16string kJapanese = u"日本語のテキスト";
const std::u16string kEscaped = u"Tab\there\nline two \\ end";
// Eight UTF-16 units: six for "Smile " and two for the surrogate pair.
const std::u16string kSmile = u"Smile \U0001F600";

}  // namespace

// Each test runs over the string library loaded as an image and as data.
class ModuleStrings : public ::testing::TestWithParam<DWORD> {
 protected:
  void SetUp() override {
    // Comes first because both the conversion in resourcePath() and the load go through the path
    // mapping.
    sw::test::resetPaths();
    module = LoadLibraryExW(resourcePath().c_str(), nullptr, GetParam());
    ASSERT_NE(module, nullptr) << GetLastError();
  }
  void TearDown() override {
    // After a failed load there is nothing to free, and FreeLibrary on null would add a second,
    // misleading failure.
    if (module) {
      EXPECT_TRUE(FreeLibrary(module));
    }
  }
  HMODULE module = nullptr;
};

INSTANTIATE_TEST_SUITE_P(LoadKinds, ModuleStrings,
                         ::testing::Values(DWORD{0}, DWORD{LOAD_LIBRARY_AS_DATAFILE},
                                           DWORD{LOAD_LIBRARY_AS_IMAGE_RESOURCE}),
                         [](const auto& info) {
                           // The test framework needs a distinct alphanumeric suffix for each
                           // parameter.
                           return info.param == 0                          ? "Image"
                                  : info.param == LOAD_LIBRARY_AS_DATAFILE ? "DataFile"
                                                                           : "ImageResource";
                         });

// The size counts the terminator: "Hello" needs 6, size 5 leaves "Hell", and size 1 leaves just
// the terminator with the result 0. The id 0x10001 has the low word 1 and so reads the same string
// as id 1.
TEST_P(ModuleStrings, CopiesAtMostSizeMinusOneCharactersAndATerminator) {
  struct Case {
    UINT id;
    int size;
    std::u16string text;  // what the buffer holds; its length is the result
  } cases[] = {
      {1, 64, u"Hello"},
      {1, 6, u"Hello"},
      {1, 5, u"Hell"},
      {1, 2, u"H"},
      {1, 1, u""},
      {2, 64, u"Second string"},
      {17, 64, kGreek},
      {18, 64, kJapanese},
      {18, 4, kJapanese.substr(0, 3)},
      {19, 64, kEscaped},
      {21, 64, kSmile},  // a surrogate pair counts as two characters
      {6471, 64, u"Resource check string"},
      {0x10001, 64, u"Hello"},  // only the low word of the id counts
  };
  for (const auto& c : cases) {
    // Longer than the largest size passed, and filled with a marker, so that the unit after the
    // terminator can show whether the call wrote too far.
    std::u16string buf(80, u'#');
    SetLastError(kUntouched);
    int n = LoadStringW(module, c.id, buf.data(), c.size);
    EXPECT_EQ(n, static_cast<int>(c.text.size())) << "id " << c.id << " size " << c.size;
    EXPECT_EQ(toUtf8(buf.substr(0, c.text.size())), toUtf8(c.text)) << "id " << c.id << " size " << c.size;
    EXPECT_EQ(buf[c.text.size()], 0) << "id " << c.id << " size " << c.size;
    EXPECT_EQ(buf[c.text.size() + 1], u'#') << "wrote past the text, id " << c.id;
    EXPECT_EQ(GetLastError(), kUntouched) << "id " << c.id;
  }
}

// With size 0 the buffer argument is really the address of a pointer, hence the casts. The call
// stores where the text lies and returns its length, which is why the text is rebuilt with n. A
// second call must give the same address, which it can because the parsed table is kept while the
// module stays loaded.
TEST_P(ModuleStrings, SizeZeroGivesAStablePointerIntoTheTable) {
  LPWSTR text = nullptr;
  int n = LoadStringW(module, 17, reinterpret_cast<LPWSTR>(&text), 0);
  ASSERT_EQ(n, static_cast<int>(kGreek.size()));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(toUtf8(std::u16string(text, n)), toUtf8(kGreek));
  LPWSTR again = nullptr;
  LoadStringW(module, 17, reinterpret_cast<LPWSTR>(&again), 0);
  EXPECT_EQ(again, text);

  LPWSTR empty = nullptr;
  // A string that is present but empty has length 0, yet still gets a pointer.
  EXPECT_EQ(LoadStringW(module, 20, reinterpret_cast<LPWSTR>(&empty), 0), 0);
  EXPECT_NE(empty, nullptr);
}

// Strings are grouped in blocks of 16 by id: 4 lies in block 0 and 20 in block 1, which both
// exist, so they read as empty without an error. 40 lies in block 2 (32 to 47), which the table
// lacks, so the name is reported as not found.
TEST_P(ModuleStrings, MissingStringsReadAsWindowsReadsThem) {
  struct Case {
    UINT id;
    DWORD error;
  } cases[] = {
      {4, kUntouched},   // absent, but its block of 16 exists: an empty string
      {20, kUntouched},  // present and empty
      {40, ERROR_RESOURCE_NAME_NOT_FOUND},
      {0xFFFF, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const auto& c : cases) {
    WCHAR buf[8] = {u'#', u'#'};
    SetLastError(kUntouched);
    EXPECT_EQ(LoadStringW(module, c.id, buf, 8), 0) << "id " << c.id;
    EXPECT_EQ(buf[0], 0) << "id " << c.id;
    EXPECT_EQ(GetLastError(), c.error) << "id " << c.id;

    // The narrow call must agree with the wide one on the result, the terminator and the error.
    char narrow[8] = "#######";
    SetLastError(kUntouched);
    EXPECT_EQ(LoadStringA(module, c.id, narrow, 8), 0) << "id " << c.id;
    EXPECT_EQ(narrow[0], 0) << "id " << c.id;
    EXPECT_EQ(GetLastError(), c.error) << "id " << c.id;
  }
}

// Greek letters have no place in code page 1252, so each becomes one question mark: eight, a
// space, then five. The length is unchanged.
TEST_P(ModuleStrings, LoadStringAGivesCodePage1252Text) {
  struct Case {
    UINT id;
    int size;
    std::string text;
  } cases[] = {
      {1, 64, "Hello"}, {1, 3, "He"}, {1, 1, ""}, {17, 64, "???????? ?????"}, {19, 64, "Tab\there\nline two \\ end"},
  };
  for (const auto& c : cases) {
    std::string buf(80, '#');
    int n = LoadStringA(module, c.id, buf.data(), c.size);
    EXPECT_EQ(n, static_cast<int>(c.text.size())) << "id " << c.id << " size " << c.size;
    EXPECT_EQ(buf.substr(0, c.text.size()), c.text) << "id " << c.id;
    EXPECT_EQ(buf[c.text.size()], 0) << "id " << c.id;
  }
  char buf[4] = "##";
  // Unlike the wide call, this one has no pointer form for size 0: it returns -1 and leaves the
  // buffer alone.
  EXPECT_EQ(LoadStringA(module, 1, buf, 0), -1);
  EXPECT_EQ(buf[0], '#');
}

TEST(ModuleStringErrors, ModulesWithoutATableAndBadArguments) {
  // A module that does have a table, so that in the last two cases only the buffer or the size can
  // be the cause of the failure.
  HMODULE res = LoadLibraryW(resourcePath().c_str());
  ASSERT_NE(res, nullptr) << GetLastError();
  WCHAR buf[10] = {u'#'};
  struct Case {
    HMODULE module;
    LPWSTR buffer;
    int size;
    DWORD error;
  } cases[] = {
      {GetModuleHandleW(u"libstandin_win.so"), buf, 10, ERROR_RESOURCE_DATA_NOT_FOUND},
      {nullptr, buf, 10, ERROR_RESOURCE_DATA_NOT_FOUND},  // the program, which has no table
      {reinterpret_cast<HMODULE>(0x10), buf, 10, ERROR_RESOURCE_DATA_NOT_FOUND},
      {res, nullptr, 10, ERROR_INVALID_PARAMETER},
      {res, buf, -1, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    buf[0] = u'#';
    SetLastError(0);
    EXPECT_EQ(LoadStringW(c.module, 1, c.buffer, c.size), 0);
    EXPECT_EQ(GetLastError(), c.error);
    // Without a table the buffer still becomes an empty string. Argument errors are left out
    // because one of those cases passes no buffer.
    if (c.error != ERROR_INVALID_PARAMETER) {
      EXPECT_EQ(buf[0], 0);
    }
  }
  EXPECT_TRUE(FreeLibrary(res));
}

TEST(ModuleStringErrors, DamagedFilesReadAsHavingNoTable) {
  std::ifstream in(binFolder() + "/hftestres.dll", std::ios::binary);
  const std::vector<char> original{std::istreambuf_iterator<char>(in), {}};
  // Marks the start of the table, so the offsets below are relative to it: the count is at 8 and a
  // string length at 16.
  const std::string magic = "OVSTRTB1";
  auto at = std::search(original.begin(), original.end(), magic.begin(), magic.end());
  ASSERT_NE(at, original.end());
  const size_t blob = static_cast<size_t>(at - original.begin());
  auto put32 = [](std::vector<char>& bytes, size_t offset, uint32_t v) { std::memcpy(&bytes[offset], &v, 4); };

  // Offset 0x28 in a 64-bit ELF header holds the place of the section table. A count of 0 leaves a
  // readable but empty table, so that case alone expects the missing-type error.
  struct Case {
    const char* what;
    std::function<void(std::vector<char>&)> damage;
    DWORD error;
  } cases[] = {
      {"cut inside the table", [&](auto& b) { b.resize(blob + 16); }, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"huge count", [&](auto& b) { put32(b, blob + 8, 0xFFFFFFFF); }, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"huge length", [&](auto& b) { put32(b, blob + 16, 0x7FFFFFFF); }, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"bad magic", [&](auto& b) { b[blob] = 'X'; }, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"section table elsewhere", [&](auto& b) { put32(b, 0x28, 0x7FFFFFF0); }, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"no entries", [&](auto& b) { put32(b, blob + 8, 0); }, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  auto path = std::filesystem::temp_directory_path() / ("damaged_" + std::to_string(getpid()) + ".dll");
  for (const auto& c : cases) {
    // A fresh copy each time, so that one case's damage does not carry over to the next.
    std::vector<char> bytes = original;
    c.damage(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Loaded as data because that route checks just the ELF header, so the damage is met when the
    // string is read and not at load time.
    HMODULE h = LoadLibraryExW(sw::toWindowsPath(path.string()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(h, nullptr) << c.what << ": error " << GetLastError();
    WCHAR buf[8];
    SetLastError(0);
    EXPECT_EQ(LoadStringW(h, 1, buf, 8), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    // Must come before the next turn truncates the same file: reading a mapping beyond the new end
    // of its file raises SIGBUS.
    EXPECT_TRUE(FreeLibrary(h));
  }
  std::filesystem::remove(path);
}
