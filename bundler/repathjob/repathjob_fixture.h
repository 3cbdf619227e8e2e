// Fixture of the repath job tests: drawings saved on the host stand-in, a
// dependency set over them, repath records built from the set's records
// with new paths, the check component double, a reactor that records and
// can change what the job sees, and the references of a saved drawing read
// back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundler/depends/discovery.h"
#include "bundler/depends/discovery_fixture.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/dwgdepends.h"
#include "bundler/paths/checkcomponent.h"
#include "bundler/repath/repath_testing.h"
#include "bundler/testing/testing_checkcomponent.h"
#include "com/objbase.h"
#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/dbdict.h"
#include "host/dbsecurity.h"
#include "host/dbimage.h"
#include "host/dbsymtb.h"
#include "host/dbunderlay.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/host/db/references/testing_references.h"
#include "win/fileapi.h"

namespace repathjob_test {

using namespace OvDwgDepends;
using discovery_test::u8;

// Every call a reactor gets, as text: "stage:file name".
class RecordingReactor : public DwgRepathReactor {
 public:
  void beforeRepath(std::vector<DwgRepathFile*>& emr, std::vector<DwgRepathFile*>& flagged, bool& cancel) override {
    calls.push_back("beforeRepath");
    for (DwgRepathFile* file : emr) emrNames.push_back(u8(file->filename()));
    for (DwgRepathFile* file : flagged) flaggedNames.push_back(u8(file->filename()));
    cancel = cancelJob;
  }
  void beginDrawing(DwgRepathFile* file, DwgRepathOption options, bool& modified) override {
    stage("beginDrawing", file, options, modified);
  }
  void afterPurge(DwgRepathFile* file, DwgRepathOption options, bool& modified) override {
    stage("afterPurge", file, options, modified);
  }
  void beforeSave(DwgRepathFile* file, DwgRepathOption options, bool& modified) override {
    stage("beforeSave", file, options, modified);
  }
  void afterPageSetups(DwgRepathFile* file, DwgRepathOption options, bool& modified) override {
    stage("afterPageSetups", file, options, modified);
  }

  std::vector<std::string> calls;
  std::vector<std::string> emrNames, flaggedNames;
  bool cancelJob = false;
  // Drawings (by new path) the reactor marks modified in beginDrawing.
  std::vector<std::u16string> modifyAtBegin;
  // What the stage saw, for checks made while the job runs.
  std::function<void(const std::string& stage, DwgRepathFile*, bool modified)> seen;

 private:
  void stage(const char* name, DwgRepathFile* file, DwgRepathOption, bool& modified) {
    calls.push_back(std::string(name) + ":" + u8(file->filename()));
    if (std::string(name) == "beginDrawing") {
      for (const std::u16string& path : modifyAtBegin) {
        if (path == file->filename()) modified = true;
      }
    }
    if (seen) seen(name, file, modified);
  }
};

// The references a saved drawing stores.
struct References {
  std::vector<std::string> xrefs, images, dgn, dwf, pdf, dataLinks;
  int release = 0;
};

class RepathJobTest : public discovery_test::DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(DwgRepath::addReactor(&reactor));
  }
  void TearDown() override {
    DwgRepath::removeReactor(&reactor);
    records.clear();
    set.reset();
    releaseCheckComponent();
    CoUninitialize();
    DiscoveryTest::TearDown();
  }

  // The dependency set of the drawing (every kind, nested). Saves made
  // before are not the job's.
  void discover(const std::u16string& drawing) {
    set = std::make_unique<DwgDepends>(drawing.c_str(), 0xFFFFFFFFu, u"", u"", true, false);
    savesBefore = standin::host::test::saves().size();
  }

  // The repath record of the source and, recursively, of its dependents;
  // each new path is the source's name in the folder `to` (a copy of the
  // source is put there first, as packaging does, unless the name stays).
  DwgRepathFile* build(DwgFile* source, const std::u16string& to) {
    std::vector<File*> dependents;
    source->getDependents(dependents, false);
    std::vector<DwgRepathFile*> children;
    for (File* dependent : dependents) {
      if (auto* file = dynamic_cast<DwgFile*>(dependent)) children.push_back(build(file, to));
    }
    const std::u16string newPath = to.empty() ? std::u16string(source->filename()) : to + u"\\" + source->name() +
                                                                                       source->extension();
    if (newPath != source->filename()) CopyFileW(source->filename(), newPath.c_str(), FALSE);
    records.push_back(std::make_unique<DwgRepathFile>(source, newPath.c_str(), source->fileType(), children));
    return records.back().get();
  }
  // The repath tree of the discovered set, new paths in `to` ("" keeps them).
  DwgRepathFile* tree(const std::u16string& to) {
    std::vector<File*> all;
    set->getDependencies(all, false);
    return build(dynamic_cast<DwgFile*>(all.front()), to);
  }

  static std::vector<DwgDepends::ErrorInfo> errorsOf(const DwgRepath& job) {
    std::vector<DwgDepends::ErrorInfo> out;
    EXPECT_TRUE(job.getErrorInfos(out));
    return out;
  }
  static std::vector<std::pair<std::string, int>> errorTexts(const DwgRepath& job) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [path, condition] : errorsOf(job)) out.emplace_back(u8(path), condition);
    return out;
  }

  // The saves since discovery, in order.
  std::vector<standin::host::test::SaveRecord> jobSaves() const {
    std::vector<standin::host::test::SaveRecord> all = standin::host::test::saves();
    all.erase(all.begin(), all.begin() + std::min(savesBefore, all.size()));
    return all;
  }
  // The files saved since discovery with their releases, in save order.
  std::vector<std::pair<std::string, int>> savedFiles() const {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& save : jobSaves()) out.emplace_back(u8(save.fileName), save.release);
    return out;
  }

  static References referencesOf(const std::u16string& path) {
    References out;
    OvDbDatabase database(false, true);
    EXPECT_EQ(database.readDwgFile(path.c_str()), Vorn::eOK) << u8(path);
    out.release = database.originalFileVersion();
    out.xrefs = repath_test::xrefPathsOf(database);
    OpenedObject<OvDbDictionary> images;
    if (images.openForRead(OvDbRasterImageDef::imageDictionary(&database))) {
      forEachEntry(images.get(), [&](OvDbObject* entry) {
        if (auto* image = OvDbRasterImageDef::cast(entry)) out.images.push_back(u8(image->sourceFileName()));
      });
    }
    const std::pair<const OvRxClass*, std::vector<std::string>*> underlays[] = {
        {OvDbDgnDefinition::desc(), &out.dgn}, {OvDbDwfDefinition::desc(), &out.dwf},
        {OvDbPdfDefinition::desc(), &out.pdf}};
    for (const auto& [definitionClass, paths] : underlays) {
      forEachUnderlayDefinition(&database, OvDbUnderlayDefinition::dictionaryKey(definitionClass).kwszPtr(),
                                [&, paths = paths](OvDbUnderlayDefinition* definition, const std::u16string&) {
                                  paths->push_back(u8(definition->getSourceFileName()));
                                });
    }
    OvDbObjectIdArray links;
    database.getDataLinkManager()->getDataLink(links);
    for (int i = 0; i < links.length(); ++i) {
      OpenedObject<OvDbDataLink> link;
      if (link.openForRead(links[i])) out.dataLinks.push_back(u8(link->connectionString()));
    }
    return out;
  }

  // A saved drawing file turned into one of another release (magic and
  // header release replaced).
  void rewriteRelease(const std::string& relative, const std::string& magic, const std::string& release) {
    std::string file = content(relative);
    file.replace(0, 6, magic);
    const std::string key = "$RELEASE\n 70\n";
    const size_t at = file.find(key) + key.size();
    file.replace(at, file.find('\n', at) - at, release);
    put(relative, file);
  }

  bundler::test::CheckComponentDouble component;
  RecordingReactor reactor;
  std::unique_ptr<DwgDepends> set;
  std::vector<std::unique_ptr<DwgRepathFile>> records;
  size_t savesBefore = 0;
};

