/*
 * Exercises the registry through the public Reg* calls, and its file form through the hooks in
 * standin::win::test. The fixture gives each test a fresh registry with no file behind it and a
 * temporary directory that is removed afterwards. Tests that want a file set HF_REGISTRY_FILE and
 * then reset the registry, because the variable is looked at only once after a reset, by the first
 * call that needs the tree. Small helpers build little-endian data and dump the whole tree as
 * text, so that two states can be compared as strings.
 */
#include "win/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "standin/common/text.h"
#include "standin/win/testing_system.h"
#include "win/errors.h"

namespace test = standin::win::test;
using standin::toUtf8;

namespace {

// Lays text out as the registry stores it: two bytes per unit, low byte first, then a NUL unit
// unless terminator is false. For REG_MULTI_SZ the caller passes the strings with their own NULs,
// and the one added here ends the list.
std::vector<BYTE> bytesOf(std::u16string_view s, bool terminator = true) {
  std::vector<BYTE> out;
  for (char16_t c : s) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminator) out.insert(out.end(), {0, 0});
  return out;
}

// Gives the low size bytes of v, lowest first: 0x2A with size 4 becomes 2A 00 00 00.
std::vector<BYTE> bytesOf(uint64_t v, size_t size) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < size; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  return out;
}

// Passes exactly the bytes given and adds no terminator, so tests can also store strings that lack
// one or have an odd length.
LSTATUS setValue(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Every key and value below root, one line each, through the enumeration calls.
void dump(HKEY root, const std::string& path, std::ostringstream& out) {
  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
  // ASSERT_EQ works only in functions that return void, which is why the text goes out through a
  // parameter. A failure ends just this level; the callers of dump carry on.
  ASSERT_EQ(RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  for (DWORD i = 0; i < values; ++i) {
    // The longest name is reported without its terminator, while the enumeration calls need room
    // for it, hence the + 1 here and for the subkeys below.
    std::u16string name(maxName + 1, u'\0');
    std::vector<BYTE> data(maxData);
    // Set anew in each round, because the call replaces the buffer sizes with the actual ones.
    DWORD nameLen = maxName + 1, type = 0, size = maxData;
    ASSERT_EQ(RegEnumValueW(root, i, name.data(), &nameLen, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    out << path << " | " << toUtf8(name.substr(0, nameLen)) << " | " << type << " |";
    for (DWORD b = 0; b < size; ++b) out << ' ' << static_cast<int>(data[b]);
    out << '\n';
  }
  for (DWORD i = 0; i < subkeys; ++i) {
    std::u16string name(maxSubkey + 1, u'\0');
    DWORD nameLen = maxSubkey + 1;
    ASSERT_EQ(RegEnumKeyExW(root, i, name.data(), &nameLen, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    name.resize(nameLen);
    const std::string subPath = path + "\\" + toUtf8(name);
    // Each key gets its own line even when it has no values, so a lost empty key changes the dump.
    out << subPath << '\n';
    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExW(root, name.c_str(), 0, KEY_READ, &sub), ERROR_SUCCESS);
    dump(sub, subPath, out);
    RegCloseKey(sub);
  }
}

// These two roots are enough: HKEY_CURRENT_USER and HKEY_CLASSES_ROOT only lead to keys below
// them.
std::string dumpAll() {
  std::ostringstream out;
  dump(HKEY_LOCAL_MACHINE, "HKLM", out);
  dump(HKEY_USERS, "HKU", out);
  return out.str();
}

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Registers the handles it opens and closes them after the test. State is process-wide, so both
// SetUp and TearDown reset it; otherwise one test's keys, profile or refused writes would show up
// in the next.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the first registry call after the reset, which would load any file the
    // variable names.
    unsetenv("HF_REGISTRY_FILE");
    test::resetRegistry();
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    dir = std::filesystem::temp_directory_path() / ("registry_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // Some of these were already closed by the test, or are null after a failed open. Closing them
    // again merely returns an error, which is ignored; handle numbers only grow until the next
    // reset, so no other handle is hit.
    for (HKEY k : opened) RegCloseKey(k);
    unsetenv("HF_REGISTRY_FILE");
    test::resetRegistry();
    std::filesystem::remove_all(dir);
  }
  HKEY create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    // EXPECT_EQ, since ASSERT_EQ cannot be used in a function that returns a value. After a
    // failure the test goes on with a null handle.
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS)
        << toUtf8(path);
    opened.push_back(key);
    return key;
  }
  HKEY open(HKEY root, const char16_t* path, REGSAM access) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(root, path, 0, access, &key), ERROR_SUCCESS) << toUtf8(path);
    opened.push_back(key);
    return key;
  }
  std::filesystem::path dir;
  std::vector<HKEY> opened;
};

using RegistryFile = Registry;

}  // namespace

