// Package folder layout: full source paths under drive and share folders,
// paths relative to a root folder or to the referencing drawing, type
// folders, and the canonical sources that keep ".." out of the package.
#include "bundler/paths/packagelayout.h"

#include <gtest/gtest.h>

#include "bundler/module/classobjects.h"
#include "bundler/objects/transmittalfile.h"
#include "standin/win/kernel32/files/filetest_fixture.h"
#include "standin/win/testing.h"

using namespace OvDwgDepends;

namespace {

// Gives the layout tests a small disk and one settings object. Drive C: and the share \\srv\proj
// lead to real host folders, while D: is not mapped here, so its cases rest on the path text. Each
// test turns on the settings it needs and reads the outcome through folderOf.
class Layout : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    makeFolder("c/p/sub");
    makeFolder("c/other");
    makeFolder("share/proj");
    standin::win::test::mapDrive(u'C', host("c"));
    // Only this share is mapped: treeFolderName needs an existing share folder, which is why
    // \\srv\missing yields no folder below.
    standin::win::test::mapShare(u"srv", u"proj", host("share/proj"));
    // A fatal failure here keeps the test body from running with a null settings pointer.
    ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalInfo, iid_of<ITransmittalInfo>(),
                                          reinterpret_cast<void**>(&settings)),
              S_OK);
  }
  void TearDown() override {
    // Released by hand because the member's own destructor would run only after the base class has
    // taken its environment down.
    settings.Release();
    FileTest::TearDown();
  }
  // The folder targetSubFolder gives, or "refused".
  std::string folderOf(const char16_t* source, int kind, ITransmittalFile* parent = nullptr) {
    // An empty folder is a valid answer, so a false result needs a text of its own to be told
    // apart from it.
    std::u16string folder;
    if (!targetSubFolder(settings, source, kind, parent, folder)) return "refused";
    return u8(folder);
  }
  CComPtr<ITransmittalFile> fileNamed(const char16_t* name) {
    bundler::CTransmittalFile* record = nullptr;
    EXPECT_EQ(bundler::CTransmittalFile::create(&record), S_OK);
    // The name alone makes the record usable as a referencing file; the tests create no such
    // drawing on disk.
    record->name = name;
    return CComPtr<ITransmittalFile>(record);
  }
  CComPtr<ITransmittalInfo> settings;
};

struct TreeCase {
  const char16_t* source;
  int status;
  const char* folder;
};

// Covers the three outcomes: a named tree, status 6 with an empty folder, and status 0 with an
// empty folder for a relative source.
TEST_F(Layout, TreeFolderNamesDrivesAndSharesOrFails) {
  const TreeCase cases[] = {
      {u"\\\\srv\\proj\\a.dwg", 0, "UNC_srv\\proj\\"},
      {u"\\\\srv\\a.dwg", kNoTreeFolder, ""},
      {u"\\\\srv\\missing\\a.dwg", kNoTreeFolder, ""},
      {u"\\\\\\a.dwg", kNoTreeFolder, ""},
      {u"D:\\work\\x.dwg", 0, "DRIVE_D\\work\\"},
      {u"D:\\x.dwg", 0, "DRIVE_D\\"},
      {u"\\work\\x.dwg", 0, "DRIVE_T\\work\\"},  // the current drive
      {u"sub\\x.dwg", 0, ""},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(u8(c.source));
    // The old text must vanish on failure too: the cases with status 6 expect an empty folder, not
    // "stale".
    std::u16string folder = u"stale";
    EXPECT_EQ(treeFolderName(c.source, folder), c.status);
    EXPECT_EQ(u8(folder), c.folder);
  }
}

TEST_F(Layout, FullPathsLayoutUsesCanonicalSourcesAndRefusesWhatHasNoFolder) {
  ASSERT_EQ(settings->put_KeepFullPaths(1), S_OK);
  EXPECT_EQ(folderOf(u"\\\\srv\\proj\\a.dwg", 0), "UNC_srv\\proj\\");
  // The status 6 of treeFolderName surfaces here as a refusal, so the caller learns that the file
  // has no place.
  EXPECT_EQ(folderOf(u"\\\\srv\\a.dwg", 0), "refused");
  EXPECT_EQ(folderOf(u"D:\\work\\x.dwg", 1), "DRIVE_D\\work\\");
  // The first ".." cancels "a" and the second has nothing left above the root, so the source
  // counts as C:\w\x.png and "DRIVE_C\w\" results.
  EXPECT_EQ(folderOf(u"C:\\a\\..\\..\\w\\x.png", 2), "DRIVE_C\\w\\");
  EXPECT_EQ(folderOf(u"C:\\a\\.\\b\\..\\x.png", 2), "DRIVE_C\\a\\");
  EXPECT_EQ(folderOf(u"x.png", 2), "");
  // A relative source is not refused; its ".." simply leaves no trace in the folder.
  EXPECT_EQ(folderOf(u"..\\x.png", 4), "");
}

