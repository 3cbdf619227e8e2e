// Separate data files: saves that write only the changed sheets, subsets and
// the sheet set, the listeners around them, write failures, conversions
// between one data file and separate ones, the copy as one data file, the
// host's data-file functions and opening a set from its separate files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "com/safearray.h"
#include "sheetkit/database/datafileexports.h"
#include "sheetkit/database/listeners.h"
#include "sheetkit/model/persistproxy.h"
#include "sheetkit/server/manager_testkit.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"

namespace {

using testkit::text;
namespace wintest = standin::win::test;

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// A null id and an id that cannot give its handle both yield an empty text, so the listener can
// list what it is given without checking it first.
std::u16string handleOfId(IOvSmObjectId* id) {
  CComBSTR handle;
  if (!id || FAILED(id->GetHandle(&handle))) return u"";
  return text(handle);
}

// Records the saves it is told of, and vetoes them when asked.
class SaveListener : public OvSmCompInterface::OvSmCompEventListener {
 public:
  bool veto = false;
  int asked = 0;
  std::vector<std::u16string> saved;
  std::vector<bool> results;
  // The list is replaced on each call and so describes the last save only, while asked and results
  // add up until forget(). The flag is only ever lowered, so that a veto by another listener
  // stands.
  void beforeSave(IOvSmObjectId*, OvArray<IOvSmObjectId*>& objects, bool& goOn) override {
    ++asked;
    saved.clear();
    for (IOvSmObjectId* id : objects) saved.push_back(handleOfId(id));
    if (veto) goOn = false;
  }
  void afterSave(IOvSmObjectId*, OvArray<IOvSmObjectId*>&, bool success) override { results.push_back(success); }
  // The veto setting is left alone, so a test has to switch it off itself.
  void forget() {
    asked = 0;
    saved.clear();
    results.clear();
  }
};

// The set under test has sheet one at the root and sheets two and three in subset S. SetUp
// converts it to a main file, Plan A.dst, and one .dss file for each sheet and for the subset.
// Tests then change the tree through the members and judge a save by which files were replaced and
// what the listener was told.
class SeparateDataFiles : public testkit::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    std::filesystem::create_directories(host("Drawings"));
    std::filesystem::create_directories(other());
    one = addSheet(root, u"1", u"Plan", u"D:\\Sets\\Drawings\\a.dwg");
    subset = addSubset(root, u"S");
    two = addSheet(subset, u"2", u"Section");
    three = addSheet(subset, u"3", u"Detail");
    // The changes are committed and the lock given up first, because a conversion of a locked set
    // is refused.
    ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
    OvSmCompInterface::RegisterListener(listener);
    // The order fixed here is relied on by index in the tests: ids[0] is sheet one, ids[1] the
    // subset, ids[2] sheet two and ids[3] sheet three.
    for (auto [object, file] : {std::pair<IOvSmPersist*, const char*>{one, "one.dss"},
                                {subset, "S.dss"},
                                {two, "two.dss"},
                                {three, "three.dss"}}) {
      ids.push_back(idOf(object));
      files[handleOf(object)] = file;
    }
    // The handle is kept as text because it outlives a reload, whereas the member then still
    // points at the object of the tree that was replaced.
    oneHandle = handleOf(one);
    ASSERT_TRUE(convertToSeparate(u"Plan A.dst"));
    // The listener was already registered when the conversion saved, so its records are emptied
    // for the tests to start from nothing.
    listener.forget();
  }
  void TearDown() override {
    // The registration refers to a member of this fixture and must end before the fixture does.
    // The file faults are reset here too, in case a failed assertion left a test before it could
    // do so.
    OvSmCompInterface::UnRegisterListener(listener);
    wintest::resetFileFaults();
    one.Release();
    two.Release();
    three.Release();
    subset.Release();
    ids.clear();
    ManagerFixture::TearDown();
  }

  static std::string other() { return SheetMachine::driveD() + "/Other"; }
  static CComPtr<IOvSmObjectId> idOf(IOvSmPersist* object) {
    CComPtr<IOvSmObjectId> id;
    EXPECT_EQ(object->GetObjectId(&id), S_OK);
    return id;
  }
  // This array and pathArray() are both built by walking ids, so that entry i of one belongs to
  // entry i of the other, as the conversions expect.
  OvSmCompInterface::ObjectIdArray idArray() {
    OvSmCompInterface::ObjectIdArray out;
    for (auto& id : ids) out.append(id.p);
    return out;
  }
  OvSmCompInterface::PathArray pathArray() {
    OvSmCompInterface::PathArray out;
    for (auto& id : ids) out.append(OvString(path(standin::fromUtf8(files[handleOfId(id)])).c_str()));
    return out;
  }
  bool convertToSeparate(const std::u16string& mainFile) {
    auto objects = idArray();
    auto paths = pathArray();
    return OvSmCompInterface::ConvertToSeparateDataFiles(setId(), OvString(path(mainFile).c_str()), objects, paths,
                                                         false);
  }
  // The set opened anew from its files through the manager.
  CComPtr<IOvSmDatabase> reopen(const std::u16string& mainFile) {
    IOvSmDatabase* opened = nullptr;
    EXPECT_TRUE(
        OvSmCompInterface::LoadFromSeparateDataFiles(OvString(path(mainFile).c_str()), pathArray(), &opened));
    CComPtr<IOvSmDatabase> out;
    // The reference that the load handed out is taken over without counting it again. After a
    // failed load this is null, which callers check before going on.
    out.Attach(opened);
    return out;
  }
  // The identity of each file of the set: a file written anew is another.
  std::map<std::string, ino_t> identities() {
    std::map<std::string, ino_t> out;
    for (const char* file : {"Plan A.dst", "one.dss", "S.dss", "two.dss", "three.dss"}) {
      struct stat info {};
      // A missing file is recorded as zero, so a file that appears or disappears also counts as
      // changed. The comparison works because a save puts a new file in place of the old one
      // instead of writing into it.
      out[file] = ::stat(host(file).c_str(), &info) == 0 ? info.st_ino : 0;
    }
    return out;
  }
  // The names come in the byte order of the map, capitals first, and expected lists must follow
  // it: Plan A.dst, S.dss, one.dss, three.dss, two.dss.
  std::vector<std::string> writtenSince(const std::map<std::string, ino_t>& before) {
    std::vector<std::string> out;
    for (const auto& [file, identity] : identities())
      if (before.at(file) != identity) out.push_back(file);
    return out;
  }
  // Every sheet's number and title in the database, sorted.
  static std::vector<std::u16string> sheetNames(IOvSmDatabase* db) {
    std::vector<std::u16string> out;
    CComPtr<IOvSmEnumPersist> sheets;
    EXPECT_EQ(CComQIPtr<IOvSmDatabase_Sheets>(db)->GetSheetEnumerator(&sheets), S_OK);
    // The object is released after each step because Next writes straight into the pointer. The
    // loop also ends at once when no enumerator was given.
    for (CComPtr<IOvSmPersist> object; sheets && sheets->Next(&object) == S_OK; object.Release()) {
      CComBSTR name;
      CComQIPtr<IOvSmSheet>(object)->GetName(&name);
      out.push_back(text(name));
    }
    // Sorting makes the result independent of the enumerator's order, which follows the handles
    // and so differs from run to run.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Looks the sheet up in the tree as it is now. After a veto or any other reload the members one,
  // two and three no longer belong to that tree, so a change made through them would not reach the
  // next save.
  CComPtr<IOvSmSheet> sheetByHandle(const std::u16string& handle) {
    CComPtr<IOvSmPersist> object;
    EXPECT_EQ(database->FindObject(CComBSTR(handle.c_str()), &object), S_OK);
    CComQIPtr<IOvSmSheet> sheet(object);
    return CComPtr<IOvSmSheet>(sheet.p);
  }
  static std::u16string fileNameOf(IOvSmDatabase* db) {
    CComBSTR name;
    EXPECT_EQ(db->GetFileName(&name), S_OK);
    return text(name);
  }
  // The sheet set's id, from the tree as it is now (a reload makes the
  // objects anew; ids stay with their handles).
  CComPtr<IOvSmObjectId> setId() { return idOf(sheetSet(database)); }
  bool separate() { return OvSmCompInterface::GetUseSeparateDataFiles(setId()); }
  CComPtr<IOvSmOvDbLayoutReference> layoutOf(IOvSmSheet* sheet) {
    CComPtr<IOvSmOvDbLayoutReference> layout;
    EXPECT_EQ(sheet->GetLayout(&layout), S_OK);
    return layout;
  }
  std::u16string drawingOf(IOvSmSheet* sheet) {
    CComBSTR name;
    EXPECT_EQ(layoutOf(sheet)->GetFileName(&name), S_OK);
    return text(name);
  }
  std::u16string relativeDrawingOf(IOvSmSheet* sheet) {
    CComBSTR name;
    EXPECT_EQ(CComQIPtr<IOvSmFileReference_Internal>(layoutOf(sheet))->GetRelativeFileName(&name), S_OK);
    return text(name);
  }

  CComPtr<IOvSmSheet> one, two, three;
  CComPtr<IOvSmSubset> subset;
  std::vector<CComPtr<IOvSmObjectId>> ids;
  std::map<std::u16string, std::string> files;
  std::u16string oneHandle;
  SaveListener listener;
};