// The second create spells the path in another case and must find the same key. The enumeration
// then shows the spelling of the first create.
TEST_F(Registry, CreateKeepsCaseAndReportsDisposition) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\MAKER\\app", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);

  HKEY software = open(HKEY_LOCAL_MACHINE, u"SOFTWARE", KEY_READ);
  WCHAR name[32];
  DWORD len = 32;
  ASSERT_EQ(RegEnumKeyExW(software, 1, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, len), u"Maker");  // after "Classes"
}

TEST_F(Registry, OpenFollowsWindowsPathRules) {
  create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App");
  // Covers case, doubled and trailing backslashes, which are tolerated, and a leading one, which
  // is not. An empty or null path opens the key itself.
  struct Case {
    const char16_t* path;
    LSTATUS result;
  } cases[] = {
      {u"SOFTWARE\\Maker\\App", ERROR_SUCCESS},
      {u"software\\maker\\APP", ERROR_SUCCESS},
      {u"SOFTWARE\\\\Maker\\App\\", ERROR_SUCCESS},
      {u"", ERROR_SUCCESS},
      {nullptr, ERROR_SUCCESS},
      {u"SOFTWARE\\Maker\\Missing", ERROR_FILE_NOT_FOUND},
      {u"\\SOFTWARE\\Maker", ERROR_BAD_PATHNAME},
  };
  for (const auto& c : cases) {
    // Starts as a non-null value, so the check below also proves that a failed open sets the
    // handle to null.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &key), c.result)
        << (c.path ? toUtf8(c.path) : "NULL");
    EXPECT_EQ(key != nullptr, c.result == ERROR_SUCCESS);
    if (key) {
      EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
  }
  HKEY key = nullptr;
  // Handle numbers start just above 0x100 after a reset and grow by 4, so this one has not been
  // given out.
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x12345678), u"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x12345678)), ERROR_INVALID_HANDLE);
  // Predefined keys can be closed with success, but this does nothing: they are not in the handle
  // table.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// The keys directly below the two roots are hives, and RegCreateKeyExW cannot add one.
TEST_F(Registry, KeysCannotBeCreatedBesideTheHives) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"NewHive\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, u"S-1-5-21-9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // The refused create asked for two levels, and the first must not have been left behind.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"NewHive", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Create may still open a hive that exists; only making a new one is refused.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // A missing result pointer gives ERROR_BADKEY here, whereas RegOpenKeyExW answers the same
  // mistake with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, nullptr, 0, KEY_READ, nullptr, nullptr, nullptr),
            ERROR_BADKEY);
}

