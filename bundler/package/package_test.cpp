// The package step over plain files: what is written where, the pre-flight's
// answers about existing targets, cancels and refusals, early stops, the
// free-space check, the host's save fidelity, and repeated runs.
#include "bundler/package/package.h"

#include "bundler/objects/countedunknown.h"
#include "bundler/operation/savefidelity.h"
#include "bundler/package/package_fixture.h"
#include "bundler/testing/testing_checkcomponent.h"
#include "bundler/testing/testing_packagecallback.h"
#include "bundler/testing/testing_pagesetups.h"
#include "standin/com/testing.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/host/db/references/testing_references.h"
#include "standin/win/testing.h"
#include "standin/win/testing_files.h"
#include "win/fileapi.h"

namespace {

using package_test::PackageTest;
using package_test::text8;

// Adds to the package fixture what these tests share: installing a scripted callback and cutting
// recorded paths down to file names.
class PackageStep : public PackageTest {
 protected:
  // Hands the double to the settings object. Tests that do not call this run without the
  // pre-flight, so existing targets are then overwritten without a question.
  void useCallback(bundler::test::PackageCallbackDouble& callback) {
    ASSERT_EQ(info->put_PackageCallback(callback.object()), S_OK);
  }
  static std::vector<std::string> shortNames(const std::vector<std::u16string>& paths) {
    std::vector<std::string> out;
    for (const std::u16string& path : paths) {
      const std::string full = standin::toUtf8(path);
      // Without a backslash rfind returns npos, and npos + 1 wraps to 0, so a bare name is kept
      // whole.
      out.push_back(full.substr(full.rfind('\\') + 1));
    }
    return out;
  }
};

// Four ways through the step: plain files are copied, an excluded file and a missing one are
// passed over, and a drawing lands in its own outcome list.
TEST_F(PackageStep, WritesEveryFoundAndIncludedFileIntoTheDestination) {
  addPlain("src/a.txt", "alpha");
  addPlain("src/b.txt", "beta");
  CComPtr<ITransmittalFile> excluded = addPlain("src/c.txt", "gamma");
  ASSERT_EQ(excluded->SetIncluded(0), S_OK);
  CComPtr<ITransmittalFile> gone;
  LONG status = -1;
  // Adding a path that does not exist still returns S_OK. The file enters the graph as not found,
  // and the run passes over it without failing.
  ASSERT_EQ(operation->AddFile(CComBSTR(u"T:\\src\\gone.txt"), nullptr, 1, &gone, &status), S_OK);
  saveDrawing(u"T:\\src\\d.dwg");
  ASSERT_EQ(addDrawing(u"T:\\src\\d.dwg").result, S_OK);
  setDestination(u"T:\\pkg\\");

  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(content("pkg/a.txt"), "alpha");
  EXPECT_EQ(content("pkg/b.txt"), "beta");
  EXPECT_FALSE(exists("pkg/c.txt"));
  EXPECT_FALSE(exists("pkg/gone.txt"));
  EXPECT_TRUE(exists("pkg/d.dwg"));
  EXPECT_EQ(names(op().packagedFiles), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(names(op().packagedDrawings), std::vector<std::string>{"d.dwg"});
  EXPECT_TRUE(op().packagedMark);
  EXPECT_EQ(content("src/a.txt"), "alpha");

  // The packaged drawings are list 0 of GetFileList; no file failed.
  SAFEARRAY* packaged = nullptr;
  ASSERT_EQ(operation->GetFileList(0, &packaged), S_OK);
  ASSERT_NE(packaged, nullptr);
  LONG upper = -1;
  SafeArrayGetUBound(packaged, 1, &upper);
  // An upper bound of 0 with lower bound 0 means one element, the drawing d.dwg.
  EXPECT_EQ(upper, 0);
  // Destroying a VT_UNKNOWN array also releases the references its elements hold.
  SafeArrayDestroy(packaged);
  SAFEARRAY* failed = nullptr;
  // An empty outcome list is answered with S_FALSE and a null array, so a caller must test the
  // pointer and not just for failure.
  EXPECT_EQ(operation->GetFileList(1, &failed), S_FALSE);
  EXPECT_EQ(failed, nullptr);
}

// Whether a folder takes new files is found once per folder and run: the one
// probe that fails there fails every new target in it, and none elsewhere.
TEST_F(PackageStep, AFolderThatTakesNoNewFilesFailsEachNewTargetInIt) {
  // Full paths keep "one" and "two" as separate target folders; in a flat package all three files
  // would share a single folder and its probe.
  ASSERT_EQ(info->put_KeepFullPaths(1), S_OK);
  // Lets the loop go on after a failed file; otherwise the run would end at a.txt and say nothing
  // about b.txt and c.txt.
  ASSERT_EQ(info->put_UseOpenDrawing2(1), S_OK);
  makeFolder("src/one");
  makeFolder("src/two");
  addPlain("src/one/a.txt", "alpha");
  addPlain("src/one/b.txt", "beta");
  addPlain("src/two/c.txt", "gamma");
  setDestination(u"T:\\pkg\\");
  // Exactly one open fails. If each file were probed separately, b.txt would succeed on the second
  // probe; that both fail shows the answer is remembered for the folder.
  standin::win::test::failOpens(u"*\\one\\~pkgprobe*", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(operation->createPackage(), S_OK);
  standin::win::test::resetFileFaults();
  EXPECT_EQ(names(op().failedFiles), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(shortNames(op().notCopiedPaths), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(names(op().packagedFiles), std::vector<std::string>{"c.txt"});
  // The next run probes again.
  EXPECT_EQ(operation->createPackage(), S_OK);
  // The fault was used up and the file lists start empty, so nothing of the first run's failure
  // remains here.
  EXPECT_TRUE(op().failedFiles.empty());
  EXPECT_EQ(names(op().packagedFiles), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// No destination is set, so packageTargetPath has an empty root and answers with each file's
// source path.
TEST_F(PackageStep, InPlaceWritesOverTheSourcesWithoutSpaceCheckAndSkipsReadOnlySources) {
  addPlain("src/a.txt", "alpha");
  CComPtr<ITransmittalFile> readOnly = addPlain("src/ro.txt", "ro");
  makeReadOnly("src/ro.txt");
  // With no free space at all the run would end in STG_E_MEDIUMFULL if space were checked, as it
  // is for a separate destination.
  standin::win::test::setFreeSpace(u"T:\\src", 0);
  bundler::test::PackageCallbackDouble callback(false);
  useCallback(callback);

  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(names(op().readOnlyInPlaceFiles), std::vector<std::string>{"ro.txt"});
  LONG transmitted = -1;
  readOnly->GetTransmitted(&transmitted);
  // A read-only source is skipped without failing the run, and is marked as not transmitted.
  EXPECT_EQ(transmitted, 0);
  EXPECT_EQ(names(op().packagedFiles), std::vector<std::string>{"a.txt"});
  // The writable source is its own existing target: asked about, then left
  // as it is (source and target are one file).
  EXPECT_EQ(shortNames(callback.overwriteTargets()), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(content("src/a.txt"), "alpha");
}

// A script of callback answers with what it must lead to: the targets asked about, those that end
// up with new content, those recorded as agreed, and the result of the run.
struct AnswerCase {
  std::vector<LONG> answers;
  // The answer to questions beyond the scripted ones.
  LONG thereafter;
  std::vector<std::string> asked;
  std::vector<std::string> overwritten;
  std::vector<std::string> agreed;
  HRESULT result;
};

TEST_F(PackageStep, OverwriteAnswersDecideEachExistingTarget) {
  const AnswerCase cases[] = {
      {{1, 1, 1}, 1, {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt", "c.txt"}, S_OK},
      {{1, 0, 1}, 1, {"a.txt", "b.txt", "c.txt"}, {"a.txt", "c.txt"}, {"a.txt", "c.txt"}, S_OK},
      {{2}, 0, {"a.txt"}, {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt", "c.txt"}, S_OK},
      {{4}, 0, {"a.txt"}, {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt", "c.txt"}, S_OK},
      {{0, 2}, 0, {"a.txt", "b.txt"}, {"b.txt", "c.txt"}, {"b.txt", "c.txt"}, S_OK},
      // Another value changes nothing: the file is written, the next asked.
      {{7, 7, 7}, 7, {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt", "c.txt"}, {}, S_OK},
      {{1, 3}, 1, {"a.txt", "b.txt"}, {}, {"a.txt"}, E_ABORT},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.answers));
    // Every case needs a fresh operation and fresh targets, since an earlier case has already
    // overwritten some of them.
    TearDown();
    SetUp();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      addPlain(std::string("src/") + name, "new");
      // Source and target differ in content, so reading the target afterwards tells whether it was
      // overwritten.
      put(std::string("pkg/") + name, "old");
    }
    setDestination(u"T:\\pkg\\");
    bundler::test::PackageCallbackDouble callback(false);
    callback.scriptOverwriteAnswers(c.answers, c.thereafter);
    useCallback(callback);

    EXPECT_EQ(operation->createPackage(), c.result);
    EXPECT_EQ(shortNames(callback.overwriteTargets()), c.asked);
    std::vector<std::string> overwritten;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      // Judged by content on disk and not by the outcome lists, so a target reported as written
      // but left alone would show.
      if (content(std::string("pkg/") + name) == "new") overwritten.push_back(name);
    }
    EXPECT_EQ(overwritten, c.overwritten);
    // Answers 1, 2 and 4 (and the targets an apply-to-all covers) agree to
    // an overwrite; the writer may clear a read-only attribute for those.
    EXPECT_EQ(shortNames({op().overwriteAgreedTargets.begin(), op().overwriteAgreedTargets.end()}), c.agreed);
  }
}

TEST_F(PackageStep, ApplyToAllHoldsPerKindOfTarget) {
  struct KindCase {
    std::vector<LONG> answers;
    std::vector<std::string> asked;
    std::vector<std::string> overwritten;
  };
  // a and c are writable targets, b a read-only one.
  const KindCase cases[] = {
      // "Write all" for writable targets still asks about the read-only one;
      // its own answer leaves the writable targets' choice alone.
      {{2, 1}, {"a.txt", "b.txt"}, {"a.txt", "b.txt", "c.txt"}},
      {{4, 0}, {"a.txt", "b.txt"}, {"a.txt", "c.txt"}},
      {{0, 2, 0}, {"a.txt", "b.txt", "c.txt"}, {"b.txt"}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.answers));
    TearDown();
    SetUp();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      addPlain(std::string("src/") + name, "new");
      put(std::string("pkg/") + name, "old");
    }
    // It is the target that is read-only here, not the source. Where b.txt was agreed to, it must
    // still end up with the new content.
    makeReadOnly("pkg/b.txt");
    setDestination(u"T:\\pkg\\");
    bundler::test::PackageCallbackDouble callback(false);
    callback.scriptOverwriteAnswers(c.answers, 0);
    useCallback(callback);

    EXPECT_EQ(operation->createPackage(), S_OK);
    EXPECT_EQ(shortNames(callback.overwriteTargets()), c.asked);
    std::vector<std::string> overwritten;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      if (content(std::string("pkg/") + name) == "new") overwritten.push_back(name);
    }
    EXPECT_EQ(overwritten, c.overwritten);
  }
}

// The value 3 cancels in the pre-flight, which runs only if a callback object is set. The same
// setting thus gives E_ABORT with a callback and an ordinary overwriting run without one.
TEST_F(PackageStep, CheckExistingFilesThreeCancelsBeforeAnythingIsTested) {
  for (const bool withCallback : {true, false}) {
    SCOPED_TRACE(withCallback);
    TearDown();
    SetUp();
    addPlain("src/a.txt", "alpha");
    put("pkg/a.txt", "old");
    setDestination(u"T:\\pkg\\");
    ASSERT_EQ(info->put_CheckExistingFiles(3), S_OK);
    bundler::test::PackageCallbackDouble callback(false);
    if (withCallback) useCallback(callback);

    // Without a callback object there is no pre-flight to cancel.
    EXPECT_EQ(operation->createPackage(), withCallback ? E_ABORT : S_OK);
    EXPECT_TRUE(callback.overwriteTargets().empty());
    EXPECT_EQ(content("pkg/a.txt"), withCallback ? "old" : "alpha");
    // The mark tells whether a package was made; a run cancelled in the pre-flight must not set
    // it.
    EXPECT_EQ(op().packagedMark, !withCallback);
  }
}

// The package confirmation comes before any write. The callback is given two arrays, one of
// drawings with the EMR mark and one of flagged drawings, and its answer can end the run.
TEST_F(PackageStep, ConfirmPackageIsShownEmrAndFlaggedDrawingsAndCanRefuse) {
  bundler::test::CheckComponentDouble checks;
  checks.flag(u"T:\\src\\flagged.dwg");
  saveDrawing(u"T:\\src\\emr.dwg", [](OvDbDatabase& database) { standin::host::test::setEMR(&database, true); });
  saveDrawing(u"T:\\src\\flagged.dwg");
  ASSERT_EQ(addDrawing(u"T:\\src\\emr.dwg").result, S_OK);
  ASSERT_EQ(addDrawing(u"T:\\src\\flagged.dwg").result, S_OK);
  addPlain("src/a.txt", "alpha");
  setDestination(u"T:\\pkg\\");
  bundler::test::PackageCallbackDouble callback(true);
  // Answer 1 refuses the package, which the run reports as E_ABORT.
  callback.setConfirmPackageAnswer(1);
  useCallback(callback);

  EXPECT_EQ(operation->createPackage(), E_ABORT);
  ASSERT_EQ(callback.packageConfirmations().size(), 1u);
  EXPECT_EQ(callback.packageConfirmations()[0].emrCount, 1);
  EXPECT_EQ(callback.packageConfirmations()[0].flaggedCount, 1);
  // The operation's own list is filled while the arrays are built, so it keeps its entry although
  // the package was refused.
  EXPECT_EQ(names(op().emrDrawings), std::vector<std::string>{"emr.dwg"});
  EXPECT_FALSE(exists("pkg/a.txt"));
  EXPECT_FALSE(exists("pkg/emr.dwg"));
  EXPECT_TRUE(callback.openCalls().empty());
}

TEST_F(PackageStep, NotEnoughFreeSpaceWritesNothing) {
  addPlain("src/a.txt", std::string(1000, 'a'));
  setDestination(u"T:\\pkg\\");
  // The file has 1000 bytes and exactly 1000 are free. That is refused, so the check asks for more
  // than the bare sum of the file sizes.
  standin::win::test::setFreeSpace(u"T:\\pkg", 1000);
  EXPECT_EQ(operation->createPackage(), STG_E_MEDIUMFULL);
  EXPECT_FALSE(exists("pkg/a.txt"));
}

// Both kinds of trouble are skipped over when the go-on setting is 1 and end the run when it is 0.
// The bad file sits between two good ones: a.txt shows what was written before it, c.txt whether
// the loop went on.
TEST_F(PackageStep, MissingSourcesAndRefusedSavesStopThePackageUnlessFilesGoOn) {
  // b is a missing plain file (18), or a drawing whose save the host refuses
  // with 20087 (20); both map to S_OK on their own.
  for (const bool refusedSave : {false, true}) {
    for (const LONG goOn : {0, 1}) {
      SCOPED_TRACE(std::string(refusedSave ? "refused save" : "missing source") + (goOn != 0 ? ", go on" : ""));
      TearDown();
      SetUp();
      addPlain("src/a.txt", "alpha");
      if (refusedSave) {
        saveDrawing(u"T:\\src\\b.dwg");
        ASSERT_EQ(addDrawing(u"T:\\src\\b.dwg").result, S_OK);
        ASSERT_EQ(info->put_SaveFormat(3), S_OK);
        // The fault is tied to the target path, so reading the source drawing still works and just
        // the save into the package is refused.
        standin::host::test::failSavesTo(u"T:\\pkg\\b.dwg", static_cast<Vorn::ErrorStatus>(20087));
      } else {
        addPlain("src/b.txt", "beta");
        // Removed after it was added, so the graph recorded it as found and its absence is first
        // noticed during the run.
        std::filesystem::remove(host("src/b.txt"));
      }
      addPlain("src/c.txt", "gamma");
      setDestination(u"T:\\pkg\\");
      ASSERT_EQ(info->put_UseOpenDrawing2(goOn), S_OK);

      // Stopped early, the package fails: c was never written.
      EXPECT_EQ(operation->createPackage(), goOn != 0 ? S_OK : E_FAIL);
      if (refusedSave) {
        // A refused save is recorded by path in a list of its own, apart from the files that
        // failed or were missing.
        EXPECT_EQ(shortNames(op().saveRejectedPaths), std::vector<std::string>{"b.dwg"});
      } else {
        EXPECT_EQ(names(op().missingFiles), std::vector<std::string>{"b.txt"});
      }
      EXPECT_TRUE(exists("pkg/a.txt"));
      EXPECT_EQ(exists("pkg/c.txt"), goOn != 0);
    }
  }
}

TEST_F(PackageStep, ATargetOutsideTheDestinationIsNeverWritten) {
  makeFolder("out");
  CComPtr<ITransmittalFile> escaping = addPlain("src/a.txt", "alpha");
  addPlain("src/b.txt", "beta");
  ASSERT_EQ(escaping->SetTargetPath(CComBSTR(u"..\\..\\out\\")), S_OK);
  makeFolder("pkg/sub");
  setDestination(u"T:\\pkg\\sub\\");

  EXPECT_EQ(operation->createPackage(), E_FAIL);
  EXPECT_FALSE(exists("out/a.txt"));
  EXPECT_FALSE(exists("pkg/b.txt"));
  EXPECT_EQ(names(op().failedFiles), std::vector<std::string>{"a.txt"});
  // The path is listed in its canonical form, with the steps up already folded away.
  EXPECT_EQ(texts(op().notCopiedPaths), std::vector<std::string>{"T:\\out\\a.txt"});

  // The pre-flight refuses it too, and the other files go on.
  bundler::test::PackageCallbackDouble callback(false);
  // With a callback the pre-flight sorts the file out before the write loop starts. The loop then
  // meets no failure, which is why the result is S_OK here and E_FAIL above.
  useCallback(callback);
  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_FALSE(exists("out/a.txt"));
  EXPECT_EQ(content("pkg/sub/b.txt"), "beta");
  EXPECT_EQ(names(op().failedFiles), std::vector<std::string>{"a.txt"});
  LONG transmitted = -1;
  escaping->GetTransmitted(&transmitted);
  EXPECT_EQ(transmitted, 0);
}

// Every entry below the test's folder, as a relative path with "/", that is
// not the source folder, the Windows folder or the destination "pkg/sub".
std::vector<std::string> writtenOutsideDestination(const std::string& root) {
  std::vector<std::string> outside;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    // Folders are visited as well as files, so "pkg" and "pkg/sub" need to be allowed by
    // themselves. A file put next to the destination, such as "pkg/a.txt", matches none of the
    // prefixes and is reported.
    const bool allowed = relative == "pkg" || relative == "pkg/sub" || relative.rfind("pkg/sub/", 0) == 0 ||
                         relative.rfind("src", 0) == 0 || relative.rfind("windows", 0) == 0 ||
                         relative.rfind("tmp", 0) == 0;  // the fixture's own temporary folder
    if (!allowed) outside.push_back(relative);
  }
  return outside;
}

// Each spelling is tried in each layout, because the layouts build the target path differently and
// each has to end at the same containment check.
TEST_F(PackageStep, ATargetPathClimbingWithEitherSeparatorIsRefusedInEveryLayout) {
  const std::u16string climbing[] = {
      u"sub/../../", u"../", u"a/b/../../../", u"./../", u"x/../../up/", u"../..", u"..\\", u"..\\..",
      u"a\\b\\..\\..\\..\\", u"x\\..\\..\\up\\", u"a/b\\../..\\../", u"..//", u"a//..//..//", u"..\\\\..\\\\",
      u"sub./../../", u"./../.", u".//..//up//", u"a /../../", u"x/../../up./", u"x/../../up /"};
  struct Layout {
    const char* name;
    LONG fullPaths;
    LONG structure;
    const char16_t* rootFolder;
  };
  const Layout layouts[] = {
      {"full paths", 1, 0, u""}, {"root folder", 0, 0, u"T:\\src\\"}, {"folder structure", 0, 1, u""}, {"flat", 0, 0, u""}};
  CComPtr<ITransmittalFile> escaping = addPlain("src/a.txt", "alpha");
  makeFolder("pkg/sub");
  setDestination(u"T:\\pkg\\sub\\");
  for (const Layout& layout : layouts) {
    // One operation serves all passes: the settings are put anew each time, and a refused file
    // leaves nothing behind to clean up.
    ASSERT_EQ(info->put_KeepFullPaths(layout.fullPaths), S_OK);
    ASSERT_EQ(info->put_KeepFolderStructure(layout.structure), S_OK);
    ASSERT_EQ(info->put_RootFolder(CComBSTR(layout.rootFolder)), S_OK);
    for (const std::u16string& target : climbing) {
      SCOPED_TRACE(std::string(layout.name) + " " + u8(target));
      ASSERT_EQ(escaping->SetTargetPath(CComBSTR(target.c_str())), S_OK);
      EXPECT_EQ(operation->createPackage(), E_FAIL);
      EXPECT_EQ(names(op().failedFiles), std::vector<std::string>{"a.txt"});
      // The file is the only one added, so a single entry here would mean that it was written
      // somewhere.
      EXPECT_TRUE(op().packagedFiles.empty());
      EXPECT_EQ(writtenOutsideDestination(root), std::vector<std::string>{});
      // Clears away what a failing pass wrote, so that the passes after it are not blamed for the
      // same leftovers.
      for (const std::string& path : writtenOutsideDestination(root)) std::filesystem::remove_all(host(path));
    }
  }
  // A folder that climbs and comes back down stays inside and is written.
  ASSERT_EQ(info->put_KeepFolderStructure(1), S_OK);
  // Enters x, leaves it again and goes down into "in", so the path never rises above T:\pkg\sub. A
  // check that refused every ".." would fail here.
  ASSERT_EQ(escaping->SetTargetPath(CComBSTR(u"x/../in/")), S_OK);
  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(content("pkg/sub/in/a.txt"), "alpha");
}

TEST_F(PackageStep, DeviceNamespaceSourcesArePackagedAsThePathsTheyNameAndABadFolderFailsOnlyItsFile) {
  makeFolder("share/maps");
  // Makes \\srv\share answer from a folder of the test, so the UNC source below can be read like a
  // local file.
  standin::win::test::mapShare(u"srv", u"share", host("share"));
  put("src/e.png", "e");
  put("src/f.png", "f");
  put("share/maps/g.png", "g");
  const std::u16string sources[] = {u"\\\\.\\T:\\src\\e.png", u"\\\\?\\T:\\src\\f.png",
                                    u"\\\\?\\UNC\\srv\\share\\maps\\g.png", u"\\\\.\\PIPE\\h.png"};
  ASSERT_EQ(info->put_KeepFullPaths(1), S_OK);
  // The blocked file must not end the run, so the loop is told to go on; the result stays S_OK in
  // spite of the failure.
  ASSERT_EQ(info->put_UseOpenDrawing2(1), S_OK);
  std::vector<CComPtr<ITransmittalFile>> added;
  for (const std::u16string& source : sources) {
    CComPtr<ITransmittalFile> file;
    LONG status = -1;
    ASSERT_EQ(operation->AddFile(CComBSTR(source.c_str()), nullptr, 1, &file, &status), S_OK) << u8(source);
    added.push_back(file);
  }
  // A device is no file: it is not found, and not packaged.
  LONG found = -1;
  // The last source added is the pipe. AddFile accepted it, so that it is no file shows in the
  // found mark alone.
  added.back()->GetFound(&found);
  EXPECT_EQ(found, 0);
  // A file where its folder should be: that folder cannot be made.
  CComPtr<ITransmittalFile> blocked = addPlain("src/b.txt", "beta");
  ASSERT_EQ(blocked->SetTargetPath(CComBSTR(u"blocker\\")), S_OK);
  // A plain file takes the name of the target folder that b.txt needs, so the folder cannot be
  // created and this one file fails.
  put("pkg/blocker", "a file");
  setDestination(u"T:\\pkg\\");

  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(content("pkg/DRIVE_T/src/e.png"), "e");
  EXPECT_EQ(content("pkg/DRIVE_T/src/f.png"), "f");
  EXPECT_EQ(content("pkg/UNC_srv/share/maps/g.png"), "g");
  EXPECT_EQ(names(op().packagedFiles), (std::vector<std::string>{"e.png", "f.png", "g.png"}));
  EXPECT_EQ(names(op().failedFiles), std::vector<std::string>{"b.txt"});
  CComBSTR report;
  ASSERT_EQ(operation->GetReportEx(0, 0, &report), S_OK);
  // The report counts one problem, although the pipe was not found either.
  EXPECT_NE(text8(report).find("Problems: 1\r\n"), std::string::npos) << text8(report);
  standin::win::test::mapShare(u"srv", u"share", "");
}

// A file below the root folder keeps its path relative to it: T:\src\sub\detail.dwg goes to
// sub\detail.dwg. One beside it keeps its own folder name: T:\img\e.png goes to img\e.png.
TEST_F(PackageStep, TheRootFolderLayoutMakesTheFoldersOfFilesBelowAndBesideTheRoot) {
  makeFolder("img");
  makeFolder("src/sub");
  put("img/e.png", "image");
  saveDrawing(u"T:\\src\\sub\\detail.dwg");
  saveDrawing(u"T:\\src\\plan.dwg", [](OvDbDatabase& db) {
    standin::host::test::addXref(&db, u"D", u"T:\\src\\sub\\detail.dwg");
    standin::host::test::addImage(&db, u"e", u"T:\\img\\e.png");
  });
  ASSERT_EQ(info->put_RootFolder(CComBSTR(u"T:\\src\\")), S_OK);
  // Turned off to show that the root folder by itself is enough to keep the subfolders.
  ASSERT_EQ(info->put_KeepFolderStructure(0), S_OK);
  ASSERT_EQ(info->put_IncludeXrefs(1), S_OK);
  ASSERT_EQ(info->put_IncludeImages(1), S_OK);
  ASSERT_EQ(addDrawing(u"T:\\src\\plan.dwg").result, S_OK);
  setDestination(u"T:\\pkg\\");

  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_TRUE(op().failedFiles.empty());
  EXPECT_TRUE(exists("pkg/plan.dwg"));
  EXPECT_TRUE(exists("pkg/sub/detail.dwg"));
  EXPECT_EQ(content("pkg/img/e.png"), "image");
}

// Reads the host's "SAVEFIDELITY" whenever it is told a path, and cancels
// once it was told `cancelAfter` paths (0: never).
class FidelitySink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<ITransmittalProgressSink> {
 public:
  using ComMap = ::ComMap<ITransmittalProgressSink>;
  // Counts the paths told so far. With cancelAfter at 1, a query before the first path answers 0,
  // and one after it answers 1.
  HRESULT STDMETHODCALLTYPE QueryCancel(LONG* cancel) override {
    *cancel = cancelAfter != 0 && static_cast<int>(paths.size()) >= cancelAfter ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPath(BSTR path) override {
    paths.push_back(text8(path));
    // Starts at -1, so a failed read is recorded as a value that neither the setting nor the host
    // uses in these tests.
    int16_t value = -1;
    bundler::getSaveFidelity(value);
    fidelities.push_back(value);
    return S_OK;
  }
  int cancelAfter = 0;
  std::vector<std::string> paths;
  std::vector<int> fidelities;
};

TEST_F(PackageStep, SaveFidelityIsTheSettingWhileFilesAreWrittenAndRestoredOnEveryReturn) {
  addPlain("src/a.txt", "alpha");
  addPlain("src/b.txt", "beta");
  setDestination(u"T:\\pkg\\");
  // The package setting is 0 and the host's own value, set below, is 1. Being different, they show
  // which of the two is in force at each moment.
  ASSERT_EQ(info->put_SaveFidelity(0), S_OK);
  CComObject<FidelitySink>* sink = nullptr;
  ASSERT_EQ(CComObject<FidelitySink>::CreateInstance(&sink), S_OK);
  // A new CComObject starts with no references, so this pointer keeps it alive. The raw pointer
  // stays in use for reading the recorded values.
  CComPtr<ITransmittalProgressSink> held(sink);
  ASSERT_EQ(operation->SetSheetProgressSink(held, 1), S_OK);
  ASSERT_TRUE(bundler::setSaveFidelity(1));

  EXPECT_EQ(operation->createPackage(), S_OK);
  // One entry for each of the two files, both read during the loop, when the package setting has
  // replaced the host's value.
  EXPECT_EQ(sink->fidelities, (std::vector<int>{0, 0}));
  int16_t after = -1;
  ASSERT_TRUE(bundler::getSaveFidelity(after));
  EXPECT_EQ(after, 1);

  // An early stop restores it too.
  std::filesystem::remove(host("src/a.txt"));
  // The removed source stops the run early, so this covers the way out through a failure as well
  // as the normal end.
  EXPECT_EQ(operation->createPackage(), E_FAIL);
  ASSERT_TRUE(bundler::getSaveFidelity(after));
  EXPECT_EQ(after, 1);
}

// A cancel during writing ends the loop but is not an error: the result is S_OK and files already
// written stay. That differs from a cancel in the pre-flight, which returns E_ABORT.
TEST_F(PackageStep, ACancelFromTheProgressSinkEndsTheLoopQuietly) {
  addPlain("src/a.txt", "alpha");
  addPlain("src/b.txt", "beta");
  setDestination(u"T:\\pkg\\");
  CComObject<FidelitySink>* sink = nullptr;
  ASSERT_EQ(CComObject<FidelitySink>::CreateInstance(&sink), S_OK);
  sink->cancelAfter = 1;
  CComPtr<ITransmittalProgressSink> held(sink);
  ASSERT_EQ(operation->SetSheetProgressSink(held, 1), S_OK);

  EXPECT_EQ(operation->createPackage(), S_OK);
  // The sink is told the source path, not the target, and b.txt is not even announced after the
  // cancel.
  EXPECT_EQ(sink->paths, std::vector<std::string>{"T:\\src\\a.txt"});
  EXPECT_TRUE(exists("pkg/a.txt"));
  EXPECT_FALSE(exists("pkg/b.txt"));
}

// The first run fails on both files, one escaping and one missing; the second, with both put
// right, shows which lists were emptied in between.
TEST_F(PackageStep, TwoRunsStartWithEmptyFileListsAndKeepThePathLists) {
  CComPtr<ITransmittalFile> escaping = addPlain("src/a.txt", "alpha");
  addPlain("src/b.txt", "beta");
  ASSERT_EQ(escaping->SetTargetPath(CComBSTR(u"..\\")), S_OK);
  std::filesystem::remove(host("src/b.txt"));
  setDestination(u"T:\\pkg\\");
  // Both files fail in the first run, and it has to go on past a.txt to reach b.txt.
  ASSERT_EQ(info->put_UseOpenDrawing2(1), S_OK);
  auto handler = operation_test::newHandler();
  ASSERT_EQ(operation->AddAddFileHandler(handler), S_OK);

  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(names(op().failedFiles), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(names(op().missingFiles), std::vector<std::string>{"b.txt"});

  put("src/b.txt", "beta");
  ASSERT_EQ(escaping->SetTargetPath(CComBSTR(u"")), S_OK);
  // The second run goes through Package instead of createPackage; the handler's count below covers
  // both calls.
  EXPECT_EQ(operation->Package(), S_OK);
  EXPECT_TRUE(op().failedFiles.empty());
  EXPECT_TRUE(op().missingFiles.empty());
  EXPECT_EQ(names(op().packagedFiles), (std::vector<std::string>{"a.txt", "b.txt"}));
  // Unlike the file lists, this path list is not emptied, so the refused target of the first run
  // is still there after a run without failures.
  EXPECT_EQ(texts(op().notCopiedPaths), std::vector<std::string>{"T:\\a.txt"});
  // Handlers hear of the package once per operation.
  EXPECT_EQ(std::count(handler->calls.begin(), handler->calls.end(), "package"), 1);
}

TEST_F(PackageStep, FileListsBecomeArraysWithAReferenceEach) {
  CComPtr<ITransmittalFile> a = addPlain("src/a.txt", "alpha");
  CComPtr<ITransmittalFile> b = addPlain("src/b.txt", "beta");
  const std::vector<ITransmittalFile*> list{a, b};
  a.p->AddRef();
  // Release returns the remaining count, so an AddRef followed by Release reads the count without
  // changing it.
  const ULONG before = a.p->Release();
  for (const bool addRef : {true, false}) {
    SAFEARRAY* array = bundler::fileListToSafeArray(list, addRef);
    ASSERT_NE(array, nullptr);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    IUnknown** cells = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&cells)), S_OK);
    EXPECT_EQ(cells[0], static_cast<IUnknown*>(a.p));
    a.p->AddRef();
    // With addRef the array holds one reference more on each file; without it the cells are
    // borrowed pointers and the count is as before.
    EXPECT_EQ(a.p->Release(), addRef ? before + 1 : before);
    // Destroying the array releases each non-null cell. Borrowed cells must be cleared first, or
    // references that belong to the test's own pointers would be dropped.
    if (!addRef) cells[0] = cells[1] = nullptr;
    // The array must be unlocked before it is destroyed, because SafeArrayDestroy refuses a locked
    // one.
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
  }
  // A failed allocation hands out nothing.
  standin::com::test::failNextAllocations(1);
  EXPECT_EQ(bundler::fileListToSafeArray(list, true), nullptr);
  a.p->AddRef();
  // The failed call must not leave extra references on the files, so the count is back at its
  // starting value.
  EXPECT_EQ(a.p->Release(), before);
}

}  // namespace

namespace {

// A callback object that answers no interface but IUnknown.
using SilentObject = bundler::CountedUnknown;

TEST_F(PackageStep, BadInputGetsAStatusNeverACrash) {
  addPlain("src/a.txt", "alpha");
  addPlain("src/b.txt", "beta");
  put("pkg/a.txt", "old");
  setDestination(u"T:\\pkg\\");

  // A callback object that offers neither callback interface: nothing asks
  // about the existing target, so the start answer (0) keeps it.
  CComPtr<IUnknown> silent(new SilentObject);
  ASSERT_EQ(info->put_PackageCallback(silent), S_OK);
  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(content("pkg/a.txt"), "old");
  EXPECT_EQ(content("pkg/b.txt"), "beta");

  // A destination that vanished after it was chosen fails the write test.
  std::filesystem::remove_all(host("pkg"));
  // The vanished folder is reported and not created anew, so the check after this finds no pkg
  // folder.
  EXPECT_EQ(operation->createPackage(), STG_E_ACCESSDENIED);
  EXPECT_FALSE(exists("pkg"));

  // No file: no list, no path.
  bundler::classifyOutcome(op(), nullptr, 0);
  EXPECT_TRUE(op().packagedFiles.empty());
  EXPECT_EQ(bundler::packageTargetPath(nullptr, u"T:\\pkg\\"), u"");
  // An empty target is what packageTargetPath returns when there is no usable path, and it must
  // not count as inside a real root.
  EXPECT_FALSE(bundler::targetInsideRoot(u"T:\\pkg\\", u""));
  EXPECT_TRUE(bundler::targetInsideRoot(u"", u"T:\\anywhere\\a.txt"));
}

}  // namespace

namespace {

// The template replaces the drawing's page setups as a whole: "Old" disappears although the
// template has nothing of that name, and B stays out because the setting names A alone.
TEST_F(PackageStep, PackagedDrawingsHoldTheTemplatesPageSetupsInPlaceOfTheirOwn) {
  using bundler::test::addPageSetup;
  using bundler::test::pageSetupsOf;
  using Setups = bundler::test::PageSetups;
  saveDrawing(u"T:\\t.dwg", [](OvDbDatabase& db) {
    addPageSetup(db, u"A", u"a.pc3");
    addPageSetup(db, u"B", u"b.pc3");
  });
  saveDrawing(u"T:\\src\\d.dwg", [](OvDbDatabase& db) {
    addPageSetup(db, u"Old", u"old.pc3");
    // The drawing has an "A" of its own with another device, so the device name in the package
    // tells whose "A" arrived.
    addPageSetup(db, u"A", u"mine.pc3");
  });
  const Setups own = pageSetupsOf(u"T:\\src\\d.dwg");
  ASSERT_EQ(own.size(), 2u);
  ASSERT_EQ(addDrawing(u"T:\\src\\d.dwg").result, S_OK);
  setDestination(u"T:\\pkg\\");
  // The setting holds the template's path, then '|', then the names to take from it.
  ASSERT_EQ(info->put_PageSetupTemplate(CComBSTR(u"T:\\t.dwg|A")), S_OK);
  ASSERT_EQ(info->put_UsePageSetupTemplate(1), S_OK);
  ASSERT_EQ(operation->createPackage(), S_OK);
  const Setups packaged = pageSetupsOf(u"T:\\pkg\\d.dwg");
  // The template's "A" in place of the drawing's two.
  EXPECT_EQ(packaged, (Setups{{"A", "a.pc3"}}));
  EXPECT_EQ(pageSetupsOf(u"T:\\src\\d.dwg"), own);
  // Without the setting the drawing keeps its own.
  ASSERT_EQ(info->put_UsePageSetupTemplate(0), S_OK);
  // Packages the same drawing again over the first result. The unchanged source is read afresh, so
  // nothing of the template is left in the new copy.
  ASSERT_EQ(operation->createPackage(), S_OK);
  EXPECT_EQ(pageSetupsOf(u"T:\\pkg\\d.dwg"), own);
}

// Three runs of one operation, with an unreadable template, a readable one and none, show that
// neither the template nor its problem list carries over.
TEST_F(PackageStep, EachRunLoadsItsOwnPageSetupTemplate) {
  addPlain("src/a.txt", "alpha");
  setDestination(u"T:\\pkg\\");
  ASSERT_EQ(info->put_UsePageSetupTemplate(1), S_OK);
  ASSERT_EQ(info->put_PageSetupTemplate(CComBSTR(u"T:\\none.dwg|A;B")), S_OK);
  // An unreadable template does not fail the package; it is reported through the problem list.
  EXPECT_EQ(operation->createPackage(), S_OK);
  // A template that cannot be read lists itself and every name it lacks.
  EXPECT_EQ(texts(op().pageSetupProblems), (std::vector<std::string>{"T:\\none.dwg", "A", "B"}));
  EXPECT_FALSE(op().pageSetups.hasTemplate());

  saveDrawing(u"T:\\t.dwg");
  // Nothing follows the '|', so no page setup is asked for, yet the drawing is loaded and counts
  // as the template.
  ASSERT_EQ(info->put_PageSetupTemplate(CComBSTR(u"T:\\t.dwg|")), S_OK);
  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_TRUE(op().pageSetups.hasTemplate());

  // Without the setting the earlier template is dropped.
  ASSERT_EQ(info->put_UsePageSetupTemplate(0), S_OK);
  EXPECT_EQ(operation->createPackage(), S_OK);
  EXPECT_TRUE(op().pageSetupProblems.empty());
  EXPECT_FALSE(op().pageSetups.hasTemplate());
}

}  // namespace
