// Transmittal files and the files graph: counting, indexing, removing with
// bridging, linking without cycles, the unloaded rules, sizes and times,
// records kept after the graph let them go, and the name index against the
// literal walk.
#include "bundler/objects/transmittalfilesgraph.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <random>

#include "bundler/module/classobjects.h"
#include "com/vardate.h"
#include "host/ovutfilestatus.h"
#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

using bundler::CTransmittalFile;
using bundler::CTransmittalFilesGraph;

// Gives each test a fresh graph, made through the module's class object as a client would get it.
// graph and priv are two interfaces of that object and hold references; own is a bare pointer to
// it and lives only as long as they do.
class FilesGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(bundler::createModuleObject(CLSID_TransmittalFilesGraph, iid_of<ITransmittalFilesGraph>(),
                                          reinterpret_cast<void**>(&graph)),
              S_OK);
    own = CTransmittalFilesGraph::fromInterface(graph);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(graph->QueryInterface(iid_of<ITransmittalFilesGraphPrivate>(), reinterpret_cast<void**>(&priv)), S_OK);
  }
  // create returns the record with reference count 0, and the CComPtr takes the first reference. A
  // record that is never added to the graph is freed with its last pointer.
  CComPtr<ITransmittalFile> make(const char16_t* name, LONG found = 1, LONG included = 1) {
    CTransmittalFile* record = nullptr;
    EXPECT_EQ(CTransmittalFile::create(&record), S_OK);
    record->name = name;
    record->found = found;
    record->included = included;
    return CComPtr<ITransmittalFile>(record);
  }
  // A null parent puts the file directly below the root, which then counts as its one referrer.
  CComPtr<ITransmittalFile> add(const char16_t* name, ITransmittalFile* parent = nullptr, LONG found = 1,
                                LONG included = 1) {
    CComPtr<ITransmittalFile> file = make(name, found, included);
    LONG status = -1;
    EXPECT_EQ(graph->AddFile(file, parent, &status), S_OK);
    EXPECT_EQ(status, kLinkAdded);
    return file;
  }
  LONG count(bool missing = true, bool excluded = true) {
    LONG n = -1;
    EXPECT_EQ(graph->GetFileCount(missing, excluded, &n), S_OK);
    return n;
  }
  // The result of the call is not checked here; n starts at -1, so a call that stored nothing
  // would show up as an impossible count.
  static LONG referrers(ITransmittalFile* file) {
    LONG n = -1;
    file->GetReferrerCount(&n);
    return n;
  }
  static LONG dependencies(ITransmittalFile* file) {
    LONG n = -1;
    file->GetDependencyCount(&n);
    return n;
  }
  // The edge runs from the second argument to the first: link(child, p2) makes p2 reference child.
  // The call itself must succeed even for a refused link, which is told only through the status.
  LONG link(ITransmittalFile* file, ITransmittalFile* referencing) {
    LONG status = -1;
    EXPECT_EQ(priv->LinkFile(CTransmittalFile::fromInterface(file)->node(), referencing, &status), S_OK);
    return status;
  }
  CComPtr<ITransmittalFilesGraph> graph;
  CComPtr<ITransmittalFilesGraphPrivate> priv;
  CTransmittalFilesGraph* own = nullptr;
};

// One file for each mix of the two flags. With both arguments false only "a" counts; letting
// missing files in adds "missing", letting excluded ones in adds "excluded", and "both" needs the
// two together.
TEST_F(FilesGraph, CountsFoundAndIncludedFilesAsTheFlagsSay) {
  add(u"a");
  add(u"missing", nullptr, 0);
  add(u"excluded", nullptr, 1, 0);
  add(u"both", nullptr, 0, 0);
  EXPECT_EQ(count(true, true), 4);
  EXPECT_EQ(count(false, false), 1);
  EXPECT_EQ(count(true, false), 2);
  EXPECT_EQ(count(false, true), 2);
  EXPECT_EQ(graph->GetFileCount(0, 0, nullptr), E_POINTER);
}

