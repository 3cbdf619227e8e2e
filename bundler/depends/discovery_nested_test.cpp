// Walking the drawings below the root: the order of the whole set with and
// without the walk-nested flag, the distinct view over it, overlays nested
// in an xref, and xref cycles that end.
#include <gtest/gtest.h>

#include "bundler/depends/discovery_fixture.h"
#include "host/appservices.h"
#include "standin/host/db/files/testing_drawing.h"

using namespace OvDwgDepends;
using namespace discovery_test;
namespace test = standin::host::test;

namespace {

// Checks the order and grouping of records when drawings refer to further drawings. SetUp saves a
// chain, root to x1 to x2, with images at each level; the tests walk it flat and nested, compare
// the full list with the distinct one, and watch it through a reactor. Others save drawings of
// their own for text styles, cycles and unresolved xrefs, or start from a copy or an open
// database.
class Nested : public DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    for (const char* file : {"i1.png", "i2.png", "i3.png"}) put(file);
    saveDrawing(u"T:\\x2.dwg", [](OvDbDatabase& db) { test::addImage(&db, u"i", u"T:\\i3.png"); });
    saveDrawing(u"T:\\x1.dwg", [](OvDbDatabase& db) {
      test::addXref(&db, u"X2", u"T:\\x2.dwg");
      test::addImage(&db, u"i", u"T:\\i2.png");
      // Names the same file as root's i1.png in another case, which gives the distinct view a
      // duplicate to merge.
      test::addImage(&db, u"again", u"T:\\I1.PNG");
    });
    saveDrawing(u"T:\\root.dwg", [](OvDbDatabase& db) {
      test::addXref(&db, u"X1", u"T:\\x1.dwg");
      test::addImage(&db, u"i", u"T:\\i1.png");
    });
  }
};

TEST_F(Nested, EachDrawingIsFollowedByItsOwnRecordsOnlyWhenWalkingNested) {
  const DwgDependsSettings settings = kWalkXrefs | kWalkRasterImages;
  DwgDepends flat(u"T:\\root.dwg", settings, u"", u"", false, false);
  std::vector<File*> all;
  flat.getDependencies(all, false);
  EXPECT_EQ(fileNames(all), (std::vector<std::string>{"T:\\root.dwg", "T:\\x1.dwg", "T:\\i1.png"}));

  DwgDepends nested(u"T:\\root.dwg", settings, u"", u"", true, false);
  all.clear();
  nested.getDependencies(all, false);
  // The walk goes depth first: after x1 come its xref x2 with x2's image i3, then x1's own images,
  // and root's i1.png last. Both spellings of i1 stay, as this view does not merge.
  EXPECT_EQ(fileNames(all), (std::vector<std::string>{"T:\\root.dwg", "T:\\x1.dwg", "T:\\x2.dwg", "T:\\i3.png",
                                                      "T:\\I1.PNG", "T:\\i2.png", "T:\\i1.png"}));
  EXPECT_TRUE(nested.isOk());

  // Distinct: the root, then every path once in lower-case order.
  std::vector<File*> distinct;
  nested.getDependencies(distinct, true);
  // Seven records become six. I1.PNG and i1.png are one path without case, and the spelling found
  // first, the one in x1, is kept.
  EXPECT_EQ(fileNames(distinct), (std::vector<std::string>{"T:\\root.dwg", "T:\\I1.PNG", "T:\\i2.png", "T:\\i3.png",
                                                           "T:\\x1.dwg", "T:\\x2.dwg"}));
  // Only the records found in x1 are x1's (images in key order: "again", "i").
  DwgFile* x1 = dynamic_cast<DwgFile*>(all[1]);
  std::vector<File*> below;
  x1->getDependents(below, false);
  // i3.png is absent because it belongs to x2, although the nested walk put it between x2 and x1's
  // images.
  EXPECT_EQ(fileNames(below), (std::vector<std::string>{"T:\\x2.dwg", "T:\\I1.PNG", "T:\\i2.png"}));
}

TEST_F(Nested, AReactorSeesEachDistinctRecordOnce) {
  struct Counting : DwgDependsReactor {
    void dwgFileFound(DwgFile* file, DwgDepends*) override { seen.push_back(u8(file->filename())); }
    std::vector<std::string> seen;
  } reactor;
  // Added before the set is constructed, because the walk and its notifications happen in the
  // constructor. It is removed right after, before the local reactor goes out of scope.
  DwgDepends::addReactor(&reactor);
  DwgDepends nested(u"T:\\root.dwg", kWalkXrefs | kWalkRasterImages, u"", u"", true, false);
  DwgDepends::removeReactor(&reactor);
  EXPECT_EQ(reactor.seen, (std::vector<std::string>{"T:\\root.dwg", "T:\\I1.PNG", "T:\\i2.png", "T:\\i3.png",
                                                    "T:\\x1.dwg", "T:\\x2.dwg"}));
}