// One drawing T:\src\a.dwg repathed to T:\pkg\a.dwg. The copy at the new
// path differs from the source (it holds a text style more), so that a copy
// of the source over it shows.
class SingleDrawingTest : public RepathJobTest {
 protected:
  void SetUp() override {
    RepathJobTest::SetUp();
    makeFolder("src");
    makeFolder("pkg");
  }
  // Release 19 stands for one the job does not know. build fills both
  // drawings.
  void makeDrawing(int release, uint32_t securityFlags = 0, const std::function<void(OvDbDatabase&)>& build = {}) {
    const bool unknown = release == 19;
    const auto version = static_cast<OvDb::OvDbDwgVersion>(unknown ? 31 : release);
    for (const bool atNewPath : {false, true}) {
      OvDbDatabase db;
      if (securityFlags != 0) standin::host::test::setSecurityFlags(&db, securityFlags);
      if (atNewPath) standin::host::test::addTextStyle(&db, u"Copy", u"romans");
      if (build) build(db);
      const WCHAR* path = atNewPath ? u"T:\\pkg\\a.dwg" : u"T:\\src\\a.dwg";
      // A save keeps security only when given it.
      const OvSecurityParams* security = db.cloneSecurityParams();
      const Vorn::ErrorStatus saved = db.saveAs(path, false, version, security);
      OvDbDatabase::disposeSecurityParams(security);
      ASSERT_EQ(saved, Vorn::eOK);
      if (unknown) rewriteRelease(atNewPath ? "pkg/a.dwg" : "src/a.dwg", "OV1012", "19");
    }
    discover(u"T:\\src\\a.dwg");
    std::vector<File*> all;
    set->getDependencies(all, false);
    std::vector<DwgRepathFile*> none;
    records.push_back(std::make_unique<DwgRepathFile>(dynamic_cast<DwgFile*>(all.front()), u"T:\\pkg\\a.dwg",
                                                      kRootDrawing, none));
  }
  // Runs the job on the drawing (with kSaveFidelity unless told otherwise),
  // the reactor marking it modified on request; the error infos.
  std::vector<std::pair<std::string, int>> run(SaveDwgFormat format, bool modified, DwgRepathOption options = 0,
                                               bool keepFidelity = true) {
    reactor.modifyAtBegin.clear();
    if (modified) reactor.modifyAtBegin.push_back(u"T:\\pkg\\a.dwg");
    DwgRepath job(records.back().get());
    job.repath(0xFF, options | (keepFidelity ? kSaveFidelity : 0), format);
    return errorTexts(job);
  }
};

}  // namespace repathjob_test
