// The drawing search: which loaded sheet set holds a drawing or a layout, its
// statuses, the opening of a named data file, and the exports over it.
#include "sheetkit/server/drawingsearch.h"

#include <gtest/gtest.h>

#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/server/manager_testkit.h"

namespace {

using testkit::ManagerFixture;

// Runs the search against data files on disk, some opened through the manager beforehand and some
// left for the search to open. The helpers write a data file with chosen sheets and shorten the
// call to the search, while the base fixture empties the manager around each test so that loaded
// sets do not carry over.
class DrawingSearch : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // References find their drawings on disk.
    for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) putHostFile(SheetMachine::driveD() + "/Dwg/" + name);
  }
  void TearDown() override {
    // The drawings go before the base fixture takes down what it set up itself.
    std::filesystem::remove_all(SheetMachine::driveD() + "/Dwg");
    ManagerFixture::TearDown();
  }
  // A data file whose sheet set holds one sheet per (drawing, layout, handle).
  struct SheetSpec {
    const char16_t* drawing;
    const char16_t* layout;
    // Hexadecimal text as the layout reference stores it, so "1A" is matched by OvDbHandle(0x1A);
    // null leaves the reference without a handle.
    const char16_t* handle;
  };
  // Writes the file and leaves it unloaded, so a test decides whether it or the search opens it.
  // The sheets can be added only between Lock and Unlock, and each sheet takes its layout's name
  // as its title.
  void dataFileWith(const std::u16string& name, std::initializer_list<SheetSpec> sheets) {
    CComPtr<IOvSmDatabase> made = dataFile(name);
    ASSERT_EQ(made->Lock(me), S_OK);
    CComPtr<IOvSmSheetSet> set = sheetSet(made);
    for (const SheetSpec& s : sheets) {
      // The sheet's drawing exists, so that its layout reference resolves.
      std::filesystem::create_directories(testkit::drawingFolder());
      ASSERT_EQ(standin::host::test::writeDrawing(s.drawing, {s.layout}), Vorn::eOK);
      sheetOf(set, s.layout, s.drawing, s.layout, s.handle);
    }
    // VARIANT_TRUE keeps the changes; with VARIANT_FALSE the database goes back to what its file
    // holds.
    ASSERT_EQ(made->Unlock(me, VARIANT_TRUE), S_OK);
  }
  // Passes no sheet pointer, which the search must accept; the database pointer is null too unless
  // a test wants the holder.
  static int search(const char16_t* drawing, const char16_t* file, const char16_t* layout = nullptr,
                    const OvDbHandle* handle = nullptr, IOvSmDatabase** found = nullptr) {
    return ovsm::findDrawingInLoadedSheetSets(drawing, layout, handle, file, nullptr, found);
  }
};