TEST_F(SeparateDataFiles, ASaveRightAfterTheLockWritesNothingAndAsksNoListener) {
  const auto before = identities();
  ASSERT_EQ(database->Lock(me), S_OK);
  EXPECT_EQ(internal(database)->Save(), S_OK);
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  // With nothing changed the save ends before the listeners are asked, so neither the question nor
  // a result is recorded.
  EXPECT_EQ(listener.asked, 0);
  EXPECT_TRUE(listener.results.empty());
  EXPECT_EQ(writtenSince(before), std::vector<std::string>{});
}

TEST_F(SeparateDataFiles, ASheetsTitleWritesOnlyItsFileAndTheSetsNameOnlyTheMainFile) {
  ASSERT_EQ(database->Lock(me), S_OK);
  auto before = identities();
  ASSERT_EQ(two->SetTitle(CComBSTR(u"Elevation")), S_OK);
  EXPECT_EQ(internal(database)->Save(), S_OK);
  EXPECT_EQ(listener.saved, std::vector<std::u16string>{handleOf(two)});
  EXPECT_EQ(listener.results, std::vector<bool>{true});
  EXPECT_EQ(writtenSince(before), std::vector<std::string>{"two.dss"});
  before = identities();
  ASSERT_EQ(root->SetName(CComBSTR(u"Renamed")), S_OK);
  ASSERT_EQ(three->SetTitle(CComBSTR(u"Joint")), S_OK);
  EXPECT_EQ(internal(database)->Save(), S_OK);
  // Subset S holds sheet three, yet S.dss is not written: a change counts for the file of the
  // object itself and not for the files of its parents.
  EXPECT_EQ(writtenSince(before), (std::vector<std::string>{"Plan A.dst", "three.dss"}));
  // The set read back from its files has every change.
  CComPtr<IOvSmDatabase> back = reopen(u"Plan A.dst");
  ASSERT_TRUE(back);
  EXPECT_EQ(sheetNames(back), (std::vector<std::u16string>{u"1 Plan", u"2 Elevation", u"3 Joint"}));
  CComBSTR name;
  EXPECT_EQ(sheetSet(back)->GetName(&name), S_OK);
  EXPECT_EQ(text(name), u"Renamed");
}