TEST_F(Nested, DependentTextStylesCountOnlyBelowTheRoot) {
  makeFolder("fonts");
  for (const char* file : {"fonts/txt.shx", "fonts/own.shx", "fonts/dep.shx", "fonts/below.shx"}) put(file);
  test::addSearchFolder(u"T:\\fonts");
  saveDrawing(u"T:\\s1.dwg", [](OvDbDatabase& db) { test::addTextStyle(&db, u"Y|T", u"below.shx"); });
  saveDrawing(u"T:\\s0.dwg", [](OvDbDatabase& db) {
    test::addXref(&db, u"S1", u"T:\\s1.dwg");
    test::addTextStyle(&db, u"Own", u"own.shx");
    test::addTextStyle(&db, u"S1|Taken", u"dep.shx");
  });
  DwgDepends set(u"T:\\s0.dwg", kWalkXrefs | kWalkFonts, u"", u"", true, false);
  std::vector<File*> all;
  set.getDependencies(all, false);
  // A style with a bar in its name is skipped in the root, so dep.shx is absent although the file
  // exists; below the root "Y|T" does count and gives below.shx. txt.shx appears twice because
  // each drawing's font walk reports it.
  EXPECT_EQ(fileNames(all),
            (std::vector<std::string>{"T:\\s0.dwg", "T:\\s1.dwg", "T:\\fonts\\txt.shx", "T:\\fonts\\below.shx",
                                      "T:\\fonts\\txt.shx", "T:\\fonts\\own.shx"}));
}

TEST_F(Nested, XrefCyclesEnd) {
  saveDrawing(u"T:\\a.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"B", u"T:\\b.dwg"); });
  saveDrawing(u"T:\\b.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"A", u"T:\\a.dwg"); });
  DwgDepends set(u"T:\\a.dwg", kWalkXrefs, u"", u"", true, false);
  std::vector<File*> all;
  set.getDependencies(all, false);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(fileNames(all).front(), "T:\\a.dwg");
  EXPECT_EQ(fileNames(all)[1], "T:\\b.dwg");
  // Just the first two entries and an upper bound are fixed: what matters is that a and b, each
  // the other's xref, do not keep the walk going.
  EXPECT_LE(all.size(), 4u);
  EXPECT_TRUE(set.isOk());
}

TEST_F(Nested, TheRootIsCurrentOnlyWhileWalkedAndItsXrefsResolveQuietly) {
  saveDrawing(u"T:\\lost.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"L", u"T:\\nowhere.dwg"); });
  OvDbDatabase working;
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  ASSERT_NE(services, nullptr);
  // A known working database makes it visible that the set puts the former one back after using
  // its own root as current.
  services->setWorkingDatabase(&working);
  DwgDepends set(u"T:\\lost.dwg", kWalkXrefs, u"", u"", false, false);
  EXPECT_EQ(services->workingDatabase(), &working);
  EXPECT_EQ(services->xrefNotification(), 1);
  EXPECT_TRUE(test::xrefNotices().empty());
  // The xref that was not found is reported once, by discovery.
  EXPECT_EQ(errors(set), (std::vector<DwgDepends::ErrorInfo>{{u"T:\\nowhere.dwg", DwgDepends::kFileNotFound}}));
  // Cleared before `working` is destroyed at the end of the test, so the services keep no pointer
  // to a dead local.
  services->setWorkingDatabase(nullptr);
}

TEST_F(Nested, TheRootCanBeAnOpenDatabaseOrReadFromAnotherFile) {
  // Read from a copy while reported under the drawing's own name.
  ASSERT_TRUE(CopyFileW(u"T:\\root.dwg", u"T:\\copy.dwg", FALSE));
  // The first path is the name to report and to resolve records under, the second the file that is
  // actually read.
  DwgDepends fromCopy(u"T:\\root.dwg", u"T:\\copy.dwg", kWalkRasterImages, u"", u"", false, false);
  std::vector<File*> all;
  fromCopy.getDependencies(all, false);
  EXPECT_EQ(fileNames(all), (std::vector<std::string>{"T:\\root.dwg", "T:\\i1.png"}));
  const WCHAR* reported = nullptr;
  all[0]->database()->getFilename(reported);
  EXPECT_EQ(u8(reported), "T:\\root.dwg");

  OvDbDatabase open(false, true);
  ASSERT_EQ(open.readDwgFile(u"T:\\x1.dwg"), Vorn::eOK);
  // `open` is declared before this set, so it outlives it, and being a local object it must not be
  // deleted by the set.
  DwgDepends given(u"T:\\x1.dwg", &open, kWalkRasterImages, u"", u"", false, false);
  all.clear();
  given.getDependencies(all, false);
  EXPECT_EQ(fileNames(all), (std::vector<std::string>{"T:\\x1.dwg", "T:\\I1.PNG", "T:\\i2.png"}));
  // The root record carries the caller's own pointer, which shows that the drawing was not read a
  // second time.
  EXPECT_EQ(all[0]->database(), &open);
}

}  // namespace
