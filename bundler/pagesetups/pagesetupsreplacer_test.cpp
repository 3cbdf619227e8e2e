// Replacing a drawing's page setups by those of a template drawing, and the
// plotter configuration pass, on drawings saved and read again.
#include "bundler/pagesetups/pagesetupsreplacer.h"

#include "bundler/depends/discovery_fixture.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/repath/referencerepath.h"
#include "bundler/testing/testing_pagesetups.h"
#include "host/dbdict.h"
#include "host/dblayout.h"
#include "host/dbplotsettings.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/host/db/references/testing_references.h"

namespace {

using discovery_test::u8;
namespace test = standin::host::test;

using Setups = bundler::test::PageSetups;
using bundler::test::addPageSetup;

// Every test starts with a template t.dwg holding A and B, and a drawing d.dwg holding Old and an
// A of its own. The two A entries differ in their device (a.pc3 against mine.pc3), which shows
// whose A a drawing ended up with.
class PageSetups : public discovery_test::DiscoveryTest {
 protected:
  // Reads the setups back from the saved file, as names mapped to plotter configurations; with
  // layouts set it gives those of the layouts instead.
  static Setups saved(const std::u16string& path, bool layouts = false) {
    return bundler::test::pageSetupsOf(path, layouts);
  }
  // Applies the replacer to the saved drawing and saves it; the modified flag.
  static bool applySaved(const bundler::PageSetupsReplacer& replacer, const std::u16string& path) {
    OvDbDatabase db(false, true);
    EXPECT_EQ(db.readDwgFile(path.c_str()), Vorn::eOK);
    // Starts as false because apply only ever sets the flag and does not clear it.
    bool modified = false;
    EXPECT_TRUE(replacer.apply(&db, modified));
    EXPECT_EQ(db.saveAs(path.c_str()), Vorn::eOK);
    return modified;
  }
  void SetUp() override {
    // The base fixture has to be ready before any drawing is saved.
    DiscoveryTest::SetUp();
    saveDrawing(u"T:\\t.dwg", [](OvDbDatabase& db) {
      addPageSetup(db, u"A", u"a.pc3");
      addPageSetup(db, u"B", u"b.pc3");
    });
    saveDrawing(u"T:\\d.dwg", [](OvDbDatabase& db) {
      addPageSetup(db, u"Old", u"old.pc3");
      addPageSetup(db, u"A", u"mine.pc3");
    });
  }
};

// Old disappears and the drawing's own A gives way to the template's, while B stays out because it
// was not requested.
TEST_F(PageSetups, TheTemplatesPageSetupsReplaceTheDrawingsOwn) {
  bundler::PageSetupsReplacer replacer;
  std::vector<std::u16string> problems;
  // A is requested twice and Missing is not in the template, so one call covers both a duplicate
  // and a gap.
  ASSERT_TRUE(replacer.load(u"T:\\t.dwg", {u"A", u"Missing", u"A"}, problems));
  EXPECT_EQ(problems, (std::vector<std::u16string>{u"T:\\t.dwg", u"Missing"}));
  // The duplicate is kept in the names, yet the saved drawing below has a single A.
  EXPECT_EQ(replacer.names(), (std::vector<std::u16string>{u"A", u"A"}));
  EXPECT_TRUE(applySaved(replacer, u"T:\\d.dwg"));
  EXPECT_EQ(saved(u"T:\\d.dwg"), (Setups{{"A", "a.pc3"}}));
  // The template keeps its own.
  EXPECT_EQ(saved(u"T:\\t.dwg"), (Setups{{"A", "a.pc3"}, {"B", "b.pc3"}}));
}

// There is nothing to erase here, so the modified flag can only come from the added copy.
TEST_F(PageSetups, ADrawingWithoutPageSetupsOnlyGetsTheKeptOnes) {
  saveDrawing(u"T:\\empty.dwg");
  bundler::PageSetupsReplacer replacer;
  std::vector<std::u16string> problems;
  ASSERT_TRUE(replacer.load(u"T:\\t.dwg", {u"B"}, problems));
  EXPECT_TRUE(applySaved(replacer, u"T:\\empty.dwg"));
  EXPECT_EQ(saved(u"T:\\empty.dwg"), (Setups{{"B", "b.pc3"}}));
}

// Two ways to end up with no names, a text without a name part and names the template lacks, both
// with a template that loads. In each case the drawing loses its own setups and gets none back.
TEST_F(PageSetups, NoNamesOrOnlyMissingOnesLeaveTheDrawingWithout) {
  std::u16string templatePath;
  std::vector<std::u16string> names;
  ASSERT_TRUE(bundler::parsePageSetupSpec(u"T:\\t.dwg", templatePath, names));
  bundler::PageSetupsReplacer replacer;
  std::vector<std::u16string> problems;
  ASSERT_TRUE(replacer.load(templatePath, names, problems));
  // The one entry is the template path itself.
  EXPECT_EQ(problems.size(), 1u);  // no problem
  EXPECT_TRUE(applySaved(replacer, u"T:\\d.dwg"));
  EXPECT_TRUE(saved(u"T:\\d.dwg").empty());

  saveDrawing(u"T:\\d2.dwg", [](OvDbDatabase& db) { addPageSetup(db, u"Own", u"own.pc3"); });
  // load appends to the list, so it is emptied before the second call.
  problems.clear();
  ASSERT_TRUE(replacer.load(u"T:\\t.dwg", {u"X", u"Y"}, problems));
  EXPECT_EQ(problems, (std::vector<std::u16string>{u"T:\\t.dwg", u"X", u"Y"}));
  EXPECT_TRUE(applySaved(replacer, u"T:\\d2.dwg"));
  EXPECT_TRUE(saved(u"T:\\d2.dwg").empty());
}

// A good load comes first, so that the failing one has a template and a name to drop.
TEST_F(PageSetups, AnUnreadableTemplateListsEveryNameAndKeepsNoTemplate) {
  bundler::PageSetupsReplacer replacer;
  std::vector<std::u16string> problems;
  ASSERT_TRUE(replacer.load(u"T:\\t.dwg", {u"A"}, problems));
  problems.clear();
  EXPECT_FALSE(replacer.load(u"T:\\none.dwg", {u"A", u"B"}, problems));
  EXPECT_EQ(problems, (std::vector<std::u16string>{u"T:\\none.dwg", u"A", u"B"}));
  EXPECT_FALSE(replacer.hasTemplate());
  EXPECT_TRUE(replacer.names().empty());
  bool modified = false;
  // The null database alone gives false here; a missing template would not.
  EXPECT_FALSE(replacer.apply(nullptr, modified));
  EXPECT_FALSE(modified);
}

// Covers both layouts and page setups: a configuration survives only when it equals the host's
// device name exactly, and anything else, even an empty one, becomes none_device.
TEST_F(PageSetups, PlotterConfigurationsThatAreNotTheHostsDeviceBecomeNone) {
  saveDrawing(u"T:\\p.dwg", [](OvDbDatabase& db) {
    test::setPlotFiles(test::addLayout(&db, u"Same"), u"", u"Host.pc3");
    test::setPlotFiles(test::addLayout(&db, u"Other"), u"", u"other.pc3");
    // Differs from the device name only in the case of its first letter.
    test::setPlotFiles(test::addLayout(&db, u"Case"), u"", u"host.pc3");
    addPageSetup(db, u"Empty", u"");
    addPageSetup(db, u"Kept", u"Host.pc3");
  });
  // The name that the configurations above are compared with.
  standin::host::test::setPlotDeviceName(u"Host.pc3");
  auto run = [](const std::u16string& path) {
    OvDbDatabase db(false, true);
    EXPECT_EQ(db.readDwgFile(path.c_str()), Vorn::eOK);
    bool changed = false;
    bundler::resetPlotterConfigs(&db, changed);
    // The drawing is written back only when something changed, so the later reads see the result
    // of the pass.
    if (changed) {
      EXPECT_EQ(db.saveAs(path.c_str()), Vorn::eOK);
    }
    return changed;
  };
  EXPECT_TRUE(run(u"T:\\p.dwg"));
  Setups layouts = saved(u"T:\\p.dwg", true);
  EXPECT_EQ(layouts["Same"], "Host.pc3");
  EXPECT_EQ(layouts["Other"], "none_device");
  EXPECT_EQ(layouts["Case"], "none_device");  // compared with case
  EXPECT_EQ(saved(u"T:\\p.dwg"), (Setups{{"Empty", "none_device"}, {"Kept", "Host.pc3"}}));
  // Without the internal services every one is reset.
  standin::host::test::setInternalServices(false);
  // Same and Kept survived the first pass, so they are what changes in this one.
  EXPECT_TRUE(run(u"T:\\p.dwg"));
  // The switch is set through a free function and not by the fixture, so the test turns it back on
  // itself.
  standin::host::test::setInternalServices(true);
  EXPECT_EQ(saved(u"T:\\p.dwg"), (Setups{{"Empty", "none_device"}, {"Kept", "none_device"}}));
  EXPECT_EQ(saved(u"T:\\p.dwg", true)["Same"], "none_device");
}

}  // namespace