TEST_F(SeparateDataFiles, EveryFileKeepsTheFormatWithAVersionOnlyOnSeparateRoots) {
  ovsm::datafile::CheckOptions separateFile;
  separateFile.separateFile = true;
  for (const char* file : {"one.dss", "S.dss", "two.dss", "three.dss"}) {
    const std::string stored = testkit::readFile(host(file));
    testkit::expectWrittenFile(stored, separateFile);
    // The stored bytes are scrambled, so the text is restored before it is searched. The pattern
    // ties the version to the start tag of a sheet or subset.
    EXPECT_TRUE(std::regex_search(ovsm::datafile::unscrambled(stored), std::regex("<OvSm(Sheet|Subset) [^>]*Version=")))
        << file;
  }
  const std::string main = testkit::readFile(host("Plan A.dst"));
  testkit::expectWrittenFile(main);
  // The leading space limits the search to an attribute named exactly Version, so that a longer
  // name ending in that word would not match.
  EXPECT_FALSE(std::regex_search(ovsm::datafile::unscrambled(main), std::regex(" Version=")));
}

TEST_F(SeparateDataFiles, ACommitEmptiesTheSharedLockFileAndSendsEvent21) {
  CComPtr<testkit::RecordingSink> sink = testkit::RecordingSink::create();
  std::vector<uintmax_t> lockFileSizes;
  sink->onEvent = [&](LONG code) {
    // The size has to be read while the event is being sent, because the lock file no longer
    // exists once Unlock has returned.
    if (code == 21) lockFileSizes.push_back(std::filesystem::file_size(host("Plan A.dbl")));
  };
  registerSink(database, sink);
  ASSERT_EQ(database->Lock(me), S_OK);
  EXPECT_GT(std::filesystem::file_size(host("Plan A.dbl")), 0u);
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_TRUE(lockFileSizes.empty()) << "nothing changed, nothing written";
  ASSERT_EQ(database->Lock(me), S_OK);
  ASSERT_EQ(one->SetTitle(CComBSTR(u"Roof")), S_OK);
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  // One entry of zero proves two things: the event came once for the commit, and the lock file had
  // already been emptied when it came.
  EXPECT_EQ(lockFileSizes, std::vector<uintmax_t>{0});
  EXPECT_FALSE(std::filesystem::exists(host("Plan A.dbl")));
}