TEST_F(DrawingSearch, StatusesOverLoadedAndNamedFiles) {
  dataFileWith(u"Held.dst", {{u"D:\\Dwg\\a.dwg", u"Sheet 1", u"1A"}});
  dataFileWith(u"Other.dst", {{u"D:\\Dwg\\b.dwg", u"Sheet 2", nullptr}});
  dataFileWith(u"Empty.dst", {});
  // Only Held.dst is loaded at the start, and the pointer is kept to check later that the search
  // hands out this very database.
  CComPtr<IOvSmDatabase> held = open(path(u"Held.dst"));
  // In this order: the files the search opens stay loaded.
  struct Case {
    // The rows depend on each other. Other.dst is first opened by the row expecting kOpenedHeld,
    // so the next row finds b.dwg with no file named. Empty.dst gives kOpenedNotHeld the first
    // time and kNamedLoadedNotHeld the second.
    const char16_t* drawing;
    const char16_t* file;
    int status;
  } cases[] = {
      {u"D:\\Dwg\\a.dwg", nullptr, ovsm::kHeld},
      {u"d:/dwg/A.DWG", u"", ovsm::kHeld},
      {u"D:\\Dwg\\a.dwg", u"D:\\Sets\\Other.dst", ovsm::kHeldFileNamed},  // not opened: something holds it
      {u"D:\\Dwg\\c.dwg", nullptr, ovsm::kNotHeld},
      {u"D:\\Dwg\\c.dwg", u"D:\\Sets\\held.dst", ovsm::kNamedLoadedNotHeld},
      {u"D:\\Dwg\\b.dwg", u"D:\\Sets\\Other.dst", ovsm::kOpenedHeld},
      {u"D:\\Dwg\\b.dwg", nullptr, ovsm::kHeld},
      {u"D:\\Dwg\\c.dwg", u"D:\\Sets\\Empty.dst", ovsm::kOpenedNotHeld},
      {u"D:\\Dwg\\c.dwg", u"D:\\Sets\\Empty.dst", ovsm::kNamedLoadedNotHeld},
      {u"D:\\Dwg\\c.dwg", u"D:\\Sets\\Missing.dst", ovsm::kCannotOpenInFolder},
      {u"D:\\Dwg\\c.dwg", u"D:\\Missing.dst", ovsm::kCannotOpenInFolder},  // the drive's folder "D:"
      {u"D:\\Dwg\\c.dwg", u"D:\\NoFolder\\x.dst", ovsm::kCannotOpenNoFolder},
      {u"D:\\Dwg\\c.dwg", u"x.dst", ovsm::kCannotOpenNoFolder},
  };
  for (const Case& c : cases)
    EXPECT_EQ(search(c.drawing, c.file), c.status) << u8(c.drawing) << " " << (c.file ? u8(c.file) : "null");
  // Held.dst from the test plus Other.dst and Empty.dst from the search make three; the files that
  // could not be opened leave nothing behind.
  EXPECT_EQ(loaded().size(), 3u);

  // The layout narrows the search by name (any case) or by handle.
  const OvDbHandle handle(0x1A), other(0x2B), none;
  // Name and handle are alternatives: "Sheet 9" names no layout here, yet it is found when the
  // handle 0x1A comes with it. A null handle must not match by itself.
  struct LayoutCase {
    const char16_t* name;
    const OvDbHandle* handle;
    int status;
  } layouts[] = {
      {u"sheet 1", nullptr, ovsm::kHeld}, {u"Sheet 9", nullptr, ovsm::kNotHeld},
      {u"Sheet 9", &handle, ovsm::kHeld}, {u"Sheet 9", &other, ovsm::kNotHeld},
      {u"Sheet 9", &none, ovsm::kNotHeld},
  };
  for (const LayoutCase& c : layouts) {
    CComPtr<IOvSmDatabase> found;
    EXPECT_EQ(search(u"D:\\Dwg\\a.dwg", nullptr, c.name, c.handle, &found), c.status) << u8(c.name);
    // Compares pointers, so a second database object over the same file would fail here; a miss
    // must leave the pointer null.
    EXPECT_EQ(found.p, c.status == ovsm::kHeld ? held.p : nullptr);
  }

  // Without a registered manager nothing can be searched.
  standin::com::test::unregisterClass(CLSID_OvSmSheetSetMgr);
  // Kept to the end because no search in this test could work once the class is unregistered. The
  // fixture already holds its own manager pointer and can still clean up.
  EXPECT_EQ(search(u"D:\\Dwg\\a.dwg", nullptr), ovsm::kNoManager);
}

// Covers the calls built on the search: the yes-or-no answer, the match against a single subset,
// and the details of the holder.
TEST_F(DrawingSearch, ExportsAnswerOverTheLoadedSets) {
  dataFileWith(u"Held.dst", {{u"D:\\Dwg\\a.dwg", u"Sheet 1", u"1A"}});
  dataFileWith(u"Linked.dst", {{u"D:\\Dwg\\b.dwg", u"Sheet 2", nullptr}});
  CComPtr<IOvSmDatabase> held = open(path(u"Held.dst"));
  EXPECT_TRUE(dwgIsUsedByALoadedSheetSet(u"D:\\Dwg\\a.dwg"));
  // Not loaded: nothing is opened to find out.
  EXPECT_FALSE(dwgIsUsedByALoadedSheetSet(u"D:\\Dwg\\b.dwg"));
  // Still one after asking about b.dwg, which shows that Linked.dst was not opened to answer the
  // question.
  EXPECT_EQ(loaded().size(), 1u);

  CComPtr<IOvSmSheet> sheet;
  // The layout is given in capitals while the sheet stores "Sheet 1", so this also checks that
  // names match in any case.
  EXPECT_TRUE(ovsmSubsetContainsLayoutOrDwg(u"D:\\Dwg\\a.dwg", u"SHEET 1", nullptr, sheetSet(held), &sheet));
  ASSERT_TRUE(sheet);
  CComBSTR title;
  sheet->GetTitle(&title);
  EXPECT_EQ(testkit::text(title), u"Sheet 1");
  // A null subset holds nothing, and the out pointer is cleared even so.
  EXPECT_FALSE(ovsmSubsetContainsLayoutOrDwg(u"D:\\Dwg\\a.dwg", nullptr, nullptr, nullptr, &sheet));
  EXPECT_EQ(sheet, nullptr);

  // The holder's data file, layout name and handle.
  OvString file(u"old"), layout(u"old");
  OvDbHandle handle(7);
  EXPECT_EQ(ovsm::sheetSetInfoForDrawing(u"D:\\Dwg\\a.dwg", nullptr, file, &layout, &handle, false), ovsm::kHeld);
  EXPECT_EQ(std::u16string(file.kwszPtr()), path(u"Held.dst"));
  EXPECT_EQ(std::u16string(layout.kwszPtr()), u"Sheet 1");
  EXPECT_EQ(handle, OvDbHandle(0x1A));
  // Linked.dst was not loaded until now; naming it makes the call open it, hence kOpenedHeld and
  // not kHeld.
  EXPECT_EQ(ovsm::sheetSetInfoForDrawing(u"D:\\Dwg\\b.dwg", path(u"Linked.dst").c_str(), file, &layout, &handle, false),
            ovsm::kOpenedHeld);
  EXPECT_EQ(std::u16string(layout.kwszPtr()), u"Sheet 2");
  // The second sheet was written without a handle, so the 0x1A from the previous call must be
  // gone.
  EXPECT_TRUE(handle.isNull());
  // A miss empties the strings, so the values of the previous holder cannot be taken for an
  // answer.
  EXPECT_EQ(ovsm::sheetSetInfoForDrawing(u"D:\\Dwg\\c.dwg", nullptr, file, &layout, &handle, false), ovsm::kNotHeld);
  EXPECT_TRUE(file.isEmpty());
  EXPECT_TRUE(layout.isEmpty());
}

