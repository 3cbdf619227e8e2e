// Discovery's edge cases, kind by kind: what gives no record, what still
// gives one, the web-file insertion rule, DGN reference chains, and drawing
// files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "bundler/depends/discovery.h"
#include "bundler/depends/discovery_fixture.h"
#include "host/dbimage.h"
#include "host/dbunderlay.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"

using namespace OvDwgDepends;
using namespace discovery_test;
namespace test = standin::host::test;

namespace {

// Runs discovery over small drawings built in memory and compares the records and error conditions
// that come back. Most tests go through walk(), which saves the built drawing as T:\d.dwg, runs a
// set over it and returns the root's direct records; kinds() and names() then cut these down to
// the field under test. Tests that need the set itself, for its errors, its files' databases or
// its temporary copy, construct one directly. Files that a reference should resolve to are put on
// the T: drive first, because the set does its walk while it is constructed.
class Edges : public DiscoveryTest {
 protected:
  // The two folders given are where plot styles and plotter configurations are looked up, so a
  // bare name such as a.pc3 is found at T:\a.pc3. Both flags are off: drawings below the root are
  // not walked, and unresolved names give no record. The set dies on return, so the result is
  // copied records, not File pointers.
  std::vector<Record> walk(DwgDependsSettings settings, const std::function<void(OvDbDatabase&)>& build) {
    saveDrawing(u"T:\\d.dwg", build);
    DwgDepends set(u"T:\\d.dwg", settings, u"T:\\", u"T:\\", false, false);
    return rootRecords(set);
  }
  static std::vector<int> kinds(const std::vector<Record>& found) {
    std::vector<int> out;
    for (const Record& r : found) out.push_back(r.type);
    return out;
  }
  static std::vector<std::string> names(const std::vector<Record>& found) {
    std::vector<std::string> out;
    for (const Record& r : found) out.push_back(r.name);
    return out;
  }
};

// The empty braces become an empty std::function, which saveDrawing does not call, so the drawing
// holds just what a new database has.
TEST_F(Edges, ADrawingWithoutXrefsGivesNoXrefRecord) { EXPECT_TRUE(walk(kWalkXrefs, {}).empty()); }

TEST_F(Edges, AnUnloadedXrefIsReportedByItsStoredPathWithoutDatabase) {
  // The target does exist on disk, so the expected record comes from the xref being unloaded and
  // not from a file that cannot be found. Its custom data is the bare handle, without the ":file
  // part" that byObject would add.
  saveDrawing(u"T:\\gone.dwg");
  OvDbHandle xref;
  const auto found = walk(
      kWalkXrefs, [&](OvDbDatabase& db) { xref = test::addXref(&db, u"G", u"T:\\gone.dwg", false, true).handle(); });
  EXPECT_EQ(found, (std::vector<Record>{{1, "T:\\gone.dwg", hex(xref), xref.value()}}));
}

TEST_F(Edges, AnUnresolvedNameIsReportedAndKeptOnlyWhenAsked) {
  OvDbHandle missing, web;
  saveDrawing(u"T:\\d.dwg", [&](OvDbDatabase& db) {
    missing = test::addImage(&db, u"a", u"T:\\nope.png").handle();
    web = test::addImage(&db, u"b", u"http://example.org/web.png").handle();
  });
  // The same saved drawing is read twice. The expected error list is identical in both rounds; the
  // flag decides just whether the unresolved names also become records.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    DwgDepends set(u"T:\\d.dwg", kWalkRasterImages, u"", u"", false, keep);
    EXPECT_EQ(errors(set), (std::vector<DwgDepends::ErrorInfo>{{u"T:\\nope.png", DwgDepends::kFileNotFound}}));
    if (keep) {
      // A URL is never reported, and kept as it is like every unresolved name.
      EXPECT_EQ(rootRecords(set), (std::vector<Record>{byObject(2, "T:\\nope.png", missing, "nope.png"),
                                                       byObject(2, "http://example.org/web.png", web, "web.png")}));
    } else {
      EXPECT_TRUE(rootRecords(set).empty());
    }
  }
}

