// Resolving referenced names by kind: the host's search, the font rule with
// the font map, the plot-file folders, names accepted as they are, and what
// is reported when nothing resolves.
#include "bundler/depends/resolution.h"

#include "bundler/depends/discoverycontext.h"
#include "bundler/depends/fileimp.h"
#include "bundler/testing/bundler_fixture.h"

using namespace OvDwgDepends;

namespace {

// Every test gets a fresh fixture object, so the error counts checked below cover that test's own
// calls alone.
class Resolution : public BundlerTest {
 protected:
  void SetUp() override {
    BundlerTest::SetUp();
    makeFolder("search");
    // The folder made as "search" is T:\search to the host, so a file put under "search/" resolves
    // to a path with that prefix.
    standin::host::test::addSearchFolder(u"T:\\search");
  }

  // Resolves name; the errors it added are in context.errors.
  bool resolve(const WCHAR* name, FileType type, std::u16string& out) {
    // The null database means these tests resolve names without any drawing open.
    return resolveDependencyPath(name, type, &context, out, nullptr);
  }

  DiscoveryContext context;
};

// One file serves all these kinds, since the host's search goes by name and does not look at
// whether the extension suits the kind.
TEST_F(Resolution, HostSearchKindsGoThroughFindFileWithHintZero) {
  put("search/a.png");
  for (FileType type : {kRootDrawing, kXrefDrawing, kRasterImage, kFileType6, kDgnUnderlay, kDwfUnderlay, kPdfUnderlay,
                        kMaterialTexture, kWebFile, kFileType13, kDataLinkFile}) {
    std::u16string out;
    EXPECT_TRUE(resolve(u"a.png", type, out)) << type;
    EXPECT_EQ(u8(out), "T:\\search\\a.png") << type;
  }
  EXPECT_TRUE(context.errors.empty());
  const auto calls = standin::host::test::findFileCalls();
  // Without this check the loop below would also pass when the host's search was never called.
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls) EXPECT_EQ(call.hint, 0);
}

// For an image the failed name itself comes back in out, which lets a caller that keeps unresolved
// names use it as the record's file name.
TEST_F(Resolution, AnUnresolvedNameIsReportedOnceAndKeptAsTheBestPath) {
  std::u16string out;
  EXPECT_FALSE(resolve(u"gone.png", kRasterImage, out));
  EXPECT_EQ(u8(out), "gone.png");
  ASSERT_EQ(context.errors.size(), 1u);
  EXPECT_EQ(u8(context.errors[0].first), "gone.png");
  EXPECT_EQ(context.errors[0].second, DwgDepends::kFileNotFound);
}

// The marker in out tells "left alone" from "cleared". A URL leaves it as it was, while a local
// copy of a remote file fills in the path and still returns false, so a path in out does not by
// itself mean success.
TEST_F(Resolution, UrlsAndRemoteCopiesAreNeitherResolvedNorReported) {
  std::u16string out = u"untouched";
  EXPECT_FALSE(resolve(u"http://srv/a.png", kRasterImage, out));
  EXPECT_EQ(u8(out), "untouched");
  put("search/cached.png");
  standin::host::test::addRemoteCopy(u"T:\\search\\cached.png", u"http://srv/cached.png");
  EXPECT_FALSE(resolve(u"T:\\search\\cached.png", kRasterImage, out));
  EXPECT_EQ(u8(out), "T:\\search\\cached.png");
  EXPECT_TRUE(context.errors.empty());
}

TEST_F(Resolution, SomeKindsAreAcceptedUnchangedOthersNever) {
  for (FileType type : {kDgnOtherFile, kFileType15, kFileType18}) {
    std::u16string out;
    EXPECT_TRUE(resolve(u"T:\\nowhere\\x.cel", type, out)) << type;  // no existence check
    EXPECT_EQ(u8(out), "T:\\nowhere\\x.cel");
  }
  EXPECT_TRUE(context.errors.empty());
  // The file really exists in the search folder, so the refusals below come from the kind and not
  // from a missing file.
  put("search/x.cel");
  // 19 and 40 have no enumerator, but FileType has a fixed 32-bit base, so the casts are well
  // defined. Each of the four kinds adds one error.
  for (int type : {16, 17, 19, 40}) {
    std::u16string out;
    EXPECT_FALSE(resolve(u"x.cel", static_cast<FileType>(type), out)) << type;
  }
  EXPECT_EQ(context.errors.size(), 4u);
  std::u16string out;
  EXPECT_FALSE(resolveDependencyPath(nullptr, kRasterImage, &context, out, nullptr));
}