TEST_F(Layout, RootFolderKeepsPathsRelativeToIt) {
  ASSERT_EQ(settings->put_RootFolder(CComBSTR(u"C:\\p\\")), S_OK);
  EXPECT_EQ(folderOf(u"C:\\p\\sub\\a.dwg", 0), ".\\sub");
  // The root is matched without case, and the folder keeps the spelling of the source.
  EXPECT_EQ(folderOf(u"c:\\P\\sub\\a.dwg", 16), ".\\sub");
  EXPECT_EQ(folderOf(u"C:\\p\\a.dwg", 1), ".");
  // Outside the root just the last folder name survives, and a file in the drive root has none to
  // give.
  EXPECT_EQ(folderOf(u"C:\\other\\b.png", 2), "other");
  EXPECT_EQ(folderOf(u"C:\\b.png", 2), "");
  // The text begins with the root, yet the file lies in C:\other; comparing before resolving ".."
  // would wrongly place it below the root.
  EXPECT_EQ(folderOf(u"C:\\p\\sub\\..\\..\\other\\b.png", 2), "other");
  // Support files keep to the type folders, here without any.
  EXPECT_EQ(folderOf(u"C:\\p\\sub\\f.shx", 4), "");
}

TEST_F(Layout, FolderStructureFollowsTheReferencingDrawingAndTypeFolders) {
  ASSERT_EQ(settings->put_KeepFolderStructure(1), S_OK);
  CComPtr<ITransmittalFile> parent = fileNamed(u"C:\\p\\a.dwg");
  EXPECT_EQ(folderOf(u"C:\\p\\sub\\b.dwg", 16, parent), "sub");
  // A file beside its parent gets the folder's name "p", not ".", unlike a file directly in the
  // root folder setting.
  EXPECT_EQ(folderOf(u"C:\\p\\b.png", 2, parent), "p");
  EXPECT_EQ(folderOf(u"C:\\b.png", 2, parent), "");
  // Without a parent, or for kind 0 even with one, this setting alone gives no sub-folder.
  EXPECT_EQ(folderOf(u"C:\\p\\sub\\b.dwg", 16), "");
  EXPECT_EQ(folderOf(u"C:\\p\\sub\\b.dwg", 0, parent), "");
  // A relative reference never names a folder outside the package.
  EXPECT_EQ(folderOf(u"..\\b.png", 2, parent), "");
  // The source's own folder would be "D:" here, which must not turn into a package folder name.
  EXPECT_EQ(folderOf(u"\\D:\\b.png", 2, parent), "");
  const std::pair<int, const char*> kinds[] = {
      {4, "Fonts"},     {5, "Fonts"},       {6, "Fonts"},       {8, "Fonts"},           {9, "Fonts"},
      {10, "Fonts"},    {11, "PlotCfgs"},   {12, "PlotCfgs"},   {19, "SheetSet"},       {22, "Textures"},
      {23, "Photometric"}, {24, "Data Link Files"}, {3, ""}, {13, ""}, {14, ""}, {15, ""}, {18, ""}, {25, ""}, {26, ""}};
  // The source lies in "sub" below the parent's folder, so getting the type folder or nothing
  // proves that these kinds ignore their place on disk.
  for (auto [kind, folder] : kinds) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(folderOf(u"C:\\p\\sub\\f.x", kind, parent), folder);
    EXPECT_EQ(u8(typeFolderName(kind, false)), "");
  }
}

TEST(LayoutText, CommonPrefixAndTargetPath) {
  EXPECT_EQ(standin::toUtf8(commonPathPrefix(u"C:\\p\\sub\\a.dwg", u"C:\\p")), "C:\\p");
  EXPECT_EQ(standin::toUtf8(commonPathPrefix(u"C:\\p\\a.dwg", u"D:\\p")), "");
  EXPECT_EQ(standin::toUtf8(packageTargetPath(u"T:\\pkg\\", u"sub", u"C:\\p\\sub\\a.dwg")), "T:\\pkg\\sub\\a.dwg");
  EXPECT_EQ(standin::toUtf8(packageTargetPath(u"T:\\pkg\\", u"", u"C:\\p\\a.dwg")), "T:\\pkg\\a.dwg");
  EXPECT_EQ(standin::toUtf8(packageTargetPath(u"T:\\pkg\\", u"DRIVE_C\\p\\", u"C:\\p\\a.dwg")),
            "T:\\pkg\\DRIVE_C\\p\\a.dwg");
  // The 300 character folder alone passes the limit of 260, and the result is empty rather than a
  // cut path.
  EXPECT_EQ(standin::toUtf8(packageTargetPath(u"T:\\pkg\\", std::u16string(300, u'x'), u"a.dwg")), "");
  // Server and share together form the root, so both ".." are dropped and the share stays in the
  // path.
  EXPECT_EQ(standin::toUtf8(canonicalSource(u"\\\\srv\\proj\\..\\..\\a.dwg")), "\\\\srv\\proj\\a.dwg");
  EXPECT_EQ(standin::toUtf8(canonicalSource(u"..\\a.dwg")), "..\\a.dwg");
  EXPECT_EQ(standin::toUtf8(canonicalSource(u"C:a\\..\\..\\w\\x.png")), "C:\\w\\x.png");
}

}  // namespace
