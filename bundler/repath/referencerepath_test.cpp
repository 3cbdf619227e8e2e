// Rewriting the references of packaged drawings: new paths by record and
// setting, and each pass on a drawing saved, repathed, saved and re-read.
#include "bundler/repath/referencerepath.h"

#include <map>

#include "bundler/datalinks/datalinksources.h"
#include "bundler/depends/discovery_fixture.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/repath/repath_testing.h"
#include "host/dbdatalink.h"
#include "host/dbdict.h"
#include "host/dbimage.h"
#include "host/dbsymtb.h"
#include "host/dbunderlay.h"
#include "host/dbxref.h"
#include "standin/host/db/references/testing_references.h"
#include "win/stringapi.h"

namespace {

using discovery_test::u8;
namespace test = standin::host::test;

// Each pass test fills records, builds a context over them, runs one pass on a drawing saved to
// disk and then reads the stored paths from a newly opened database. A path that the pass changed
// without setting its flag therefore shows up unchanged, because only a flagged change is saved.
class ReferenceRepath : public discovery_test::DiscoveryTest {
 protected:
  // Records by full path (compared without case, as the graph's look-up).
  std::map<std::u16string, bundler::PackagedFile> records;

  // The look-up captures this and searches records when it is called, so records added after the
  // context was built are still found, and the context must not outlive the fixture. foundPath
  // stays empty; a test that needs it sets it on the returned copy.
  bundler::RepathContext context(const std::u16string& drawing, const std::u16string& drawingTarget = u"",
                                 bool keepFolders = false) {
    bundler::RepathContext out;
    out.destinationFolder = u"T:\\pkg";
    out.drawingName = drawing;
    out.drawingTargetPath = drawingTarget;
    out.keepFolderStructure = keepFolders;
    out.findFile = [this](const std::u16string& path) -> std::optional<bundler::PackagedFile> {
      // A linear search, because the map orders its keys with case: records.find would miss a path
      // that differs only in case.
      for (const auto& [name, record] : records) {
        if (lstrcmpiW(name.c_str(), path.c_str()) == 0) return record;
      }
      return std::nullopt;
    };
    return out;
  }
  void record(const std::u16string& name, bool included, const std::u16string& target = u"") {
    // The path serves as both key and name, so the record a look-up returns carries its own full
    // path. Registering the same spelling again replaces the earlier record.
    records[name] = {included, name, target};
  }

  // Reads the drawing, runs the pass on it, saves it when changed; the
  // changed flag.
  bool repathSaved(const std::u16string& path, const std::function<void(OvDbDatabase*, bool&)>& pass,
                   bool resolveXrefs = false) {
    bool changed = false;
    OvDbDatabase database(false, true);
    EXPECT_EQ(database.readDwgFile(path.c_str()), Vorn::eOK);
    // Resolving has to come after the read and before the pass, so that the pass meets the xrefs
    // in their resolved state. Tests of other references leave it out.
    if (resolveXrefs) {
      EXPECT_EQ(ovdbResolveCurrentXRefs(&database), Vorn::eOK);
    }
    pass(&database, changed);
    // The drawing is saved over itself, so a second call starts from the paths the first one
    // stored. When the flag stays clear the file on disk is not touched.
    if (changed) {
      EXPECT_EQ(database.saveAs(path.c_str()), Vorn::eOK);
    }
    return changed;
  }
  // The stored paths of every image definition of the saved drawing.
  static std::vector<std::string> imagePaths(const std::u16string& path) {
    OvDbDatabase database(false, true);
    EXPECT_EQ(database.readDwgFile(path.c_str()), Vorn::eOK);
    std::vector<std::string> out;
    OvDwgDepends::OpenedObject<OvDbDictionary> dictionary;
    // A drawing whose image dictionary cannot be opened gives an empty list, which then fails the
    // caller's comparison instead of stopping here.
    if (!dictionary.openForRead(OvDbRasterImageDef::imageDictionary(&database))) return out;
    OvDwgDepends::forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
      if (auto* image = OvDbRasterImageDef::cast(entry)) out.push_back(u8(image->sourceFileName()));
    });
    return out;
  }
  static std::vector<std::string> xrefPaths(const std::u16string& path) {
    // Read without resolving the xrefs: only the path strings stored in the drawing are wanted.
    OvDbDatabase database(false, true);
    EXPECT_EQ(database.readDwgFile(path.c_str()), Vorn::eOK);
    return repath_test::xrefPathsOf(database);
  }
};