TEST_F(Resolution, AFontWithoutExtensionResolvesThroughItsShapeFileFirst) {
  put("search/txt.shx");
  put("windows/FONTS/txt.ttf");
  std::u16string out;
  EXPECT_TRUE(resolve(u"txt", kFont, out));
  EXPECT_EQ(u8(out), "T:\\search\\txt.shx");
}

TEST_F(Resolution, AFontWithoutExtensionFallsBackToTheFontsFolderTrueTypeFile) {
  put("windows/FONTS/arial.ttf");
  std::u16string out;
  EXPECT_TRUE(resolve(u"arial", kFont, out));
  // Only the end of the path is compared, so the test does not depend on where the Windows folder
  // lies.
  EXPECT_NE(out.find(u"FONTS\\arial.ttf"), std::u16string::npos) << u8(out);
  EXPECT_TRUE(context.errors.empty());
}

// The file lies in a folder the host does search, yet a .ttf name outside the fonts folder does
// not count. Failure empties out here, where an image would keep its name, hence the "stale" start
// value.
TEST_F(Resolution, ATrueTypeFileElsewhereIsNotFound) {
  put("search/other.ttf");
  std::u16string out = u"stale";
  EXPECT_FALSE(resolve(u"other.ttf", kFont, out));
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(context.errors.size(), 1u);
  EXPECT_EQ(u8(context.errors[0].first), "other.ttf");
}

// No oldfont.shx exists on disk, so only the substitute can satisfy either call. The map entry is
// in capitals and still matches, and the bare name must get its extension before the lookup for
// the first call to succeed.
TEST_F(Resolution, AMappedFontNameIsSearchedAsItsSubstitute) {
  put("search/romans.shx");
  context.fontMap.push_back(std::make_unique<FontSubstitution>(u"OLDFONT.shx", u"romans.shx"));
  std::u16string out;
  EXPECT_TRUE(resolve(u"oldfont", kFont, out));  // "oldfont.shx" is mapped
  EXPECT_EQ(u8(out), "T:\\search\\romans.shx");
  EXPECT_TRUE(resolve(u"oldfont.shx", kFont, out));
  EXPECT_EQ(u8(out), "T:\\search\\romans.shx");
}

// The style folder exists but is empty, so the hit can only come from the folder part of
// drawingName, T:\dwg.
TEST_F(Resolution, APlotStyleOnlyInTheDrawingsFolderIsFoundThere) {
  makeFolder("styles");
  makeFolder("dwg");
  put("dwg/mono.ctb");
  context.plotStyleFolder = u"T:\\styles";
  context.drawingName = u"T:\\dwg\\a.dwg";
  std::u16string out;
  EXPECT_TRUE(resolve(u"mono.ctb", kPlotStyleTable, out));
  EXPECT_EQ(u8(out), "T:\\dwg\\mono.ctb");
  EXPECT_TRUE(context.errors.empty());
}

// The folder settings are lists cut at ";", and a folder that does not exist, such as T:\nowhere,
// is passed over without an error.
TEST_F(Resolution, PlotFilesAreSearchedByNameInTheirOwnFolderList) {
  makeFolder("styles/sub");
  makeFolder("cfg/one/two");
  put("styles/sub/mono.ctb");
  put("cfg/one/two/plotter.pc3");
  context.plotStyleFolder = u"T:\\nowhere;T:\\styles";
  context.plotterConfigFolder = u"T:\\cfg";
  std::u16string out;
  EXPECT_TRUE(resolve(u"D:\\old\\mono.ctb", kPlotStyleTable, out));  // the folder part is dropped
  EXPECT_EQ(u8(out), "T:\\styles\\sub\\mono.ctb");
  EXPECT_TRUE(resolve(u"plotter.pc3", kPlotterConfiguration, out));  // a sub-folder, depth first
  EXPECT_EQ(u8(out), "T:\\cfg\\one\\two\\plotter.pc3");
  // Each kind looks only in its own list.
  EXPECT_FALSE(resolve(u"plotter.pc3", kPlotStyleTable, out));
  EXPECT_TRUE(out.empty());
  // The one error belongs to the last lookup; the two hits before it added none, not even for the
  // missing folder in the list.
  EXPECT_EQ(context.errors.size(), 1u);
}

}  // namespace

