// File references: the six stored forms set from a path, the path the sheet
// set sees, resolution over the forms with the host's listeners, web
// addresses, the relative form after moves, and re-anchoring on a load from
// another data file.
#include "sheetkit/references/filereference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "sheetkit/database/listeners.h"
#include "sheetkit/persistence/filer_testkit.h"
#include "sheetkit/references/relativefile.h"
#include "sheetkit/strings/sheet_fixture.h"
#include "standin/win/testing.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/system.h"

namespace {

namespace wintest = standin::win::test;
using testkit::text;

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
using Forms = std::array<std::u16string, 6>;

// The host folder of a path below D: or E:.
std::string hostD(const std::string& below) { return SheetMachine::driveD() + "/" + below; }
std::string hostE(const std::string& below) {
  return (std::filesystem::path(SheetMachine::driveD()).parent_path() / "e" / below).string();
}

class FileReference : public testkit::FilerFixture {
 protected:
  void TearDown() override {
    wintest::resetFileFaults();
    testkit::FilerFixture::TearDown();
  }

  // A database whose data file is `dataFile`.
  CComPtr<IOvSmDatabase> database(const std::u16string& dataFile) { return newDatabase(dataFile); }
  template <class C = COvSmFileReference>
  static CComPtr<IOvSmFileReference> reference(IOvSmPersist* owner = nullptr) {
    CComPtr<IOvSmFileReference> ref;
    EXPECT_EQ(C::CreateInstance(&ref), S_OK);
    if (owner) {
      EXPECT_EQ(ref->InitNew(owner), S_OK);
    }
    return ref;
  }
  // The six stored forms, read through the accessors of the reference's class.
  template <class C>
  static Forms formsOf(C* r) {
    CComBSTR values[6];
    r->propFileName(false, &values[0].m_str);
    r->propUncFileName(false, &values[1].m_str);
    r->propLocalFileName(false, &values[2].m_str);
    r->propRelativeFileName(false, &values[3].m_str);
    r->propSpecialFolderFileName(false, &values[4].m_str);
    r->propEnvironFileName(false, &values[5].m_str);
    Forms out;
    for (size_t i = 0; i < 6; ++i) out[i] = text(values[i]);
    return out;
  }
  static Forms forms(IOvSmFileReference* ref) {
    CLSID clsid{};
    ref->GetClassID(&clsid);
    if (IsEqualCLSID(clsid, CLSID_OvSmFileReference)) return formsOf(static_cast<COvSmFileReference*>(ref));
    return formsOf(static_cast<COvSmSimpleFileReference*>(ref));
  }
  static void putRelative(IOvSmFileReference* ref, const std::u16string& relative) {
    CComBSTR value(relative.c_str());
    ASSERT_EQ(static_cast<COvSmFileReference*>(ref)->propRelativeFileName(true, &value.m_str), S_OK);
  }
  static std::u16string fileName(IOvSmFileReference* ref) {
    CComBSTR path;
    EXPECT_EQ(ref->GetFileName(&path), S_OK);
    return text(path);
  }
  static HRESULT resolve(IOvSmFileReference* ref, std::u16string& found) {
    CComBSTR path;
    HRESULT hr = ref->ResolveFileName(&path.m_str);
    found = text(path);
    return hr;
  }
  static HRESULT set(IOvSmFileReference* ref, const std::u16string& path) {
    return ref->SetFileName(CComBSTR(path.c_str()));
  }
};

// These run on the test database and on the sheet-set database.
using FileReferenceOnBothDatabases = testkit::OnBothDatabases<FileReference>;
INSTANTIATE_TEST_SUITE_P(Databases, FileReferenceOnBothDatabases, testkit::bothDatabases(), testkit::databaseKindName);

TEST_P(FileReferenceOnBothDatabases, SettingStoresTheNormalisedAbsolutePathAndItsForms) {
  CComPtr<IOvSmDatabase> db = database(u"D:\\Proj\\set.dst");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"C:/Proj/./a.dwg"), S_OK);
  EXPECT_EQ(forms(ref), (Forms{u"C:\\Proj\\a.dwg", u"", u"", u"", u"", u""}));

  // A malformed path changes no form.
  for (const char16_t* bad : {u"C:\\a?.dwg", u"C:\\a*.dwg", u"C:\\a\\\\b.dwg", u"C:\\a:b.dwg"}) {
    EXPECT_EQ(set(ref, bad), E_INVALIDARG) << u8(bad);
    EXPECT_EQ(forms(ref)[0], u"C:\\Proj\\a.dwg");
  }

  // Against the current directory (D:\), with the relative, environment
  // (PROJ = D:\Proj) forms; no network form for an unshared folder.
  ASSERT_EQ(set(ref, u"Proj\\Sheets\\A1.dwg"), S_OK);
  EXPECT_EQ(forms(ref),
            (Forms{u"D:\\Proj\\Sheets\\A1.dwg", u"", u"", u".\\Sheets\\A1.dwg", u"", u"%PROJ%\\Sheets\\A1.dwg"}));

  // A shared folder has a network form; the documents folder a macro form.
  // The relative form compares network forms: a shared drawing and an
  // unshared data file are not related.
  ASSERT_EQ(set(ref, u"D:\\Data\\Sets\\x.dwg"), S_OK);
  EXPECT_EQ(forms(ref)[1], u"\\\\PC\\Data\\Sets\\x.dwg");
  EXPECT_EQ(forms(ref)[2], u"");  // the local form is the path itself
  EXPECT_EQ(forms(ref)[3], u"");
  ASSERT_EQ(set(ref, u"D:\\Users\\a\\Documents\\d.dwg"), S_OK);
  EXPECT_NE(forms(ref)[4], u"");
  EXPECT_EQ(forms(ref)[4].find(u"$("), 0u) << u8(forms(ref)[4]);

  // A network path keeps the local form of its share's folder.
  ASSERT_EQ(set(ref, u"\\\\PC\\Data\\Sets\\y.dwg"), S_OK);
  EXPECT_EQ(forms(ref)[1], u"");
  EXPECT_EQ(forms(ref)[2], u"D:\\Data\\Sets\\y.dwg");

  // Empty and null clear all six forms.
  for (BSTR empty : {static_cast<BSTR>(nullptr), CComBSTR(u"").Detach()}) {
    ASSERT_EQ(set(ref, u"D:\\Proj\\a.dwg"), S_OK);
    ASSERT_EQ(ref->SetFileName(empty), S_OK);
    EXPECT_EQ(forms(ref), Forms{});
    EXPECT_EQ(fileName(ref), u"");
    SysFreeString(empty);
  }
}