// The drawing is T:\p\a.dwg at the package root. The stored sub\b.dwg is joined with T:\p to
// T:\p\sub\b.dwg, whose record has the target .\sub, giving .\sub\b.dwg. The target "other" has no
// leading dot, yet its result still starts with ".\".
TEST_F(ReferenceRepath, NewPathsFollowRecordsFlagsAndFolderStructure) {
  record(u"T:\\p\\x.png", false, u"p");
  record(u"T:\\p\\sub\\b.dwg", true, u".\\sub");
  record(u"T:\\other\\c.dwg", true, u"other");
  struct Case {
    const char16_t* stored;
    bool repathExcluded;
    bool keepFolders;
    bool flat;
    std::optional<std::string> expected;
  } cases[] = {
      {u"T:\\p\\x.png", false, false, false, std::nullopt},   // excluded, its flag clear: unchanged
      {u"T:\\p\\x.png", true, false, false, "x.png"},         // excluded, its flag set
      {u"T:\\p\\sub\\b.dwg", false, false, false, "b.dwg"},   // only a file name without folders
      {u"sub\\b.dwg", false, true, false, ".\\sub\\b.dwg"},   // relative to the drawing, then found
      {u"T:\\p\\sub\\b.dwg", false, true, true, "b.dwg"},     // flat on request
      {u"T:\\other\\c.dwg", false, true, false, ".\\other\\c.dwg"},
      {u"T:\\nowhere\\d.dwg", false, true, false, "d.dwg"},  // no record: its file name
  };
  for (const Case& c : cases) {
    const auto got = bundler::packagedReferencePath(context(u"T:\\p\\a.dwg", u"", c.keepFolders), c.stored,
                                                    c.repathExcluded, c.flat);
    SCOPED_TRACE(u8(c.stored));
    // Presence is compared before the value, so that neither optional is read while empty: past
    // this line both hold a path or neither does.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(u8(*got), *c.expected);
    }
  }
}

// Joined with T:\p\sub, the stored path names T:\p\img\i.png, which has a record. In the package
// the drawing lies in sub and the image in img, so the way there is one folder up and then down.
// The result equals the stored path, which a pass would not count as a change.
TEST_F(ReferenceRepath, PathsBetweenSubFoldersClimbOutOfTheDrawingsFolder) {
  record(u"T:\\p\\img\\i.png", true, u".\\img");
  const auto got = bundler::packagedReferencePath(context(u"T:\\p\\sub\\a.dwg", u".\\sub", true), u"..\\img\\i.png",
                                                  false);
  ASSERT_TRUE(got);
  EXPECT_EQ(u8(*got), "..\\img\\i.png");
}

