// The application services' file search, URL and remote-file tests and
// settings; DGN files' references; the host's delimited strings and
// relative paths; the asset library's resolver.
#include "host/appservices.h"
#include "host/dbunderlay.h"
#include "host/orvnasset.h"
#include "host/ovut.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/db/references/testing_references.h"

namespace {

namespace test = standin::host::test;
using FileServices = DrawingTest;

// The buffer starts zeroed, so a failed search gives an empty string. The status goes out through
// the optional pointer, which lets one call check both.
std::u16string found(const WCHAR* name, OvDbDatabase* db = nullptr, Vorn::ErrorStatus* status = nullptr) {
  WCHAR buffer[1024] = {};
  const Vorn::ErrorStatus result =
      ovdbHostApplicationServices()->findFile(buffer, 1024, name, db, OvDbHostApplicationServices::kXRefDrawing);
  if (status != nullptr) *status = result;
  return buffer;
}

TEST_F(FileServices, FindFileLooksAtTheNameTheDrawingsFolderThenTheSearchFolders) {
  put("drawings/a.dwg", "x");
  put("drawings/here.txt", "x");
  // The same name in both search folders, so that the path found shows which folder was tried
  // first.
  put("one/both.txt", "1");
  put("two/both.txt", "2");
  put("two/only.txt", "2");
  // Folders are searched in the order they are added: one before two.
  test::addSearchFolder(u"T:\\one");
  test::addSearchFolder(u"T:\\two");
  OvDbDatabase db;
  // Gives the database a file name, from which findFile takes the folder T:\drawings. Without it
  // the cases with a database would find nothing there.
  ASSERT_EQ(OvDbImpDatabase::updateSaveData(&db, u"T:\\drawings\\a.dwg"), Vorn::eOK);
  struct Case {
    const char16_t* name;
    bool withDatabase;
    // Empty where the search is expected to fail; the status check below relies on that.
    const char16_t* path;
  } cases[] = {
      {u"T:\\two\\only.txt", false, u"T:\\two\\only.txt"},
      {u"here.txt", true, u"T:\\drawings\\here.txt"},
      {u"here.txt", false, u""},
      {u"both.txt", false, u"T:\\one\\both.txt"},
      {u"only.txt", true, u"T:\\two\\only.txt"},
      {u"Q:\\elsewhere\\only.txt", false, u"T:\\two\\only.txt"},  // the file name of a missing absolute path
      {u"missing.txt", true, u""},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    Vorn::ErrorStatus status;
    EXPECT_EQ(found(c.name, c.withDatabase ? &db : nullptr, &status), c.path);
    EXPECT_EQ(status, c.path[0] != u'\0' ? Vorn::eOK : Vorn::eFileNotFound);
  }
  // Taken before the calls below, so the list holds one record per case, the one with the empty
  // name included.
  const auto calls = test::findFileCalls();
  ASSERT_EQ(calls.size(), std::size(cases));
  // The number that kXRefDrawing, passed by found(), has in the record.
  EXPECT_EQ(calls[1].hint, 5);
  EXPECT_TRUE(calls[1].withDatabase);
  EXPECT_FALSE(calls[2].withDatabase);
  WCHAR small[8];
  // T:\one\both.txt needs 16 units with its terminator, so 8 are too few although the file exists.
  EXPECT_EQ(ovdbHostApplicationServices()->findFile(small, 8, u"both.txt"), Vorn::eBufferTooSmall);
  EXPECT_EQ(ovdbHostApplicationServices()->findFile(nullptr, 8, u"both.txt"), Vorn::eInvalidInput);
}

TEST_F(FileServices, UrlsRemoteCopiesAndSettings) {
  auto* services = ovdbHostApplicationServices();
  for (const char16_t* url : {u"http://a/b.dwg", u"HTTPS://a", u"ftp://x", u"www.example.com/a.png"})
    EXPECT_TRUE(services->isURL(url));
  // A URL prefix counts only at the start of the name, and file: is not among the prefixes.
  for (const char16_t* name : {u"C:\\http\\a.dwg", u"a.dwg", u"file:///C:/a.dwg", u""})
    EXPECT_FALSE(services->isURL(name));
  EXPECT_FALSE(services->isURL(nullptr));
  test::addRemoteCopy(u"T:\\cache\\a.dwg", u"http://server/a.dwg");
  WCHAR url[64] = {};
  // Differs in case from the name that was added, and must still match.
  EXPECT_TRUE(services->isRemoteFile(u"t:\\CACHE\\a.dwg", url, 64));
  EXPECT_EQ(std::u16string(url), u"http://server/a.dwg");
  EXPECT_FALSE(services->isRemoteFile(u"T:\\a.dwg", url, 64));
  EXPECT_EQ(std::u16string(services->getFontMapFileName()), u"");
  test::setFontMapFile(u"fonts.fmp");
  test::setAlternateFont(u"simplex.shx");
  EXPECT_EQ(std::u16string(services->getFontMapFileName()), u"fonts.fmp");
  EXPECT_EQ(std::u16string(services->getAlternateFontName()), u"simplex.shx");
  EXPECT_EQ(std::u16string(services->getUserRegistryProductRootKey()), u"Software\\Orvane\\Tessaro\\R24.0");
  EXPECT_EQ(services->xrefNotification(), 1);
  // Resetting must bring back the empty font map name after it was set above.
  test::resetReferenceState();
  EXPECT_EQ(std::u16string(services->getFontMapFileName()), u"");
}

TEST_F(FileServices, DgnFilesGiveTheirReferencesInOrder) {
  put("ref.dgn", "x");
  put("photo.png", "x");
  // Each pair is a reference's type and its saved path. The names cover a relative path, a missing
  // file and an absolute path.
  ASSERT_TRUE(test::writeDgnFile(u"T:\\plan.dgn",
                                 {{1, u"ref.dgn"}, {3, u"photo.png"}, {2, u"gone.dwg"}, {4, u"T:\\photo.png"}}));
  OvDbDgnRefFileDataArray references;
  ASSERT_EQ(ovdbGetDgnFileReferences(u"T:\\plan.dgn", nullptr, references), Vorn::eOK);
  ASSERT_EQ(references.length(), 4);
  // The missing gone.dwg keeps its place with an empty found path, so the order and count match
  // the file. Relative names are found in the folder of plan.dgn.
  const std::pair<int, std::u16string> expected[] = {
      {1, u"T:\\ref.dgn"}, {3, u"T:\\photo.png"}, {2, u""}, {4, u"T:\\photo.png"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(references[i]->type, expected[i].first);
    EXPECT_EQ(std::u16string(references[i]->foundPath.kwszPtr()), expected[i].second);
  }
  EXPECT_EQ(std::u16string(references[2]->savedPath.kwszPtr()), u"gone.dwg");
  // The array holds plain pointers, and the caller deletes the entries.
  for (int i = 0; i < references.length(); ++i) delete references[i];

  // A valid first line followed by a reference that cannot be read, so the failure comes from the
  // entry and not from the header.
  put("bad.dgn", "OVDGN 1\n7;what\n");
  put("other.dgn", "not a dgn\n");
  // The length is given because the text holds a zero character: 8 for the first line, 2 for the
  // type and semicolon, 1 for the zero, 8 for the name and 1 for the line end make 20. Without it
  // the string would stop after 10.
  put("zero.dgn", std::string("OVDGN 1\n1;\0plan.dgn\n", 20));
  for (const auto& [name, status] :
       std::vector<std::pair<std::u16string, Vorn::ErrorStatus>>{{u"T:\\bad.dgn", Vorn::eBadDwgHeader},
                                                                 {u"T:\\other.dgn", Vorn::eBadDwgHeader},
                                                                 {u"T:\\zero.dgn", Vorn::eBadDwgHeader},
                                                                 {u"T:\\missing.dgn", Vorn::eFileNotFound},
                                                                 {u"", Vorn::eInvalidInput}}) {
    OvDbDgnRefFileDataArray none;
    EXPECT_EQ(ovdbGetDgnFileReferences(name.c_str(), nullptr, none), status);
    // A failure must leave no entries behind, since this loop deletes none.
    EXPECT_EQ(none.length(), 0);
  }
}

TEST_F(FileServices, DelimitedStringsAndRelativePaths) {
  struct Split {
    const char16_t* text;
    // The most parts to make, the last one keeping any further delimiters: with 3, a.xlsx!S!A!B
    // ends in A!B. Zero sets no limit, and empty parts between delimiters are kept.
    int maxParts;
    std::vector<std::u16string> parts;
  } splits[] = {
      {u"a.xlsx!Sheet1!A1:B4", 3, {u"a.xlsx", u"Sheet1", u"A1:B4"}},
      {u"a.xlsx!S!A!B", 3, {u"a.xlsx", u"S", u"A!B"}},
      {u"a.xlsx", 3, {u"a.xlsx"}},
      {u"a!!b", 0, {u"a", u"", u"b"}},
      {u"", 3, {}},
  };
  for (const Split& s : splits) {
    OvStringArray parts;
    EXPECT_EQ(OvUt::ParseDelimitedString(s.text, u"!", s.maxParts, parts), static_cast<int>(s.parts.size()));
    ASSERT_EQ(parts.length(), static_cast<int>(s.parts.size()));
    for (int i = 0; i < parts.length(); ++i)
      EXPECT_EQ(std::u16string(parts[i].kwszPtr()), s.parts[static_cast<size_t>(i)]);
  }
  OvStringArray unused;
  // An empty delimiter is an error, told apart by -1 from the 0 parts of an empty text.
  EXPECT_EQ(OvUt::ParseDelimitedString(u"a", u"", 3, unused), -1);

  // The base is the folder of the file in from: from C:\a\b\x.dwg one step up reaches C:\a, then
  // c\d.xlsx follows. Shared folders match without regard to case. Another drive or a relative
  // from fails and leaves the result empty.
  struct Relative {
    const char16_t* from;
    const char16_t* to;
    Vorn::ErrorStatus status;
    const char16_t* relative;
  } relatives[] = {
      {u"C:\\a\\b\\x.dwg", u"C:\\a\\c\\d.xlsx", Vorn::eOK, u"..\\c\\d.xlsx"},
      {u"C:\\a\\x.dwg", u"c:\\A\\d.xlsx", Vorn::eOK, u"d.xlsx"},
      {u"C:\\a\\x.dwg", u"C:\\a", Vorn::eOK, u"."},
      {u"\\\\srv\\sh\\a\\x.dwg", u"\\\\SRV\\sh\\b\\d.xlsx", Vorn::eOK, u"..\\b\\d.xlsx"},
      {u"C:\\a\\x.dwg", u"D:\\a\\d.xlsx", Vorn::eInvalidInput, u""},
      {u"x.dwg", u"C:\\a\\d.xlsx", Vorn::eInvalidInput, u""},
  };
  for (const Relative& r : relatives) {
    OvString relative;
    EXPECT_EQ(OvUt::AbsoluteToRelativePath(r.from, r.to, relative), r.status);
    EXPECT_EQ(std::u16string(relative.kwszPtr()), r.relative);
  }
}

TEST_F(FileServices, TheAssetResolverTurnsUrisIntoPathsWhileTheLibraryIsThere) {
  OrvnAssetLibraryManager* manager = orvnAssetLibraryManager();
  ASSERT_NE(manager, nullptr);
  OvString path;
  // The scheme is dropped and the slashes turned round; the relative path below stays relative.
  ASSERT_TRUE(manager->resolver()->resolve(u"file:///C:/maps/wood.png", path));
  EXPECT_EQ(std::u16string(path.kwszPtr()), u"C:\\maps\\wood.png");
  ASSERT_TRUE(manager->resolver()->resolve(u"maps/wood.png", path));
  EXPECT_EQ(std::u16string(path.kwszPtr()), u"maps\\wood.png");
  EXPECT_FALSE(manager->resolver()->resolve(u"", path));
  // Fails one resolution only: the same name that is refused first resolves on the next call.
  test::failNextAssetResolution();
  EXPECT_FALSE(manager->resolver()->resolve(u"a.png", path));
  EXPECT_TRUE(manager->resolver()->resolve(u"a.png", path));
  // Comes last, because the manager fetched above is used until here.
  test::setAssetLibraryAbsent(true);
  EXPECT_EQ(orvnAssetLibraryManager(), nullptr);
}

}  // namespace