TEST_P(FileReferenceOnBothDatabases, ADatabaseThatIsNotLockedRefusesChangesAndAnUnownedReferenceIsEditable) {
  CComPtr<IOvSmDatabase> db = database(u"D:\\Proj\\set.dst");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"D:\\Proj\\a.dwg"), S_OK);
  const Forms before = forms(ref);
  ASSERT_TRUE(testkit::seam(db).setLockStatus(0));
  EXPECT_EQ(set(ref, u"D:\\Proj\\b.dwg"), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(ref->SetFileName(nullptr), OvSmHResult::E_NOT_LOCKED);
  CComQIPtr<IOvSmFileReference_Internal> internal(ref);
  ASSERT_TRUE(internal);
  EXPECT_EQ(internal->SetRelativeFileName(CComBSTR(u".\\b.dwg")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(forms(ref), before);

  // Without a database: no relative form.
  CComPtr<IOvSmFileReference> unowned = reference();
  ASSERT_EQ(set(unowned, u"D:\\Proj\\a.dwg"), S_OK);
  EXPECT_EQ(forms(unowned), (Forms{u"D:\\Proj\\a.dwg", u"", u"", u"", u"", u"%PROJ%\\a.dwg"}));
  EXPECT_EQ(fileName(unowned), u"D:\\Proj\\a.dwg");
}

TEST_P(FileReferenceOnBothDatabases, TheRelativeFormFollowsTheDataFilesFolder) {
  struct Case {
    std::u16string dataFile, path, relative;
  } cases[] = {
      {u"D:\\Proj\\set", u"D:\\Proj\\Sheets\\A1.dwg", u".\\Sheets\\A1.dwg"},
      {u"D:\\Proj\\set.dst", u"D:\\Common\\title.dwg", u"..\\Common\\title.dwg"},
      {u"D:\\Proj\\set.dst", u"E:\\Other\\x.dwg", u""},
      {u"D:\\set.dst", u"D:\\x.dwg", u".\\x.dwg"},
      {u"", u"D:\\Proj\\x.dwg", u""},
  };
  for (const Case& c : cases) {
    // The sheet-set database has a data file.
    if (c.dataFile.empty() && testkit::seam(nullptr).real()) continue;
    CComPtr<IOvSmDatabase> db = database(c.dataFile);
    CComPtr<IOvSmFileReference> ref = reference(db);
    ASSERT_EQ(set(ref, c.path), S_OK);
    EXPECT_EQ(forms(ref)[3], c.relative) << u8(c.path);
    CComBSTR relative;
    EXPECT_EQ(computeRelativeFileName(ref, CComBSTR(c.path.c_str()), &relative.m_str),
              c.relative.empty() ? S_FALSE : S_OK);
    EXPECT_EQ(text(relative), c.relative);
  }
  CComPtr<IOvSmFileReference> ref = reference(database(u"D:\\Proj\\set"));
  EXPECT_EQ(computeRelativeFileName(ref, CComBSTR(u"D:\\x"), nullptr), E_POINTER);
  EXPECT_EQ(computeRelativeFileName(nullptr, CComBSTR(u"D:\\x"), nullptr), E_POINTER);
  // A failing data-file query passes through.
  CComPtr<IOvSmDatabase> failing = database(u"D:\\Proj\\other");
  if (testkit::seam(failing).failFileName(E_ACCESSDENIED)) {
    CComPtr<IOvSmFileReference> broken = reference(failing);
    EXPECT_EQ(set(broken, u"D:\\Proj\\a.dwg"), E_ACCESSDENIED);
  }
}

TEST_P(FileReferenceOnBothDatabases, AMappedDriveAndAShareAreComparedInTheirNetworkForms) {
  putHostFile(hostD("Srv/Proj/A1.dwg"));
  wintest::mapShare(u"srv", u"share", hostD("Srv"));
  ASSERT_TRUE(wintest::mapNetworkDrive(u'X', u"\\\\srv\\share"));
  CComPtr<IOvSmDatabase> db = database(u"\\\\srv\\share\\Proj\\set");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"X:\\Proj\\A1.dwg"), S_OK);
  EXPECT_EQ(forms(ref)[1], u"\\\\srv\\share\\Proj\\A1.dwg");
  EXPECT_EQ(forms(ref)[3], u".\\A1.dwg");
  EXPECT_EQ(fileName(ref), u"\\\\srv\\share\\Proj\\A1.dwg");
  // Found through the joined network form, handed out in the local form.
  std::u16string found;
  EXPECT_EQ(resolve(ref, found), S_OK);
  EXPECT_EQ(found, u"X:\\Proj\\A1.dwg");
  ASSERT_TRUE(wintest::mapNetworkDrive(u'X', u""));
  wintest::mapShare(u"srv", u"share", "");
}