TEST_F(FilesGraph, GetFileTakesIndicesBelowTheFileNodeCount) {
  CComPtr<ITransmittalFile> a = add(u"a");
  CComPtr<ITransmittalFile> got;
  EXPECT_EQ(graph->GetFile(0, &got), S_OK);
  EXPECT_EQ(got.p, a.p);
  // GetFile overwrites its out pointer without releasing what was there, so the reference is
  // dropped before the variable is used again.
  got.Release();
  EXPECT_EQ(graph->GetFile(1, &got), E_INVALIDARG);
  EXPECT_EQ(graph->GetFile(-1, &got), E_INVALIDARG);
  EXPECT_EQ(graph->GetFile(0, nullptr), E_POINTER);
  CComPtr<ITransmittalFile> root;
  ASSERT_EQ(graph->GetRoot(&root), S_OK);
  // The root is not among the files GetFile hands out, yet it takes part in the edges: "a" is its
  // single dependency.
  EXPECT_EQ(dependencies(root), 1);
  EXPECT_EQ(referrers(a), 1);  // the root
  EXPECT_EQ(graph->GetRoot(nullptr), E_POINTER);
}

TEST_F(FilesGraph, AddRefusesBadArgumentsAndARecordTwice) {
  CComPtr<ITransmittalFile> a = add(u"a");
  LONG status = -1;
  EXPECT_EQ(graph->AddFile(nullptr, nullptr, &status), E_POINTER);
  EXPECT_EQ(graph->AddFile(a, nullptr, nullptr), E_POINTER);
  // The record's node already has an owner, so the second add is turned down before anything
  // changes.
  EXPECT_EQ(graph->AddFile(a, nullptr, &status), E_INVALIDARG);
  EXPECT_EQ(status, kLinkInvalid);
  CComPtr<ITransmittalFile> b = make(u"b");
  CComPtr<ITransmittalFile> stray = make(u"stray");  // a parent without node
  EXPECT_EQ(graph->AddFile(b, stray, &status), E_INVALIDARG);
  EXPECT_EQ(status, kLinkInvalid);
  // The refused attempt with the stray parent left b's node unowned, so b can still be added, now
  // below a.
  EXPECT_EQ(graph->AddFile(b, a, &status), S_OK);
  EXPECT_EQ(status, kLinkAdded);
  EXPECT_EQ(referrers(b), 1);
  EXPECT_EQ(dependencies(a), 1);
  EXPECT_EQ(graph->AddDependency(a, nullptr), E_INVALIDARG);
  EXPECT_EQ(graph->AddDependency(stray, a), E_INVALIDARG);
}

TEST_F(FilesGraph, RemovingOneOfTwoParentsKeepsTheRecord) {
  CComPtr<ITransmittalFile> p1 = add(u"p1"), p2 = add(u"p2");
  CComPtr<ITransmittalFile> child = add(u"child", p1);
  EXPECT_EQ(link(child, p2), kLinkLinked);
  EXPECT_EQ(link(child, p2), kLinkAlreadyLinked);
  // With two referrers and a parent given, only the edge from p1 goes. The child stays below p2,
  // so all three files remain.
  EXPECT_EQ(graph->RemoveFile(child, p1, 0), S_OK);
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(referrers(child), 1);
  EXPECT_EQ(dependencies(p1), 0);
  EXPECT_EQ(graph->RemoveFile(nullptr, nullptr, 0), E_POINTER);
  CComPtr<ITransmittalFile> stray = make(u"stray");
  EXPECT_EQ(graph->RemoveFile(child, stray, 0), E_INVALIDARG);
  EXPECT_EQ(graph->RemoveFile(stray, nullptr, 0), S_OK);  // no node: nothing changes
}