TEST_F(SeparateDataFiles, AVetoReloadsFailsAndWritesNothing) {
  ASSERT_EQ(database->Lock(me), S_OK);
  const auto before = identities();
  // The handle is read before the veto, since the reload it causes leaves the member pointing at
  // an object of the old tree.
  const std::u16string handle = handleOf(two);
  listener.veto = true;
  ASSERT_EQ(two->SetTitle(CComBSTR(u"Elevation")), S_OK);
  EXPECT_EQ(internal(database)->Save(), E_FAIL);
  // A vetoed save never started, so afterSave is not called at all, not even to report a failure.
  EXPECT_TRUE(listener.results.empty());
  EXPECT_EQ(sheetNames(database), (std::vector<std::u16string>{u"1 Plan", u"2 Section", u"3 Detail"}));
  EXPECT_EQ(writtenSince(before), std::vector<std::string>{});
  // The same change made again is a change against the tree as read.
  listener.veto = false;
  ASSERT_EQ(sheetByHandle(handle)->SetTitle(CComBSTR(u"Elevation")), S_OK);
  EXPECT_EQ(internal(database)->Save(), S_OK);
  // The identities were taken before the vetoed save, so this shows both that the veto wrote
  // nothing and that the repeated change wrote just this one file.
  EXPECT_EQ(writtenSince(before), std::vector<std::string>{"two.dss"});
  // A veto of the commit: the changes are gone, the lock too.
  ASSERT_EQ(sheetByHandle(handle)->SetTitle(CComBSTR(u"Gone")), S_OK);
  listener.veto = true;
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), E_FAIL);
  EXPECT_EQ(status(database), 0);
  // The reload goes back to what the last successful save wrote, so the title is Elevation and not
  // the original Section.
  EXPECT_EQ(sheetNames(database), (std::vector<std::u16string>{u"1 Plan", u"2 Elevation", u"3 Detail"}));
}

TEST_F(SeparateDataFiles, AFailedWriteOfTheSecondOfThreeFilesLeavesItWholeAndIsWrittenNextTime) {
  ASSERT_EQ(database->Lock(me), S_OK);
  for (IOvSmSheet* sheet : {one.p, two.p, three.p}) ASSERT_EQ(sheet->SetTitle(CComBSTR(u"New")), S_OK);
  // This save gives all three files the title New, so the later change to Newer differs from what
  // is on disk for every one of them.
  ASSERT_EQ(internal(database)->Save(), S_OK);
  for (IOvSmSheet* sheet : {one.p, two.p, three.p}) ASSERT_EQ(sheet->SetTitle(CComBSTR(u"Newer")), S_OK);
  // The order of the listener's list is the order of the writes.
  listener.veto = true;
  ASSERT_EQ(internal(database)->Save(), E_FAIL);
  listener.veto = false;
  ASSERT_EQ(listener.saved.size(), 3u);
  const std::vector<std::u16string> order = listener.saved;
  // The veto that revealed the order also reloaded the tree and undid the titles, so they are set
  // once more on the sheets of the new tree.
  for (const std::u16string& handle : order) ASSERT_EQ(sheetByHandle(handle)->SetTitle(CComBSTR(u"Newer")), S_OK);
  const std::string second = files[order[1]], third = files[order[2]];
  const std::string secondBytes = testkit::readFile(host(second)), thirdBytes = testkit::readFile(host(third));
  const auto before = identities();
  // The number of directory entries is taken before the failure, to show later that the save left
  // no temporary file behind.
  const auto entries = std::distance(std::filesystem::directory_iterator(sets()), {});
  wintest::failMoves(path(standin::fromUtf8(second)), 21, ERROR_ACCESS_DENIED);
  listener.forget();
  EXPECT_TRUE(FAILED(internal(database)->Save()));
  wintest::resetFileFaults();
  EXPECT_EQ(listener.results, std::vector<bool>{false});
  // The file written before the failure stays written. The second and third keep their old bytes,
  // so a failed save can leave the set partly new on disk.
  EXPECT_EQ(writtenSince(before), std::vector<std::string>{files[order[0]]});
  EXPECT_EQ(testkit::readFile(host(second)), secondBytes);
  EXPECT_EQ(testkit::readFile(host(third)), thirdBytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sets()), {}), entries) << "no file left beside them";
  // The next save writes what the failure left.
  listener.forget();
  EXPECT_EQ(internal(database)->Save(), S_OK);
  // The file that did get through is no longer counted as changed, so only the other two are
  // offered to the listener and written.
  EXPECT_EQ(listener.saved, (std::vector<std::u16string>{order[1], order[2]}));
  EXPECT_EQ(listener.results, std::vector<bool>{true});
}

