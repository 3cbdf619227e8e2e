// Discovery on saved drawings holding every kind of reference: the records'
// kinds, custom data and ids in walker order, and the settings that choose.
#include <gtest/gtest.h>

#include <algorithm>

#include "bundler/depends/discovery_fixture.h"
#include "host/dbblkref.h"
#include "host/dbdict.h"
#include "host/dblayout.h"
#include "host/dbmaterial.h"
#include "host/dbunderlay.h"
#include "standin/host/db/files/testing_drawing.h"

using namespace OvDwgDepends;
using namespace discovery_test;
namespace test = standin::host::test;

namespace {

// All 32 bits are set, including 0x2 and 0x4, which select no walker as
// SettingsThatSelectNothingWalkNothing shows.
constexpr DwgDependsSettings kEveryKind = 0xFFFFFFFFu;

// Saves one root drawing that holds every kind of reference and checks what discovery makes of it.
// SetUp writes the target files, then the xrefs, then root.dwg, and stores the handles of the
// objects it adds; expected() turns those handles into the full record list, so it holds good only
// after SetUp. The tests compare that list with a full walk, then with the walk of each single
// settings bit, and last with settings that select nothing.
class EveryKind : public DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    makeFolder("fonts");
    makeFolder("styles");
    makeFolder("cfg/sub");
    makeFolder("tex");
    for (const char* file : {"fonts/ovd.fmp", "fonts/simplex.shx", "fonts/txt.shx", "fonts/romans.shx",
                             "fonts/bigfont.shx", "styles/mono.ctb", "cfg/sub/plotter.pc3", "tex/wood.jpg", "img.png",
                             "i.png", "o.txt", "u.dwf", "u.pdf", "w.ies", "sheet.xlsx", "data.dxe"}) {
      put(file);
    }
    // Must follow the loop, which has just written this file with put's default content; emptied,
    // the map replaces no font name.
    put("fonts/ovd.fmp", "");
    test::addSearchFolder(u"T:\\fonts");
    test::setFontMapFile(u"T:\\fonts\\ovd.fmp");
    test::setAlternateFont(u"simplex.shx");
    // u.dgn refers to v.dgn, which has no references of its own, so the chain ends there. The
    // numbers 1, 3 and 4 come back as record kinds 7, 2 and 12.
    ASSERT_TRUE(test::writeDgnFile(u"T:\\u.dgn", {{1, u"T:\\v.dgn"}, {3, u"T:\\i.png"}, {4, u"T:\\o.txt"}}));
    ASSERT_TRUE(test::writeDgnFile(u"T:\\v.dgn", {}));

    // The xref holds an anonymous block and an overlay of its own.
    saveDrawing(u"T:\\x1.dwg", [&](OvDbDatabase& db) {
      ASSERT_FALSE(test::addBlock(&db, OVDB_ANONYMOUS_BLOCK).isNull());
      overlay = test::addXref(&db, u"O", u"T:\\o.dwg", true).handle();
    });
    saveDrawing(u"T:\\x2.dwg");
    saveDrawing(u"T:\\o.dwg");
    saveDrawing(u"T:\\root.dwg", [&](OvDbDatabase& db) {
      x1 = test::addXref(&db, u"X1", u"T:\\x1.dwg").handle();
      x2 = test::addXref(&db, u"X2", u"T:\\x2.dwg", false, true).handle();
      image = test::addImage(&db, u"img", u"T:\\img.png").handle();
      // No file inside.png is created, and neither a record nor an error is expected for it: the
      // last argument makes this an image without an outside file to report.
      test::addImage(&db, u"inside", u"T:\\inside.png", u"", true);
      // The first font has no extension and is still expected as romans.shx; the big font is a
      // second record of the same style.
      test::addTextStyle(&db, u"S1", u"romans", u"bigfont.shx");
      const OvDbObjectId layout = test::addLayout(&db, u"A");
      ASSERT_EQ(test::setPlotFiles(layout, u"mono.ctb", u"plotter.pc3"), Vorn::eOK);
      test::addMaterial(&db, u"Wood", {u"T:\\tex\\wood.jpg"});
      dgn = test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"u", u"T:\\u.dgn", u"T:\\u.dgn").handle();
      dwf = test::addUnderlay(&db, OvDbDwfDefinition::desc(), u"u", u"T:\\u.dwf", u"T:\\u.dwf").handle();
      pdf = test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"u", u"T:\\u.pdf", u"T:\\u.pdf").handle();
      ASSERT_EQ(db.setLightingUnits(1), Vorn::eOK);
      test::addLight(&db, u"T:\\w.ies");
      // The stored text goes on with a sheet and a cell range; the record's name stops before the
      // first "!", at T:\sheet.xlsx.
      sheet = test::addDataLink(&db, u"L1", u"ZoVoziv", u"T:\\sheet.xlsx!Sheet1!A1:B4").handle();
      extraction =
          test::addDataLink(&db, u"L2", u"Orvane.Tessaro.DataExtraction.DxDataLinkAdapter", u"T:\\data.dxe").handle();
    });
  }

  // The order is the walkers' order, and the other tests rely on it. Custom data and id vary: the
  // loaded xref x1 carries its parent's path and its own file name, the overlay and the unloaded
  // x2 a bare handle, and files found through another file or by search have empty custom data
  // with the path's hash as id.
  std::vector<Record> expected() const {
    return {{1, "T:\\x1.dwg", "T:\\root.dwg:x1.dwg", x1.value()},
            {1, "T:\\o.dwg", hex(overlay), overlay.value()},
            {1, "T:\\x2.dwg", hex(x2), x2.value()},
            byObject(2, "T:\\img.png", image, "img.png"),
            plain(3, "T:\\fonts\\ovd.fmp"),
            plain(3, "T:\\fonts\\simplex.shx"),
            plain(3, "T:\\fonts\\txt.shx"),
            plain(3, "T:\\fonts\\romans.shx"),
            plain(3, "T:\\fonts\\bigfont.shx"),
            plain(5, "T:\\styles\\mono.ctb"),
            plain(4, "T:\\cfg\\sub\\plotter.pc3"),
            plain(10, "T:\\tex\\wood.jpg"),
            byObject(7, "T:\\u.dgn", dgn, "u.dgn"),
            plain(7, "T:\\v.dgn"),
            plain(2, "T:\\i.png"),
            plain(12, "T:\\o.txt"),
            byObject(8, "T:\\u.dwf", dwf, "u.dwf"),
            byObject(9, "T:\\u.pdf", pdf, "u.pdf"),
            plain(11, "T:\\w.ies"),
            byObject(14, "T:\\sheet.xlsx", sheet, "sheet.xlsx"),
            {14, "T:\\data.dxe", hex(extraction) + ":0:data.dxe", fileNameHash(u"T:\\data.dxe")}};
  }

  OvDbHandle x1, x2, overlay, image, dgn, dwf, pdf, sheet, extraction;
};