// The chain is root, top, middle, leaf. Removing middle without a parent first adds the edge top
// -> leaf, then drops middle, so leaf becomes the dependency at index 0 of top.
TEST_F(FilesGraph, RemovingAMiddleFileBridgesItsParentsToItsChildren) {
  CComPtr<ITransmittalFile> top = add(u"top");
  CComPtr<ITransmittalFile> middle = add(u"middle", top);
  CComPtr<ITransmittalFile> leaf = add(u"leaf", middle);
  EXPECT_EQ(graph->RemoveFile(middle, nullptr, 0), S_OK);
  EXPECT_EQ(count(), 2);
  CComPtr<ITransmittalFile> dep;
  ASSERT_EQ(top->GetDependency(0, &dep), S_OK);
  EXPECT_EQ(dep.p, leaf.p);
  // The record a client keeps stays usable, outside the graph.
  EXPECT_EQ(referrers(middle), 0);
  EXPECT_EQ(dependencies(middle), 0);
}

TEST_F(FilesGraph, RemovingATreeWithItsParentTakesTheSubtree) {
  CComPtr<ITransmittalFile> top = add(u"top");
  CComPtr<ITransmittalFile> middle = add(u"middle", top);
  CComPtr<ITransmittalFile> leaf = add(u"leaf", middle);
  CComPtr<ITransmittalFile> shared = add(u"shared", middle);
  EXPECT_EQ(link(shared, top), kLinkLinked);
  // middle has top as its only referrer, so it goes, and leaf with it. shared has two referrers at
  // that point, middle and top, and loses only the edge from middle.
  EXPECT_EQ(graph->RemoveFileTree(middle, top), S_OK);
  EXPECT_EQ(count(), 2);  // top and shared, which top still references
  EXPECT_EQ(referrers(shared), 1);
}

TEST_F(FilesGraph, LinkThatWouldCloseACycleIsRefusedAndLeavesTheGraph) {
  CComPtr<ITransmittalFile> a = add(u"a");
  CComPtr<ITransmittalFile> b = add(u"b", a);
  CComPtr<ITransmittalFile> c = add(u"c", b);
  // The edge would be c -> a and close the ring a -> b -> c -> a. The next two checks show that
  // the trial edge is gone: c references nothing, and a is referenced by the root alone.
  EXPECT_EQ(link(a, c), kLinkRefused);
  EXPECT_EQ(dependencies(c), 0);
  EXPECT_EQ(referrers(a), 1);
  // A file linked to itself is refused before any edge is tried.
  EXPECT_EQ(link(a, a), kLinkRefused);
  LONG status = -1;
  EXPECT_EQ(priv->LinkFile(CTransmittalFile::fromInterface(a)->node(), nullptr, &status), E_INVALIDARG);
  EXPECT_EQ(status, kLinkInvalid);
  OvDbGraphNode* node = nullptr;
  // Index 2 is the third file added, which is c, so the refused links did not disturb the node
  // order.
  EXPECT_EQ(priv->GetNode(2, &node), S_OK);
  EXPECT_EQ(node, CTransmittalFile::fromInterface(c)->node());
}

TEST_F(FilesGraph, ResetLeavesOnlyANewRootAndKeptRecordsUsable) {
  CComPtr<ITransmittalFile> a = add(u"a");
  add(u"b", a);
  // Holding the old root keeps its memory in use, so the new root cannot get the same address and
  // the comparison of the two pointers means something.
  CComPtr<ITransmittalFile> oldRoot;
  graph->GetRoot(&oldRoot);
  EXPECT_EQ(graph->Reset(), S_OK);
  EXPECT_EQ(count(), 0);
  CComPtr<ITransmittalFile> root;
  graph->GetRoot(&root);
  EXPECT_NE(root.p, oldRoot.p);
  // Reset gave the record a fresh node without edges. That node has no owner, which is what lets
  // AddFile accept the record again.
  EXPECT_EQ(dependencies(a), 0);
  EXPECT_EQ(dependencies(root), 0);
  LONG status = -1;
  EXPECT_EQ(graph->AddFile(a, nullptr, &status), S_OK);  // and can be added again
}

