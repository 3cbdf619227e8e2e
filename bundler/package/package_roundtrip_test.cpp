// A whole package, written and read back: a tree of every kind of file,
// packaged in each layout with three save formats. Files that are not
// re-saved arrive byte for byte; re-saved drawings open again, carry their
// release, and every path they store names a package file; the packaged
// sheet-set data file names package files; the sources stay as they were.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "bundler/depends/discovery_open.h"
#include "bundler/package/package.h"
#include "bundler/package/package_fixture.h"
#include "bundler/repath/repath_testing.h"
#include "bundler/sheets/sheetset_fixture.h"
#include "host/dbdict.h"
#include "host/dbimage.h"
#include "host/dbunderlay.h"
#include "host/dbdatalink.h"
#include "standin/host/db/files/testing_drawing.h"
#include "win/shlwapi.h"

namespace {

namespace test = standin::host::test;
using package_test::text8;

// Reads the file in binary mode, so line endings stay as stored and contents can be compared byte
// for byte. A file that cannot be opened gives an empty string instead of an error, so a missing
// target looks the same as an empty one; the test therefore asks for the target's attributes as
// well.
std::string bytesOf(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The host path of a Windows path on drive T:.
std::string hostPathOf(const std::string& root, const std::string& windows) {
  // Cuts the three characters "T:\" and turns the rest into host form: with root "/tmp/t",
  // "T:\p\root.dwg" becomes "/tmp/t/p/root.dwg". The path must be a full one on drive T; a string
  // shorter than three characters makes substr throw.
  std::string rest = windows.substr(3);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return root + "/" + rest;
}

// One way of laying out the package: the values put into the settings object before a run, and a
// name for the failure trace.
struct Layout {
  const char* name;
  LONG keepFullPaths, keepFolderStructure;
  const char16_t* rootFolder;
};

// Builds the source tree and the sheet set for one run, and reads sources and packaged drawings
// back so the test can compare them.
class PackageRoundTrip : public sheets_test::SheetSetTestOf<package_test::PackageTest> {
 protected:
  // Drawings are saved from the leaves up (x2 and o, then x1, then root), so each file a drawing
  // refers to is on disk before that drawing is saved.
  void buildTree() {
    for (const char* folder : {"p/x/deep", "p/img", "p/u", "p/fonts", "p/styles", "p/cfg", "p/tex", "p/web",
                               "p/data", "p/sets"}) {
      makeFolder(folder);
    }
    put("p/fonts/ovd.fmp", "");
    put("p/fonts/romans.shx", "romans shape font");
    put("p/styles/mono.ctb", "plot style table");
    put("p/cfg/plotter.pc3", "plotter configuration");
    put("p/img/a.png", "image a");
    put("p/img/b.png", "image of the dgn");
    put("p/u/u.dwf", "dwf underlay");
    put("p/u/u.pdf", "pdf underlay");
    put("p/tex/wood.jpg", "texture");
    put("p/web/w.ies", "web light");
    put("p/data/s.xlsx", "spreadsheet");
    // root.dwg stores its font as plain "romans.shx", without a folder, so the font can be found
    // only through a search folder such as this one.
    test::addSearchFolder(u"T:\\p\\fonts");
    test::setFontMapFile(u"T:\\p\\fonts\\ovd.fmp");
    // A chain behind an underlay: u.dgn names v.dgn and b.png, which root.dwg itself does not
    // mention. v.dgn has an empty list and ends the chain.
    ASSERT_TRUE(test::writeDgnFile(u"T:\\p\\u\\u.dgn", {{1, u"T:\\p\\u\\v.dgn"}, {3, u"T:\\p\\img\\b.png"}}));
    ASSERT_TRUE(test::writeDgnFile(u"T:\\p\\u\\v.dgn", {}));
    saveDrawing(u"T:\\p\\x\\deep\\x2.dwg");
    saveDrawing(u"T:\\p\\x\\o.dwg");
    saveDrawing(u"T:\\p\\label.dwg");
    saveDrawing(u"T:\\p\\x\\x1.dwg", [](OvDbDatabase& db) {
      test::addXref(&db, u"X2", u"T:\\p\\x\\deep\\x2.dwg");
      test::addXref(&db, u"O", u"T:\\p\\x\\o.dwg", true);
    });
    saveDrawing(u"T:\\p\\root.dwg", [](OvDbDatabase& db) {
      test::addXref(&db, u"X1", u"T:\\p\\x\\x1.dwg");
      test::addImage(&db, u"a", u"T:\\p\\img\\a.png");
      test::addTextStyle(&db, u"S1", u"romans.shx");
      const OvDbObjectId layout = test::addLayout(&db, u"A");
      // Both plot files are stored without folders. They lie in p\styles and p\cfg, the two
      // folders the test hands to AddDrawingWithFolders.
      ASSERT_EQ(test::setPlotFiles(layout, u"mono.ctb", u"plotter.pc3"), Vorn::eOK);
      test::addMaterial(&db, u"Wood", {u"T:\\p\\tex\\wood.jpg"});
      test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"u", u"T:\\p\\u\\u.dgn", u"T:\\p\\u\\u.dgn");
      test::addUnderlay(&db, OvDbDwfDefinition::desc(), u"u", u"T:\\p\\u\\u.dwf", u"T:\\p\\u\\u.dwf");
      test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"u", u"T:\\p\\u\\u.pdf", u"T:\\p\\u\\u.pdf");
      ASSERT_EQ(db.setLightingUnits(1), Vorn::eOK);
      test::addLight(&db, u"T:\\p\\web\\w.ies");
      test::addDataLink(&db, u"L1", u"ZoVoziv", u"T:\\p\\data\\s.xlsx!Sheet1", 1, 1);
    });
    CComPtr<IOvSmSheetSet> root;
    CComPtr<IOvSmDatabase> database = createDataFile(u"T:\\p\\sets\\Plan.dst", root);
    ASSERT_TRUE(root);
    addSheet(root, u"A", u"T:\\p\\root.dwg");
    // No drawing refers to label.dwg, so it can reach the package through the sheet set's label
    // block alone.
    root->SetDefLabelBlk(blockIn(root, u"T:\\p\\label.dwg"));
    commit(database);
    plan = root;
  }

