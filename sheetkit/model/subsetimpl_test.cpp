// The node of the tree: placing, refusing and removing components, the
// events they send, the settings new sheets take, the class-id filter, the
// drawing-link refresh and the separate-file load of a subset or sheet.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/database/listeners.h"
#include "sheetkit/model/collections.h"
#include "sheetkit/model/model_fixture.h"
#include "sheetkit/model/namevaluemap.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"

namespace {

using testkit::text;

// The fixture supplies the locked database, its sheet set as root, the recorded tree events and
// the recorded link updates. SeparateFiles further down builds on this class as well.
class SubsetBase : public testkit::ModelFixture {};

// Without a reference, InsertComponent puts the component first and InsertComponentAfter puts it
// last. With one, the component goes directly before or after it. The list grows as A, then B A,
// then B C A, then B D C A.
TEST_F(SubsetBase, InsertsFirstAndLastWithoutReferenceAndBeforeOrAfterOne) {
  CComPtr<IOvSmSheet> a = newSheet(root, u"A", nullptr), b = newSheet(root, u"B", nullptr),
                      c = newSheet(root, u"C", nullptr), d = newSheet(root, u"D", nullptr);
  EXPECT_EQ(root->InsertComponentAfter(a, nullptr), S_OK);
  EXPECT_EQ(root->InsertComponent(b, nullptr), S_OK);
  EXPECT_EQ(root->InsertComponent(c, a), S_OK);
  EXPECT_EQ(root->InsertComponentAfter(d, b), S_OK);
  EXPECT_EQ(names(root), (std::vector<std::u16string>{u"B", u"D", u"C", u"A"}));
  // Code 0 is the added-sheet event. Each insertion sends it once, with the inserted sheet as its
  // object, so index 2 belongs to C.
  EXPECT_EQ(events->codes, (std::vector<LONG>{0, 0, 0, 0}));
  EXPECT_EQ(events->objects[2], static_cast<IUnknown*>(c.p));
  EXPECT_TRUE(ovsm::sameObject(ownerOf(d), root));
}

// Each refusal has to leave the lists as they were and send no event, because insert reports only
// after the component is in the list.
TEST_F(SubsetBase, RefusesUnlistedReferencesComponentsListedElsewhereAndOtherKinds) {
  CComPtr<IOvSmSubset> other = addSubset(root, u"Other");
  CComPtr<IOvSmSheet> listed = addSheet(other, u"L", nullptr);
  CComPtr<IOvSmSheet> loose = newSheet(root, u"X", nullptr), unlisted = newSheet(root, u"U", nullptr);
  // Adding the subset and its sheet has already sent events. They are dropped so that the last
  // check sees only what the refused calls send.
  events->codes.clear();
  // Next to a reference the node does not list: refused, the component owned
  // by the node but not listed.
  EXPECT_EQ(root->InsertComponent(loose, unlisted), E_INVALIDARG);
  // The insert looks for the reference after SetOwner has succeeded, so the owner is set by the
  // time the call returns E_INVALIDARG.
  EXPECT_TRUE(ovsm::sameObject(ownerOf(loose), root));
  EXPECT_EQ(names(root), (std::vector<std::u16string>{u"Other"}));
  // Listed under another node: its owner refuses.
  EXPECT_EQ(root->InsertComponentAfter(listed, nullptr), E_INVALIDARG);
  // The refusal comes out of SetOwner, which runs before the list is touched, so the sheet stays
  // listed where it was.
  EXPECT_EQ(names(other), (std::vector<std::u16string>{u"L"}));
  // Neither sheet nor subset.
  CComPtr<IOvSmResources> resources;
  ASSERT_EQ(root->GetResources(&resources), S_OK);
  // The resources convert to IOvSmComponent, so the call compiles. The refusal comes at run time,
  // when the object answers for neither IOvSmSheet nor IOvSmSubset, and before its owner is
  // changed.
  EXPECT_EQ(root->InsertComponent(resources, nullptr), E_UNEXPECTED);
  EXPECT_TRUE(events->codes.empty());
}

// The insert compares the component with the node itself and then with each owner going up. For G
// the chain is C, P, root, so both P and the root are found. Without this test a node could end up
// below itself, and walks over the tree would not end.
TEST_F(SubsetBase, RefusesItselfItsOwnerAndAGrandparentAsCycles) {
  CComPtr<IOvSmSubset> parent = addSubset(root, u"P");
  CComPtr<IOvSmSubset> child = addSubset(parent, u"C");
  CComPtr<IOvSmSubset> grandchild = addSubset(child, u"G");
  struct Case {
    IOvSmSubset* node;
    IOvSmComponent* component;
  } cases[] = {{child, child}, {child, parent}, {grandchild, parent}, {grandchild, root}};
  // This is the value insert returns as ovsm::E_INVALID_OWNER. It comes before the test of the
  // component's kind and before any change of owner or list.
  for (const Case& c : cases) EXPECT_EQ(c.node->InsertComponent(c.component, nullptr), HRESULT_FROM_WIN32(1307));
  EXPECT_EQ(names(grandchild), (std::vector<std::u16string>{}));
  EXPECT_EQ(names(root), (std::vector<std::u16string>{u"P"}));
}

// The codes in order are 2 for a subset added, 0 for a sheet added, 1 for a sheet removed, 3 for a
// subset removed, and 2 again when the subset returns. Removing something that is no longer listed
// gives S_FALSE and sends nothing, so seven calls leave five events.
TEST_F(SubsetBase, SendsTheFourTreeEventsWithTheirComponents) {
  CComPtr<IOvSmSubset> subset = addSubset(root, u"S");
  CComPtr<IOvSmSheet> sheet = addSheet(subset, u"1", nullptr);
  EXPECT_EQ(subset->RemoveSheet(sheet), S_OK);
  EXPECT_EQ(subset->RemoveSheet(sheet), S_FALSE);
  EXPECT_EQ(root->RemoveSubset(subset), S_OK);
  EXPECT_EQ(root->RemoveSubset(subset), S_FALSE);
  // RemoveSubset cleared the subset's owner, which lets the same object be inserted again.
  EXPECT_EQ(root->InsertComponent(subset, nullptr), S_OK);
  EXPECT_EQ(events->codes, (std::vector<LONG>{2, 0, 1, 3, 2}));
  const std::vector<IUnknown*> expected{subset.p, sheet.p, sheet.p, subset.p, subset.p};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(ovsm::sameObject(events->objects[i], expected[i])) << i;
  // RemoveSheet clears the owner as its last step, after the event and the link refresh, so that
  // handlers still see the sheet with its owner.
  EXPECT_FALSE(ownerOf(sheet));
}

TEST_F(SubsetBase, AnInsertedSheetTakesTheSheetPropertiesAndRefreshesItsLinkUnlessSuppressed) {
  testkit::writeDrawing(u"One.dwg", {u"Layout1"});
  testkit::writeDrawing(u"Two.dwg", {u"Layout1"});
  // Of the two properties only the one set with flag 2 reaches the sheet, through the
  // UpdateSheetCustomProperties call that insert makes for sheets. The one with flag 0 stays with
  // the sheet set, and asking the sheet for it gives VT_ERROR.
  setCustom(root, u"Client", CComVariant(u"ACME"), 2);
  setCustom(root, u"Internal", CComVariant(u"x"), 0);
  CComPtr<IOvSmSheet> sheet = addSheet(root, u"1", nullptr, u"D:\\Dwg\\One.dwg");
  EXPECT_EQ(text(custom(sheet, u"Client").bstrVal), u"ACME");
  EXPECT_EQ(custom(sheet, u"Internal").vt, VT_ERROR);
  EXPECT_EQ(linkUpdates, (std::vector<std::u16string>{u"D:\\Dwg\\One.dwg"}));
  // Inserting and removing a sheet both honour the suppress flag, so neither the second sheet nor
  // the removal of the first adds an update, and the count stays at 1.
  ASSERT_EQ(database->SetSuppressLinkRefresh(), S_OK);
  addSheet(root, u"2", nullptr, u"D:\\Dwg\\Two.dwg");
  EXPECT_EQ(root->RemoveSheet(sheet), S_OK);
  EXPECT_EQ(linkUpdates.size(), 1u);
}

// A node that was created but not given an owner through InitNew has no object id, and the list
// methods test for that id. The arguments passed to the fresh node are mostly valid, so that
// E_POINTER comes from the missing id. The calls on root then cover null arguments on a working
// node.
TEST_F(SubsetBase, ListMethodsNeedAnInitialisedNode) {
  CComPtr<IOvSmSubset> fresh = create<IOvSmSubset>(CLSID_OvSmSubset);
  CComPtr<IOvSmSheet> sheet = newSheet(root, u"1", nullptr);
  CComPtr<IOvSmEnumComponent> components;
  CComPtr<IOvSmSubset> made;
  EXPECT_EQ(fresh->GetComponentEnumerator(&components), E_POINTER);
  EXPECT_EQ(fresh->InsertComponent(sheet, nullptr), E_POINTER);
  EXPECT_EQ(fresh->InsertComponentAfter(sheet, nullptr), E_POINTER);
  EXPECT_EQ(fresh->RemoveSheet(sheet), E_POINTER);
  EXPECT_EQ(fresh->CreateSubset(nullptr, nullptr, &made), E_POINTER);
  EXPECT_EQ(fresh->RemoveSubset(root), E_POINTER);
  EXPECT_EQ(fresh->SetNewSheetLocation(nullptr), E_POINTER);
  EXPECT_EQ(fresh->UpdateDrawingLinks(), E_POINTER);
  EXPECT_EQ(root->InsertComponent(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(root->NotifyRegisteredEventHandlers(0, nullptr), E_POINTER);
  EXPECT_EQ(root->GetComponentEnumerator(nullptr), E_POINTER);
  CComPtr<IOvSmSheet> added;
  EXPECT_EQ(fresh->AddNewSheet(CComBSTR(u"A"), nullptr, &added), E_POINTER);
  EXPECT_EQ(fresh->ImportSheet(nullptr, &added), E_POINTER);
  EXPECT_EQ(root->AddNewSheet(nullptr, nullptr, &added), E_POINTER);
  EXPECT_EQ(root->AddNewSheet(CComBSTR(u"A"), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(root->ImportSheet(nullptr, &added), E_POINTER);
}

TEST_F(SubsetBase, TheNewSheetSettingsOfANewNode) {
  // Starts as the opposite of the expected value, so the check fails if the getter leaves the
  // variable alone.
  VARIANT_BOOL prompt = VARIANT_TRUE;
  EXPECT_EQ(root->GetPromptForDwt(&prompt), S_OK);
  EXPECT_EQ(prompt, VARIANT_FALSE);
  // A null layout is refused, whereas a null location, tested below, is a request to reset.
  EXPECT_EQ(root->SetDefDwtLayout(nullptr), E_INVALIDARG);
  CComPtr<IOvSmOvDbLayoutReference> layout;
  EXPECT_EQ(root->GetDefDwtLayout(&layout), S_OK);
  EXPECT_TRUE(layout);
  // A null location resets the one held to the data file's folder.
  CComPtr<IOvSmFileReference> location;
  ASSERT_EQ(root->GetNewSheetLocation(&location), S_OK);
  ASSERT_EQ(location->SetFileName(CComBSTR(u"D:\\Elsewhere")), S_OK);
  // The reset changes the file name of the reference the node already holds and does not replace
  // the object. That is why the pointer fetched earlier shows the new folder, which is the
  // database's file name without its last part.
  EXPECT_EQ(root->SetNewSheetLocation(nullptr), S_OK);
  CComBSTR folder;
  ASSERT_EQ(location->GetFileName(&folder), S_OK);
  EXPECT_EQ(text(folder), u"D:\\Sets");
  // Without the lock the settings refuse changes.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  // The fixture took the lock and the line above gave it up, so the setter now fails.
  EXPECT_EQ(root->SetPromptForDwt(VARIANT_TRUE), OvSmHResult::E_NOT_LOCKED);
}

TEST_F(SubsetBase, TheFilterReadsTheGeneralReferenceAsTheSpecificOneUnderEitherName) {
  // The rows cover both names in differing case, a stored class other than the general reference,
  // a name that belongs to neither property, and a null name, which is compared as an empty one.
  struct Case {
    const OLECHAR* name;
    GUID stored;
    HRESULT result;
    GUID replaced;
  } cases[] = {
      {u"DefDwtLayout", CLSID_OvSmNamedOvDbObjectReference, S_OK, CLSID_OvSmOvDbLayoutReference},
      {u"defdwtlayout", CLSID_OvSmNamedOvDbObjectReference, S_OK, CLSID_OvSmOvDbLayoutReference},
      {u"DEFLABELBLK", CLSID_OvSmNamedOvDbObjectReference, S_OK, CLSID_OvSmOvDbBlockRecordReference},
      {u"DefLabelBlk", CLSID_OvSmFileReference, E_FAIL, GUID{}},
      {u"Layout", CLSID_OvSmNamedOvDbObjectReference, E_FAIL, GUID{}},
      {nullptr, CLSID_OvSmNamedOvDbObjectReference, E_FAIL, GUID{}},
  };
  CComQIPtr<IOvSmClassIdFilter> filter(root);
  CComPtr<IOvSmSubset> subset = addSubset(root, u"S");
  CComQIPtr<IOvSmClassIdFilter> subsetFilter(subset);
  ASSERT_TRUE(filter && subsetFilter);
  // The sheet set and the subset inherit the filter from the same base, so both must answer alike.
  for (IOvSmClassIdFilter* f : {filter.p, subsetFilter.p}) {
    for (const Case& c : cases) {
      // Starts as an unrelated class id. A refused row then shows that the filter clears the
      // output even when it fails.
      GUID out = CLSID_OvSmSheet;
      EXPECT_EQ(f->FilterClassId(c.name, &c.stored, &out), c.result);
      EXPECT_TRUE(IsEqualGUID(out, c.replaced));
    }
    EXPECT_EQ(f->FilterClassId(u"DefDwtLayout", &CLSID_OvSmNamedOvDbObjectReference, nullptr), E_POINTER);
  }
}

// A node's walk stops at the first sheet that fails and returns its error, but the result of a
// subset's own walk is ignored by the node above. The call on A therefore fails after A1, while
// the call on the root meets the same failure inside A, goes on to R4 and returns S_OK.
TEST_F(SubsetBase, DrawingLinksAreRefreshedDepthFirstAndAFailingSheetEndsItsNodesWalk) {
  for (const char16_t* file : {u"A1.dwg", u"Broken.dwg", u"A3.dwg", u"R4.dwg"}) testkit::writeDrawing(file, {u"L"});
  CComPtr<IOvSmSubset> a = addSubset(root, u"A");
  addSheet(a, u"1", nullptr, u"D:\\Dwg\\A1.dwg");
  addSheet(a, u"2", nullptr, u"D:\\Dwg\\Broken.dwg");
  addSheet(a, u"3", nullptr, u"D:\\Dwg\\A3.dwg");
  addSheet(root, u"4", nullptr, u"D:\\Dwg\\R4.dwg");
  // Inserting the sheets has refreshed their links already. Only the updates made by the walks
  // should count.
  linkUpdates.clear();
  // The broken sheet's drawing cannot be reached.
  standin::win::test::failAttributeQueries(u"*\\Broken.dwg", 1000, ERROR_ACCESS_DENIED);
  EXPECT_EQ(a->UpdateDrawingLinks(), E_ACCESSDENIED);
  EXPECT_EQ(root->UpdateDrawingLinks(), S_OK);
  // The first A1 comes from the call on A. The second A1 and R4 come from the call on the root. A3
  // is missing both times because it follows the broken sheet.
  EXPECT_EQ(linkUpdates, (std::vector<std::u16string>{u"D:\\Dwg\\A1.dwg", u"D:\\Dwg\\A1.dwg", u"D:\\Dwg\\R4.dwg"}));
  // The suppress flag does not stop the walk.
  ASSERT_EQ(database->SetSuppressLinkRefresh(), S_OK);
  standin::win::test::resetFileFaults();
  EXPECT_EQ(root->UpdateDrawingLinks(), S_OK);
  // With the fault gone the walk reaches A1, Broken, A3 and R4, which makes 3 + 4 = 7 updates.
  // UpdateDrawingLinks asks for the refresh without honouring the suppress flag, unlike insertion
  // and removal.
  EXPECT_EQ(linkUpdates.size(), 7u);
}

// The enumerator keeps the components listed when it was handed out. Callers can therefore change
// the list while they walk it, and Reset goes back to the start of the same snapshot, not to the
// current list.
TEST_F(SubsetBase, AnEnumeratorIsASnapshotOfTheList) {
  addSubset(root, u"A");
  CComPtr<IOvSmEnumComponent> before;
  ASSERT_EQ(root->GetComponentEnumerator(&before), S_OK);
  addSubset(root, u"B");
  auto first = items<IOvSmEnumComponent, IOvSmComponent>(before);
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(before->Reset(), S_OK);
  EXPECT_EQ((items<IOvSmEnumComponent, IOvSmComponent>(before).size()), 1u);
}

// The host's listener, answering the data file of sheets and subsets.
class DataFileListener : public OvSmCompInterface::OvSmCompEventListener {
 public:
  // Returned as it stands for a sheet. S_OK also hands over the file name, S_FALSE leaves the
  // sheet out of the loaded tree, and a failure ends the load.
  HRESULT answer = E_FAIL;
  std::u16string file;
  int asked = 0;
  HRESULT findDataFile(IOvSmObjectId*, IOvSmObjectId*, const OvString&, const OvString&, bool isSheet,
                       OvString& dataFile) override {
    ++asked;
    // Subsets are declined whatever the answer is set to, so the subset S and its sheet never show
    // up in the trees these tests read.
    if (!isSheet) return S_FALSE;
    if (answer == S_OK) dataFile = file.c_str();
    return answer;
  }
};

class SeparateFiles : public SubsetBase {
 protected:
  void SetUp() override {
    SubsetBase::SetUp();
    sheet = addSheet(root, u"1", u"Plan");
    addSheet(addSubset(root, u"S"), u"2", nullptr);
    ASSERT_EQ(ovsm::createModuleObject(CLSID_NameValueMap, iid_of<INameValueMap_Internal>(),
                                       reinterpret_cast<void**>(&map)),
              S_OK);
    // Puts the writing database into separate-file mode. From here on saveTree writes a skeleton
    // in which sheets and subsets are bare elements. The readers share this same map, so an entry
    // set in it is known to them too.
    ASSERT_EQ(testkit::DatabaseFixture::internal(database)->SetDataFileMap(VARIANT_TRUE, map), S_OK);
  }
  void TearDown() override {
    // The listener is a member of the fixture and must leave the registry before the fixture is
    // destroyed. Doing it here also covers a test that a fatal assertion ended early.
    if (registered) OvSmCompInterface::UnRegisterListener(listener);
    // A member would otherwise keep its reference until the destructor, which runs after the base
    // fixture has been torn down.
    sheet.Release();
    SubsetBase::TearDown();
  }
  // A database in separate mode that reads the skeleton.
  HRESULT readSkeleton(const std::string& skeleton, CComPtr<IOvSmDatabase>& reader) {
    reader = named(u"reader.dst");
    EXPECT_EQ(reader->Lock(me), S_OK);
    // The mode has to be set before the tree is loaded, since the load consults it for each bare
    // element.
    EXPECT_EQ(internal(reader)->SetDataFileMap(VARIANT_TRUE, map), S_OK);
    return loadTree(skeleton, reader);
  }
  // The sheet's own data file, as a filer writes its element alone.
  void writeSheetFile(const std::string& hostPath) {
    CComPtr<IStream> stream = testkit::memoryStream();
    CComPtr<IOvSmFiler> filer = testkit::newFiler();
    ASSERT_EQ(filer->Init(stream, database, VARIANT_TRUE), S_OK);
    // Save writes the sheet's content between the opening and the end of its element. A node
    // saving in separate-file mode makes the same two calls with nothing between them, which is
    // what gives the bare element.
    ASSERT_EQ(filer->WriteObject(sheet), S_OK);
    ASSERT_EQ(sheet->Save(filer), S_OK);
    ASSERT_EQ(filer->EndWriteObject(VARIANT_TRUE), S_OK);
    ASSERT_EQ(filer->Flush(VARIANT_TRUE), S_OK);
    std::ofstream(hostPath, std::ios::binary) << testkit::storedBytes(stream);
  }
  std::u16string sheetHandle() { return handleOf(sheet); }

  CComPtr<IOvSmSheet> sheet;
  CComPtr<INameValueMap_Internal> map;
  DataFileListener listener;
  bool registered = false;
};

TEST_F(SeparateFiles, SheetsAndSubsetsAreWrittenAsBareElements) {
  const std::string plain = ovsm::datafile::unscrambled(saveTree(database));
  for (const char* kind : {"OvSmSheet", "OvSmSubset"}) {
    std::smatch found;
    // The pattern demands an element that closes itself, so one with any content would not match.
    // The check after it allows only the clsid and ID attributes, in that order.
    ASSERT_TRUE(std::regex_search(plain, found, std::regex(std::string("<") + kind + "( [^>]*)/>"))) << plain;
    EXPECT_TRUE(std::regex_match(found[1].str(), std::regex(" clsid=\"g[0-9A-F-]+\" ID=\"g[0-9A-F-]+\"")))
        << found[1].str();
  }
}

TEST_F(SeparateFiles, ASheetWithoutARecordedFileAsksTheListeners) {
  const std::string skeleton = saveTree(database);
  CComPtr<IOvSmDatabase> reader;
  // No listener answers: the load fails; one that says S_FALSE leaves the
  // sheet out.
  EXPECT_EQ(readSkeleton(skeleton, reader), E_FAIL);
  OvSmCompInterface::RegisterListener(listener);
  registered = true;
  listener.answer = S_FALSE;
  EXPECT_EQ(readSkeleton(skeleton, reader), S_OK);
  EXPECT_EQ(names(sheetSet(reader)), (std::vector<std::u16string>{}));
  // A named file is read and recorded.
  writeSheetFile(host("one.dss"));
  listener.answer = S_OK;
  listener.file = u"D:\\Sets\\one.dss";
  EXPECT_EQ(readSkeleton(skeleton, reader), S_OK);
  // The sheet appears with its number and title, which the skeleton does not hold, so they were
  // read from its own file. The subset is still absent because the listener declines it.
  EXPECT_EQ(names(sheetSet(reader)), (std::vector<std::u16string>{u"1 Plan"}));
  CComBSTR recorded;
  // The skeleton keeps the handle of the original sheet, so that handle also finds the entry in
  // the reader.
  EXPECT_EQ(internal(reader)->GetDataFile(CComBSTR(sheetHandle().c_str()), &recorded), S_OK);
  EXPECT_EQ(text(recorded), u"D:\\Sets\\one.dss");
}

TEST_F(SeparateFiles, ARecordedFolderOrMissingFileIsNotFound) {
  const std::string skeleton = saveTree(database);
  std::filesystem::create_directories(host("folder"));
  for (const char16_t* file : {u"D:\\Sets\\folder", u"D:\\Sets\\missing.dss"}) {
    // The entry makes the reader use the recorded path. Had it gone to the listeners, the load
    // would end in E_FAIL as in the test above, as none is registered here. The folder exists, so
    // the path has to name a file and not merely something present.
    ASSERT_EQ(map->SetValue(CComBSTR(sheetHandle().c_str()), CComBSTR(file)), S_OK);
    CComPtr<IOvSmDatabase> reader;
    EXPECT_EQ(readSkeleton(skeleton, reader), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << standin::toUtf8(file);
  }
}

}  // namespace

namespace {

class SubsetNesting : public testkit::ModelFixture {};

TEST_F(SubsetNesting, SubsetsNestDeepOnlyAsFarAsTheFileCanBeReadBack) {
  // Must agree with ovsm::kMaxSubsetNesting, which is kMaxObjectDepth less 10.
  constexpr int kLimit = 990;  // subsets below the sheet set
  CComQIPtr<IOvSmSubset> top(root);
  CComPtr<IOvSmSubset> node(top.p), parent;
  // The parent trails the node by one, so the loop ends with node at level 990 and parent at level
  // 989.
  for (int level = 1; level <= kLimit; ++level) {
    parent = node;
    node = addSubset(parent, u"S");
    ASSERT_TRUE(node) << level;
  }
  CComPtr<IOvSmSubset> refused;
  // The new subset would lie at level 990 + 1 = 991, past the limit, and is refused before
  // anything is created.
  EXPECT_EQ(node->CreateSubset(CComBSTR(u"T"), CComBSTR(u""), &refused), E_INVALIDARG);
  EXPECT_FALSE(refused);
  // Moving a subset that holds one below a node of the last level but one.
  CComPtr<IOvSmSubset> holder = addSubset(top, u"H");
  CComPtr<IOvSmSubset> held = addSubset(holder, u"I");
  // Taken out of the sheet set first, because a subset listed under one node cannot be inserted
  // under another.
  ASSERT_EQ(top->RemoveSubset(holder), S_OK);
  // The insert adds the level of the node, one for the subset itself and the levels below it: 989
  // + 1 + 1 = 991, so it is refused. Without the inner subset the sum is 990, which is allowed.
  EXPECT_EQ(parent->InsertComponent(holder, nullptr), E_INVALIDARG);
  EXPECT_EQ(names(parent), (std::vector<std::u16string>{u"S"}));
  EXPECT_EQ(holder->RemoveSubset(held), S_OK);
  EXPECT_EQ(parent->InsertComponent(holder, nullptr), S_OK);
  // The deepest level holds a sheet with what sheets hold, and reads back.
  CComPtr<IOvSmSheet> sheet = addSheet(node, u"1", u"deep", u"D:\\Sets\\a.dwg");
  setCustom(sheet, u"P", CComVariant(u"v"), 1);
  setCustom(node, u"Q", CComVariant(u"w"), 1);
  giveViewCategory(database);
  // Unlocking with VARIANT_TRUE commits, so the tree read below comes from the file.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  CComPtr<IOvSmDatabase> back = opened(u"Plan A.dst");
  CComQIPtr<IOvSmSubset> walk(sheetSet(back));
  int levels = 0;
  // Follows the first component of each node until that is a sheet or there is none. At level 989
  // the first is H, which was inserted in front of S. It is empty, so the walk ends there with the
  // count at 990, the same level as S.
  for (CComPtr<IOvSmSubset> at(walk.p); at;) {
    CComPtr<IOvSmEnumComponent> components;
    ASSERT_EQ(at->GetComponentEnumerator(&components), S_OK);
    CComPtr<IOvSmComponent> first;
    CComQIPtr<IOvSmSubset> next;
    if (components->Next(&first) == S_OK) next = first;
    at = next.p;
    levels += at ? 1 : 0;
  }
  EXPECT_EQ(levels, kLimit);
}

}  // namespace