TEST_F(FilesGraph, ReportedKindTransmittedAndNullOutPointers) {
  CComPtr<ITransmittalFile> file = make(u"x.dwg");
  CTransmittalFile::fromInterface(file)->kind = 17;
  LONG value = -1;
  file->GetKind(&value);
  EXPECT_EQ(value, 17);
  file->GetReportedKind(&value);
  EXPECT_EQ(value, 1);
  file->SetTransmitted(1);
  // Excluding a file makes GetTransmitted answer 0 although SetTransmitted(1) came before;
  // including it again brings back 1.
  file->SetIncluded(0);
  file->GetTransmitted(&value);
  EXPECT_EQ(value, 0);
  file->SetIncluded(1);
  file->GetTransmitted(&value);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(file->GetKind(nullptr), E_POINTER);
  EXPECT_EQ(file->GetFileName(nullptr), E_POINTER);
  EXPECT_EQ(file->GetFileDate(nullptr), E_POINTER);
  CComPtr<ITransmittalFile> none;
  // The record is in no graph, so its own node has no edges and even index 0 is out of range.
  EXPECT_EQ(file->GetDependency(0, &none), E_INVALIDARG);
  EXPECT_EQ(file->GetReferrer(0, &none), E_INVALIDARG);
  // Initial values.
  const std::pair<HRESULT (STDMETHODCALLTYPE ITransmittalFile::*)(LONG*), LONG> initial[] = {
      {&ITransmittalFile::GetFound, 1}, {&ITransmittalFile::GetIpaState, 0}, {&ITransmittalFile::GetVersion, 31},
      {&ITransmittalFile::GetMaintenanceVersion, 57}, {&ITransmittalFile::GetReserved, 0},
      {&ITransmittalFile::GetUnloaded, 0}, {&ITransmittalFile::GetUserValue, 0}, {&ITransmittalFile::GetSize, 0}};
  // The getters share one signature, so they are called through member pointers. GetFound gives 1
  // because make sets it; the class itself starts at 0.
  for (auto [get, expected] : initial) {
    EXPECT_EQ((file.p->*get)(&value), S_OK);
    EXPECT_EQ(value, expected);
  }
}

// The recorded size is the byte count plus 1024, cut down to a multiple of 1024: 5000 gives 6024
// and so 5120, and an exact 1024 still moves up to 2048. 5 GiB does not fit in 32 bits and is
// reported as the cap.
TEST(FileSizes, RoundUpByOneKibibyteAndSaturateWhenReported) {
  const std::pair<uint64_t, uint32_t> cases[] = {
      {0, 1024}, {1023, 1024}, {1024, 2048}, {5000, 5120}, {uint64_t{5} << 30, 0xFFFFFC00u}};
  for (auto [bytes, reported] : cases) {
    SCOPED_TRACE(bytes);
    CTransmittalFile* record = nullptr;
    ASSERT_EQ(CTransmittalFile::create(&record), S_OK);
    CComPtr<ITransmittalFile> file(record);
    ASSERT_EQ(record->setFileStatus(bytes, 1700000000, 0x01), S_OK);
    LONG size = 0, readOnly = 0;
    file->GetSize(&size);
    file->GetReadOnly(&readOnly);
    // GetSize passes the value through a signed LONG, so sizes from 2 GiB up must be cast back
    // before comparing.
    EXPECT_EQ(static_cast<uint32_t>(size), reported);
    EXPECT_EQ(readOnly, 1);
  }
  // The cap belongs to the reported value only; the 64-bit size stays exact.
  EXPECT_EQ(bundler::recordedSize(uint64_t{5} << 30), (uint64_t{5} << 30) + 1024);
}