TEST_P(FileReferenceOnBothDatabases, ARelativeFormThatClimbsAboveItsRootJoinsToNothing) {
  CComPtr<IOvSmDatabase> db = database(u"D:\\a\\set");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"D:\\a\\x.dwg"), S_OK);
  putRelative(ref, u"..\\..\\..\\x.dwg");
  EXPECT_TRUE(joinRelativeFileName(ref).isEmpty());
  EXPECT_EQ(fileName(ref), u"D:\\a\\x.dwg");
  putRelative(ref, u"..\\b\\x.dwg");
  EXPECT_EQ(fileName(ref), u"D:\\b\\x.dwg");
  // SetRelativeFileName with a form that cannot be joined clears the others.
  CComQIPtr<IOvSmFileReference_Internal> internal(ref);
  ASSERT_EQ(internal->SetRelativeFileName(CComBSTR(u"..\\..\\..\\x.dwg")), S_OK);
  EXPECT_EQ(forms(ref), (Forms{u"", u"", u"", u"..\\..\\..\\x.dwg", u"", u""}));
  // With one that can, the others are derived from the joined path.
  ASSERT_EQ(internal->SetRelativeFileName(CComBSTR(u".\\Sub\\y.dwg")), S_OK);
  EXPECT_EQ(forms(ref), (Forms{u"D:\\a\\Sub\\y.dwg", u"", u"", u".\\Sub\\y.dwg", u"", u""}));
  CComBSTR stored, relative;
  EXPECT_EQ(internal->GetStoredFileName(&stored), S_OK);
  EXPECT_EQ(text(stored), u"D:\\a\\Sub\\y.dwg");
  EXPECT_EQ(internal->GetRelativeFileName(&relative), S_OK);
  EXPECT_EQ(text(relative), u".\\Sub\\y.dwg");
  // An empty one clears the reference.
  ASSERT_EQ(internal->SetRelativeFileName(CComBSTR(u"")), S_OK);
  EXPECT_EQ(forms(ref), Forms{});
}