TEST_F(ReferenceRepath, AnExcludedImageIsRepathedOnlyWhenAsked) {
  makeFolder("p");
  saveDrawing(u"T:\\p\\a.dwg", [](OvDbDatabase& db) {
    test::addImage(&db, u"in", u"T:\\p\\img\\in.png");
    test::addImage(&db, u"out", u"T:\\p\\img\\out.png");
  });
  record(u"T:\\p\\img\\in.png", true, u"img");
  record(u"T:\\p\\img\\out.png", false, u"img");
  // Without folder structure the records' target img plays no part: a rewritten path is the file
  // name alone.
  const auto ctx = context(u"T:\\p\\a.dwg");
  EXPECT_TRUE(repathSaved(u"T:\\p\\a.dwg", [&](OvDbDatabase* db, bool& changed) {
    bundler::rewriteImagePaths(db, ctx, false, changed);
  }));
  EXPECT_EQ(imagePaths(u"T:\\p\\a.dwg"), (std::vector<std::string>{"in.png", "T:\\p\\img\\out.png"}));
  // This run starts from the saved result of the first. The stored in.png now resolves beside the
  // drawing, where no record exists, but that also gives its file name, so only out.png changes.
  EXPECT_TRUE(repathSaved(u"T:\\p\\a.dwg", [&](OvDbDatabase* db, bool& changed) {
    bundler::rewriteImagePaths(db, ctx, true, changed);
  }));
  EXPECT_EQ(imagePaths(u"T:\\p\\a.dwg"), (std::vector<std::string>{"in.png", "out.png"}));
  // Nothing left to change: the flag stays clear.
  EXPECT_FALSE(repathSaved(u"T:\\p\\a.dwg", [&](OvDbDatabase* db, bool& changed) {
    bundler::rewriteImagePaths(db, ctx, true, changed);
  }));
}

TEST_F(ReferenceRepath, XrefsKeepTheirFolderUnderTheRootWithFolderStructure) {
  makeFolder("p/sub");
  saveDrawing(u"T:\\p\\sub\\b.dwg");
  saveDrawing(u"T:\\p\\a.dwg", [](OvDbDatabase& db) {
    test::addXref(&db, u"B", u"T:\\p\\sub\\b.dwg");
    // The trailing flags make U the unloaded xref. No u.dwg is ever saved; its record below is all
    // the pass has to go by.
    test::addXref(&db, u"U", u"T:\\p\\sub\\u.dwg", false, true);
  });
  record(u"T:\\p\\sub\\b.dwg", true, u"sub");
  record(u"T:\\p\\sub\\u.dwg", true, u"sub");
  // Not const, because the second run below changes its settings. The empty target puts the
  // drawing at the package root, so the record's folder sub becomes .\sub.
  auto ctx = context(u"T:\\p\\a.dwg", u"", true);
  EXPECT_TRUE(repathSaved(u"T:\\p\\a.dwg", [&](OvDbDatabase* db, bool& changed) {
    bundler::rewriteXrefPaths(db, ctx, false, changed);
  }, true));
  // The unloaded one is flat unless unloaded xrefs are included.
  EXPECT_EQ(xrefPaths(u"T:\\p\\a.dwg"), (std::vector<std::string>{".\\sub\\b.dwg", "u.dwg"}));
  ctx.includeUnloadedXrefs = true;
  ctx.drawingName = u"T:\\p\\a.dwg";
  ctx.foundPath = [](const std::u16string& stored) -> std::optional<std::u16string> {
    if (stored == u"u.dwg") return std::u16string(u"T:\\p\\sub\\u.dwg");
    return std::nullopt;
  };
  // B is already stored as .\sub\b.dwg and gets the same path again, so the set flag comes from U
  // alone.
  EXPECT_TRUE(repathSaved(u"T:\\p\\a.dwg", [&](OvDbDatabase* db, bool& changed) {
    bundler::rewriteXrefPaths(db, ctx, false, changed);
  }, true));
  EXPECT_EQ(xrefPaths(u"T:\\p\\a.dwg"), (std::vector<std::string>{".\\sub\\b.dwg", ".\\sub\\u.dwg"}));
}