TEST_F(Edges, ZombiesAmongImagesAndMaterialsAreSkipped) {
  put("a.png");
  put("wood.jpg");
  const auto found = walk(kWalkRasterImages | kWalkMaterialTextures, [](OvDbDatabase& db) {
    test::addImage(&db, u"b", u"T:\\a.png");
    // The key "a" sorts before "b", so the foreign object comes ahead of the real image and a walk
    // that stopped at it would lose a.png. The material "A" before "M" does the same. A failing
    // ASSERT here leaves just the lambda; the drawing is still saved and walked.
    ASSERT_FALSE(test::addZombie(OvDbRasterImageDef::imageDictionary(&db), u"a", u"IMAGEDEF_ALIEN").isNull());
    test::addMaterial(&db, u"M", {u"T:\\wood.jpg"});
    ASSERT_FALSE(test::addZombie(db.materialDictionaryId(), u"A", u"MATERIAL_ALIEN").isNull());
  });
  EXPECT_EQ(names(found), (std::vector<std::string>{"T:\\a.png", "T:\\wood.jpg"}));
}

TEST_F(Edges, TexturesAndWebFilesNotFoundAtTheirNamesAreLookedUpInTheProfileFolders) {
  makeFolder("texlib");
  makeFolder("ies");
  put("texlib/wood.jpg");
  put("ies/lamp.ies");
  put("here.jpg");
  // The first texture folder does not exist, so wood.jpg is found only if the lookup goes on to
  // the second entry of the list. The other argument is the folder for web files.
  useProfileFolders(u"T:\\nowhere;T:\\texlib", u"T:\\ies");
  const auto found = walk(kWalkMaterialTextures | kWalkWebFiles, [](OvDbDatabase& db) {
    test::addMaterial(&db, u"M", {u"wood.jpg", u"here.jpg"});
    // Without lighting units set, the light would give no record, as
    // GenericLightingReportsNoWebFile shows.
    db.setLightingUnits(1);
    test::addLight(&db, u"lamp.ies");
  });
  EXPECT_EQ(names(found), (std::vector<std::string>{"T:\\texlib\\wood.jpg", "T:\\here.jpg", "T:\\ies\\lamp.ies"}));
}

TEST_F(Edges, TextStylesWithoutFontsGiveNothingButTheHostFontsAreAlwaysThere) {
  makeFolder("fonts");
  // Written with no content, the font map replaces no font name, yet the map file itself is still
  // expected as a record.
  put("fonts/ovd.fmp", "");
  put("fonts/alt.shx");
  put("fonts/txt.shx");
  test::addSearchFolder(u"T:\\fonts");
  test::setFontMapFile(u"T:\\fonts\\ovd.fmp");
  test::setAlternateFont(u"alt.shx");
  const auto found = walk(kWalkFonts, [](OvDbDatabase& db) { test::addTextStyle(&db, u"Empty", u"", u""); });
  // The order is fixed: font map, alternate font, then txt.shx. The style with two empty font
  // names adds nothing after them.
  EXPECT_EQ(names(found), (std::vector<std::string>{"T:\\fonts\\ovd.fmp", "T:\\fonts\\alt.shx", "T:\\fonts\\txt.shx"}));
}

TEST_F(Edges, OnlyPc3PlotterConfigurationsCountInAnyCase) {
  put("a.pc3");
  put("B.PC3");
  const auto found = walk(kWalkPlotFiles, [](OvDbDatabase& db) {
    // A printer name without the pc3 extension gives no record; the other two layouts do, and
    // their names keep the case in which the drawing stores them.
    test::setPlotFiles(test::addLayout(&db, u"P1"), u"", u"System Printer");
    test::setPlotFiles(test::addLayout(&db, u"P2"), u"", u"a.pc3");
    test::setPlotFiles(test::addLayout(&db, u"P3"), u"", u"B.PC3");
  });
  EXPECT_EQ(found, (std::vector<Record>{plain(4, "T:\\a.pc3"), plain(4, "T:\\B.PC3")}));
}

TEST_F(Edges, GenericLightingReportsNoWebFile) {
  put("w.ies");
  // The file exists and the light names it, but the drawing's lighting units are left at their
  // default, and that alone suppresses the record.
  EXPECT_TRUE(walk(kWalkWebFiles, [](OvDbDatabase& db) { test::addLight(&db, u"T:\\w.ies"); }).empty());
}