TEST_F(FileReference, AMovedDataFileTakesItsDrawingsAlong) {
  putHostFile(hostD("Mv/set.dst"));
  putHostFile(hostD("Mv/Sheets/A1.dwg"));
  CComPtr<IOvSmDatabase> db = database(u"D:\\Mv\\set.dst");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"D:\\Mv\\Sheets\\A1.dwg"), S_OK);
  EXPECT_EQ(forms(ref)[3], u".\\Sheets\\A1.dwg");

  std::filesystem::create_directories(hostE(""));
  std::filesystem::rename(hostD("Mv"), hostE("Copy"));
  impl(db)->fileName = u"E:\\Copy\\set.dst";
  EXPECT_EQ(fileName(ref), u"E:\\Copy\\Sheets\\A1.dwg");
  std::u16string found;
  EXPECT_EQ(resolve(ref, found), S_OK);
  EXPECT_EQ(found, u"E:\\Copy\\Sheets\\A1.dwg");

  // Only the stored path exists: found at a later candidate.
  std::filesystem::remove(hostE("Copy/Sheets/A1.dwg"));
  putHostFile(hostD("Mv/Sheets/A1.dwg"));
  EXPECT_EQ(resolve(ref, found), OvSmHResult::S_FOUND_BY_OTHER_PATH);
  EXPECT_EQ(found, u"D:\\Mv\\Sheets\\A1.dwg");
  // Nothing exists.
  std::filesystem::remove(hostD("Mv/Sheets/A1.dwg"));
  EXPECT_EQ(resolve(ref, found), kNotFound);
  EXPECT_EQ(found, u"");
  std::filesystem::remove_all(hostE("Copy"));
}

TEST_P(FileReferenceOnBothDatabases, AnAccessErrorEndsTheSearch) {
  putHostFile(hostD("Data/Sets/r.dwg"));
  CComPtr<IOvSmDatabase> db = database(u"D:\\Data\\set.dst");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"D:\\Data\\Sets\\r.dwg"), S_OK);
  ASSERT_EQ(forms(ref)[1], u"\\\\PC\\Data\\Sets\\r.dwg");
  std::u16string found;
  // Every access error on the first candidate tried.
  for (DWORD error : {5, 65, 994, 1260, 1336, 1807, 1808, 1809, 7045, 8344, 8453}) {
    wintest::failAttributeQueries(u"D:\\Data\\Sets\\r.dwg", 1, error);
    EXPECT_EQ(resolve(ref, found), E_ACCESSDENIED) << error;
    EXPECT_EQ(found, u"");
  }
  // Not found first, then refused: not found at once, although the network
  // form exists.
  wintest::failAttributeQueries(u"D:\\Data\\Sets\\r.dwg", 1, ERROR_FILE_NOT_FOUND);
  wintest::failAttributeQueries(u"D:\\Data\\Sets\\r.dwg", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(resolve(ref, found), kNotFound);
  EXPECT_EQ(found, u"");
  // Other errors go on to the next form.
  wintest::failAttributeQueries(u"D:\\Data\\Sets\\r.dwg", 2, ERROR_BAD_NETPATH);
  EXPECT_EQ(resolve(ref, found), OvSmHResult::S_FOUND_BY_OTHER_PATH);
  EXPECT_EQ(found, u"D:\\Data\\Sets\\r.dwg");  // the network form, handed out locally
  EXPECT_EQ(resolve(ref, found), S_OK);
}