// Neither file has a record, so either path would shrink to its file name if its class were
// handled. The PDF path can stay whole only because the pass was asked for the DWF class.
TEST_F(ReferenceRepath, UnderlaysOfOneClassOnly) {
  saveDrawing(u"T:\\a.dwg", [](OvDbDatabase& db) {
    test::addUnderlay(&db, OvDbDwfDefinition::desc(), u"w", u"T:\\u\\w.dwf");
    test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"p", u"T:\\u\\p.pdf");
  });
  const auto ctx = context(u"T:\\a.dwg");
  EXPECT_TRUE(repathSaved(u"T:\\a.dwg", [&](OvDbDatabase* db, bool& changed) {
    bundler::rewriteUnderlayPaths(db, OvDbDwfDefinition::desc(), ctx, false, changed);
  }));
  OvDbDatabase database(false, true);
  ASSERT_EQ(database.readDwgFile(u"T:\\a.dwg"), Vorn::eOK);
  std::vector<std::string> sources;
  // The classes are read in this order, so the DWF path comes first in sources whatever order the
  // drawing keeps its dictionaries in.
  for (const OvRxClass* kind : {OvDbDwfDefinition::desc(), OvDbPdfDefinition::desc()}) {
    OvDbDictionary* named = nullptr;
    ASSERT_EQ(database.getNamedObjectsDictionary(named, OvDb::kForRead), Vorn::eOK);
    OvDbObjectId id;
    named->getAt(OvDbUnderlayDefinition::dictionaryKey(kind).kwszPtr(), id);
    // The named objects dictionary was opened through a raw pointer, so it is closed by hand once
    // the id is known; the underlay dictionary below is closed by its wrapper.
    named->close();
    OvDwgDepends::OpenedObject<OvDbDictionary> dictionary;
    ASSERT_TRUE(dictionary.openForRead(id));
    OvDwgDepends::forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
      sources.push_back(u8(OvDbUnderlayDefinition::cast(entry)->getSourceFileName()));
    });
  }
  EXPECT_EQ(sources, (std::vector<std::string>{"w.dwf", "T:\\u\\p.pdf"}));
}

// Link A meets every condition, and each of the other three fails exactly one, so a lost check
// shows as one changed entry in the list.
TEST_F(ReferenceRepath, DataLinksNeedBitZeroATargetAndForExtractionADxeSource) {
  makeFolder("p/d");
  put("p/d/s.xlsx");
  put("p/d/x.dxe");
  put("p/d/x.txt");
  saveDrawing(u"T:\\p\\a.dwg", [](OvDbDatabase& db) {
    // The last two arguments are the option and the number of targets. The "!Sheet1" after the
    // file must survive: only the file part is replaced.
    test::addDataLink(&db, u"A", u"ZoVoziv", u"T:\\p\\d\\s.xlsx!Sheet1", 1, 1);
    test::addDataLink(&db, u"B", u"ZoVoziv", u"T:\\p\\d\\s.xlsx", 0, 1);  // bit 0 clear
    test::addDataLink(&db, u"C", u"ZoVoziv", u"T:\\p\\d\\s.xlsx", 1, 0);  // no target
    // Bit 0 and a target are both present here, so the .txt extension alone keeps this link as it
    // is.
    test::addDataLink(&db, u"X", OvDwgDepends::kDataExtractionAdapterId, u"T:\\p\\d\\x.txt", 1, 1);
  });
  const auto ctx = context(u"T:\\p\\a.dwg");
  EXPECT_TRUE(repathSaved(u"T:\\p\\a.dwg", [&](OvDbDatabase* db, bool& changed) {
    bundler::rewriteDataLinkPaths(db, ctx, false, changed);
  }));
  OvDbDatabase database(false, true);
  ASSERT_EQ(database.readDwgFile(u"T:\\p\\a.dwg"), Vorn::eOK);
  OvDbObjectIdArray links;
  database.getDataLinkManager()->getDataLink(links);
  std::vector<std::string> connections;
  // The expected list relies on the manager handing out the links in the order A, B, C, X.
  for (int i = 0; i < links.length(); ++i) {
    OvDwgDepends::OpenedObject<OvDbDataLink> link;
    ASSERT_TRUE(link.openForRead(links[i]));
    connections.push_back(u8(link->connectionString()));
  }
  EXPECT_EQ(connections, (std::vector<std::string>{"s.xlsx!Sheet1", "T:\\p\\d\\s.xlsx", "T:\\p\\d\\s.xlsx",
                                                   "T:\\p\\d\\x.txt"}));
}

}  // namespace