  // Every file below T:\p, by host path, with its bytes.
  std::map<std::string, std::string> sources() const {
    // Keyed by host path in the form hostPathOf gives, so a file's source bytes can be looked up
    // by its Windows name. Because the map is sorted, two snapshots compare directly, and an
    // added, removed or changed file makes them differ.
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host("p"))) {
      if (entry.is_regular_file()) out[entry.path().string()] = bytesOf(entry.path().string());
    }
    return out;
  }

  // The stored references of a packaged drawing: xrefs, images, underlays
  // and data-link sources.
  static std::vector<std::string> referencesOf(OvDbDatabase& database) {
    // Containers the drawing lacks or that cannot be opened are skipped, so the list holds what
    // could be read and may be empty.
    std::vector<std::string> out = repath_test::xrefPathsOf(database);
    OvDwgDepends::OpenedObject<OvDbDictionary> images;
    if (images.openForRead(OvDbRasterImageDef::imageDictionary(&database))) {
      OvDwgDepends::forEachEntry(images.get(), [&](OvDbObject* entry) {
        if (auto* image = OvDbRasterImageDef::cast(entry)) out.push_back(standin::toUtf8(image->sourceFileName()));
      });
    }
    for (const OvRxClass* kind : {OvDbDgnDefinition::desc(), OvDbDwfDefinition::desc(), OvDbPdfDefinition::desc()}) {
      OvDbDictionary* named = nullptr;
      if (database.getNamedObjectsDictionary(named, OvDb::kForRead) != Vorn::eOK) continue;
      OvDbObjectId id;
      named->getAt(OvDbUnderlayDefinition::dictionaryKey(kind).kwszPtr(), id);
      // The named objects dictionary was opened by hand and has to be closed here; the
      // dictionaries held in OpenedObject need no such call.
      named->close();
      OvDwgDepends::OpenedObject<OvDbDictionary> dictionary;
      if (id.isNull() || !dictionary.openForRead(id)) continue;
      OvDwgDepends::forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
        out.push_back(standin::toUtf8(OvDbUnderlayDefinition::cast(entry)->getSourceFileName()));
      });
    }
    if (OvDbDataLinkManager* links = database.getDataLinkManager()) {
      OvDbObjectIdArray ids;
      links->getDataLink(ids);
      for (int i = 0; i < ids.length(); ++i) {
        OvDwgDepends::OpenedObject<OvDbDataLink> link;
        if (!link.openForRead(ids[i])) continue;
        const std::string connection = standin::toUtf8(link->connectionString());
        // The connection string carries the sheet after the path: "T:\pkg\s.xlsx!Sheet1" gives
        // "T:\pkg\s.xlsx". Without a '!' find returns npos and the whole string is kept.
        out.push_back(connection.substr(0, connection.find('!')));
      }
    }
    return out;
  }

  // A stored path made full against the drawing's folder.
  static std::u16string resolved(const std::u16string& drawing, const std::string& stored) {
    const std::u16string path = standin::fromUtf8(stored);
    if (!PathIsRelativeW(path.c_str())) return path;
    WCHAR joined[MAX_PATH] = {};
    // Combines with the drawing's folder and folds "..": "..\img\a.png" stored in
    // "T:\pkg\x\x1.dwg" becomes "T:\pkg\img\a.png".
    PathCombineW(joined, drawing.substr(0, drawing.rfind(u'\\')).c_str(), path.c_str());
    return joined;
  }

  // Set by buildTree and passed to AddSheetSet. As a member it outlives a pass of the loop, so the
  // test releases it before the next TearDown shuts COM down.
  CComPtr<IOvSmSheetSet> plan;
};