TEST_F(FileReference, TheFolderMacroAndEnvironmentFormsAreTriedLast) {
  putHostFile(hostD("Proj/e.dwg"));
  putHostFile(hostD("Users/a/Documents/d.dwg"));
  CComPtr<IOvSmFileReference> environ = reference(), macro = reference();
  ASSERT_EQ(set(environ, u"D:\\Proj\\e.dwg"), S_OK);
  ASSERT_EQ(forms(environ)[5], u"%PROJ%\\e.dwg");
  ASSERT_EQ(set(macro, u"D:\\Users\\a\\Documents\\d.dwg"), S_OK);
  ASSERT_NE(forms(macro)[4], u"");
  std::u16string found;
  // Missing under every form but the last, the folder macro or environment
  // form (the forms all name one file): found there; missing under all: not.
  for (auto [ref, path] :
       {std::pair{environ.p, u"D:\\Proj\\e.dwg"}, std::pair{macro.p, u"D:\\Users\\a\\Documents\\d.dwg"}}) {
    const Forms stored = forms(ref);
    const int tries = static_cast<int>(std::count_if(stored.begin(), stored.end(), [](auto& f) { return !f.empty(); }));
    const std::u16string anyForm = u"*" + std::u16string(path).substr(std::u16string(path).rfind(u'\\'));
    wintest::failAttributeQueries(anyForm, tries - 1, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(resolve(ref, found), OvSmHResult::S_FOUND_BY_OTHER_PATH) << u8(path);
    EXPECT_EQ(found, path);
    wintest::failAttributeQueries(anyForm, tries, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(resolve(ref, found), kNotFound) << u8(path);
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << "every fault was taken";
  }
}

TEST_F(FileReference, TheFoundFormIsLocalForADriveReferenceAndKeptForANetworkOne) {
  putHostFile(SheetMachine::otherShare() + "/proj/r.dwg");
  CComPtr<IOvSmFileReference> drive = reference();
  ASSERT_EQ(set(drive, u"Y:\\proj\\r.dwg"), S_OK);
  ASSERT_EQ(forms(drive)[1], u"\\\\OTHER\\s\\proj\\r.dwg");
  wintest::failAttributeQueries(u"Y:\\proj\\r.dwg", 1, ERROR_BAD_NETPATH);
  std::u16string found;
  EXPECT_EQ(resolve(drive, found), OvSmHResult::S_FOUND_BY_OTHER_PATH);
  EXPECT_EQ(found.substr(1), u":\\proj\\r.dwg");  // a drive of that share
  EXPECT_TRUE(found[0] == u'Y' || found[0] == u'Z') << u8(found);

  CComPtr<IOvSmFileReference> network = reference();
  ASSERT_EQ(set(network, u"\\\\OTHER\\s\\proj\\r.dwg"), S_OK);
  EXPECT_EQ(resolve(network, found), S_OK);
  EXPECT_EQ(found, u"\\\\OTHER\\s\\proj\\r.dwg");
}

// Answers resolveFile from a script (the last answer repeats), counting the
// calls and keeping the paths asked for.
class ScriptedListener : public OvSmCompInterface::OvSmCompEventListener {
 public:
  std::vector<int> answers;
  std::vector<std::u16string> paths;
  IOvSmObjectId* database = nullptr;
  int resolveFile(IOvSmObjectId* id, const OvString& path) override {
    database = id;
    paths.emplace_back(path.kwszPtr());
    const size_t i = std::min(paths.size(), answers.size()) - 1;
    return answers[i];
  }
};

TEST_P(FileReferenceOnBothDatabases, WithSeparateDataFilesTheListenersAreAskedAfterTheRelativeForm) {
  putHostFile(hostD("Sep/Sheets/s.dwg"));
  CComPtr<IOvSmDatabase> db = database(u"D:\\Sep2\\set.dst");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"D:\\Sep\\Sheets\\s.dwg"), S_OK);
  // The relative candidate joins to a missing file; the stored one exists.
  putRelative(ref, u".\\Sheets\\s.dwg");
  const std::u16string relativeCandidate = u"D:\\Sep2\\Sheets\\s.dwg";
  ScriptedListener listener;
  OvSmCompInterface::RegisterListener(listener);
  std::u16string found;

  // Flag off: no listener call.
  listener.answers = {0};
  EXPECT_EQ(resolve(ref, found), OvSmHResult::S_FOUND_BY_OTHER_PATH);
  EXPECT_TRUE(listener.paths.empty());

  testkit::seam(db).setSeparateDataFiles(true);
  CComPtr<IOvSmObjectId> databaseId;
  ASSERT_EQ(db->GetObjectId(&databaseId), S_OK);
  struct Case {
    std::vector<int> answers;
    HRESULT result;
    size_t calls;
  } cases[] = {
      {{0}, kNotFound, 1},                              // no answer: stop
      {{7}, kNotFound, 1},                              // an unknown answer: stop
      {{2}, OvSmHResult::S_FOUND_BY_OTHER_PATH, 1},     // go on with the stored forms
      {{1, 2}, OvSmHResult::S_FOUND_BY_OTHER_PATH, 2},  // once more from the start
      {{1}, kNotFound, ovsm::kMaxResolveRestarts + 1},  // restarts without end: stopped
  };
  for (const Case& c : cases) {
    listener.answers = c.answers;
    listener.paths.clear();
    // The relative candidate is tried once per call: a pending fault on it
    // beyond those calls stays for the check below.
    wintest::failAttributeQueries(relativeCandidate, static_cast<int>(c.calls), ERROR_PATH_NOT_FOUND);
    wintest::failAttributeQueries(relativeCandidate, 1, 1234);
    EXPECT_EQ(resolve(ref, found), c.result) << c.answers.front();
    EXPECT_EQ(listener.paths.size(), c.calls);
    EXPECT_EQ(listener.paths.front(), relativeCandidate);
    EXPECT_TRUE(ovsm::sameObject(listener.database, databaseId));
    EXPECT_EQ(GetFileAttributesW(relativeCandidate.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), 1234u) << "the relative candidate was tried more often than the listener was asked";
    wintest::resetFileFaults();
  }

  // An empty reference: the listeners are still asked, with an empty path.
  ASSERT_EQ(ref->SetFileName(nullptr), S_OK);
  listener.answers = {2};
  listener.paths.clear();
  EXPECT_EQ(resolve(ref, found), kNotFound);
  EXPECT_EQ(listener.paths, std::vector<std::u16string>{u""});
  OvSmCompInterface::UnRegisterListener(listener);
}