// Searches the fixture's own root, which the manager has not loaded, so the match works on a
// subset alone. The wanted sheet lies in the second subset, and a search that gave up after the
// first one would miss it.
TEST_F(DrawingSearch, SheetsOfOtherDrawingsArePassedOverAndNestedSubsetsSearched) {
  CComPtr<IOvSmSubset> first = addSubset(root, u"First");
  sheetOf(first, u"Sheet A", u"D:\\Dwg\\x.dwg", u"A");
  CComPtr<IOvSmSubset> second = addSubset(root, u"Second");
  // The drawing must really contain layout B for the sheet's layout reference to resolve.
  testkit::writeDrawing(u"b.dwg", {u"B"});
  sheetOf(second, u"Sheet B", u"D:\\Dwg\\b.dwg", u"B");
  CComPtr<IOvSmSheet> found;
  EXPECT_TRUE(ovsmSubsetContainsLayoutOrDwg(u"D:\\Dwg\\b.dwg", nullptr, nullptr, root, &found));
  CComBSTR title;
  ASSERT_TRUE(found);
  found->GetTitle(&title);
  EXPECT_EQ(testkit::text(title), u"Sheet B");
  // A sheet whose drawing cannot be found is passed over.
  EXPECT_FALSE(ovsmSubsetContainsLayoutOrDwg(u"D:\\Other\\x.dwg", nullptr, nullptr, root, nullptr));
}

}  // namespace

