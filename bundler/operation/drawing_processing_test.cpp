// Adding saved drawings to an operation: what is recorded under each
// drawing and how, re-adding, shared xrefs, fonts, unloaded xrefs, nested
// overlays, DGN references, unreadable drawings, DXF drawings and the
// version texts.
#include <gtest/gtest.h>

#include "bundler/module/resourcelib.h"
#include "bundler/operation/operation_fixture.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/operation/versiontext.h"
#include "host/appservices.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "host/dbunderlay.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "standin/win/testing_system.h"
#include "win/fileapi.h"

using namespace operation_test;
namespace test = standin::host::test;

namespace {

class DrawingProcessing : public OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    put("i1.png");
    put("i2.png");
    saveDrawing(u"T:\\x.dwg", [](OvDbDatabase& db) { test::addImage(&db, u"i", u"T:\\i2.png"); });
    saveDrawing(u"T:\\root.dwg", [](OvDbDatabase& db) {
      test::addXref(&db, u"X", u"T:\\x.dwg");
      test::addImage(&db, u"i", u"T:\\i1.png");
    });
  }
};

TEST_F(DrawingProcessing, ADrawingIsRecordedWithItsImagesAndXrefsBelowIt) {
  Added root = addDrawing(u"T:\\root.dwg");
  ASSERT_EQ(root.result, S_OK);
  EXPECT_EQ(root.status, kFileAdded);
  ASSERT_TRUE(root.file);
  // The order is part of the check: a drawing comes first, then its images, then its xrefs, each
  // followed by its own files. The leading number is the kind of the record.
  EXPECT_EQ(files(), (std::vector<std::string>{"0 T:\\root.dwg", "2 T:\\i1.png", "16 T:\\x.dwg", "2 T:\\i2.png"}));
  EXPECT_EQ(dependencies(root.file), (std::vector<std::string>{"2 T:\\i1.png", "16 T:\\x.dwg"}));
  EXPECT_EQ(dependencies(fileNamed("T:\\x.dwg")), (std::vector<std::string>{"2 T:\\i2.png"}));
  LONG reported = -1;
  fileNamed("T:\\x.dwg")->GetReportedKind(&reported);
  // The record keeps kind 16 for an xref while GetReportedKind gives callers 1.
  EXPECT_EQ(reported, 1);
}

// The second name differs from the first only in case, so this also shows that names are matched
// without regard to case. The referrer count must stay the same, or each repeated add would look
// like a new reference.
TEST_F(DrawingProcessing, ADrawingAddedAgainHandsOutItsRecordAndChangesNoGraph) {
  Added first = addDrawing(u"T:\\root.dwg");
  const std::vector<std::string> before = files();
  LONG referrers = 0;
  first.file->GetReferrerCount(&referrers);
  Added again = addDrawing(u"T:\\ROOT.DWG");
  EXPECT_EQ(again.result, S_OK);
  EXPECT_EQ(again.status, kFileAlreadyKnown);
  EXPECT_EQ(again.file.p, first.file.p);
  EXPECT_EQ(files(), before);
  LONG after = 0;
  first.file->GetReferrerCount(&after);
  EXPECT_EQ(after, referrers);
}