TEST_P(FileReferenceOnBothDatabases, TheSimpleReferenceKeepsWebAddressesAndTheOtherRefusesThem) {
  CComPtr<IOvSmDatabase> db = database(u"D:\\Proj\\set.dst");
  CComPtr<IOvSmFileReference> simple = reference<COvSmSimpleFileReference>(db);
  ASSERT_EQ(set(simple, u"D:\\Proj\\a.dwg"), S_OK);
  ASSERT_EQ(set(simple, u"http://srv/Sheets/A1.dwg"), S_OK);
  EXPECT_EQ(forms(simple), (Forms{u"http://srv/Sheets/A1.dwg", u"", u"", u"", u"", u""}));
  EXPECT_EQ(fileName(simple), u"http://srv/Sheets/A1.dwg");
  std::u16string found;
  EXPECT_EQ(resolve(simple, found), S_OK);
  EXPECT_EQ(found, u"http://srv/Sheets/A1.dwg");
  // A path is set as in the other class.
  ASSERT_EQ(set(simple, u"D:\\Proj\\a.dwg"), S_OK);
  EXPECT_EQ(forms(simple)[3], u".\\a.dwg");
  EXPECT_EQ(resolve(simple, found), S_OK);
  EXPECT_EQ(found, u"D:\\Proj\\a.dwg");

  CComPtr<IOvSmFileReference> full = reference(db);
  ASSERT_EQ(set(full, u"D:\\Proj\\a.dwg"), S_OK);
  EXPECT_EQ(set(full, u"http://srv/Sheets/A1.dwg"), E_INVALIDARG);
  EXPECT_EQ(forms(full)[0], u"D:\\Proj\\a.dwg");
  ASSERT_EQ(set(full, u"file:///D:/Proj/b.dwg"), S_OK);
  EXPECT_EQ(forms(full)[0], u"D:\\Proj\\b.dwg");
}