namespace {

using testkit::ManagerFixture;

// Compares the indexed search with the plain walk over the same tree.
class DrawingSearchIndex : public ManagerFixture {
 protected:
  void TearDown() override {
    // The switch is one static for the whole process, so a test that stops halfway through a
    // comparison must not leave it on for the tests after it.
    ovsm::test::literalSearch() = false;
    std::filesystem::remove_all(testkit::drawingFolder());
    ManagerFixture::TearDown();
  }
  static std::u16string drawing(const char16_t* folder, const char16_t* name) {
    return u"D:\\Dwg\\" + std::u16string(folder) + u"\\" + name + u".dwg";
  }
  // The status and the found sheet's title.
  static std::pair<int, std::u16string> search(const std::u16string& file, const char16_t* layout,
                                               const OvDbHandle* handle) {
    CComPtr<IOvSmSheet> sheet;
    // Names no file, so nothing is opened and the status is kHeld, kNotHeld or kNoManager.
    int status = ovsm::findDrawingInLoadedSheetSets(file.c_str(), layout, handle, nullptr, &sheet, nullptr);
    CComBSTR title;
    if (sheet) sheet->GetTitle(&title);
    return {status, testkit::text(title)};
  }
};

TEST_F(DrawingSearchIndex, TheIndexedSearchFindsWhatTheWalkFinds) {
  // Drawings of one base name in two folders, nested subsets, a sheet with
  // no drawing named, layouts by name and by handle; names with Latin-1
  // letters in either case, and a letter beyond Latin-1 that no case fold
  // of the system changes.
  const char16_t* folders[] = {u"F1", u"F2"};
  // Six spellings but five drawings per folder: "plan" and "Plan" name the same file, so only one
  // of them is written to disk.
  const char16_t* bases[] = {u"plan", u"Plan", u"cut", u"elev", u"\u00C9tage", u"\u03A9mega"};
  std::vector<std::u16string> files;
  for (const char16_t* folder : folders)
    for (const char16_t* base : {u"plan", u"cut", u"elev", u"\u00C9tage", u"\u03A9mega"}) {
      std::filesystem::create_directories(testkit::drawingFolder() + "/" + u8(folder));
      files.push_back(drawing(folder, base));
      ASSERT_EQ(standin::host::test::writeDrawing(files.back().c_str(), {u"L1", u"L2"}), Vorn::eOK);
    }
  CComPtr<IOvSmDatabase> made = dataFile(u"Index.dst");
  ASSERT_EQ(made->Lock(me), S_OK);
  CComPtr<IOvSmSheetSet> set = sheetSet(made);
  int n = 0;
  // Numbers the sheets S1, S2 and so on. No title repeats, so equal titles from both searches mean
  // the same sheet. It also advances n, which the loops below use to vary the sheets.
  auto title = [&] {
    std::u16string text = u"S";
    for (char digit : std::to_string(++n)) text += static_cast<char16_t>(digit);
    return text;
  };
  CComPtr<IOvSmSubset> a = addSubset(set, u"A");
  CComPtr<IOvSmSubset> b = addSubset(a, u"B");
  CComPtr<IOvSmSubset> c = addSubset(set, u"C");
  IOvSmSubset* nodes[] = {set, a, b, c};
  for (int round = 0; round < 2; ++round)
    for (IOvSmSubset* node : nodes)
      for (const char16_t* base : bases) {
        // Since n advances once per base, the first three bases fall in F1 and the last three in
        // F2: n = 2 gives 2 / 3 = 0, n = 3 gives 1, and n = 6 gives 2 % 2 = 0 again.
        const char16_t* folder = folders[(n / 3) % 2];
        const std::u16string file = drawing(folder, base);
        // Taken before title() advances n, so the sheets made at n = 0, 4, 8 and so on carry the
        // handle.
        const bool byHandle = n % 4 == 0;
        sheetOf(node, title().c_str(), file.c_str(), n % 2 ? u"L1" : u"L2", byHandle ? u"2A" : nullptr);
      }
  // Neither search may trip over a sheet without a drawing.
  addSheet(c, nullptr, u"No drawing");
  ASSERT_EQ(made->Unlock(me, VARIANT_TRUE), S_OK);
  CComPtr<IOvSmDatabase> held = open(path(u"Index.dst"));

  const OvDbHandle handle(0x2A), other(0x3B);
  // The added names are a drawing that does not exist and spellings in another case; whatever the
  // walk answers for them, the index must answer too.
  files.push_back(u"D:\\Dwg\\F1\\none.dwg");
  files.push_back(u"d:\\dwg\\f2\\PLAN.DWG");
  files.push_back(u"d:\\dwg\\f2\\\u00E9TAGE.dwg");
  files.push_back(u"D:\\Dwg\\F2\\\u03C9mega.dwg");
  int compared = 0;
  for (const std::u16string& file : files)
    for (const char16_t* layout : {static_cast<const char16_t*>(nullptr), u"L1", u"l2", u"L3"})
      for (const OvDbHandle* h : {static_cast<const OvDbHandle*>(nullptr), &handle, &other}) {
        // Ten written drawings and four added names, with four layouts and three handles, make 168
        // comparisons.
        ovsm::test::literalSearch() = true;
        auto literal = search(file, layout, h);
        ovsm::test::literalSearch() = false;
        auto indexed = search(file, layout, h);
        // The title counts as much as the status: several sheets share a drawing, so the index
        // must pick the same one as the walk.
        EXPECT_EQ(indexed, literal) << u8(file) << " " << (layout ? u8(layout) : "null");
        compared += literal.first == ovsm::kHeld;
      }
  // Two searches that both found nothing would agree as well, so enough of the comparisons must be
  // real matches.
  EXPECT_GT(compared, 40);
  // An accented name in the other case is the same drawing.
  EXPECT_EQ(search(u"d:\\dwg\\f2\\\u00E9tage.dwg", u"l2", nullptr).first, ovsm::kHeld);

  // A change of the tree is seen at once.
  EXPECT_EQ(search(drawing(u"F1", u"elev"), u"L9", nullptr).first, ovsm::kNotHeld);
  ASSERT_EQ(held->Lock(me), S_OK);
  sheetOf(sheetSet(held), u"Late", drawing(u"F1", u"elev").c_str(), u"L9");
  // Found while the database is still locked, so an index built earlier must not answer from the
  // old tree.
  EXPECT_EQ(search(drawing(u"F1", u"elev"), u"L9", nullptr), std::make_pair(static_cast<int>(ovsm::kHeld), std::u16string(u"Late")));
  // Unlocking without saving reloads the file and drops the new sheet, and the last search checks
  // that the index forgets it too.
  ASSERT_EQ(held->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
  EXPECT_EQ(search(drawing(u"F1", u"elev"), u"L9", nullptr).first, ovsm::kNotHeld);
}

}  // namespace