// Both drawings refer to x.dwg, which is recorded under the first and linked again under the
// second. The five records are root.dwg, i1.png, x.dwg, i2.png and other.dwg.
TEST_F(DrawingProcessing, AnXrefOfTwoDrawingsIsOneRecordWithTwoReferrers) {
  saveDrawing(u"T:\\other.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"X", u"T:\\x.dwg"); });
  addDrawing(u"T:\\root.dwg");
  addDrawing(u"T:\\other.dwg");
  CComPtr<ITransmittalFile> xref = fileNamed("T:\\x.dwg");
  ASSERT_TRUE(xref);
  LONG referrers = 0;
  xref->GetReferrerCount(&referrers);
  EXPECT_EQ(referrers, 2);
  EXPECT_EQ(files().size(), 5u);
}

// A file with unreadable content and a file that does not exist are answered alike, and neither
// leaves a record behind in the graph.
TEST_F(DrawingProcessing, AnUnreadableDrawingGivesStatusFourAndRecordsNothing) {
  put("broken.dwg", "not a drawing");
  Added broken = addDrawing(u"T:\\broken.dwg");
  EXPECT_EQ(broken.result, E_INVALIDARG);
  EXPECT_EQ(broken.status, kFileNotAdded);
  EXPECT_FALSE(broken.file);
  Added missing = addDrawing(u"T:\\none.dwg");
  EXPECT_EQ(missing.result, E_INVALIDARG);
  EXPECT_EQ(missing.status, kFileNotAdded);
  EXPECT_TRUE(files().empty());
}

TEST_F(DrawingProcessing, ADrawingHeldOpenForWriteIsReadWithoutSharing) {
  // While this handle with write access is open, Windows refuses any other open that does not
  // share writing. The add must still succeed and reach all four files.
  standin::win::test::FileHeldElsewhere holder(u"T:\\root.dwg", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(holder.opened());
  Added root = addDrawing(u"T:\\root.dwg");
  EXPECT_EQ(root.result, S_OK);
  EXPECT_EQ(root.status, kFileAdded);
  EXPECT_EQ(files().size(), 4u);
}

TEST_F(DrawingProcessing, FontsAreSearchedAndRecordedByWhatWasFound) {
  info->put_IncludeFonts(1);
  put("windows/FONTS/sans.ttf");
  makeFolder("fonts");
  put("fonts/simplex.shx");
  put("fonts/outline.pfb");
  // Without this folder simplex.shx and outline.pfb would not be found; sans.ttf is found through
  // the Windows fonts folder instead.
  test::addSearchFolder(u"T:\\fonts");
  put("fonts/map.fmp", "");
  test::setFontMapFile(u"T:\\fonts\\map.fmp");
  test::setAlternateFont(u"simplex");
  // Seven dependencies are expected: the font map, the alternate font, txt, and the fonts of
  // styles b, c, d and e. Style a adds none because simplex is already recorded. A missing font is
  // listed with both possible extensions, so gone.shx becomes gone.(shx,ttf).
  saveDrawing(u"T:\\fonts.dwg", [](OvDbDatabase& db) {
    test::addTextStyle(&db, u"a", u"simplex");
    test::addTextStyle(&db, u"b", u"outline.pfb");
    test::addTextStyle(&db, u"c", u"sans");
    test::addTextStyle(&db, u"d", u"gone.shx");
    test::addTextStyle(&db, u"e", u"nothing");
    test::addTextStyle(&db, u"shape", u"symbols.shx", u"", true);
  });
  Added drawing = addDrawing(u"T:\\fonts.dwg");
  ASSERT_EQ(drawing.result, S_OK);
  // The font map file and the alternate font first (found as a shape font,
  // the record that the style "a" finds again); "txt" is the font of the
  // style "Standard"; the shape-file style of the drawing added itself is
  // left out.
  EXPECT_EQ(dependencies(drawing.file),
            (std::vector<std::string>{"13 T:\\fonts\\map.fmp", "8 T:\\fonts\\simplex.shx", "3 missing txt.(shx,ttf)",
                                      "5 T:\\fonts\\outline.pfb", "6 T:\\windows\\FONTS\\sans.ttf",
                                      "3 missing gone.(shx,ttf)", "3 missing nothing.(shx,ttf)"}));
}

TEST_F(DrawingProcessing, AnUnloadedXrefIsQueuedOnlyWhenAskedAndFoundBesideItsDrawing) {
  makeFolder("p");
  saveDrawing(u"T:\\p\\u.dwg");
  // The xref is saved with a bare file name and marked unloaded, so it can be found only by
  // looking in T:\p, the folder of its drawing.
  saveDrawing(u"T:\\p\\root.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"U", u"u.dwg", false, true); });
  Added root = addDrawing(u"T:\\p\\root.dwg");
  EXPECT_EQ(files(), (std::vector<std::string>{"0 T:\\p\\root.dwg"}));

  // A second operation is needed because the first already knows root.dwg, and adding a known
  // drawing again hands out its record without changing the graph. The setting has to be on before
  // the drawing is added.
  CComPtr<ITransmittalOperation> asking;
  ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalOperation, ITransmittalOperation::iid(),
                                        reinterpret_cast<void**>(&asking)),
            S_OK);
  CComPtr<ITransmittalInfo> settings;
  asking->GetTransmittalInfo(&settings);
  settings->put_IncludeUnloadedXrefs(1);
  CComPtr<ITransmittalFile> file;
  LONG status = -1;
  ASSERT_EQ(asking->AddDrawing(CComBSTR(u"T:\\p\\root.dwg"), &file, &status), S_OK);
  ASSERT_EQ(dependencies(file), (std::vector<std::string>{"1 T:\\p\\u.dwg"}));
  CComPtr<ITransmittalFile> unloaded;
  file->GetDependency(0, &unloaded);
  LONG flag = 0;
  unloaded->GetUnloaded(&flag);
  EXPECT_EQ(flag, 1);
}

// The overlay o.dwg is a reference of mid.dwg and not of top.dwg, so it must appear below the
// record of mid.dwg. The check looks only for the name and leaves the kind open.
TEST_F(DrawingProcessing, OverlaysNestedInAnXrefAreFoundByReadingItAgain) {
  saveDrawing(u"T:\\o.dwg");
  saveDrawing(u"T:\\mid.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"O", u"T:\\o.dwg", true); });
  saveDrawing(u"T:\\top.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"M", u"T:\\mid.dwg"); });
  info->put_IncludeNestedOverlays(1);
  Added top = addDrawing(u"T:\\top.dwg");
  ASSERT_EQ(top.result, S_OK);
  CComPtr<ITransmittalFile> mid = fileNamed("T:\\mid.dwg");
  ASSERT_TRUE(mid);
  const std::vector<std::string> below = dependencies(mid);
  ASSERT_FALSE(below.empty());
  EXPECT_NE(below[0].find("T:\\o.dwg"), std::string::npos);
}

TEST_F(DrawingProcessing, ADrawingReferencedByADgnFileIsAddedOnceAsADrawing) {
  // Reference types 2, 3 and 4 come out as record kinds 1, 2 and 25. The text file was not put on
  // disk, and is still recorded, as missing.
  ASSERT_TRUE(test::writeDgnFile(u"T:\\u.dgn",
                                 {{2, u"T:\\x.dwg"}, {3, u"T:\\i1.png"}, {4, u"T:\\notes.txt"}}));
  saveDrawing(u"T:\\dgn.dwg", [](OvDbDatabase& db) {
    test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"u", u"T:\\u.dgn");
    // A second definition of the same DGN file, which must not bring in x.dwg a second time.
    test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"again", u"T:\\u.dgn");
  });
  Added drawing = addDrawing(u"T:\\dgn.dwg");
  ASSERT_EQ(drawing.result, S_OK);
  EXPECT_EQ(dependencies(fileNamed("T:\\u.dgn")),
            (std::vector<std::string>{"1 T:\\x.dwg", "2 T:\\i1.png", "25 missing T:\\notes.txt"}));
  int drawings = 0;
  for (const std::string& file : files()) drawings += file.find("x.dwg") != std::string::npos ? 1 : 0;
  EXPECT_EQ(drawings, 1);
}

// The drawing exists only as a DXF file written by dxfOut, so its image can be found only if the
// DXF itself is read.
TEST_F(DrawingProcessing, ADxfDrawingIsReadByDxfInput) {
  OvDbDatabase database;
  test::addImage(&database, u"i", u"T:\\i1.png");
  ASSERT_EQ(database.dxfOut(u"T:\\plan.dxf"), Vorn::eOK);
  Added plan = addDrawing(u"T:\\plan.dxf");
  ASSERT_EQ(plan.result, S_OK);
  EXPECT_EQ(dependencies(plan.file), (std::vector<std::string>{"2 T:\\i1.png"}));
}

// Arms a fault when the named file is announced.
class ArmOnFile : public RecordingHandler {
 public:
  // Works because a drawing is announced before its collectors run: the fault armed here strikes
  // the first matching open that follows. Arming it before the add could hit the outer drawing
  // instead. The test of arm avoids calling an empty function, which would throw.
  HRESULT STDMETHODCALLTYPE FileAdded(ITransmittalFile* file, ITransmittalOperation* operation) override {
    CComBSTR name;
    file->GetFileName(&name);
    if (text8(name) == armedFor && arm) arm();
    return RecordingHandler::FileAdded(file, operation);
  }
  std::string armedFor;
  std::function<void()> arm;
};

TEST_F(DrawingProcessing, AFailingCollectorInAnXrefShowsItsMessageAndWalksNoFurther) {
  saveDrawing(u"T:\\deep.dwg");
  saveDrawing(u"T:\\lit.dwg", [](OvDbDatabase& db) {
    // With lighting units of 0 the web files collector would return before opening the block
    // table, and the armed fault would not reach it.
    db.setLightingUnits(1);
    test::addLight(&db, u"spot.ies");
    test::addXref(&db, u"D", u"T:\\deep.dwg");
  });
  saveDrawing(u"T:\\main.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"L", u"T:\\lit.dwg"); });
  CComObject<ArmOnFile>* failing = nullptr;
  ASSERT_EQ(CComObject<ArmOnFile>::CreateInstance(&failing), S_OK);
  // CreateInstance counts no reference, so this pointer keeps the handler alive for the whole
  // test.
  CComPtr<ITransmittalAddFileNotificationHandler> keep(failing);
  failing->armedFor = "T:\\lit.dwg";
  failing->arm = [] { test::failNextOpen(u"BlockTable", Vorn::eInvalidInput); };
  operation->AddAddFileHandler(failing);
  Added main = addDrawing(u"T:\\main.dwg");
  ASSERT_EQ(main.result, S_OK);
  // The web files collector (the block table) failed: its message, the xref
  // stays recorded, and nothing below it is walked.
  const auto boxes = standin::win::test::messageBoxes();
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(files()) << ::testing::PrintToString(failing->calls);
  EXPECT_EQ(boxes[0].text, OvDwgDepends::loadBundlerString(142));
  // deep.dwg is an xref of lit.dwg and must be absent: a failing collector stops the walk below
  // the xref. The outer add still succeeds.
  EXPECT_EQ(files(), (std::vector<std::string>{"0 T:\\main.dwg", "16 T:\\lit.dwg"}));
}

TEST_F(DrawingProcessing, AnOpenDrawingIsAddedThroughItsAutomationDatabase) {
  OvDbDatabase open;
  test::addImage(&open, u"i", u"T:\\i2.png");
  // Gives the database a file name without writing a file, which is why its record is listed as
  // missing.
  ASSERT_EQ(OvDbImpDatabase::updateSaveData(&open, u"T:\\open.dwg"), Vorn::eOK);
  CComPtr<IUnknown> automation;
  ASSERT_EQ(OvAxGetDatabase(&open, nullptr, &automation), S_OK);
  CComQIPtr<IRelocateDrawing3> relocate(operation);
  // Used as it is: no file of that name exists.
  ASSERT_EQ(relocate->AddDrawingDatabase(automation), S_OK);
  EXPECT_EQ(files(), (std::vector<std::string>{"0 missing T:\\open.dwg"}));
  // The cast reaches the operation's own map, to check what the interface does not show: the
  // lookup ignores case, and the record points to the caller's database itself, not to a copy.
  auto* object = static_cast<bundler::CTransmittalOperation*>(operation.p);
  ASSERT_EQ(object->filesByName.count(u"T:\\OPEN.DWG"), 1u);
  EXPECT_EQ(object->filesByName[u"T:\\open.dwg"]->database, &open);

  // A saved drawing's database is processed as the drawing itself.
  OvDbDatabase root(false, true);
  ASSERT_EQ(root.readDwgFile(u"T:\\root.dwg", 0x40), Vorn::eOK);
  CComPtr<IUnknown> rootAutomation;
  ASSERT_EQ(OvAxGetDatabase(&root, nullptr, &rootAutomation), S_OK);
  ASSERT_EQ(relocate->AddDrawingDatabase(rootAutomation), S_OK);
  // The result is the same as when root.dwg is added by its path.
  EXPECT_EQ(dependencies(fileNamed("T:\\root.dwg")), (std::vector<std::string>{"2 T:\\i1.png", "16 T:\\x.dwg"}));
}

TEST_F(DrawingProcessing, TargetPathsAreChosenAgainUnderTheFirstReferrer) {
  makeFolder("p/sub");
  saveDrawing(u"T:\\p\\sub\\b.dwg");
  saveDrawing(u"T:\\p\\a.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"B", u"T:\\p\\sub\\b.dwg"); });
  Added a = addDrawing(u"T:\\p\\a.dwg");
  ASSERT_EQ(a.result, S_OK);
  CComPtr<ITransmittalFile> b = fileNamed("T:\\p\\sub\\b.dwg");
  ASSERT_TRUE(b);
  CComBSTR before;
  b->GetTargetPath(&before);
  EXPECT_EQ(text8(before), "");
  // The target chosen during the add was empty. After the setting changes, UpdateTargetPaths works
  // it out again: T:\p\sub\b.dwg seen from T:\p\a.dwg gives sub.
  info->put_KeepFolderStructure(1);
  ASSERT_EQ(operation->UpdateTargetPaths(), S_OK);
  CComBSTR after, top;
  b->GetTargetPath(&after);
  EXPECT_EQ(text8(after), "sub");
  // A file without referrer of its own keeps its target: the drawing added
  // by the caller hangs below the root.
  a.file->GetTargetPath(&top);
  EXPECT_EQ(text8(top), "");
}

TEST_F(DrawingProcessing, PlotFilesAreFoundInTheirFoldersOrBesideTheDrawing) {
  makeFolder("styles");
  put("styles/mono.ctb");
  put("plotter.pc3");
  saveDrawing(u"T:\\plots.dwg", [](OvDbDatabase& db) {
    test::setPlotFiles(test::addLayout(&db, u"A"), u"mono.ctb", u"plotter.pc3");
    // This layout adds nothing to the expected list: its style name is empty, and device.ext
    // exists neither in a folder nor beside the drawing.
    test::setPlotFiles(test::addLayout(&db, u"B"), u"", u"device.ext");
  });
  // Set before the add, since mono.ctb lies only in this folder. plotter.pc3 is found beside
  // plots.dwg.
  ASSERT_EQ(info->put_PlotStyleFolder(CComBSTR(u"T:\\styles")), S_OK);
  Added plots = addDrawing(u"T:\\plots.dwg");
  ASSERT_EQ(plots.result, S_OK);
  EXPECT_EQ(dependencies(plots.file), (std::vector<std::string>{"12 T:\\styles\\mono.ctb", "11 T:\\plotter.pc3"}));
}

// One xref holds something for each of five collectors, and each pass breaks the dictionary of
// just one. The texture and underlay files were not put on disk; exactly one message per pass
// shows that a missing file is not a collector failure.
TEST_F(DrawingProcessing, EachFailingCollectorInAnXrefShowsItsOwnMessage) {
  saveDrawing(u"T:\\all.dwg", [](OvDbDatabase& db) {
    test::addImage(&db, u"i", u"T:\\i1.png");
    test::addMaterial(&db, u"M", {u"T:\\wood.jpg"});
    test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"d", u"T:\\u.dgn");
    test::addUnderlay(&db, OvDbDwfDefinition::desc(), u"w", u"T:\\u.dwf");
    test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"p", u"T:\\u.pdf");
  });
  saveDrawing(u"T:\\holder.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"A", u"T:\\all.dwg"); });
  auto key = [](const OvRxClass* type) { return std::u16string(OvDbUnderlayDefinition::dictionaryKey(type).kwszPtr()); };
  const std::pair<std::u16string, unsigned> cases[] = {{u"OVDB_IMAGE_DICT", 1},
                                                       {key(OvDbDgnDefinition::desc()), 137},
                                                       {key(OvDbDwfDefinition::desc()), 136},
                                                       {key(OvDbPdfDefinition::desc()), 167},
                                                       {u"OVDB_MATERIAL", 135}};
  for (const auto& [dictionary, message] : cases) {
    // Clears the boxes of the pass before, so that the count of one below belongs to this case
    // alone.
    standin::win::test::resetUserInterface();
    CComPtr<ITransmittalOperation> job;
    ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalOperation, ITransmittalOperation::iid(),
                                          reinterpret_cast<void**>(&job)),
              S_OK);
    CComObject<ArmOnFile>* arming = nullptr;
    ASSERT_EQ(CComObject<ArmOnFile>::CreateInstance(&arming), S_OK);
    CComPtr<ITransmittalAddFileNotificationHandler> keep(arming);
    arming->armedFor = "T:\\all.dwg";
    // A plain copy, because a lambda cannot capture a structured binding before C++20.
    const std::u16string armed = dictionary;
    arming->arm = [armed] { test::failNextDictionaryOpen(armed, Vorn::eInvalidInput); };
    job->AddAddFileHandler(arming);
    CComPtr<ITransmittalFile> file;
    LONG status = -1;
    ASSERT_EQ(job->AddDrawing(CComBSTR(u"T:\\holder.dwg"), &file, &status), S_OK);
    // Handlers are shared between operations, so one left registered would arm its old fault again
    // in the next pass. The call after it clears a fault that was armed but not used.
    job->RemoveAddFileHandler(arming);
    test::failNextDictionaryOpen(armed, Vorn::eOK);
    const auto boxes = standin::win::test::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << message;
    EXPECT_EQ(boxes[0].text, OvDwgDepends::loadBundlerString(message)) << message;
  }
}