TEST_F(Registry, QueryValueFollowsBufferRules) {
  // A fresh profile has no Software key, so this create makes both levels.
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Maker");
  const std::vector<BYTE> text = bytesOf(u"h\u00e9llo");  // 12 bytes with the terminator
  ASSERT_EQ(setValue(key, u"Text", REG_SZ, text), ERROR_SUCCESS);
  ASSERT_EQ(setValue(key, u"", REG_SZ, bytesOf(u"default")), ERROR_SUCCESS);

  // sizeAfter is what the call leaves in the size variable: the full size on success and on
  // ERROR_MORE_DATA, and the caller's own number when the value does not exist. "default" takes 8
  // units with its terminator, so 16 bytes.
  struct Case {
    const char16_t* name;
    bool withData;
    DWORD bufferSize;
    LSTATUS result;
    DWORD sizeAfter;
  } cases[] = {
      {u"Text", false, 0, ERROR_SUCCESS, 12},    // NULL data: the size
      {u"text", false, 0, ERROR_SUCCESS, 12},    // names without case
      {u"Text", true, 11, ERROR_MORE_DATA, 12},  // one byte short
      {u"Text", true, 12, ERROR_SUCCESS, 12},
      {u"Text", true, 64, ERROR_SUCCESS, 12},
      {u"Missing", true, 64, ERROR_FILE_NOT_FOUND, 64},
      {nullptr, true, 64, ERROR_SUCCESS, 16},  // the default value
      {u"", true, 64, ERROR_SUCCESS, 16},
  };
  for (const auto& c : cases) {
    // The fill pattern shows whether a call that reports ERROR_MORE_DATA has written part of the
    // data, which it must not.
    std::vector<BYTE> buffer(64, 0xAB);
    DWORD size = c.bufferSize, type = 99;
    const LSTATUS result = RegQueryValueExW(key, c.name, nullptr, &type, c.withData ? buffer.data() : nullptr, &size);
    const std::string label = c.name ? toUtf8(c.name) : "NULL";
    EXPECT_EQ(result, c.result) << label << " with " << c.bufferSize;
    EXPECT_EQ(size, c.sizeAfter) << label << " with " << c.bufferSize;
    if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
      EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << label;
    }
    if (result == ERROR_MORE_DATA) {
      EXPECT_EQ(buffer, std::vector<BYTE>(64, 0xAB)) << "buffer written: " << label;
    }
    if (result == ERROR_SUCCESS && c.withData) {
      // Both a null and an empty name mean the default value, so both expect its text.
      EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + size),
                c.name && *c.name ? text : bytesOf(u"default"));
    }
  }
  BYTE data[4];
  // A data buffer without a size pointer is refused, since the call could not know how much fits.
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, ValuesKeepTheirTypeAndBytes) {
  HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker");
  // The multi-string is built with an explicit length of 5, because its inner NULs would otherwise
  // end it after "a". The NUL that closes the list comes from bytesOf.
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {u"Sz", REG_SZ, bytesOf(u"C:\\Program Files")},
      {u"Expand", REG_EXPAND_SZ, bytesOf(u"%TEMP%\\x")},
      {u"Multi", REG_MULTI_SZ, bytesOf(std::u16string(u"a\0bc\0", 5))},
      {u"Dword", REG_DWORD, bytesOf(0x2A, 4)},
      {u"Qword", REG_QWORD, bytesOf(0x1234567890ULL, 8)},
      {u"Binary", REG_BINARY, {0, 1, 0xFF}},
      {u"Empty", REG_BINARY, {}},
  };
  // All values are stored before the first is read, so a value that disturbs another is noticed.
  for (const auto& c : cases) ASSERT_EQ(setValue(key, c.name, c.type, c.data), ERROR_SUCCESS) << toUtf8(c.name);
  for (const auto& c : cases) {
    BYTE buffer[64];
    DWORD size = sizeof buffer, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS) << toUtf8(c.name);
    EXPECT_EQ(type, c.type) << toUtf8(c.name);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), c.data) << toUtf8(c.name);
  }
  // Overwriting changes type and data; deleting removes the value.
  ASSERT_EQ(setValue(key, u"DWORD", REG_SZ, bytesOf(u"now text")), ERROR_SUCCESS);
  DWORD type = 0;
  // With neither data nor size the call still gives the type. The value was overwritten as "DWORD"
  // and is read as "Dword", so both names must mean one value.
  EXPECT_EQ(RegQueryValueExW(key, u"Dword", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegDeleteValueW(key, u"dword"), ERROR_SUCCESS);
  // The spelling does not matter to the delete either, so nothing is left for the second one.
  EXPECT_EQ(RegDeleteValueW(key, u"Dword"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(key, u"Dword", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // Null data is an error when the size says there are 4 bytes.
  EXPECT_EQ(RegSetValueExW(key, u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, EnumerationFollowsBufferRules) {
  HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker");
  // Created out of order on purpose, so that the sorted enumeration below differs from the order
  // of creation.
  for (const char16_t* sub : {u"beta", u"Alpha", u"gamma"}) RegCloseKey(create(key, sub));
  ASSERT_EQ(setValue(key, u"Zeta", REG_DWORD, bytesOf(7, 4)), ERROR_SUCCESS);
  ASSERT_EQ(setValue(key, u"Alpha", REG_SZ, bytesOf(u"abc")), ERROR_SUCCESS);

  // Subkeys come in case-insensitive order; the buffer size counts the terminator.
  struct KeyCase {
    // "Alpha" needs 6 units with its terminator. With 5 the call fails and leaves the size at 5,
    // so it does not tell how much is needed; "beta" just fits in 5. An index past the end leaves
    // the size alone as well.
    DWORD index;
    DWORD bufferSize;
    LSTATUS result;
    DWORD sizeAfter;
    std::u16string name;
  } keyCases[] = {
      {0, 6, ERROR_SUCCESS, 5, u"Alpha"},  {0, 5, ERROR_MORE_DATA, 5, u""},       {1, 5, ERROR_SUCCESS, 4, u"beta"},
      {2, 64, ERROR_SUCCESS, 5, u"gamma"}, {3, 64, ERROR_NO_MORE_ITEMS, 64, u""},
  };
  for (const auto& c : keyCases) {
    // Zeroed, so that a call that fails without writing leaves the empty name the table expects.
    WCHAR name[64] = {};
    DWORD size = c.bufferSize;
    EXPECT_EQ(RegEnumKeyExW(key, c.index, name, &size, nullptr, nullptr, nullptr, nullptr), c.result) << c.index;
    EXPECT_EQ(size, c.sizeAfter) << c.index;
    EXPECT_EQ(std::u16string(name), c.name) << c.index;
  }

  // Values come in creation order.
  struct ValueCase {
    // "Zeta" was set before "Alpha" and keeps index 0. Unlike a name that is too long, data that
    // is too long has its needed size reported: 7 bytes offered, 8 returned for "abc".
    DWORD index;
    DWORD nameSize;
    DWORD dataSize;
    LSTATUS result;
    DWORD nameAfter;
    DWORD dataAfter;
  } valueCases[] = {
      {0, 5, 4, ERROR_SUCCESS, 4, 4},    // "Zeta", 4 bytes
      {0, 4, 4, ERROR_MORE_DATA, 4, 4},  // name one short
      {1, 6, 7, ERROR_MORE_DATA, 5, 8},  // data one short: size needed
      {1, 6, 8, ERROR_SUCCESS, 5, 8},   {2, 64, 64, ERROR_NO_MORE_ITEMS, 64, 64},
  };
  for (const auto& c : valueCases) {
    WCHAR name[64];
    BYTE data[64];
    // Copies of the table's sizes, because the call writes through both pointers.
    DWORD nameSize = c.nameSize, dataSize = c.dataSize, type = 0;
    EXPECT_EQ(RegEnumValueW(key, c.index, name, &nameSize, nullptr, &type, data, &dataSize), c.result) << c.index;
    EXPECT_EQ(nameSize, c.nameAfter) << c.index << " name size " << c.nameSize;
    EXPECT_EQ(dataSize, c.dataAfter) << c.index << " data size " << c.dataSize;
  }
  WCHAR name[8];
  DWORD size = 8;
  // A name buffer needs its size, and a data buffer does too; either one alone is refused.
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumValueW(key, 0, name, &size, nullptr, nullptr, reinterpret_cast<BYTE*>(name), nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, QueryInfoKeyGivesCountsAndLongestNames) {
  HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker");
  RegCloseKey(create(key, u"Short"));
  RegCloseKey(create(key, u"LongerName"));
  // The longest data and the longest name sit on different values, 40 bytes under "V" and 9 units
  // under "ValueName", so each maximum has to be found on its own.
  ASSERT_EQ(setValue(key, u"V", REG_BINARY, std::vector<BYTE>(40)), ERROR_SUCCESS);
  ASSERT_EQ(setValue(key, u"ValueName", REG_SZ, bytesOf(u"x")), ERROR_SUCCESS);
  // maxClass, cls and clsLen start with something other than zero, so the zeros expected below
  // must come from the call.
  DWORD subkeys = 0, maxSubkey = 0, maxClass = 9, values = 0, maxName = 0, maxData = 0;
  WCHAR cls[4] = {u'x'};
  DWORD clsLen = 4;
  ASSERT_EQ(RegQueryInfoKeyW(key, cls, &clsLen, nullptr, &subkeys, &maxSubkey, &maxClass, &values, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(maxSubkey, 10u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 9u);
  EXPECT_EQ(maxData, 40u);
  EXPECT_EQ(maxClass, 0u);
  EXPECT_EQ(clsLen, 0u);
  EXPECT_EQ(cls[0], 0);

  // Write access does not include the right to query, so even the counts are refused.
  HKEY writeOnly = open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker", KEY_WRITE);
  EXPECT_EQ(RegQueryInfoKeyW(writeOnly, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_ACCESS_DENIED);
}

TEST_F(Registry, AccessRightsOfTheHandleAreEnforced) {
  RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Existing"));
  // KEY_WOW64_64KEY selects a registry view and is no access right. It must neither stop the open
  // nor add anything to what the handle may do.
  HKEY readOnly = open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker", KEY_READ | KEY_WOW64_64KEY);
  HKEY writeOnly = open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker", KEY_WRITE);
  ASSERT_EQ(setValue(writeOnly, u"V", REG_DWORD, bytesOf(1, 4)), ERROR_SUCCESS);
  const std::vector<BYTE> one = bytesOf(1, 4);
  HKEY sub = nullptr;
  WCHAR name[16];
  DWORD size = 16;
  // The calls run while the array is being filled, in the order written. The refused ones must
  // change nothing, since later rows still read "V" and enumerate "Existing".
  struct Case {
    const char* call;
    LSTATUS result;
    LSTATUS expected;
  } cases[] = {
      {"set through read-only", setValue(readOnly, u"V", REG_DWORD, one), ERROR_ACCESS_DENIED},
      {"delete value through read-only", RegDeleteValueW(readOnly, u"V"), ERROR_ACCESS_DENIED},
      {"create new through read-only",
       RegCreateKeyExW(readOnly, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED},
      {"empty tree through read-only", RegDeleteTreeW(readOnly, nullptr), ERROR_ACCESS_DENIED},
      {"query through read-only", RegQueryValueExW(readOnly, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS},
      {"enumerate through read-only", RegEnumKeyExW(readOnly, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
       ERROR_SUCCESS},
      {"query through write-only", RegQueryValueExW(writeOnly, u"V", nullptr, nullptr, nullptr, nullptr),
       ERROR_ACCESS_DENIED},
      {"enumerate through write-only", RegEnumKeyExW(writeOnly, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
       ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
  // Opening an existing subkey is no write; deleting one opens it for deletion itself.
  EXPECT_EQ(RegCreateKeyExW(readOnly, u"Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  // The parent's handle has read access only, yet the delete works, as the right to delete is
  // sought on the subkey and not on this handle.
  EXPECT_EQ(RegDeleteKeyW(readOnly, u"Existing"), ERROR_SUCCESS);
  // Neither the refused calls nor the delete of the subkey may touch the parent's own value.
  EXPECT_EQ(RegQueryValueExW(readOnly, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS) << "value lost";
}

TEST_F(Registry, DeleteKeyRefusesKeyWithSubkeys) {
  // One create makes all the missing levels down to Child.
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Maker\\App\\Child"));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Maker\\App"), ERROR_ACCESS_DENIED);
  HKEY key = nullptr;
  // The refused delete must have left the child in place, not removed it on the way.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\App\\Child", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Once the child is gone its parent has no subkeys and can be deleted as well. A second delete
  // finds nothing.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"software\\maker\\app\\child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Maker\\App"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Maker\\App"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\App", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // A null subkey is an invalid parameter, while an empty one names the key itself, which for
  // these roots is permanent and so gives ERROR_ACCESS_DENIED.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
  // Hives and the key behind HKEY_CLASSES_ROOT stay.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SYSTEM"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, HandlesToDeletedKeysGiveKeyDeleted) {
  // This handle stays open while its key is deleted through another one. It is still known, so the
  // calls below report ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE.
  HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Gone");
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Gone"), ERROR_SUCCESS);
  HKEY sub = nullptr;
  WCHAR name[8];
  DWORD size = 8;
  EXPECT_EQ(setValue(key, u"V", REG_DWORD, bytesOf(1, 4)), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegOpenKeyExW(key, u"", 0, KEY_READ, &sub), ERROR_KEY_DELETED);
  // Creating the key again gives a new key; the old handle stays deleted.
  RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Gone"));
  // The handle holds on to the old key object, which remains marked as deleted whatever is created
  // later under the same path.
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
}

TEST_F(Registry, DeleteTreeRemovesTheKeyAndAllBelow) {
  HKEY app = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App");
  // Makes A, B and C in one call, so the delete has to go down several levels.
  RegCloseKey(create(app, u"A\\B\\C"));
  RegCloseKey(create(app, u"D"));
  ASSERT_EQ(setValue(app, u"V", REG_DWORD, bytesOf(1, 4)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App"), ERROR_SUCCESS);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Only the named key and what lies below it go; the parent stays.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The key that was named is marked as deleted too, so a handle opened earlier notices.
  EXPECT_EQ(RegQueryValueExW(app, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, DeleteTreeWithoutSubkeyEmptiesTheKey) {
  // With a null subkey the same call removes the content of the key behind the handle and leaves
  // that key alone, so the handle goes on working.
  HKEY app = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App");
  RegCloseKey(create(app, u"A\\B"));
  ASSERT_EQ(setValue(app, u"V", REG_DWORD, bytesOf(1, 4)), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, nullptr, REG_SZ, bytesOf(u"d")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(app, nullptr), ERROR_SUCCESS);
  // Nonzero starts, so the zeros checked below must have been written by the call.
  DWORD subkeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKeyW(app, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_EQ(values, 0u);
  EXPECT_EQ(setValue(app, u"Again", REG_DWORD, bytesOf(2, 4)), ERROR_SUCCESS) << "the key itself must remain";
}

TEST_F(Registry, CurrentUserIsTheCurrentProfile) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Maker");
  ASSERT_EQ(setValue(key, u"Who", REG_SZ, bytesOf(u"first")), ERROR_SUCCESS);
  // S-1-5-21-1000 is the profile that a reset makes current, so both paths lead to the same key.
  HKEY viaUsers = open(HKEY_USERS, u"S-1-5-21-1000\\Software\\Maker", KEY_READ);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(viaUsers, u"Who", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  // "first" is 5 units and a terminator, 12 bytes.
  EXPECT_EQ(size, 12u);

  ASSERT_TRUE(test::addProfile(u"S-1-5-21-2000"));
  // Selecting a profile does not create it. This and the refused name with a backslash, which
  // would be read as a path, must leave the profile count below at 2.
  EXPECT_FALSE(test::setCurrentProfile(u"S-1-5-21-3000"));
  EXPECT_FALSE(test::addProfile(u"A\\B"));
  // Written with a small "s": profiles are found without regard to case, like other keys.
  ASSERT_TRUE(test::setCurrentProfile(u"s-1-5-21-2000"));
  HKEY other = nullptr;
  // The new profile starts empty, so the key made under the first one is not visible here.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
  RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Second"));
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"S-1-5-21-2000\\Software\\Second", 0, KEY_READ, &other), ERROR_SUCCESS);
  RegCloseKey(other);

  HKEY users = open(HKEY_USERS, u"", KEY_READ);
  DWORD profiles = 0;
  ASSERT_EQ(RegQueryInfoKeyW(users, nullptr, nullptr, nullptr, &profiles, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(profiles, 2u);
}

TEST_F(Registry, ClassesRootIsMachineClasses) {
  // Written through one root and read through the other, in a different spelling, so both must
  // reach the same key.
  HKEY key = create(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command");
  ASSERT_EQ(setValue(key, nullptr, REG_SZ, bytesOf(u"browser.exe %1")), ERROR_SUCCESS);
  HKEY viaMachine = open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\HTTP\\shell\\open\\command", KEY_READ);
  WCHAR text[32];
  // The size is in bytes, not units. The text takes 30 of them with its terminator, out of 64.
  DWORD size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(viaMachine, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"browser.exe %1");
}

// Stores data of every form the file knows along with data that fits none of the typed ones, then
// compares the whole tree before saving and after loading. The dump follows the enumeration order,
// so the order of values is checked too.
TEST_F(RegistryFile, RoundTripKeepsEveryKeyAndValue) {
  HKEY app = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App");
  ASSERT_EQ(setValue(app, nullptr, REG_SZ, bytesOf(u"default")), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Path", REG_SZ, bytesOf(u"C:\\Program Files\\\"App\"")), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Größe 日本語 😀", REG_SZ, bytesOf(u"Ünïcödé 中文 😀")), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Temp", REG_EXPAND_SZ, bytesOf(u"%TEMP%\\app")), ERROR_SUCCESS);
  // Eight units with an explicit length, then the NUL from bytesOf: nine units, the exact layout
  // the multi_sz form accepts.
  ASSERT_EQ(setValue(app, u"List", REG_MULTI_SZ, bytesOf(std::u16string(u"one\0two\0", 8))), ERROR_SUCCESS);
  // A single NUL is the list without strings and is written as "multi_sz:" with nothing behind it.
  ASSERT_EQ(setValue(app, u"NoList", REG_MULTI_SZ, bytesOf(u"")), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Count", REG_DWORD, bytesOf(42, 4)), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Big", REG_QWORD, bytesOf(0x10000002AULL, 8)), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Blob", REG_BINARY, {0, 0xFF, 0x10}), ERROR_SUCCESS);
  // No bytes at all, but the type must survive, so it is written as hex with the type in brackets.
  ASSERT_EQ(setValue(app, u"Nothing", REG_NONE, {}), ERROR_SUCCESS);
  // Data the typed forms cannot hold must come back byte for byte.
  ASSERT_EQ(setValue(app, u"Unterminated", REG_SZ, bytesOf(u"abc", false)), ERROR_SUCCESS);
  // Three bytes are no whole number of UTF-16 units, so the string form is ruled out before any
  // text is looked at.
  ASSERT_EQ(setValue(app, u"OddBytes", REG_SZ, {0x41, 0, 0x42}), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"ShortDword", REG_DWORD, {1, 2, 3}), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Odd type", 0x12345, {9}), ERROR_SUCCESS);
  // A raw line break here would split the entry in two, so both name and data depend on the
  // escapes.
  ASSERT_EQ(setValue(app, u"Line\nbreak\t\"quoted\" \\ \x01", REG_SZ, bytesOf(u"tab\there\r\n\x7f")), ERROR_SUCCESS);
  ASSERT_EQ(setValue(app, u"Lone\xD800surrogate", REG_SZ, bytesOf(u"x\xDC00y")), ERROR_SUCCESS);
  RegCloseKey(create(app, u"Empty key"));
  // In the section name '%' becomes %0025 and the control character %0001, while the brackets stay
  // as they are.
  RegCloseKey(create(app, u"100% [odd] name\x01"));
  HKEY deep = create(HKEY_CURRENT_USER, u"Software\\Maker\\A\\B\\C");
  ASSERT_EQ(setValue(deep, u"Deep", REG_DWORD, bytesOf(7, 4)), ERROR_SUCCESS);

  const std::string before = dumpAll();
  const auto file = dir / "round.reg";
  ASSERT_EQ(test::saveRegistry(file.string()), ERROR_SUCCESS) << test::registryFileMessage();
  const std::string text = readText(file);
  // The text itself is checked as well, because a round trip alone would also pass if the writer
  // and the reader agreed on a different format.
  for (const char* line : {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App]", "@=sz:\"default\"",
                           "\"Path\"=sz:\"C:\\\\Program Files\\\\\\\"App\\\"\"", "\"Count\"=dword:0000002a",
                           "\"Big\"=qword:000000010000002a", "\"List\"=multi_sz:\"one\",\"two\"",
                           "\"Blob\"=hex:00,ff,10", "=sz:\"Ünïcödé 中文 😀\"", "[HKEY_USERS\\S-1-5-21-1000\\Software"}) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << " in\n" << text;
  }

  test::resetRegistry();
  // Proves that the reset really emptied the registry. Without this the comparison after the load
  // could pass even if nothing had been loaded.
  EXPECT_NE(dumpAll(), before);
  ASSERT_EQ(test::loadRegistry(file.string()), ERROR_SUCCESS) << test::registryFileMessage();
  EXPECT_EQ(dumpAll(), before);
  HKEY reloaded = open(HKEY_LOCAL_MACHINE, u"software\\MAKER\\app", KEY_READ);
  DWORD type = 0, size = 0;
  // Names are compared unit by unit: "ö" matches "Ö", but "ß" is not the same as "SS".
  EXPECT_EQ(RegQueryValueExW(reloaded, u"GRÖSSE 日本語 😀", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(reloaded, u"GRÖßE 日本語 😀", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryFile, FileNamedByTheEnvironmentIsLoadedAndKeptUpToDate) {
  const auto file = dir / "env.reg";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // registry looks for it.
  std::ofstream(file) << "; prepared\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Prepared]\n\"Flag\"=dword:00000001\n";
  setenv("HF_REGISTRY_FILE", file.c_str(), 1);
  // The reset makes the registry look at the variable again; the open on the next line then loads
  // the file.
  test::resetRegistry();
  HKEY key = open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Prepared", KEY_ALL_ACCESS);
  DWORD flag = 0, size = 4;
  ASSERT_EQ(RegQueryValueExW(key, u"Flag", nullptr, nullptr, reinterpret_cast<BYTE*>(&flag), &size), ERROR_SUCCESS);
  EXPECT_EQ(flag, 1u);
  ASSERT_EQ(setValue(key, u"Added", REG_SZ, bytesOf(u"yes")), ERROR_SUCCESS);
  // The file is read straight after the call, with the handle still open: each change is written
  // at once and not at close or exit.
  EXPECT_NE(readText(file).find("\"Added\"=sz:\"yes\""), std::string::npos) << readText(file);
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Prepared"), ERROR_SUCCESS);
  EXPECT_EQ(readText(file).find("Prepared"), std::string::npos) << readText(file);

  // A missing file is an empty registry, written at the first change.
  const auto fresh = dir / "fresh.reg";
  setenv("HF_REGISTRY_FILE", fresh.c_str(), 1);
  test::resetRegistry();
  HKEY none = nullptr;
  // This first call after the reset does the loading, so it has to come before the check of the
  // recorded error. It also shows that nothing from the earlier file remains.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Prepared", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(test::registryFileError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Looking for a key is no change, so no file appears yet.
  EXPECT_FALSE(std::filesystem::exists(fresh));
  RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New"));
  EXPECT_NE(readText(fresh).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\New]"), std::string::npos);
}

TEST_F(RegistryFile, MalformedFileIsReportedAndLoadsNothing) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"\"a\"=sz:\"x\"\n", 1},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Y\n", 2},
      {"[HKEY_BOGUS\\X]\n", 1},
      {"[HKEY_LOCAL_MACHINE\\\\X]\n", 1},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\%00zz]\n", 1},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=str:\"x\"\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=dword:xyz\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=dword:123456789\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=hex:1,02\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=hex:01,\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=hex(zz):01\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a=sz:\"x\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=sz:\"\\q\"\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=sz:\"x\" trailing\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=multi_sz:\"a\",\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=dword:1\n\n\"A\"=dword:2\n", 4},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"bad \xff utf8\"=dword:1\n", 2},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"\n", 2},
  };
  const auto file = dir / "bad.reg";
  for (const auto& c : cases) {
    // Truncates what the previous row left, and closes the file before it is loaded.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(test::loadRegistry(file.string()), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT)) << c.text;
    EXPECT_EQ(test::registryFileError(), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT)) << c.text;
    const std::string message = test::registryFileMessage();
    EXPECT_NE(message.find("line " + std::to_string(c.line) + ":"), std::string::npos) << message << "\n" << c.text;
    HKEY key = nullptr;
    // Many of the rows create SOFTWARE\X before the bad line. It must be gone, because a failed
    // load throws the partly read tree away and starts from an empty one.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\X", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << c.text;
    // The standard keys are there even after a failed load.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Loading by hand reports a missing file, which is no error when the environment names it. A
  // directory exists but cannot be read, so it gets a different error.
  EXPECT_EQ(test::loadRegistry((dir / "missing.reg").string()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(test::loadRegistry(dir.string()), static_cast<DWORD>(ERROR_CANTREAD));
}

TEST_F(RegistryFile, MalformedEnvironmentFileIsNeverOverwritten) {
  const auto file = dir / "corrupt.reg";
  const std::string content = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"a\"=nonsense\n";
  std::ofstream(file) << content;
  setenv("HF_REGISTRY_FILE", file.c_str(), 1);
  test::resetRegistry();
  // A change would normally write the file. Since loading failed, the registry has not taken the
  // file as its own, so the create succeeds in memory only.
  RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Y"));
  EXPECT_EQ(test::registryFileError(), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT));
  EXPECT_NE(test::registryFileMessage().find("line 2:"), std::string::npos) << test::registryFileMessage();
  // The comparison is of the whole content, so even a rewrite in another layout would fail it.
  EXPECT_EQ(readText(file), content);
}

TEST_F(RegistryFile, ChangesReportAFileThatCannotBeWrittenBack) {
  // The directory does not exist yet. On loading this counts as a missing file, so the path is
  // accepted, but each write fails because the temporary file beside it cannot be created.
  const auto folder = dir / "later";
  const auto file = folder / "kept.reg";
  setenv("HF_REGISTRY_FILE", file.c_str(), 1);
  test::resetRegistry();
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_CANTWRITE);
  EXPECT_EQ(key, nullptr) << "no handle for a failed create";
  EXPECT_EQ(test::registryFileError(), static_cast<DWORD>(ERROR_CANTWRITE));
  // The change stays in memory; each further change reports the file too.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Kept", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  HKEY sub = nullptr;
  // Every kind of change is tried in turn, and each depends on the one before having taken effect
  // in memory: "A" and "Sub" must exist to be deleted, otherwise the result would be
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_CANTWRITE);
  EXPECT_EQ(setValue(key, u"A", REG_DWORD, bytesOf(1, 4)), ERROR_CANTWRITE);
  EXPECT_EQ(RegDeleteValueW(key, u"A"), ERROR_CANTWRITE);
  EXPECT_EQ(RegDeleteKeyW(key, u"Sub"), ERROR_CANTWRITE);
  EXPECT_EQ(RegDeleteTreeW(key, nullptr), ERROR_CANTWRITE);
  EXPECT_EQ(RegDeleteValueW(key, u"none"), ERROR_FILE_NOT_FOUND) << "a change that fails is no write";
  EXPECT_FALSE(std::filesystem::exists(file));

  // Once the file can be written, the next change writes them all.
  std::filesystem::create_directories(folder);
  EXPECT_EQ(setValue(key, u"B", REG_SZ, bytesOf(u"b")), ERROR_SUCCESS);
  EXPECT_EQ(test::registryFileError(), static_cast<DWORD>(ERROR_SUCCESS));
  const std::string text = readText(file);
  // The value directly follows its section line, so what was deleted while the file could not be
  // written has not come back.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kept]\n\"B\"=sz:\"b\""), std::string::npos) << text;
  RegCloseKey(key);
}

TEST_F(Registry, AStandardUserOpensMachineKeysForReadingOnly) {
  // The key and its value are made before the refusal starts, since they could not be made
  // afterwards.
  HKEY setup = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App");
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(setup, u"Switch", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  create(HKEY_CURRENT_USER, u"Software\\Maker\\App");
  test::refuseMachineWriteOpens(true);
  // Any single right to change something is enough for a refusal below HKEY_LOCAL_MACHINE, DELETE
  // included.
  const struct {
    HKEY root;
    REGSAM access;
    LSTATUS result;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, KEY_READ, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, KEY_WRITE, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, 0x2001F, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, KEY_SET_VALUE, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, DELETE, ERROR_ACCESS_DENIED},
      {HKEY_CURRENT_USER, 0x2001F, ERROR_SUCCESS},  // the user's own keys stay writable
  };
  for (const auto& c : cases) {
    // The key already exists, so create and open must give the same answer: what counts is the
    // access asked for, not which call asks.
    for (bool viaCreate : {false, true}) {
      HKEY key = nullptr;
      const WCHAR* path = c.root == HKEY_LOCAL_MACHINE ? u"SOFTWARE\\Maker\\App" : u"Software\\Maker\\App";
      const LSTATUS result = viaCreate
                                 ? RegCreateKeyExW(c.root, path, 0, nullptr, 0, c.access, nullptr, &key, nullptr)
                                 : RegOpenKeyExW(c.root, path, 0, c.access, &key);
      EXPECT_EQ(result, c.result) << std::hex << c.access << " create " << viaCreate;
      EXPECT_EQ(key != nullptr, result == ERROR_SUCCESS);
      if (key != nullptr) RegCloseKey(key);
    }
  }
  // A read open reads; new machine keys cannot be made; the key's values
  // cannot be changed through the predefined handle either.
  HKEY read = open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App", KEY_READ);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(read, u"Switch", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  HKEY made = nullptr;
  // Only read access is asked for, but the key does not exist, and making it is a change to its
  // parent.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\New", 0, nullptr, 0, KEY_READ, nullptr, &made,
                            nullptr),
            ERROR_ACCESS_DENIED);
  // Nobody opened this handle with a chosen access, so the limit has to come from the predefined
  // key itself, which gives read access while writes are refused.
  EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"Top", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_ACCESS_DENIED);

  test::resetRegistry();  // a reset ends the refusal
  HKEY again = nullptr;
  // The reset removed the key along with the refusal, so this creates it anew.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App", 0, nullptr, 0, 0x2001F, nullptr, &again,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(again);
}
