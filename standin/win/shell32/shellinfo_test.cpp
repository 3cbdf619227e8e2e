/*
 * Checks the type names that SHGetFileInfoW gives for registered classes, bare extensions and
 * folders. The fixture resets the registry before and after each test, so classes set by one do
 * not reach the next. Names are read through a helper that turns a failed call into a marker text,
 * which lets success and failure be compared alike.
 */
#include <gtest/gtest.h>

#include <string>

#include "standin/win/kernel32/files/filetest_fixture.h"
#include "standin/win/testing_system.h"
#include "win/registry.h"
#include "win/shellapi.h"

namespace {

class ShellTypeName : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    standin::win::test::resetRegistry();
  }
  // Undoes SetUp in reverse: the registry first, then the base fixture.
  void TearDown() override {
    standin::win::test::resetRegistry();
    FileTest::TearDown();
  }
  static void setDefault(const std::u16string& key, const std::u16string& value) {
    ASSERT_EQ(standin::win::test::setRegistryText(HKEY_CLASSES_ROOT, key, nullptr, value), ERROR_SUCCESS);
  }
  static std::u16string typeName(const std::u16string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL,
                                 UINT flags = SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES) {
    SHFILEINFOW info{};
    return SHGetFileInfoW(path.c_str(), attributes, &info, sizeof info, flags) != 0 ? info.szTypeName : u"<failed>";
  }
};

TEST_F(ShellTypeName, RegisteredClassElseTheExtensionInCapitals) {
  setDefault(u".png", u"pngfile");
  setDefault(u"pngfile", u"PNG image");
  setDefault(u".ctb", u"ctbfile");  // a class without a name of its own
  struct Case {
    std::u16string path;
    DWORD attributes;
    std::u16string expected;
  };
  // R&D.PNG finds the class set for .png, so case does not matter in the lookup. README has its
  // only dot in a folder's name, and folder.png is named by its attribute although .png is
  // registered.
  for (const Case& c : {Case{u"C:\\pics\\R&D.PNG", FILE_ATTRIBUTE_NORMAL, u"PNG image"},
                        Case{u"C:\\plot\\mono.ctb", FILE_ATTRIBUTE_NORMAL, u"CTB File"},
                        Case{u"C:\\fonts\\simplex.shx", FILE_ATTRIBUTE_NORMAL, u"SHX File"},
                        Case{u"C:\\a.b\\README", FILE_ATTRIBUTE_NORMAL, u"File"},
                        Case{u"C:\\trailing.", FILE_ATTRIBUTE_NORMAL, u"File"},
                        Case{u"C:\\folder.png", FILE_ATTRIBUTE_DIRECTORY, u"File folder"}}) {
    EXPECT_EQ(typeName(c.path, c.attributes), c.expected) << standin::toUtf8(c.path);
  }
}

TEST_F(ShellTypeName, LongNamesAreCut) {
  setDefault(u".xyz", u"xyzfile");
  setDefault(u"xyzfile", std::u16string(100, u'n'));
  // 79 units and the terminator fill szTypeName.
  EXPECT_EQ(typeName(u"a.xyz"), std::u16string(79, u'n'));
}

TEST_F(ShellTypeName, WithoutFileAttributesTheFileMustExist) {
  put("drawing.dwg");
  // The attributes passed as 0 play no part here: the call reads them from the file that put made.
  EXPECT_EQ(typeName(u"T:\\drawing.dwg", 0, SHGFI_TYPENAME), u"DWG File");
  EXPECT_EQ(typeName(u"T:\\missing.dwg", 0, SHGFI_TYPENAME), u"<failed>");
}

TEST_F(ShellTypeName, BadArgumentsFail) {
  SHFILEINFOW info{};
  EXPECT_EQ(SHGetFileInfoW(nullptr, 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES), 0u);
  EXPECT_EQ(SHGetFileInfoW(u"a.txt", 0, nullptr, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES), 0u);
  // A size one byte below the structure's is already refused.
  EXPECT_EQ(SHGetFileInfoW(u"a.txt", 0, &info, sizeof info - 1, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES), 0u);
  // One flag outside the two known ones fails the whole call.
  EXPECT_EQ(SHGetFileInfoW(u"a.txt", 0, &info, sizeof info, 0x100 /* an icon */), 0u);
}

}  // namespace