TEST_F(PackageRoundTrip, EveryLayoutAndFormatGivesAPackageThatStandsOnItsOwn) {
  const Layout layouts[] = {{"flat", 0, 0, u""}, {"relative", 0, 1, u"T:\\p\\"}, {"full paths", 1, 1, u""}};
  // The first six bytes expected for a save format. Format 0 has no entry, and at() would throw
  // for it, so the check below branches on the format first.
  const std::map<LONG, std::string> headers = {{3, "OV1014"}, {6, "OV1027"}};
  for (const Layout& layout : layouts) {
    for (const LONG format : {0, 3, 6}) {
      SCOPED_TRACE(std::string(layout.name) + " format " + std::to_string(format));
      // Each of the nine combinations starts from a fresh operation and an empty tree. The first
      // TearDown undoes the framework's own SetUp, and the framework's final TearDown matches the
      // last SetUp here, so the calls stay paired.
      TearDown();
      SetUp();
      buildTree();
      // Taken before packaging, as it serves twice: as the expected bytes of copied files and as
      // proof that the sources did not change.
      const std::map<std::string, std::string> before = sources();
      setDestination(u"T:\\pkg\\");
      ASSERT_EQ(info->put_KeepFullPaths(layout.keepFullPaths), S_OK);
      ASSERT_EQ(info->put_KeepFolderStructure(layout.keepFolderStructure), S_OK);
      ASSERT_EQ(info->put_RootFolder(CComBSTR(layout.rootFolder)), S_OK);
      ASSERT_EQ(info->put_SaveFormat(format), S_OK);
      ASSERT_EQ(info->put_IncludeFonts(1), S_OK);
      ASSERT_EQ(info->put_IncludeNestedOverlays(1), S_OK);
      ASSERT_EQ(operation->AddDrawingWithFolders(CComBSTR(u"T:\\p\\root.dwg"), CComBSTR(u"T:\\p\\styles"),
                                                 CComBSTR(u"T:\\p\\cfg")),
                S_OK);
      CComPtr<IOvSmSheetSet> copy;
      ASSERT_EQ(operation->AddSheetSet(plan, 1, &copy), S_OK);

      ASSERT_EQ(operation->createPackage(), S_OK)
          << ::testing::PrintToString(names(op().failedFiles)) << ::testing::PrintToString(texts(op().notCopiedPaths))
          << ::testing::PrintToString(names(op().notOpenedDrawings)) << ::testing::PrintToString(names(op().missingFiles))
          << ::testing::PrintToString(names(op().inUseFiles)) << ::testing::PrintToString(names(op().packagedFiles))
          << ::testing::PrintToString(names(op().packagedDrawings));
      EXPECT_TRUE(op().failedFiles.empty());
      EXPECT_TRUE(op().notOpenedDrawings.empty());

      std::set<std::string> kinds;
      int resaved = 0;
      std::u16string dataFile;
      bundler::forEachFile(graph.p, [&](ITransmittalFile* file) {
        // Answering false would end forEachFile, so this visitor answers true on every path, also
        // when it skips a file.
        if (!bundler::foundAndIncluded(file)) return true;
        CComBSTR name;
        file->GetFileName(&name);
        LONG kind = -1;
        file->GetReportedKind(&kind);
        kinds.insert(std::to_string(kind));
        const std::u16string target = bundler::packageTargetPath(file, u"T:\\pkg\\");
        const std::string source = text8(name);
        SCOPED_TRACE(source + " -> " + standin::toUtf8(target));
        const std::string targetBytes = bytesOf(hostPathOf(root, standin::toUtf8(target)));
        EXPECT_NE(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
        // at() throws for a source that is not below T:\p, so a file from elsewhere cannot slip
        // into the package unnoticed.
        const std::string sourceBytes = before.at(hostPathOf(root, source));
        if (kind == 18) {
          dataFile = target;  // rewritten; read back below
          return true;
        }
        // Kinds 0 and 1 may differ from their source and are then treated as re-saved. For the
        // other kinds a difference lands in this branch too and fails the comparison.
        if ((kind != 0 && kind != 1) || targetBytes == sourceBytes) {
          EXPECT_EQ(targetBytes, sourceBytes);
          return true;
        }
        ++resaved;
        if (format != 0) {
          EXPECT_EQ(targetBytes.substr(0, 6), headers.at(format));
        } else {
          EXPECT_EQ(targetBytes.substr(0, 6), sourceBytes.substr(0, 6));
        }
        OvDbDatabase database(false, true);
        EXPECT_EQ(database.readDwgFile(target.c_str()), Vorn::eOK);
        const std::vector<std::string> references = referencesOf(database);
        for (const std::string& stored : references) {
          const std::u16string full = resolved(target, stored);
          // rfind with start 0 can match at the beginning alone, so this tests that the path
          // starts with the package folder.
          EXPECT_EQ(standin::toUtf8(full).rfind("T:\\pkg\\", 0), 0u) << stored;
          EXPECT_NE(GetFileAttributesW(full.c_str()), INVALID_FILE_ATTRIBUTES) << stored;
          // Of the three layouts, "flat" alone has this setting at 0. All files then share one
          // folder, so a stored path must be a bare file name; data-link sources are exempt.
          if (layout.keepFolderStructure == 0 && kind != 24) {
            const bool dataLink = stored.find(".xlsx") != std::string::npos;
            if (!dataLink) {
              EXPECT_EQ(stored.find('\\'), std::string::npos) << stored;
            }
          }
        }
        return true;
      });
      // Root, xrefs, image, font, plot files, texture, underlays, web file,
      // data link and the data file were all packaged.
      EXPECT_GE(kinds.size(), 10u);
      // Without this a run that merely copied the drawings would pass, since the checks on stored
      // paths sit behind the re-save branch.
      EXPECT_GE(resaved, 1);

      // The packaged data file names package files.
      CComPtr<IOvSmDatabase> packaged;
      ASSERT_FALSE(dataFile.empty());
      ASSERT_EQ(manager->OpenDatabase(CComBSTR(dataFile.c_str()), VARIANT_FALSE, &packaged), S_OK);
      CComPtr<IOvSmSheetSet> packagedSet;
      ASSERT_EQ(packaged->GetSheetSet(&packagedSet), S_OK);
      CComPtr<IOvSmOvDbBlockRecordReference> label;
      ASSERT_EQ(packagedSet->GetDefLabelBlk(&label), S_OK);
      CComBSTR labelName;
      label->GetFileName(&labelName);
      EXPECT_EQ(text8(labelName).rfind("T:\\pkg\\", 0), 0u) << text8(labelName);
      EXPECT_NE(GetFileAttributesW(labelName), INVALID_FILE_ATTRIBUTES);
      // The set and its database are let go before the sources are compared and before the next
      // pass tears the fixture down.
      packagedSet.Release();
      packaged.Release();

      EXPECT_EQ(sources(), before);
      copy.Release();
      plan.Release();
    }
  }
}

}  // namespace