TEST_F(Edges, WebFilesGoBeforeTheFirstEntryThatDiffers) {
  for (const char* file : {"x.ies", "y.ies", "z.ies"}) put(file);
  const auto found = walk(kWalkWebFiles, [](OvDbDatabase& db) {
    db.setLightingUnits(2);
    test::addLight(&db, u"T:\\x.ies");
    test::addLight(&db, u"T:\\y.ies");
    test::addLight(&db, u"T:\\z.ies");
    test::addLight(&db, u"T:\\z.ies", 2);  // a point light: no web file
  });
  // Traced: x gives [x]; y differs from x and goes before it, [y, x]; z differs from y at the
  // front, [z, y, x]. The list therefore comes out reversed when all names differ.
  EXPECT_EQ(names(found), (std::vector<std::string>{"T:\\z.ies", "T:\\y.ies", "T:\\x.ies"}));
  // A name equal to every entry (without case) is appended.
  const auto same = walk(kWalkWebFiles, [](OvDbDatabase& db) {
    db.setLightingUnits(1);
    test::addLight(&db, u"T:\\x.ies");
    test::addLight(&db, u"T:\\X.IES");
    test::addLight(&db, u"T:\\y.ies");
  });
  // Traced: x gives [x]; X.IES equals the one entry without case, so no entry differs and it goes
  // to the end, [x, X]; y differs from the first entry and goes to the front, [y, x, X]. Names
  // that differ by case alone are thus both kept.
  EXPECT_EQ(names(same), (std::vector<std::string>{"T:\\y.ies", "T:\\x.ies", "T:\\X.IES"}));
}

TEST_F(Edges, AnonymousDataLinksCountOnlyWithTargets) {
  put("a.xlsx");
  put("b.xlsx");
  const auto found = walk(kWalkDataLinks, [](OvDbDatabase& db) {
    // Both files exist and the two links differ otherwise just in the last argument, the number of
    // targets: 0 here drops the link, 2 below keeps it.
    test::addDataLink(&db, u"A", u"ZoVoziv", u"T:\\a.xlsx", 1, 0);
    test::addDataLink(&db, u"B", u"ZoVoziv", u"T:\\b.xlsx", 1, 2);
  });
  EXPECT_EQ(names(found), std::vector<std::string>{"T:\\b.xlsx"});
}

TEST_F(Edges, TheDataExtractionIdIsComparedExactly) {
  put("x.dxe");
  OvDbHandle link;
  const auto found = walk(kWalkDataLinks, [&](OvDbDatabase& db) {
    // With the id spelled in its exact case the custom data has ":0:" before the file part and the
    // record id is the path's hash. In lower case the record has the ordinary form, handle and
    // file part, with the handle as id.
    link = test::addDataLink(&db, u"X", u"orvane.tessaro.dataextraction.dxdatalinkadapter", u"T:\\x.dxe").handle();
  });
  // The adapters know the id without case; discovery takes it as another adapter.
  EXPECT_EQ(found, (std::vector<Record>{byObject(14, "T:\\x.dxe", link, "x.dxe")}));
}

TEST_F(Edges, DgnReferencesAreWalkedAndASelfReferenceEnds) {
  put("i.png");
  put("o.txt");
  ASSERT_TRUE(
      test::writeDgnFile(u"T:\\u.dgn", {{1, u"T:\\v.dgn"}, {3, u"T:\\i.png"}, {4, u"T:\\o.txt"}, {1, u"T:\\u.dgn"}}));
  ASSERT_TRUE(test::writeDgnFile(u"T:\\v.dgn", {{1, u"T:\\v.dgn"}, {1, u"T:\\u.dgn"}}));
  const auto found = walk(kWalkDgnUnderlays, [](OvDbDatabase& db) {
    test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"u", u"T:\\u.dgn", u"T:\\u.dgn");
  });
  // Each reference gives a record, but a DGN file already entered is not entered again. Traced: u
  // from the definition; its first reference v; inside v the references to v and u, recorded but
  // not followed; then back in u the image (kind 2), the text file (kind 12) and u itself. That
  // makes seven records and an end to the cycle.
  EXPECT_EQ(kinds(found), (std::vector<int>{7, 7, 7, 7, 2, 12, 7}));
  EXPECT_EQ(names(found), (std::vector<std::string>{"T:\\u.dgn", "T:\\v.dgn", "T:\\v.dgn", "T:\\u.dgn", "T:\\i.png",
                                                    "T:\\o.txt", "T:\\u.dgn"}));
}