TEST(FileTimes, KeepTwoSecondResolutionAndRefuseWhatDoesNotConvert) {
  CTransmittalFile* record = nullptr;
  ASSERT_EQ(CTransmittalFile::create(&record), S_OK);
  CComPtr<ITransmittalFile> file(record);
  const int64_t odd = 1700000001;  // an odd second
  ASSERT_EQ(record->setFileStatus(10, odd, 0), S_OK);
  // The odd second 1700000001 is rounded down to 1700000000, while the even 1700000002 in the next
  // step is kept as it is.
  EXPECT_EQ(record->modificationTime, odd - 1);
  ASSERT_EQ(record->setFileStatus(10, odd + 1, 0), S_OK);
  EXPECT_EQ(record->modificationTime, odd + 1);
  DATE date = 0;
  ASSERT_EQ(file->GetFileDate(&date), S_OK);
  std::time_t t = static_cast<std::time_t>(odd + 1);
  // The date is handed out in local time, so the expected fields come from localtime_r and hold in
  // whatever time zone the test runs.
  std::tm local{};
  localtime_r(&t, &local);
  SYSTEMTIME system{};
  ASSERT_TRUE(VariantTimeToSystemTime(date, &system));
  EXPECT_EQ(system.wYear, local.tm_year + 1900);
  EXPECT_EQ(system.wHour, local.tm_hour);
  EXPECT_EQ(system.wSecond, local.tm_sec);
  // Before 1980 there is no DOS date: the record keeps its old values.
  EXPECT_EQ(record->setFileStatus(99, 100000, 1), E_INVALIDARG);
  EXPECT_EQ(record->modificationTime, odd + 1);
  EXPECT_EQ(record->size, 1024u);
}

// SetUnloaded: the referrers' unloaded flags, the value given, the result.
struct UnloadedCase {
  std::vector<LONG> referrers;  // empty: only the root references it
  LONG value;
  // This is what GetUnloaded answers afterwards; the call to SetUnloaded returns S_OK in every
  // case.
  LONG expected;
};

// In the table a file whose referrers are all unloaded ends at 1 whatever value is given.
// Otherwise the value is stored, except that 1 becomes 0 when there are two referrers and at least
// one is loaded: {0} with 1 gives 1, but {0, 0} with 1 gives 0.
TEST_F(FilesGraph, SetUnloadedFollowsTheReferrers) {
  const UnloadedCase cases[] = {
      {{}, 1, 1},          {{}, 0, 0},          {{}, 7, 7},        {{1}, 0, 1},       {{0}, 0, 0},
      {{0}, 1, 1},         {{0, 0}, 1, 0},      {{1, 0}, 1, 0},    {{1, 1}, 1, 1},    {{1, 1}, 0, 1},
      {{1, 0}, 0, 0},      {{0, 0}, 5, 5},
  };
  int n = 0;
  for (const UnloadedCase& c : cases) {
    SCOPED_TRACE(n++);
    // Each case starts from an empty graph, so the parents of the case before cannot act as
    // referrers.
    ASSERT_EQ(graph->Reset(), S_OK);
    CComPtr<ITransmittalFile> file;
    if (c.referrers.empty()) {
      file = add(u"f");
    } else {
      std::vector<CComPtr<ITransmittalFile>> parents;
      for (LONG flag : c.referrers) {
        parents.push_back(add(u"p"));
        // The flag is written straight into the field, because SetUnloaded would let the parent's
        // own referrer, the root, have a say.
        CTransmittalFile::fromInterface(parents.back())->unloaded = flag;
      }
      file = add(u"f", parents[0]);
      // add has already made the edge from the first parent, so only the remaining ones are
      // linked.
      for (size_t i = 1; i < parents.size(); ++i) EXPECT_EQ(link(file, parents[i]), kLinkLinked);
    }
    if (c.referrers.empty()) {
      // Only the root references it, and the root is loaded: as one referrer.
      EXPECT_EQ(file->SetUnloaded(c.value), S_OK);
      LONG v = -1;
      file->GetUnloaded(&v);
      EXPECT_EQ(v, c.expected);
      continue;
    }
    EXPECT_EQ(file->SetUnloaded(c.value), S_OK);
    LONG v = -1;
    file->GetUnloaded(&v);
    EXPECT_EQ(v, c.expected);
  }
  // A record outside any graph stores the value.
  CComPtr<ITransmittalFile> lone = make(u"lone");
  lone->SetUnloaded(1);
  LONG v = 0;
  lone->GetUnloaded(&v);
  EXPECT_EQ(v, 1);
}