namespace {

// The list only borrows its pointers: the records belong to the context and are valid no longer
// than it is.
class Records : public BundlerTest {
 protected:
  void SetUp() override {
    BundlerTest::SetUp();
    makeFolder("search");
    standin::host::test::addSearchFolder(u"T:\\search");
  }
  DiscoveryContext context;
  std::vector<File*> list;
};

// Adding does not look for duplicates. The id is hashed from the resolved path and not from the
// name passed in, so equal paths give equal ids and an id alone does not identify a record.
TEST_F(Records, OnePathAddedTwiceGivesTwoRecordsWithOneHashedId) {
  put("search/a.png");
  DwgFile* first = nullptr;
  ASSERT_TRUE(addDependencyFile(u"a.png", kRasterImage, &context, nullptr, list, u"1F:a.png", 0, &first));
  ASSERT_TRUE(addDependencyFile(u"a.png", kRasterImage, &context, nullptr, list, nullptr, 0));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], first);
  EXPECT_NE(list[0], list[1]);
  EXPECT_EQ(u8(list[0]->filename()), "T:\\search\\a.png");
  EXPECT_EQ(list[0]->xrefId(), fileNameHash(u"T:\\search\\a.png"));
  EXPECT_EQ(list[1]->xrefId(), list[0]->xrefId());
  EXPECT_EQ(u8(list[0]->customdata()), "1F:a.png");
  // Null custom data reads back as an empty string, not as a null pointer.
  EXPECT_EQ(u8(list[1]->customdata()), "");
  EXPECT_EQ(list[0]->fileType(), kRasterImage);
  EXPECT_FALSE(list[0]->isRoot());
  EXPECT_EQ(context.records.size(), 2u);  // the context owns them
}

// Only the id 0 asks for the hash; any other value, such as 0x2A, goes into the record as given.
TEST_F(Records, AGivenIdIsKept) {
  put("search/a.png");
  ASSERT_TRUE(addDependencyFile(u"a.png", kRasterImage, &context, nullptr, list, nullptr, 0x2A));
  EXPECT_EQ(list[0]->xrefId(), 0x2Au);
}

// Keeping unresolved names changes whether a record is made, not whether the error is reported:
// the second call succeeds and still raises the error count from 1 to 2.
TEST_F(Records, AnUnresolvedNameGivesOneErrorAndARecordOnlyWhenKept) {
  EXPECT_FALSE(addDependencyFile(u"gone.png", kRasterImage, &context, nullptr, list, nullptr, 0));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(context.errors.size(), 1u);
  EXPECT_EQ(context.errors[0], (DwgDepends::ErrorInfo{u"gone.png", DwgDepends::kFileNotFound}));
  context.keepUnresolved = true;
  EXPECT_TRUE(addDependencyFile(u"gone.png", kRasterImage, &context, nullptr, list, nullptr, 0));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(u8(list[0]->filename()), "gone.png");
  EXPECT_EQ(list[0]->xrefId(), fileNameHash(u"gone.png"));
  EXPECT_EQ(context.errors.size(), 2u);
}

// A kept URL becomes a record with no error, unlike a missing file, because resolving never
// reports URLs.
TEST_F(Records, UrlsGiveNoRecordUnlessUnresolvedNamesAreKept) {
  EXPECT_FALSE(addDependencyFile(u"http://srv/a.png", kRasterImage, &context, nullptr, list, nullptr, 0));
  context.keepUnresolved = true;
  EXPECT_TRUE(addDependencyFile(u"http://srv/a.png", kRasterImage, &context, nullptr, list, nullptr, 0));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(u8(list[0]->filename()), "http://srv/a.png");
  EXPECT_TRUE(context.errors.empty());
}

TEST_F(Records, AnOtherFileOfADgnFileIsAcceptedWithoutLookingForIt) {
  EXPECT_TRUE(addDependencyFile(u"T:\\nowhere\\cells.cel", kDgnOtherFile, &context, nullptr, list, nullptr, 0));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(u8(list[0]->filename()), "T:\\nowhere\\cells.cel");
  EXPECT_TRUE(context.errors.empty());
  // Even a kind that is accepted without a search needs a name and a context; a null for either
  // gives false.
  EXPECT_FALSE(addDependencyFile(nullptr, kDgnOtherFile, &context, nullptr, list, nullptr, 0));
  EXPECT_FALSE(addDependencyFile(u"x", kDgnOtherFile, nullptr, nullptr, list, nullptr, 0));
}

}  // namespace