TEST_P(FileReferenceOnBothDatabases, BadInputIsRefusedWithoutOverflow) {
  CComPtr<IOvSmDatabase> db = database(u"D:\\Proj\\set.dst");
  CComPtr<IOvSmFileReference> ref = reference(db);
  ASSERT_EQ(set(ref, u"D:\\" + std::u16string(256, u'a')), S_OK);  // 259 code units
  const Forms before = forms(ref);
  EXPECT_EQ(before[0].size(), 259u);
  for (size_t length : {260u, 1023u, 1024u, 5000u}) {
    EXPECT_EQ(set(ref, u"D:\\" + std::u16string(length - 3, u'a')), E_INVALIDARG) << length;
    EXPECT_EQ(forms(ref), before);
  }
  EXPECT_EQ(ref->GetFileName(nullptr), E_POINTER);
  EXPECT_EQ(ref->ResolveFileName(nullptr), E_POINTER);
  CComQIPtr<IOvSmFileReference_Internal> internal(ref);
  EXPECT_EQ(internal->GetRelativeFileName(nullptr), E_POINTER);
  EXPECT_EQ(internal->GetStoredFileName(nullptr), E_POINTER);

  // Stored forms longer than the buffers (as a data file may hold them) are
  // read, joined and resolved without overflow.
  const std::u16string longForm = u".\\" + std::u16string(3000, u'b');
  putRelative(ref, longForm);
  CComBSTR value(longForm.c_str());
  ASSERT_EQ(static_cast<COvSmFileReference*>(ref.p)->propFileName(true, &value.m_str), S_OK);
  CComBSTR path;
  EXPECT_EQ(ref->GetFileName(&path), S_OK);
  std::u16string found;
  EXPECT_EQ(resolve(ref, found), kNotFound);
  // Given as a relative form, such a text is refused.
  EXPECT_EQ(internal->SetRelativeFileName(CComBSTR(longForm.c_str())), E_INVALIDARG);
  EXPECT_EQ(forms(ref)[0], longForm);
}

TEST_P(FileReferenceOnBothDatabases, LoadingAnotherDataFileReAnchorsReferencesBesideIt) {
  putHostFile(hostD("Orig/Sheets/T.dwg"));
  putHostFile(hostD("Orig/Sheets/M.dwg"));
  putHostFile(hostD("Tpl/Sheets/T.dwg"));
  CComPtr<IOvSmDatabase> source = database(u"D:\\Orig\\set.dst");
  CComPtr<IOvSmFileReference> beside = reference(source), missing = reference(source);
  ASSERT_EQ(set(beside, u"D:\\Orig\\Sheets\\T.dwg"), S_OK);
  ASSERT_EQ(set(missing, u"D:\\Orig\\Sheets\\M.dwg"), S_OK);
  for (auto [name, ref] : {std::pair{u"Beside", beside.p}, std::pair{u"Missing", missing.p}}) {
    IUnknown* object = ref;
    VARIANT* slot = testkit::seam(source).propertyValue(CComBSTR(name), true, nullptr);
    ASSERT_EQ(testkit::seam(source).exchangeObject(true, &object, slot), S_OK);
  }
  const std::string stored = saveTree(source);
  testkit::expectWrittenFile(stored);

  // Read as a template into a new data file D:\New\set.dst.
  CComPtr<IOvSmDatabase> target = database(u"D:\\New\\set.dst");
  ASSERT_EQ(loadAsAnotherFile(target, stored, u"D:\\Tpl\\tpl.dst"), S_OK);
  auto held = [&](IOvSmDatabase* db, const char16_t* name) {
    VARIANT* slot = testkit::seam(db).propertyValue(CComBSTR(name), false, nullptr);
    CComQIPtr<IOvSmFileReference> ref(slot ? ovsm::heldObject(slot) : nullptr);
    return CComPtr<IOvSmFileReference>(ref);
  };
  CComPtr<IOvSmFileReference> moved = held(target, u"Beside"), resolved = held(target, u"Missing");
  ASSERT_TRUE(moved && resolved);
  EXPECT_EQ(forms(moved), (Forms{u"D:\\Tpl\\Sheets\\T.dwg", u"", u"", u"..\\Tpl\\Sheets\\T.dwg", u"", u""}));
  EXPECT_EQ(forms(resolved), (Forms{u"D:\\Orig\\Sheets\\M.dwg", u"", u"", u"..\\Orig\\Sheets\\M.dwg", u"", u""}));

  // Both round-trip through the filer as they now are.
  const std::string again = saveTree(target);
  testkit::expectWrittenFile(again);
  CComPtr<IOvSmDatabase> reread = database(u"D:\\New\\again.dst");
  ASSERT_EQ(loadTree(again, reread), S_OK);
  EXPECT_EQ(forms(held(reread, u"Beside")), forms(moved));
  EXPECT_EQ(forms(held(reread, u"Missing")), forms(resolved));

  // A reference found nowhere keeps its forms.
  std::filesystem::remove(hostD("Orig/Sheets/M.dwg"));
  CComPtr<IOvSmDatabase> lost = database(u"D:\\Lost\\set.dst");
  ASSERT_EQ(loadAsAnotherFile(lost, stored, u"D:\\Tpl\\tpl.dst"), S_OK);
  EXPECT_EQ(forms(held(lost, u"Missing")), forms(missing));
}