TEST_F(FilesGraph, NameIndexAnswersAsTheWalk) {
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // The first two stems differ only in case and share a key. With one digit behind the stem there
  // are 30 folded names for 400 files, so many records share a name and the choice of the first in
  // graph order is put to use.
  const char16_t* stems[] = {u"C:\\a\\x", u"C:\\A\\X", u"c:\\b\\Y", u"D:\\\u00C9t\u00E9"};
  std::vector<CComPtr<ITransmittalFile>> files;
  for (int i = 0; i < 400; ++i) {
    std::u16string name = std::u16string(stems[random() % 4]) + std::u16string(1, u'0' + random() % 10) + u".dwg";
    ITransmittalFile* parent = files.empty() || random() % 3 ? nullptr : files[random() % files.size()].p;
    // files also keeps records that were removed from the graph, and AddFile would refuse such a
    // parent, so the file goes below the root.
    if (parent && !own->contains(CTransmittalFile::fromInterface(parent))) parent = nullptr;
    files.push_back(add(name.c_str(), parent));
    // The pick may already be out of the graph; RemoveFile then returns S_OK and changes nothing.
    if (random() % 7 == 0) graph->RemoveFile(files[random() % files.size()], nullptr, 0);
  }
  for (int i = 0; i < 200; ++i) {
    std::u16string probe = std::u16string(stems[random() % 4]) + std::u16string(1, u'0' + random() % 10) + u".DWG";
    // The pointers are compared, not the names: among records of equal name both searches must
    // pick the same one.
    EXPECT_EQ(own->findFileByName(probe).p, own->findFileByNameWalking(probe).p);
  }
  EXPECT_EQ(own->findFileByName(u"C:\\none.dwg").p, nullptr);
  // A renamed record is found under its new name once re-indexed.
  CComPtr<ITransmittalFile> toRename = add(u"C:\\before.dwg");
  CTransmittalFile* renamed = CTransmittalFile::fromInterface(toRename);
  // The name changes first and reindex gets the old one, since the index entry is still filed
  // under it.
  renamed->name = u"C:\\renamed.dwg";
  own->reindex(renamed, u"C:\\before.dwg");
  EXPECT_EQ(own->findFileByName(u"c:\\RENAMED.dwg").p, toRename.p);
  EXPECT_EQ(own->findFileByName(u"C:\\before.dwg").p, nullptr);
  CComPtr<ITransmittalFile> accented = add(u"D:\\Z\u00C9t\u00E9.dwg");
  // The probe swaps the case of the accented letters as well, so this match needs the Latin-1 part
  // of the fold, U+00C9 to U+00E9.
  EXPECT_EQ(own->findFileByName(u"d:\\z\u00E9T\u00C9.DWG").p, accented.p);
}

}  // namespace

namespace {

class FileStatusOnDisk : public FileTest {};

TEST_F(FileStatusOnDisk, ASparseFileOfFiveGibibytesReportsTheSaturatedSize) {
  put("big.bin", "");
  // resize_file sets the length without the test writing 5 GiB of data; the added range reads as
  // zeros.
  std::filesystem::resize_file(host("big.bin"), uint64_t{5} << 30);
  OvUtFileStatus status;
  ASSERT_TRUE(OvUt::GetFileStatus(u"T:\\big.bin", status));
  CTransmittalFile* record = nullptr;
  ASSERT_EQ(CTransmittalFile::create(&record), S_OK);
  CComPtr<ITransmittalFile> file(record);
  ASSERT_EQ(record->setFileStatus(status.size, status.modificationTime, status.attribute), S_OK);
  LONG size = 0;
  file->GetSize(&size);
  EXPECT_EQ(static_cast<uint32_t>(size), 0xFFFFFC00u);
  // 5 GiB is already a multiple of 1024, so the recorded size is exactly 1024 more, while GetSize
  // answers the cap.
  EXPECT_EQ(record->size, (uint64_t{5} << 30) + 1024);
  EXPECT_EQ(record->modificationTime % 2, 0);
}

}  // namespace