// Several headers can share a text: OV402b gives 114 like OV1018, and OV701a gives 138 like
// OV1021. Text 85 is the fallback for an unknown header such as OV1099, a shortened one such as
// OV10, and an empty one.
TEST(VersionText, HeadersChooseTheirTexts) {
  const std::pair<const char*, unsigned> table[] = {
      {"OV1.2x", 86}, {"OV1.40", 87}, {"OV2.22", 92}, {"OV1001", 92}, {"OV1007", 98}, {"OV1008", 98},
      {"OV1012", 100}, {"OV1014", 101}, {"OV1015", 102}, {"OV1018", 114}, {"OV402b", 114}, {"OV1021", 138},
      {"OV701a", 138}, {"OV1024", 166}, {"OV1027", 176}, {"OV1099", 85}, {"OV10", 85}, {"", 85}};
  for (const auto& [header, id] : table) EXPECT_EQ(bundler::versionTextId(header), id) << header;
}

class VersionTextFiles : public BundlerTest {};

TEST_F(VersionTextFiles, TheFileHeaderAndTheProductChooseTheText) {
  // The text after the six header characters must be ignored. A missing file and an empty path get
  // the fallback text 85.
  put("a.dwg", "OV1018rest");
  put("b.dwg", "OV402b");
  put("c.dwg", "OV1027");
  EXPECT_EQ(bundler::dwgVersionText(u"T:\\a.dwg"), OvDwgDepends::loadBundlerString(114));
  EXPECT_EQ(bundler::dwgVersionText(u"T:\\b.dwg"), OvDwgDepends::loadBundlerString(114));
  EXPECT_EQ(bundler::dwgVersionText(u"T:\\none.dwg"), OvDwgDepends::loadBundlerString(85));
  EXPECT_EQ(bundler::dwgVersionText(u""), OvDwgDepends::loadBundlerString(85));
  EXPECT_EQ(bundler::dwgVersionText(u"T:\\c.dwg"), OvDwgDepends::loadBundlerString(176));
  // The same file now gets a text built from the release text, the product name and the product
  // text, where it gave text 176 before.
  test::setProduct(OvDbHostApplicationServices::kProdOem, u"Maker Suite");
  test::setReleaseText(152, u"R24");
  test::setProductText(u"Pro");
  EXPECT_EQ(standin::toUtf8(bundler::dwgVersionText(u"T:\\c.dwg")), "R24 format drawing (Maker Suite Pro)");
  // Puts the host information back so that these product values do not reach other tests.
  test::resetHostInfo();
  // Guards the comparisons above: if the strings failed to load, both sides would be empty and
  // would still be equal.
  EXPECT_FALSE(OvDwgDepends::loadBundlerString(114).empty());
}

}  // namespace