TEST_F(SeparateDataFiles, ConversionsRefuseUnequalArraysALockAndAFailedCommitChangingNothing) {
  // The relative name depends on the folder of the data file. A conversion to D:\Other that failed
  // but left its work behind would show as a different text here.
  const std::u16string relative = relativeDrawingOf(one);
  auto expectUnchanged = [&](const char* what) {
    EXPECT_EQ(fileNameOf(database), path(u"Plan A.dst")) << what;
    EXPECT_TRUE(separate()) << what;
    EXPECT_EQ(OvSmCompInterface::GetDataFile(ids[2]).kwszPtr(), path(u"two.dss")) << what;
    // The sheet is looked up anew on each check, because giving up the lock without a commit
    // reloads the tree in between.
    CComPtr<IOvSmSheet> sheet = sheetByHandle(oneHandle);
    EXPECT_EQ(drawingOf(sheet), u"D:\\Sets\\Drawings\\a.dwg") << what;
    EXPECT_EQ(relativeDrawingOf(sheet), relative) << what;
  };
  auto objects = idArray();
  auto paths = pathArray();
  // Four objects now face three paths, and the conversion must refuse the pair before it changes
  // anything.
  paths.removeLast();
  EXPECT_FALSE(OvSmCompInterface::ConvertToSeparateDataFiles(setId(), OvString(u"D:\\Sets\\New.dst"), objects,
                                                             paths, false));
  expectUnchanged("unequal arrays");
  ASSERT_EQ(database->Lock(me), S_OK);
  EXPECT_FALSE(OvSmCompInterface::ConvertToSingleDataFile(setId(), OvString(u"D:\\Other\\Single.dst"), false));
  // Giving up the lock without a commit reports a reload even though nothing was changed under it.
  ASSERT_EQ(database->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
  expectUnchanged("locked");
  wintest::failMoves(u"D:\\Other\\Single.dst", 41, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(OvSmCompInterface::ConvertToSingleDataFile(setId(), OvString(u"D:\\Other\\Single.dst"), false));
  wintest::resetFileFaults();
  expectUnchanged("failed commit");
  // The lock that the failed conversion needed for itself must not be left behind.
  EXPECT_EQ(status(database), 0);
}

TEST_F(SeparateDataFiles, ASetConvertedToOneFileAndBackSavesTheSameTree) {
  std::map<std::string, std::string> before;
  for (const auto& [handle, file] : files) before[file] = ovsm::datafile::unscrambled(testkit::readFile(host(file)));
  ASSERT_TRUE(OvSmCompInterface::ConvertToSingleDataFile(setId(), OvString(u"D:\\Sets\\Single.dst"), false));
  EXPECT_FALSE(separate());
  EXPECT_EQ(fileNameOf(database), path(u"Single.dst"));
  EXPECT_EQ(sheetNames(opened(u"Single.dst")), (std::vector<std::u16string>{u"1 Plan", u"2 Section", u"3 Detail"}));
  // The old files are deleted so that whatever is compared below was written by the conversion
  // back and is not left over.
  for (const auto& [handle, file] : files) std::filesystem::remove(host(file));
  ASSERT_TRUE(convertToSeparate(u"Back.dst"));
  EXPECT_TRUE(separate());
  // The sheets' files come back byte for byte.
  for (const auto& [file, plain] : before) {
    // The subset's own file is left out of the text comparison; the two sheets under it are
    // covered by their own files and by the names listed after reopening.
    if (file != "S.dss") {
      EXPECT_EQ(ovsm::datafile::unscrambled(testkit::readFile(host(file))), plain) << file;
    }
  }
  CComPtr<IOvSmDatabase> back = reopen(u"Back.dst");
  ASSERT_TRUE(back);
  EXPECT_EQ(sheetNames(back), (std::vector<std::u16string>{u"1 Plan", u"2 Section", u"3 Detail"}));
}

TEST_F(SeparateDataFiles, ACopyAsOneDataFileGoesBesideTheSetWhichStaysWhereItIs) {
  EXPECT_TRUE(OvSmCompInterface::SaveToSingleDataFile(setId(), OvString(u"D:\\Other\\Copy.dst")));
  // Only the file name of the path is used: D:\Other\Copy.dst ends up as Copy.dst in the set's own
  // folder, and D:\Other gets nothing.
  EXPECT_TRUE(std::filesystem::exists(host("Copy.dst")));
  EXPECT_FALSE(std::filesystem::exists(other() + "/Copy.dst"));
  EXPECT_EQ(fileNameOf(database), path(u"Plan A.dst"));
  EXPECT_TRUE(separate());
  EXPECT_EQ(sheetNames(opened(u"Copy.dst")), (std::vector<std::u16string>{u"1 Plan", u"2 Section", u"3 Detail"}));
  // A failed write is reported, and the set is where it was.
  wintest::failMoves(u"D:\\Sets\\Again.dst", 41, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(OvSmCompInterface::SaveToSingleDataFile(setId(), OvString(u"Again.dst")));
  wintest::resetFileFaults();
  EXPECT_EQ(fileNameOf(database), path(u"Plan A.dst"));
  EXPECT_TRUE(separate());
  // The sheet still names its drawing by the same full path, so writing the copy did not leave the
  // references adjusted to another place.
  EXPECT_EQ(drawingOf(sheetByHandle(oneHandle)), u"D:\\Sets\\Drawings\\a.dwg");
  EXPECT_EQ(status(database), 0);
}

TEST_F(SeparateDataFiles, TheHandleOfASeparateFileAndItsRefusals) {
  OvString handle;
  EXPECT_EQ(OvSmCompInterface::GetHandleFromDataFile(OvString(u"D:\\Sets\\two.dss"), handle), S_OK);
  EXPECT_EQ(handle.kwszPtr(), handleOf(two));
  std::ofstream(host("bad.dss"), std::ios::binary) << "<not a data file";
  struct Case {
    const char16_t* file;
    long result;
  } cases[] = {{u"", E_FAIL}, {u"D:\\Sets\\Drawings", kNotFound}, {u"D:\\Sets\\missing.dss", kNotFound}};
  for (const Case& c : cases) {
    OvString none;
    EXPECT_EQ(OvSmCompInterface::GetHandleFromDataFile(OvString(c.file), none), c.result) << standin::toUtf8(c.file);
  }
  OvString none;
  // Only failure is required for a malformed file, since the test does not depend on which code
  // the reader gives.
  EXPECT_TRUE(FAILED(OvSmCompInterface::GetHandleFromDataFile(OvString(u"D:\\Sets\\bad.dss"), none)));
}

TEST_F(SeparateDataFiles, TheRecordedFilesOfObjects) {
  CComPtr<IOvSmOvDbLayoutReference> layout = layoutOf(sheetByHandle(oneHandle));
  CComPtr<IOvSmObjectId> layoutId = idOf(layout);
  EXPECT_TRUE(separate());
  EXPECT_EQ(OvSmCompInterface::GetDataFile(setId()).kwszPtr(), path(u"Plan A.dst"));
  EXPECT_EQ(OvSmCompInterface::GetDataFile(ids[3]).kwszPtr(), path(u"three.dss"));
  // The layout reference has an id but no file of its own, so the answer is an empty name and not
  // the file of the sheet that holds it.
  EXPECT_TRUE(OvSmCompInterface::GetDataFile(layoutId).isEmpty());
  EXPECT_TRUE(OvSmCompInterface::GetDataFile(nullptr).isEmpty());
  EXPECT_TRUE(OvSmCompInterface::AddOrSetDataFile(setId(), layoutId, OvString(u"D:\\Sets\\layout.dss")));
  EXPECT_EQ(OvSmCompInterface::GetDataFile(layoutId).kwszPtr(), path(u"layout.dss"));
  EXPECT_TRUE(OvSmCompInterface::RemoveDataFile(setId(), layoutId));
  EXPECT_TRUE(OvSmCompInterface::GetDataFile(layoutId).isEmpty());
  // The first removal took the entry away, so the second has nothing to remove and says so.
  EXPECT_FALSE(OvSmCompInterface::RemoveDataFile(setId(), layoutId));
  // Without an object id there is no database to reach.
  EXPECT_THROW(OvSmCompInterface::GetUseSeparateDataFiles(nullptr), long);
  EXPECT_THROW(OvSmCompInterface::SaveToSingleDataFile(nullptr, OvString(u"x.dst")), long);
}

TEST_F(SeparateDataFiles, OpeningFromSeparateFilesNeedsEveryFileAndStrings) {
  IOvSmDatabase* opened = nullptr;
  auto paths = pathArray();
  // One path too many is enough to refuse the whole load, although the five files of the set are
  // all present.
  paths.append(OvString(u"D:\\Sets\\missing.dss"));
  EXPECT_FALSE(OvSmCompInterface::LoadFromSeparateDataFiles(OvString(path(u"Plan A.dst").c_str()), paths, &opened));
  EXPECT_EQ(opened, nullptr);
  EXPECT_FALSE(OvSmCompInterface::LoadFromSeparateDataFiles(OvString(path(u"Plan A.dst").c_str()), pathArray(),
                                                            nullptr));
  // Neither failed attempt may leave a half-opened database with the manager.
  EXPECT_TRUE(loaded().empty());
  CComQIPtr<IOvSmSheetSetMgr_Internal> inside(manager);
  // The array has one dimension as required but holds integers, so it is the element type that
  // gets it refused.
  SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 1);
  CComPtr<IOvSmDatabase> none;
  EXPECT_EQ(inside->OpenDatabaseWithDataFiles(CComBSTR(path(u"Plan A.dst").c_str()), numbers, &none), E_INVALIDARG);
  SafeArrayDestroy(numbers);
  ASSERT_TRUE(OvSmCompInterface::LoadFromSeparateDataFiles(OvString(path(u"Plan A.dst").c_str()), pathArray(),
                                                           &opened));
  CComPtr<IOvSmDatabase> back;
  back.Attach(opened);
  EXPECT_EQ(loaded().size(), 1u);
  CComBSTR recorded;
  EXPECT_EQ(internal(back)->GetDataFile(CComBSTR(handleOf(three).c_str()), &recorded), S_OK);
  EXPECT_EQ(text(recorded), path(u"three.dss"));
}

// The lock alone brings the file back, written from the tree in memory. No change is made in this
// test, so the commit that follows would not have written it.
TEST_F(SeparateDataFiles, ALockWritesAMainFileDeletedSince) {
  std::filesystem::remove(host("Plan A.dst"));
  ASSERT_EQ(database->Lock(me), S_OK);
  EXPECT_TRUE(std::filesystem::exists(host("Plan A.dst")));
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  CComPtr<IOvSmDatabase> back = reopen(u"Plan A.dst");
  ASSERT_TRUE(back);
  EXPECT_EQ(sheetNames(back), (std::vector<std::u16string>{u"1 Plan", u"2 Section", u"3 Detail"}));
}

TEST_F(SeparateDataFiles, TwoHoldersOfTheLockEachWriteTheirChangeAndTheLaterReloads) {
  // The peer is a second database over the same files, and so plays the part of another user of
  // the set.
  CComPtr<IOvSmDatabase> peer = reopen(u"Plan A.dst");
  ASSERT_TRUE(peer);
  CComPtr<testkit::RecordingSink> sink = testkit::RecordingSink::create();
  registerSink(database, sink);
  ASSERT_EQ(database->Lock(me), S_OK);
  EXPECT_EQ(status(peer), 2);
  ASSERT_EQ(peer->Lock(me), S_OK) << "separate data files share the lock";
  CComPtr<IOvSmPersist> peersTwo;
  ASSERT_EQ(peer->FindObject(CComBSTR(handleOf(two).c_str()), &peersTwo), S_OK);
  ASSERT_EQ(CComQIPtr<IOvSmSheet>(peersTwo)->SetTitle(CComBSTR(u"Written by the peer")), S_OK);
  EXPECT_EQ(peer->Unlock(me, VARIANT_TRUE), S_OK);
  ASSERT_EQ(three->SetTitle(CComBSTR(u"Mine")), S_OK);
  // The codes recorded so far are dropped, so that the event looked for below must come from this
  // Unlock.
  sink->codes.clear();
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  // The later holder writes its own change to sheet three and also takes in sheet two as the peer
  // wrote it. The changes lie in different files, so neither overwrites the other.
  EXPECT_EQ(sheetNames(database), (std::vector<std::u16string>{u"1 Plan", u"2 Written by the peer", u"3 Mine"}));
  EXPECT_NE(std::find(sink->codes.begin(), sink->codes.end(), 21), sink->codes.end());
}

TEST_F(SeparateDataFiles, AForeignClassInASeparateFileIsKeptAsAProxy) {
  const char* foreign = "<Foreign clsid=\"g0F0F0F0F-0000-4000-8000-00000000000F\" "
                        "ID=\"g0F0F0F0F-0000-4000-8000-0000000000AA\" propname=\"Extra\" vt=\"13\">"
                        "<OvSmProp propname=\"Kept\" vt=\"8\">as read</OvSmProp></Foreign>";
  std::string plain = ovsm::datafile::unscrambled(testkit::readFile(host("one.dss")));
  // The element goes directly behind the sheet's start tag, as its first child. If that tag is not
  // found, the inner search gives npos, the outer one does too, and the assertion stops the test.
  const size_t rootEnd = plain.find('>', plain.find("<OvSmSheet "));
  ASSERT_NE(rootEnd, std::string::npos);
  plain.insert(rootEnd + 1, foreign);
  std::ofstream(host("one.dss"), std::ios::binary) << ovsm::datafile::scrambled(plain);
  CComPtr<IOvSmDatabase> back = reopen(u"Plan A.dst");
  ASSERT_TRUE(back);
  CComPtr<IOvSmPersist> proxy;
  ASSERT_EQ(back->FindObject(CComBSTR(u"g0F0F0F0F-0000-4000-8000-0000000000AA"), &proxy), S_OK);
  EXPECT_TRUE(CComQIPtr<IOvSmPersistProxy>(proxy));
  // Written again with its sheet, the element comes back as it was read.
  ASSERT_EQ(back->Lock(me), S_OK);
  CComPtr<IOvSmPersist> sheet;
  ASSERT_EQ(back->FindObject(CComBSTR(oneHandle.c_str()), &sheet), S_OK);
  // The title is changed only so that the file is written again, as an unchanged sheet would be
  // skipped and the element would survive without being tested.
  ASSERT_EQ(CComQIPtr<IOvSmSheet>(sheet)->SetTitle(CComBSTR(u"Roof")), S_OK);
  ASSERT_EQ(back->Unlock(me, VARIANT_TRUE), S_OK);
  const std::string written = ovsm::datafile::unscrambled(testkit::readFile(host("one.dss")));
  EXPECT_NE(written.find(foreign), std::string::npos) << written;
}

TEST_F(SeparateDataFiles, BadNamesAndMalformedFilesAreRefusedChangingNothing) {
  auto inside = internal(database);
  EXPECT_EQ(inside->SaveToSingleDataFile(nullptr), E_INVALIDARG);
  // A path that ends in a backslash names a folder and leaves no file name to use; the question
  // mark below is not allowed in a file name.
  EXPECT_EQ(inside->SaveToSingleDataFile(CComBSTR(u"D:\\Other\\")), E_INVALIDARG);
  EXPECT_EQ(inside->ConvertDataFiles(VARIANT_TRUE, nullptr, nullptr, VARIANT_FALSE), E_INVALIDARG);
  EXPECT_EQ(inside->ConvertDataFiles(VARIANT_FALSE, CComBSTR(u"D:\\Sets\\a?.dst"), nullptr, VARIANT_FALSE),
            E_INVALIDARG);
  EXPECT_EQ(fileNameOf(database), path(u"Plan A.dst"));
  EXPECT_TRUE(separate());
  // A sheet's file that is no data file: its handle cannot be read, and a
  // set whose map names it does not load.
  std::ofstream(host("two.dss"), std::ios::binary) << "<OvSmSheet";
  IOvSmDatabase* opened = nullptr;
  EXPECT_FALSE(OvSmCompInterface::LoadFromSeparateDataFiles(OvString(path(u"Plan A.dst").c_str()), pathArray(),
                                                            &opened));
  CComPtr<INameValueMap_Internal> map;
  ASSERT_EQ(ovsm::createModuleObject(CLSID_NameValueMap, iid_of<INameValueMap_Internal>(),
                                     reinterpret_cast<void**>(&map)),
            S_OK);
  // The map leads from handle to path and still names two.dss, so this load meets the malformed
  // file through the map, where the one above met it when reading handles from the list of paths.
  for (auto& [handle, file] : files)
    ASSERT_EQ(map->SetValue(CComBSTR(handle.c_str()), CComBSTR(path(standin::fromUtf8(file)).c_str())), S_OK);
  CComQIPtr<IOvSmSheetSetMgr_Internal> manager2(manager);
  CComPtr<IOvSmDatabase> none;
  EXPECT_TRUE(FAILED(manager2->OpenDatabaseEx(CComBSTR(path(u"Plan A.dst").c_str()), VARIANT_TRUE, VARIANT_TRUE, map,
                                              &none)));
  EXPECT_FALSE(none);
  EXPECT_TRUE(loaded().empty());
}

TEST_F(SeparateDataFiles, ToOneFileKeepingTheMapLeavesTheFilesUntracked) {
  ASSERT_TRUE(OvSmCompInterface::ConvertToSingleDataFile(setId(), OvString(u"D:\\Sets\\Single.dst"), true));
  EXPECT_FALSE(separate());
  EXPECT_EQ(OvSmCompInterface::GetDataFile(ids[2]).kwszPtr(), path(u"two.dss")) << "the map stays";
  std::ofstream(host("Single.dst"), std::ios::binary | std::ios::app) << " ";
  // The value starts as true, so the false expected below can only have been written by the call.
  VARIANT_BOOL changed = VARIANT_TRUE;
  EXPECT_EQ(internal(database)->GetChangedOnDisk(&changed), S_OK);
  // A byte was appended to the new main file, yet no change is reported while the set is kept in
  // one file.
  EXPECT_EQ(changed, VARIANT_FALSE);
  // Back to separate files with the map kept: tracked again, written whole.
  auto objects = idArray();
  auto paths = pathArray();
  // The map kept by the first conversion already has these entries, and the same handles and paths
  // are given again.
  ASSERT_TRUE(OvSmCompInterface::ConvertToSeparateDataFiles(setId(), OvString(u"D:\\Sets\\Back.dst"), objects,
                                                            paths, true));
  EXPECT_TRUE(separate());
  EXPECT_TRUE(std::filesystem::exists(host("Back.dst")));
  EXPECT_EQ(internal(database)->GetChangedOnDisk(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_FALSE);
}

}  // namespace
