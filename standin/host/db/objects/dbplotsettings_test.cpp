// Named page setups in the plot-settings dictionary, the validator's
// plotter configuration on layouts and page setups, and the data link's
// source repath.
#include "host/dbplotsettings.h"

#include "host/appservices.h"
#include "host/dbdatalink.h"
#include "host/dblayout.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/db/references/testing_references.h"

namespace {

namespace test = standin::host::test;

using PageSetups = DrawingTest;

// The text is copied before close because getPlotCfgName returns a pointer into the object. An id
// that cannot be opened gives a marker string, so the comparison in the caller fails with a
// readable value.
std::u16string cfgOf(const OvDbObjectId& id) {
  OvDbPlotSettings* settings = nullptr;
  if (ovdbOpenObject(settings, id, OvDb::kForRead) != Vorn::eOK) return u"<not open>";
  const WCHAR* cfg = nullptr;
  settings->getPlotCfgName(cfg);
  std::u16string result = cfg;
  settings->close();
  return result;
}

// The name has to be set before the object is added, since it becomes the dictionary key. The id
// exists once the object is in the database, and closing it lets the tests open it again by that
// id.
OvDbObjectId addPageSetup(OvDbDatabase* db, const WCHAR* name, bool model, const WCHAR* cfg) {
  auto* setup = new OvDbPlotSettings(model);
  EXPECT_EQ(setup->setPlotSettingsName(name), Vorn::eOK);
  EXPECT_EQ(setup->setPlotCfgName(cfg), Vorn::eOK);
  EXPECT_EQ(setup->addToPlotSettingsDict(db), Vorn::eOK);
  const OvDbObjectId id = setup->objectId();
  setup->close();
  return id;
}

// Follows a setup through a save and a read, a copy into a second database, and an erase followed
// by another save and read.
TEST_F(PageSetups, PageSetupsAreSavedInTheDictionaryAndCopiedBetweenDrawings) {
  OvDbDatabase tmpl;
  addPageSetup(&tmpl, u"Plot A1", false, u"A1.pc3");
  addPageSetup(&tmpl, u"Model", true, u"Wide.pc3");
  ASSERT_EQ(tmpl.saveAs(u"T:\\template.dwg"), Vorn::eOK);

  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\template.dwg", 0x40), Vorn::eOK);
  OvDbDictionary* dictionary = nullptr;
  ASSERT_EQ(read.getPlotSettingsDictionary(dictionary, OvDb::kForRead), Vorn::eOK);
  // Both setups count, the model one and the other; they share one dictionary.
  EXPECT_EQ(dictionary->numEntries(), 2u);
  OvDbObjectId entryId;
  ASSERT_EQ(dictionary->getAt(u"Plot A1", entryId), Vorn::eOK);
  dictionary->close();
  OvDbPlotSettings* entry = nullptr;
  ASSERT_EQ(ovdbOpenObject(entry, entryId, OvDb::kForRead), Vorn::eOK);
  EXPECT_FALSE(entry->modelType());

  // A copy into another drawing under the same name; the model type must match.
  OvDbDatabase target;
  // The copy takes the model type from its source, as copyFrom would otherwise refuse it. No name
  // is set here: copyFrom brings "Plot A1" along, and that becomes the key in the target.
  auto* copy = new OvDbPlotSettings(entry->modelType());
  ASSERT_EQ(copy->copyFrom(entry), Vorn::eOK);
  ASSERT_EQ(copy->addToPlotSettingsDict(&target), Vorn::eOK);
  copy->close();
  // This object stays outside the databases and is used for refusals. A false source against its
  // true model type, a null source and a database passed as source each stop at a different check
  // in copyFrom. As none of them gives it a name, adding it fails as well.
  OvDbPlotSettings model(true);
  EXPECT_EQ(model.copyFrom(entry), Vorn::eInvalidInput);
  EXPECT_EQ(model.copyFrom(nullptr), Vorn::eNullObjectPointer);
  EXPECT_EQ(model.copyFrom(&read), Vorn::eWrongObjectType);
  entry->close();
  EXPECT_EQ(model.addToPlotSettingsDict(&target), Vorn::eInvalidInput);  // no name

  ASSERT_EQ(target.getPlotSettingsDictionary(dictionary, OvDb::kForWrite), Vorn::eOK);
  OvDbObjectId copiedId;
  ASSERT_EQ(dictionary->getAt(u"Plot A1", copiedId), Vorn::eOK);
  EXPECT_EQ(cfgOf(copiedId), u"A1.pc3");
  // Erased, the page setup leaves the dictionary's saved form.
  OvDbObject* copied = nullptr;
  // cfgOf has closed the entry again, so it can be opened for write here. The base class pointer
  // is enough for erase.
  ASSERT_EQ(ovdbOpenObject(copied, copiedId, OvDb::kForWrite), Vorn::eOK);
  ASSERT_EQ(copied->erase(), Vorn::eOK);
  copied->close();
  dictionary->close();
  ASSERT_EQ(target.saveAs(u"T:\\target.dwg"), Vorn::eOK);
  OvDbDatabase reread(false, true);
  ASSERT_EQ(reread.readDwgFile(u"T:\\target.dwg"), Vorn::eOK);
  ASSERT_EQ(reread.getPlotSettingsDictionary(dictionary, OvDb::kForRead), Vorn::eOK);
  // "Plot A1" was the target's one entry, so with it erased the dictionary reads back empty.
  EXPECT_EQ(dictionary->numEntries(), 0u);
  dictionary->close();
}

// A layout can be opened as OvDbPlotSettings, so one loop drives both kinds of object through the
// same validator calls.
TEST_F(PageSetups, TheValidatorSetsNoneDeviceOnLayoutsAndPageSetups) {
  OvDbDatabase db;
  const OvDbObjectId layoutId = test::addLayout(&db, u"A");
  // Both objects start from Office.pc3, so a later "none_device" can come only from the
  // validator's call.
  ASSERT_EQ(test::setPlotFiles(layoutId, u"mono.ctb", u"Office.pc3"), Vorn::eOK);
  const OvDbObjectId setupId = addPageSetup(&db, u"Setup", false, u"Office.pc3");
  OvDbPlotSettingsValidator* validator = ovdbHostApplicationServices()->plotSettingsValidator();
  ASSERT_NE(validator, nullptr);
  for (const OvDbObjectId& id : {layoutId, setupId}) {
    OvDbPlotSettings* settings = nullptr;
    ASSERT_EQ(ovdbOpenObject(settings, id, OvDb::kForRead), Vorn::eOK);
    // The validator does not look at the open mode; the refusal comes back from the settings
    // object's setter. After upgradeOpen the same call succeeds.
    EXPECT_EQ(validator->setPlotCfgName(settings, OVDB_NONE_DEVICE), Vorn::eNotOpenForWrite);
    ASSERT_EQ(settings->upgradeOpen(), Vorn::eOK);
    // The validator itself turns the empty name down before reaching the settings, so this holds
    // whatever the open mode.
    EXPECT_EQ(validator->setPlotCfgName(settings, u""), Vorn::eInvalidInput);
    EXPECT_EQ(validator->setPlotCfgName(settings, OVDB_NONE_DEVICE), Vorn::eOK);
    settings->close();
  }
  EXPECT_EQ(validator->setPlotCfgName(nullptr, OVDB_NONE_DEVICE), Vorn::eNullObjectPointer);
  ASSERT_EQ(db.saveAs(u"T:\\none.dwg"), Vorn::eOK);
  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\none.dwg"), Vorn::eOK);
  OvDbDictionary* layouts = nullptr;
  ASSERT_EQ(read.getLayoutDictionary(layouts, OvDb::kForRead), Vorn::eOK);
  OvDbObjectId readLayout;
  ASSERT_EQ(layouts->getAt(u"A", readLayout), Vorn::eOK);
  layouts->close();
  // Compared with the literal text and not the macro, so the test also pins the spelling that
  // reaches the file.
  EXPECT_EQ(cfgOf(readLayout), u"none_device");
  OvDbLayout* layout = nullptr;
  ASSERT_EQ(ovdbOpenObject(layout, readLayout, OvDb::kForRead), Vorn::eOK);
  const WCHAR* styleSheet = nullptr;
  layout->getCurrentStyleSheet(styleSheet);
  // The style sheet set at the start must survive: changing the device touches the configuration
  // name alone.
  EXPECT_EQ(std::u16string(styleSheet), u"mono.ctb");
  layout->close();
}

using DataLinkRepath = DrawingTest;

// Relative paths are taken from the folder of the host drawing, T:\pkg: T:\pkg\data\book.xlsx is
// stored as data\book.xlsx, while a source on drive U: keeps its full path.
TEST_F(DataLinkRepath, TheFirstSourceFileIsStoredByThePathOption) {
  struct Case {
    OvDb::PathOption option;
    const WCHAR* source;
    std::u16string stored;
  };
  const Case cases[] = {
      {OvDb::kNoPath, u"T:\\pkg\\data\\book.xlsx", u"book.xlsx"},
      {OvDb::kRelativePath, u"T:\\pkg\\data\\book.xlsx", u"data\\book.xlsx"},
      {OvDb::kRelativePath, u"U:\\elsewhere\\book.xlsx", u"U:\\elsewhere\\book.xlsx"},  // no relative form
      {OvDb::kAbsolutePath, u"T:\\pkg\\data\\book.xlsx", u"T:\\pkg\\data\\book.xlsx"},
      {OvDb::kAsIsPath, u"..\\book.xlsx", u"..\\book.xlsx"},
  };
  // The folder must exist before the loop saves host.dwg into it.
  std::filesystem::create_directories(host("pkg"));
  for (const Case& c : cases) {
    // Each case has its own database and link, so the result of one path option cannot carry over
    // to the next.
    OvDbDatabase db;
    // Saving gives the database a file name, the base from which the relative form is worked out.
    ASSERT_EQ(db.saveAs(u"T:\\pkg\\host.dwg"), Vorn::eOK);
    const OvDbObjectId id = test::addDataLink(&db, u"Link", u"ZoVoziv", u"C:\\old\\book.xlsx!Sheet1!A1:B2", 1);
    OvDbDataLink* link = nullptr;
    ASSERT_EQ(ovdbOpenObject(link, id, OvDb::kForWrite), Vorn::eOK);
    OvString stored;
    ASSERT_EQ(link->repathSourceFiles(c.source, c.option, stored), Vorn::eOK) << c.option;
    EXPECT_EQ(std::u16string(stored.kwszPtr()), c.stored) << c.option;
    // Only the text before the first "!" is replaced. With the relative option
    // C:\old\book.xlsx!Sheet1!A1:B2 becomes data\book.xlsx!Sheet1!A1:B2, so sheet and range are
    // kept.
    EXPECT_EQ(std::u16string(link->connectionString()), c.stored + u"!Sheet1!A1:B2") << c.option;
    link->close();
  }
}

TEST_F(DataLinkRepath, ALinkNotOpenForWriteOrWithoutFilePartIsRefused) {
  OvDbDatabase db;
  // Without a "!" the whole connection string is the file part; the second link has just a blank
  // in front of its "!", which does not count as a file.
  const OvDbObjectId plain = test::addDataLink(&db, u"Plain", u"ZoVoziv", u"C:\\a.xlsx", 1);
  const OvDbObjectId empty = test::addDataLink(&db, u"Empty", u"ZoVoziv", u" !Sheet1", 1);
  OvDbDataLink* link = nullptr;
  OvString stored(u"kept");
  ASSERT_EQ(ovdbOpenObject(link, plain, OvDb::kForRead), Vorn::eOK);
  EXPECT_EQ(link->repathSourceFiles(u"D:\\b.xlsx", OvDb::kAbsolutePath, stored), Vorn::eNotOpenForWrite);
  ASSERT_EQ(link->upgradeOpen(), Vorn::eOK);
  EXPECT_EQ(link->repathSourceFiles(u"", OvDb::kAbsolutePath, stored), Vorn::eInvalidInput);
  EXPECT_EQ(link->repathSourceFiles(u"D:\\b.xlsx", static_cast<OvDb::PathOption>(5), stored), Vorn::eInvalidInput);
  // The same open link now accepts a valid call, which shows that the two refusals before it came
  // from their arguments.
  ASSERT_EQ(link->repathSourceFiles(u"D:\\b.xlsx", OvDb::kAbsolutePath, stored), Vorn::eOK);
  EXPECT_EQ(std::u16string(link->connectionString()), u"D:\\b.xlsx");
  link->close();
  ASSERT_EQ(ovdbOpenObject(link, empty, OvDb::kForWrite), Vorn::eOK);
  EXPECT_EQ(link->repathSourceFiles(u"D:\\b.xlsx", OvDb::kAbsolutePath, stored), Vorn::eDataLinkBadConnectionString);
  // A refused repath must leave the connection string as it was.
  EXPECT_EQ(std::u16string(link->connectionString()), u" !Sheet1");
  link->close();
}

}  // namespace