TEST_F(EveryKind, EachRecordCarriesItsKindCustomDataAndIdInWalkerOrder) {
  DwgDepends set(u"T:\\root.dwg", kEveryKind, u"T:\\styles", u"T:\\cfg", false, false);
  EXPECT_EQ(rootRecords(set), expected());
  for (const auto& [path, condition] : errors(set)) ADD_FAILURE() << u8(path) << " " << condition;
  // The loaded xref comes with the host's database; the unloaded one was read.
  std::vector<File*> all;
  set.getDependencies(all, false);
  // Indexes are one higher than in expected(), since the root comes first: 1 is x1, 2 the overlay,
  // 3 the unloaded x2.
  ASSERT_GE(all.size(), 4u);
  EXPECT_NE(all[0]->database(), nullptr);
  EXPECT_NE(all[1]->database(), nullptr);
  EXPECT_NE(all[3]->database(), nullptr);
}

TEST_F(EveryKind, EachBitWalksOnlyItsKind) {
  const std::vector<Record> every = expected();
  const std::pair<DwgDependsSettings, std::vector<int>> cases[] = {
      {0x1, {1}},         {0x8, {2}},   {0x10, {3}},  {0x20, {5, 4}}, {0x40, {10}},
      {0x80, {7, 2, 12}}, {0x100, {8}}, {0x200, {9}}, {0x400, {11}},  {0x800, {14}}};
  size_t from = 0;
  for (const auto& [bit, kinds] : cases) {
    SCOPED_TRACE(bit);
    DwgDepends set(u"T:\\root.dwg", bit, u"T:\\styles", u"T:\\cfg", false, false);
    const std::vector<Record> found = rootRecords(set);
    // An empty result would equal an empty run and leave `from` in place, so a walker that found
    // nothing would pass the comparison below.
    ASSERT_FALSE(found.empty());
    // Each walker's records are the run of the whole list that it produced.
    EXPECT_EQ(found, std::vector<Record>(every.begin() + from, every.begin() + from + found.size()));
    for (const Record& r : found) EXPECT_NE(std::find(kinds.begin(), kinds.end(), r.type), kinds.end()) << r;
    // The next bit's run starts where this one ended: 0x1 takes records 0 to 2, 0x8 record 3, 0x10
    // records 4 to 8, 0x20 records 9 and 10.
    from += found.size();
  }
  // All 21 records were claimed, so no record of the full walk lacks a bit that selects it.
  EXPECT_EQ(from, every.size());
}

TEST_F(EveryKind, SettingsThatSelectNothingWalkNothing) {
  for (DwgDependsSettings settings : {0x0u, 0x2u, 0x4u, 0x6u}) {
    SCOPED_TRACE(settings);
    // Nested walking and keeping unresolved names are both on, to show that these flags add no
    // records by themselves.
    DwgDepends set(u"T:\\root.dwg", settings, u"T:\\styles", u"T:\\cfg", true, true);
    EXPECT_TRUE(rootRecords(set).empty());
    EXPECT_TRUE(set.isOk());
  }
}

}  // namespace