TEST_P(FileReferenceOnBothDatabases, StoredFormsReadFromADataFileAreFollowed) {
  putHostFile(hostD("Fx/Sheets/A1.dwg"));
  const std::string stored = testkit::readFile(testkit::fixturePath("file_references.xml"));
  ASSERT_FALSE(stored.empty());
  auto held = [&](IOvSmDatabase* db, const char16_t* name) {
    VARIANT* slot = testkit::seam(db).propertyValue(CComBSTR(name), false, nullptr);
    CComQIPtr<IOvSmFileReference> ref(slot ? ovsm::heldObject(slot) : nullptr);
    return CComPtr<IOvSmFileReference>(ref);
  };
  CComPtr<IOvSmDatabase> db = database(u"D:\\Fx\\set.dst");
  ASSERT_EQ(loadTree(stored, db), S_OK);
  CComPtr<IOvSmFileReference> drawing = held(db, u"Drawing"), web = held(db, u"Web"), climbing = held(db, u"Climbing");
  ASSERT_TRUE(drawing && web && climbing);
  std::u16string found;
  EXPECT_EQ(fileName(drawing), u"D:\\Fx\\Sheets\\A1.dwg");
  EXPECT_EQ(resolve(drawing, found), S_OK);
  EXPECT_EQ(found, u"D:\\Fx\\Sheets\\A1.dwg");
  EXPECT_EQ(forms(drawing)[0], u"D:\\Old\\Sheets\\A1.dwg");  // reading changes nothing
  EXPECT_EQ(fileName(web), u"http://srv/Sheets/A1.dwg");
  EXPECT_EQ(resolve(web, found), S_OK);
  EXPECT_EQ(fileName(climbing), u"D:\\Fx\\x.dwg");
  EXPECT_EQ(resolve(climbing, found), kNotFound);

  // Read as another data file beside the drawing: re-anchored there.
  CComPtr<IOvSmDatabase> other = database(u"D:\\Fx\\other.dst");
  ASSERT_EQ(loadAsAnotherFile(other, stored, u"D:\\Fx\\tpl.dst"), S_OK);
  const Forms moved = forms(held(other, u"Drawing"));
  EXPECT_EQ(moved[0], u"D:\\Fx\\Sheets\\A1.dwg");
  EXPECT_EQ(moved[1], u"");
  EXPECT_EQ(moved[3], u".\\Sheets\\A1.dwg");
  EXPECT_EQ(forms(held(other, u"Web"))[0], u"http://srv/Sheets/A1.dwg");
  EXPECT_EQ(forms(held(other, u"Climbing"))[0], u"D:\\Fx\\x.dwg");
}

TEST_F(FileReference, BothClassesAreCreatedByClassIdAndAnswerTheirInterfaces) {
  for (const CLSID* clsid : {&CLSID_OvSmFileReference, &CLSID_OvSmSimpleFileReference}) {
    CComPtr<IOvSmFileReference> ref;
    ASSERT_EQ(ref.CoCreateInstance(*clsid), S_OK);
    CComQIPtr<IOvSmFileReference_Internal> internal(ref);
    CComQIPtr<IOvSmPersist> persist(internal);
    EXPECT_TRUE(internal && persist);
    EXPECT_TRUE(ovsm::sameObject(persist, ref));
    CLSID answered{};
    EXPECT_EQ(persist->GetClassID(&answered), S_OK);
    EXPECT_TRUE(IsEqualCLSID(answered, *clsid));
    CComBSTR type;
    EXPECT_EQ(persist->GetTypeName(&type), S_OK);
    EXPECT_FALSE(text(type).empty());
  }
}

}  // namespace