TEST_F(Edges, AnUnderlayWhoseActiveNameFailsIsReportedBySource) {
  put("s.pdf");
  const auto found = walk(kWalkPdfUnderlays, [](OvDbDatabase& db) {
    // Source and active name differ on purpose, so the reported name tells which of the two was
    // used. The failure is armed after the underlay is added, so that discovery's request for the
    // active name is the one that meets it.
    test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"p", u"T:\\s.pdf", u"T:\\elsewhere.pdf");
    test::failNextUnderlayActiveName(Vorn::eInvalidInput);
  });
  EXPECT_EQ(names(found), std::vector<std::string>{"T:\\s.pdf"});
}

TEST_F(Edges, MissingNonDrawingAndUnopenableFilesGiveTheirConditions) {
  put("text.dwg", "not a drawing");
  saveDrawing(u"T:\\locked.dwg");
  // The drawing is saved before opens of it start to fail, since it has to be on disk to be told
  // apart from a file that is not found.
  standin::win::test::failOpens(u"*\\locked.dwg", 100, ERROR_ACCESS_DENIED);
  const std::pair<const WCHAR*, DwgDepends::ErrorCondition> cases[] = {{u"T:\\missing.dwg", DwgDepends::kFileNotFound},
                                                                       {u"T:\\text.dwg", DwgDepends::kNotADrawing},
                                                                       {u"T:\\locked.dwg", DwgDepends::kCannotOpen}};
  for (const auto& [path, condition] : cases) {
    SCOPED_TRACE(u8(path));
    DwgDepends set(path, 0xFFFFFFFFu, u"", u"", true, false);
    EXPECT_EQ(errors(set), (std::vector<DwgDepends::ErrorInfo>{{path, condition}}));
    std::vector<File*> all;
    set.getDependencies(all, false);
    // A root that cannot be read still stands in the list as its one entry, with a null database,
    // so callers must check the pointer. Nothing is walked, although all kinds and nested walking
    // are asked for.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->database(), nullptr);
  }
}

TEST_F(Edges, AFileOpenForWriteElsewhereIsReadFromATemporaryCopyGoneWithTheSet) {
  put("img.png");
  saveDrawing(u"T:\\busy.dwg", [](OvDbDatabase& db) { test::addImage(&db, u"i", u"T:\\img.png"); });
  // While this handle has write access, an open that does not share writing fails with a sharing
  // violation. The handle itself shares reading and writing, so a copy can still be made by an
  // open that shares writing too.
  HANDLE writer = open(u"T:\\busy.dwg", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  std::u16string copy;
  {
    // The set lives in this inner block because its end is what removes the copy. The copy's path
    // is kept outside, as the File that holds it goes away with the set.
    DwgDepends set(u"T:\\busy.dwg", kWalkRasterImages, u"", u"", false, false);
    EXPECT_TRUE(set.isOk());
    EXPECT_EQ(names(rootRecords(set)), std::vector<std::string>{"T:\\img.png"});
    std::vector<File*> all;
    set.getDependencies(all, false);
    copy = all[0]->imp()->temporaryCopy;
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    // The database reports the drawing's own name, not the copy's.
    const WCHAR* reported = nullptr;
    all[0]->database()->getFilename(reported);
    EXPECT_EQ(u8(reported), "T:\\busy.dwg");
  }
  // The writer is still open at this point, so the copy's removal does not depend on the original
  // being released.
  EXPECT_EQ(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  CloseHandle(writer);
}

TEST_F(Edges, OnlyLockingStatusesTryATemporaryCopy) {
  saveDrawing(u"T:\\d.dwg");
  const std::pair<Vorn::ErrorStatus, bool> cases[] = {
      {Vorn::eFileAccessErr, true},           {Vorn::eFileSharingViolation, true}, {Vorn::eDwgShareDemandLoad, true},
      {Vorn::eDwgShareReadAccess, true},      {Vorn::eDwgShareWriteAccess, true},  {Vorn::eBadDwgHeader, false},
      {Vorn::eDwgObjectImproperlyRead, false}};
  for (const auto& [status, copied] : cases) {
    SCOPED_TRACE(static_cast<int>(status));
    // Just the next read fails. For a locking status that is the direct read, and the read of the
    // copy then succeeds, giving a database and no error. For the other statuses no copy is tried
    // and the root stays without a database.
    test::failNextRead(status);
    DwgDepends set(u"T:\\d.dwg", 0u, u"", u"", false, false);
    std::vector<File*> all;
    set.getDependencies(all, false);
    EXPECT_EQ(all[0]->database() != nullptr, copied);
    EXPECT_EQ(!all[0]->imp()->temporaryCopy.empty(), copied);
    // Another failure is classified at once: the file opens, so condition 1.
    EXPECT_EQ(set.isOk(), copied);
  }
}

TEST_F(Edges, TruncatedAndGarbledDrawingFilesGiveConditionOne) {
  saveDrawing(u"T:\\good.dwg", [](OvDbDatabase& db) {
    test::addImage(&db, u"i", u"T:\\img.png");
    test::addXref(&db, u"X", u"T:\\x.dwg");
    test::addTextStyle(&db, u"S", u"romans");
  });
  const std::string whole = content("good.dwg");
  // More than 64 bytes make every length below a real cut, and make the step of the garbling loop
  // at least 9, so its 9-byte spans do not overlap.
  ASSERT_GT(whole.size(), 64u);
  // Cut short anywhere, the drawing is refused whole: condition 1.
  for (size_t length : {size_t{0}, size_t{3}, size_t{6}, size_t{40}, whole.size() / 2, whole.size() - 5}) {
    SCOPED_TRACE(length);
    put("bad.dwg", whole.substr(0, length));
    DwgDepends set(u"T:\\bad.dwg", 0xFFFFFFFFu, u"", u"", true, true);
    // The whole drawing names an image and an xref that do not exist. A single error shows that no
    // part of the cut file was walked, since walking would have added errors for those two.
    EXPECT_EQ(errors(set), (std::vector<DwgDepends::ErrorInfo>{{u"T:\\bad.dwg", DwgDepends::kNotADrawing}}));
  }
  // Garbled, it is either still readable or refused the same way; never a crash.
  for (size_t at = 6; at < whole.size(); at += whole.size() / 7) {
    SCOPED_TRACE(at);
    std::string garbled = whole;
    // XOR with a nonzero value changes each byte it touches. With 700 bytes the spans start at 6,
    // 106, 206 and so on up to 606; the first six bytes stay intact, and std::min clips a span
    // that would pass the end.
    for (size_t i = at; i < std::min(whole.size(), at + 9); ++i) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    put("bad.dwg", garbled);
    DwgDepends set(u"T:\\bad.dwg", 0xFFFFFFFFu, u"", u"", true, true);
    const auto found = errors(set);
    std::vector<File*> all;
    set.getDependencies(all, false);
    // When the drawing could still be read, its errors are left unchecked, because they depend on
    // which references survived the damage.
    if (all[0]->database() == nullptr) {
      EXPECT_EQ(found, (std::vector<DwgDepends::ErrorInfo>{{u"T:\\bad.dwg", DwgDepends::kNotADrawing}}));
    }
  }
}

TEST_F(Edges, NullsGiveFalse) {
  DiscoveryContext context;
  std::vector<File*> list;
  EXPECT_FALSE(collectDependencies(nullptr, &context, list, true));
  OvDbDatabase db;
  EXPECT_FALSE(collectUnderlays(&db, nullptr, kDgnUnderlay, &context, list));
  EXPECT_FALSE(collectUnderlays(nullptr, u"key", kDgnUnderlay, &context, list));
  // Preset to a real database, so the null check after the call proves that a failing read clears
  // the output pointer.
  OvDbDatabase* read = &db;
  EXPECT_FALSE(readDependencyDrawing(nullptr, nullptr, context.errors, read));
  EXPECT_EQ(read, nullptr);
  EXPECT_FALSE(isDrawingFileName(nullptr));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(context.errors.empty());
  // A set over null names and folders is a set over empty ones.
  DwgDepends set(nullptr, 0xFFFFFFFFu, nullptr, nullptr, true, true);
  std::vector<File*> all;
  EXPECT_TRUE(set.getDependencies(all, false));
  ASSERT_EQ(all.size(), 1u);
  // The set still has its root record, with an empty name instead of a null one.
  EXPECT_EQ(u8(all[0]->filename()), "");
}

}  // namespace
