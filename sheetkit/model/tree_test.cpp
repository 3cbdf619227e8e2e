// A whole sheet set through its data file: a tree of three levels with
// every kind of child committed, opened in a new database and saved again.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "sheetkit/model/collections.h"
#include "sheetkit/model/model_fixture.h"
#include "sheetkit/persistence/persistchildren.h"

namespace {

using testkit::text;

// Each test builds the same tree, commits it and opens the file in another database. The sheets
// and handles kept here are what the tests compare the opened tree with.
class WholeTree : public testkit::ModelFixture {
 protected:
  // Builds the tree below the fixture's sheet set; keeps what later checks
  // look for.
  void build() {
    CComQIPtr<IOvSmSheetSet2> project(root);
    ASSERT_EQ(project->SetProjectNumber(CComBSTR(u"P-7")), S_OK);
    ASSERT_EQ(root->SetName(CComBSTR(u"Tower")), S_OK);
    setCustom(root, u"Client", CComVariant(u"ACME"), 2);
    setCustom(root, u"Budget", CComVariant(static_cast<LONG>(250000)), 0);
    // Plans lies in Architecture, which lies in the sheet set beside Civil. The tests rely on this
    // shape when they pick a subset by its number of components.
    CComPtr<IOvSmSubset> arch = addSubset(root, u"Architecture");
    CComPtr<IOvSmSubset> plans = addSubset(arch, u"Plans");
    CComPtr<IOvSmSubset> civil = addSubset(root, u"Civil");
    setCustom(plans, u"Scale", CComVariant(u"1:100"), 0);
    ASSERT_EQ(CComQIPtr<IOvSmSubset2>(plans)->SetOverrideSheetPublish(VARIANT_TRUE), S_OK);
    struct Place {
      IOvSmSubset* node;
      // Gives 2 + 3 + 4 + 3 = 12 sheets. Architecture then holds three sheets and one subset, so
      // four components, while Civil holds three.
      int count;
    } places[] = {{root, 2}, {arch, 3}, {plans, 4}, {civil, 3}};
    // Runs on across the nodes, so that each sheet gets its own number and drawing, from A-A to
    // A-L. The root takes indexes 0 and 1, Architecture 2 to 4, Plans 5 to 8 and Civil 9 to 11.
    // More than 26 sheets would run past the letters.
    int n = 0;
    for (const Place& place : places) {
      for (int i = 0; i < place.count; ++i, ++n) {
        std::u16string number = u"A-" + std::u16string(1, static_cast<char16_t>(u'A' + n));
        std::u16string drawing = u"D:\\Dwg\\" + number + u".dwg";
        CComPtr<IOvSmSheet> sheet = addSheet(place.node, number.c_str(), (u"Sheet " + number).c_str(), drawing.c_str());
        CComQIPtr<IOvSmSheet2>(sheet)->SetRevisionNumber(CComBSTR(u"3"));
        // Marks the sheets with index 0, 4 and 8, so the file holds both states of the flag.
        if (n % 4 == 0) sheet->SetDoNotPlot(VARIANT_TRUE);
        sheets.push_back(sheet);
      }
    }
    // The selection set names two sheets and a subset.
    CComPtr<IOvSmSheetSelSets> selSets;
    ASSERT_EQ(root->GetSheetSelSets(&selSets), S_OK);
    CComPtr<IOvSmSheetSelSet> pick;
    ASSERT_EQ(selSets->Add(CComBSTR(u"Pick"), CComBSTR(u"for review"), &pick), S_OK);
    // Index 7 is the third sheet of Plans and index 1 the second sheet of the root. The order
    // differs from that of the tree, so a selection set that lost its own order would be noticed.
    ASSERT_EQ(pick->Add(sheets[7]), S_OK);
    ASSERT_EQ(pick->Add(plans), S_OK);
    ASSERT_EQ(pick->Add(sheets[1]), S_OK);
    // Kept in the order in which they were added, because the round-trip test compares the order
    // as well.
    picked = {handleOf(sheets[7]), handleOf(plans), handleOf(sheets[1])};
    CComPtr<IOvSmResources> resources;
    ASSERT_EQ(root->GetResources(&resources), S_OK);
    CComPtr<IOvSmCalloutBlocks> blocks;
    ASSERT_EQ(root->GetCalloutBlocks(&blocks), S_OK);
    // Two view categories; the second offers the first callout block.
    CComPtr<IOvSmViewCategories> categories;
    ASSERT_EQ(root->GetViewCategories(&categories), S_OK);
    CComPtr<IOvSmViewCategory> general, elevations;
    ASSERT_EQ(categories->CreateViewCategory(nullptr, nullptr, nullptr, &general), S_OK);
    ASSERT_EQ(categories->CreateViewCategory(CComBSTR(u"Elevations"), CComBSTR(u"outside"), nullptr, &elevations),
              S_OK);
    CComPtr<IOvSmCalloutBlocks> chosen;
    ASSERT_EQ(elevations->GetCalloutBlocks(&chosen), S_OK);
    for (const char16_t* file : {u"D:\\Res\\One.dwt", u"D:\\Res\\Two.dwt"}) {
      CComPtr<IOvSmFileReference> resource = create<IOvSmFileReference>(CLSID_OvSmFileReference);
      // The reference gets its owner through InitNew before its file name is set and before it
      // joins the collection. The block reference below goes through the same steps.
      ASSERT_EQ(resource->InitNew(root), S_OK);
      ASSERT_EQ(resource->SetFileName(CComBSTR(file)), S_OK);
      ASSERT_EQ(resources->Add(resource), S_OK);
      CComPtr<IOvSmOvDbBlockRecordReference> block =
          create<IOvSmOvDbBlockRecordReference>(CLSID_OvSmOvDbBlockRecordReference);
      ASSERT_EQ(block->InitNew(root), S_OK);
      ASSERT_EQ(block->SetFileName(CComBSTR(file)), S_OK);
      ASSERT_EQ(block->SetName(CComBSTR(u"Callout")), S_OK);
      ASSERT_EQ(blocks->Add(block), S_OK);
      // True in the first round only. Releasing the pointer empties it, so the second block joins
      // the sheet set's callout blocks but not those of the Elevations category.
      if (chosen) {
        ASSERT_EQ(chosen->Add(block), S_OK);
        chosen.Release();
      }
    }
    CComQIPtr<IOvSmSheetSet_Internal> inside(root);
    CComPtr<IOvSmProjectPointLocations> locations;
    ASSERT_EQ(inside->GetProjectPointLocations(&locations), S_OK);
    CComPtr<IOvSmProjectPointLocation> location;
    // The last text holds an ampersand and a less-than sign, which XML must escape, so the round
    // trip covers escaping too. The second location passes null for two of its texts.
    ASSERT_EQ(locations->AddNewLocation(u"Site", u"ftp://site", u"in", u"ann", u"s&cret<", &location), S_OK);
    // CComPtr expects to be empty when its address is taken for an output, so it is released
    // before the next call fills it.
    location.Release();
    ASSERT_EQ(locations->AddNewLocation(u"Office", u"https://office", u"out", nullptr, nullptr, &location), S_OK);
    CComPtr<IOvSmPublishOptions> options;
    ASSERT_EQ(root->GetPublishOptions(&options), S_OK);
    ASSERT_EQ(options->SetDwfType(3), S_OK);
    ASSERT_EQ(options->SetUsePassword(-1), S_OK);
    // The test of older classes looks for this property with the value 5 in the file's text, so
    // the two have to be changed together.
    ASSERT_EQ(options->SetQuilletFormat(5), S_OK);
    CComPtr<IOvSmFileReference> output;
    ASSERT_EQ(options->GetDefaultOutputdir(&output), S_OK);
    ASSERT_EQ(output->SetFileName(CComBSTR(u"D:\\Out")), S_OK);
    CComPtr<IOvSmOvDbLayoutReference> templateLayout;
    ASSERT_EQ(root->GetDefDwtLayout(&templateLayout), S_OK);
    ASSERT_EQ(templateLayout->SetFileName(CComBSTR(u"D:\\Res\\Sheet.dwt")), S_OK);
    CComPtr<IOvSmOvDbBlockRecordReference> label;
    ASSERT_EQ(root->GetDefLabelBlk(&label), S_OK);
    ASSERT_EQ(label->SetName(CComBSTR(u"Label")), S_OK);
    ASSERT_EQ(root->UpdateSheetCustomProperties(), S_OK);
  }

  // In the order of creation, which the indexes used in build and the expected counts depend on.
  std::vector<CComPtr<IOvSmSheet>> sheets;
  // Handles and not pointers, since they are compared with objects read by another database after
  // the original tree may be gone.
  std::vector<std::u16string> picked;
};

// Elements of a class that cannot be created here, one among a subset's
// components and one among the resources.
constexpr char kUnknownComponent[] =
    "<OvSmMystery clsid=\"g0BADC0DE-0000-4000-8000-000000000001\" ID=\"g0BADC0DE-0000-4000-8000-0000000000A1\">"
    "<OvSmProp propname=\"Colour\" vt=\"8\">teal</OvSmProp></OvSmMystery>";
// Shares its class id with the unknown component but has an ID of its own, as both are put into
// the same file.
constexpr char kUnknownResource[] =
    "<OvSmMystery clsid=\"g0BADC0DE-0000-4000-8000-000000000001\" ID=\"g0BADC0DE-0000-4000-8000-0000000000A2\">"
    "<OvSmProp propname=\"Size\" vt=\"3\">4</OvSmProp></OvSmMystery>";

// Inserts the piece right after the first anchor found at or behind the first place of the
// starting text. An empty starting text is found at position 0, so the search then covers the
// whole file. A failed assertion returns from this function only and leaves the text unchanged.
void insertAfter(std::string& text, const std::string& anchor, const std::string& from, const std::string& piece) {
  size_t start = text.find(from);
  ASSERT_NE(start, std::string::npos) << from;
  size_t at = text.find(anchor, start);
  ASSERT_NE(at, std::string::npos) << anchor;
  text.insert(at + anchor.size(), piece);
}

// Replaces the first occurrence only, and gives the text back unchanged when there is none. The
// arguments are converted because the file is UTF-8 while the model's strings are UTF-16.
std::string replaced(std::string text, const std::u16string& from, const std::u16string& to) {
  const std::string a = standin::toUtf8(from), b = standin::toUtf8(to);
  size_t at = text.find(a);
  if (at != std::string::npos) text.replace(at, a.size(), b);
  return text;
}

// The bytes can be compared only because a save writes a new fingerprint and otherwise reproduces
// what was read. The test puts unknown elements into the committed file, opens it, checks a few
// things that are easy to lose, saves, and compares the whole text with the fingerprint exchanged.
TEST_F(WholeTree, ACommittedTreeOpensTheSameAndSavesToTheSameBytesButTheFingerPrint) {
  build();
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  const std::string committed = testkit::readFile(host("Plan A.dst"));
  testkit::expectWrittenFile(committed);
  // Unknown elements written into the file, which is read plain as well.
  std::string plain = ovsm::datafile::unscrambled(committed);
  // The text after which the element goes is Civil's name property, so the unknown element lands
  // inside that subset.
  insertAfter(plain, "<OvSmProp propname=\"Name\" vt=\"8\">Civil</OvSmProp>", "", kUnknownComponent);
  // The search starts at the resources and takes the end of the first file reference there, which
  // puts the unknown element between One.dwt and Two.dwt.
  insertAfter(plain, "</OvSmFileReference>", "<OvSmResources ", kUnknownResource);
  std::ofstream(host("Tree.dst"), std::ios::binary) << plain;
  // Taken now because the tree it is read from is released just below.
  const std::vector<std::u16string> rootNames = names(root);
  // Lets go of the first tree and its database, so that everything checked from here on has come
  // out of the file.
  events.Release();
  sheets.clear();
  root.Release();
  database.Release();

  CComPtr<IOvSmDatabase> reader = opened(u"Tree.dst");
  CComPtr<IOvSmSheetSet> set = sheetSet(reader);
  EXPECT_EQ(names(set), rootNames);
  // The selection set reaches the same objects, read before them.
  CComPtr<IOvSmSheetSelSets> selSets;
  ASSERT_EQ(set->GetSheetSelSets(&selSets), S_OK);
  CComPtr<IOvSmEnumSheetSelSet> sets;
  ASSERT_EQ(selSets->GetEnumerator(&sets), S_OK);
  auto all = items<IOvSmEnumSheetSelSet, IOvSmSheetSelSet>(sets);
  ASSERT_EQ(all.size(), 1u);
  CComPtr<IOvSmEnumComponent> members;
  ASSERT_EQ(all[0]->GetEnumerator(&members), S_OK);
  std::vector<std::u16string> reached;
  for (const auto& component : items<IOvSmEnumComponent, IOvSmComponent>(members))
    reached.push_back(handleOf(component));
  // Compares handles and order: the sheet from Plans, then Plans itself, then the sheet from the
  // root.
  EXPECT_EQ(reached, picked);
  // The resources keep the unknown member between the two they hold.
  CComPtr<IOvSmResources> resources;
  ASSERT_EQ(set->GetResources(&resources), S_OK);
  SAFEARRAY* children = nullptr;
  ASSERT_EQ(resources->GetChildObjects(&children), S_OK);
  ASSERT_EQ(children->rgsabound[0].cElements, 4u);  // bag, file, unknown, file
  CComPtr<IUnknown> third;
  // The array counts from 0, so index 2 is the third child, the unknown element between the two
  // files.
  LONG index = 2;
  // SafeArrayGetElement adds a reference to the interface pointer it copies out. The smart pointer
  // takes over that reference, so the array can be destroyed right away.
  SafeArrayGetElement(children, &index, &third.p);
  SafeArrayDestroy(children);
  // A class that cannot be created is held as a proxy, which keeps its place and its content for
  // the next save.
  EXPECT_TRUE(CComQIPtr<IOvSmPersistProxy>(third));

  // Saved again: every rule kept, and only the fingerprint differs, so
  // everything came back as it was written: classes, handles, properties,
  // the order of members and components, the references' targets by handle
  // and the unknown elements where they stood.
  const std::u16string before = fingerPrint(reader);
  ASSERT_EQ(internal(reader)->Save(), S_OK);
  const std::string again = testkit::readFile(host("Tree.dst"));
  testkit::expectWrittenFile(again);
  EXPECT_NE(fingerPrint(reader), before);
  // The expected text is the file as it was opened, unknown elements included, with the old
  // fingerprint exchanged for the new one. Any other difference in content or order fails here.
  EXPECT_EQ(ovsm::datafile::unscrambled(again), replaced(plain, before, fingerPrint(reader)));
}

// The handles of the sheets an enumerator of the database gives, in order.
std::vector<std::u16string> sheetHandles(IOvSmEnumPersist* objects) {
  std::vector<std::u16string> out;
  // A null enumerator gives an empty result. The release after each round empties the pointer
  // before Next fills it again.
  for (CComPtr<IOvSmPersist> object; objects && objects->Next(&object) == S_OK; object.Release()) {
    CComPtr<IOvSmObjectId> id;
    CComBSTR handle;
    // Objects that are not sheets are passed over, and so is a sheet whose id or handle cannot be
    // read. The callers therefore check the number of handles as well.
    if (CComQIPtr<IOvSmSheet>(object) && object->GetObjectId(&id) == S_OK && id->GetHandle(&handle) == S_OK)
      out.push_back(text(handle));
  }
  return out;
}

TEST_F(WholeTree, AnOpenedTreeGivesTheSheetsOfTheWalkThroughTheIndexOfSheets) {
  build();
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  CComPtr<IOvSmDatabase> reader = opened(u"Plan A.dst");
  CComQIPtr<IOvSmDatabase_Sheets> index(reader);
  ASSERT_TRUE(index);
  // Checks that the index gives the same sheets in the same order as the walk over all objects.
  // The count is checked separately, because two equally empty lists would also match. A fatal
  // assertion in here leaves the lambda only, not the test.
  auto expectSame = [&](size_t count) {
    CComPtr<IOvSmEnumPersist> every, indexed;
    ASSERT_EQ(reader->GetEnumerator(&every), S_OK);
    ASSERT_EQ(index->GetSheetEnumerator(&indexed), S_OK);
    const std::vector<std::u16string> walked = sheetHandles(every);
    EXPECT_EQ(walked.size(), count);
    EXPECT_EQ(sheetHandles(indexed), walked);
  };
  expectSame(sheets.size());
  // Without the subset of seven sheets (three, and four below it).
  CComPtr<IOvSmSheetSet> set = sheetSet(reader);
  // The removal below is made under the lock, which is later given up without a commit.
  ASSERT_EQ(reader->Lock(me), S_OK);
  CComPtr<IOvSmEnumComponent> components;
  ASSERT_EQ(set->GetComponentEnumerator(&components), S_OK);
  // Architecture is the subset with four components, three sheets and Plans, while Civil has
  // three. Removing it during the loop is possible because the enumerator walks a snapshot of the
  // list.
  for (CComPtr<IOvSmComponent> c; components->Next(&c) == S_OK; c.Release())
    if (CComQIPtr<IOvSmSubset> subset{c}; subset && names(subset).size() == 4) { ASSERT_EQ(set->RemoveSubset(subset), S_OK); }
  // Leaves 12 - 7 = 5 sheets. The index has to drop the sheets nested in Plans too, not just those
  // listed directly in the removed subset.
  expectSame(sheets.size() - 7);
  // Unlocked without commit: the file is read again, every id made anew.
  ASSERT_TRUE(SUCCEEDED(reader->Unlock(me, VARIANT_FALSE)));
  // All 12 sheets are back, so the index must have been filled again from the objects that were
  // just read.
  expectSame(sheets.size());
  EXPECT_EQ(index->GetSheetEnumerator(nullptr), E_POINTER);
}

// The object table walks the module's objects through their direct child
// lists: over the whole tree (subsets, sheets, collections, resources, an
// unknown class kept as a proxy), each gives GetChildObjects' objects in its
// order.
TEST_F(WholeTree, DirectChildListsGiveWhatGetChildObjectsGives) {
  // The walk starts at the database itself and keeps the objects still to visit on a stack instead
  // of recursing. It does not remember visited objects, so it ends only because child lists form
  // no cycle.
  build();
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  std::string plain = ovsm::datafile::unscrambled(testkit::readFile(host("Plan A.dst")));
  insertAfter(plain, "<OvSmProp propname=\"Name\" vt=\"8\">Civil</OvSmProp>", "", kUnknownComponent);
  std::ofstream(host("Listed.dst"), std::ios::binary) << plain;
  CComPtr<IOvSmDatabase> reader = opened(u"Listed.dst");
  std::vector<CComPtr<IOvSmPersist>> pending{CComQIPtr<IOvSmPersist>(reader)};
  size_t visited = 0, withChildren = 0;
  while (!pending.empty()) {
    CComPtr<IOvSmPersist> object = pending.back();
    pending.pop_back();
    ++visited;
    // Plain pointers without a reference of their own. They are valid only as long as the array
    // holds the objects, so the comparison and the pushes below come before SafeArrayDestroy.
    std::vector<IUnknown*> walked;
    SAFEARRAY* children = nullptr;
    ASSERT_TRUE(SUCCEEDED(object->GetChildObjects(&children)));
    // An object may succeed without giving an array. It then counts as having no children, and its
    // direct list must be empty as well.
    if (children) {
      IUnknown** items = nullptr;
      ASSERT_EQ(SafeArrayAccessData(children, reinterpret_cast<void**>(&items)), S_OK);
      walked.assign(items, items + children->rgsabound[0].cElements);
      SafeArrayUnaccessData(children);
    }
    // The direct list is a C++ interface of the module's own classes and not a COM one, so it is
    // reached by a cast. Every object in the tree has to offer it, the proxy for the unknown class
    // included.
    auto* own = dynamic_cast<ovsm::PersistChildren*>(object.p);
    ASSERT_TRUE(own);
    std::vector<CComPtr<IUnknown>> listed;
    EXPECT_EQ(own->childList(listed), S_OK);
    ASSERT_EQ(listed.size(), walked.size());
    // Compares the very pointers, position by position, so a list with the same objects in another
    // order fails.
    for (size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(listed[i].p, walked[i]) << i;
    // The stack takes counted references, which keep the children alive once the array is gone.
    for (IUnknown* child : walked) pending.push_back(CComQIPtr<IOvSmPersist>(child));
    SafeArrayDestroy(children);
    if (!walked.empty()) ++withChildren;
  }
  EXPECT_GT(visited, sheets.size());
  // Empty lists would match each other without proving much, so a fair number of objects must
  // really have had children.
  EXPECT_GT(withChildren, 10u);
}

}  // namespace

namespace {

// Replaces the class id of every element of that name holding the property
// (without one: that is a collection's member).
void restoreClass(std::string& file, const std::string& element, const char* property, const CLSID& clsid) {
  // The group opened here is closed on the next line. It takes in the ID and, where a property is
  // named, the propname attribute, so that the replacement can put them back and change nothing
  // but the class id. The quotes around the property name keep Layout from matching DefDwtLayout.
  std::string pattern = "<" + element + " clsid=\"g[0-9A-F-]+\"( ID=\"g[0-9A-F-]+\"";
  pattern += property ? std::string(" propname=\"") + property + "\")" : std::string(">)");
  CComBSTR gText;
  // Attach takes over the string that guidToGText returns, so it is freed with the variable and
  // not copied.
  gText.Attach(ovsm::guidToGText(clsid));
  const std::string replacement = "<" + element + " clsid=\"" + standin::toUtf8(text(gText)) + "\"$1";
  const std::string before = file;
  file = std::regex_replace(before, std::regex(pattern), replacement);
  // If nothing matched, the file would still hold the current classes and the test would pass
  // without trying the older ones.
  ASSERT_NE(file, before) << pattern;
}

// Puts the general classes back into a committed file, removes one property, and expects the
// opened objects to have the specific classes again. The names tried cover the sheet set and its
// subsets, the sheets, the members of a collection and the publish options.
TEST_F(WholeTree, OlderClassesAndAMissingFormatAreReadAsTheCurrentOnes) {
  build();
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  std::string plain = ovsm::datafile::unscrambled(testkit::readFile(host("Plan A.dst")));
  restoreClass(plain, "OvSmOvDbLayoutReference", "DefDwtLayout", CLSID_OvSmNamedOvDbObjectReference);
  // This is the reference a sheet holds. The filter of the sheet set and the subsets refuses this
  // name, so the replacement must come from elsewhere.
  restoreClass(plain, "OvSmOvDbLayoutReference", "Layout", CLSID_OvSmNamedOvDbObjectReference);
  restoreClass(plain, "OvSmOvDbBlockRecordReference", "DefLabelBlk", CLSID_OvSmNamedOvDbObjectReference);
  // Without a property name the pattern matches elements that have no propname attribute, which
  // are the members of the callout block collections.
  restoreClass(plain, "OvSmOvDbBlockRecordReference", nullptr, CLSID_OvSmNamedOvDbObjectReference);
  restoreClass(plain, "OvSmSimpleFileReference", "DefaultOutputdir", CLSID_OvSmFileReference);
  const std::string format = "<OvSmProp propname=\"QuilletFormat\" vt=\"3\">5</OvSmProp>";
  // Checked before the erase, which would throw if it were given a position that was not found.
  ASSERT_NE(plain.find(format), std::string::npos);
  plain.erase(plain.find(format), format.size());
  std::ofstream(host("Old.dst"), std::ios::binary) << plain;

  CComPtr<IOvSmDatabase> reader = opened(u"Old.dst");
  CComPtr<IOvSmSheetSet> set = sheetSet(reader);
  // Gives a zero class id for an object without IOvSmPersist, so the comparison fails and the test
  // does not crash.
  auto classOf = [](IUnknown* object) {
    GUID clsid{};
    CComQIPtr<IOvSmPersist> persist(object);
    if (persist) persist->GetClassID(&clsid);
    return clsid;
  };
  CComPtr<IOvSmOvDbLayoutReference> layout;
  ASSERT_EQ(set->GetDefDwtLayout(&layout), S_OK);
  EXPECT_TRUE(IsEqualGUID(classOf(layout), CLSID_OvSmOvDbLayoutReference));
  CComPtr<IOvSmOvDbBlockRecordReference> label;
  ASSERT_EQ(set->GetDefLabelBlk(&label), S_OK);
  EXPECT_TRUE(IsEqualGUID(classOf(label), CLSID_OvSmOvDbBlockRecordReference));
  CComPtr<IOvSmCalloutBlocks> blocks;
  ASSERT_EQ(set->GetCalloutBlocks(&blocks), S_OK);
  CComPtr<IOvSmEnumOvDbBlockRecordReference> members;
  ASSERT_EQ(blocks->GetEnumerator(&members), S_OK);
  auto all = items<IOvSmEnumOvDbBlockRecordReference, IOvSmOvDbBlockRecordReference>(members);
  // Both callout blocks must have survived the change of class, otherwise the loop below could
  // pass over too few members.
  ASSERT_EQ(all.size(), 2u);
  for (const auto& block : all) EXPECT_TRUE(IsEqualGUID(classOf(block), CLSID_OvSmOvDbBlockRecordReference));
  CComPtr<IOvSmPersist> sheet;
  // The third handle kept by build belongs to the second sheet of the root. It finds the sheet in
  // the new database because handles are stored in the file.
  ASSERT_EQ(reader->FindObject(CComBSTR(picked[2].c_str()), &sheet), S_OK);
  CComPtr<IOvSmOvDbLayoutReference> sheetLayout;
  ASSERT_EQ(CComQIPtr<IOvSmSheet>(sheet)->GetLayout(&sheetLayout), S_OK);
  EXPECT_TRUE(IsEqualGUID(classOf(sheetLayout), CLSID_OvSmOvDbLayoutReference));
  CComPtr<IOvSmPublishOptions> options;
  ASSERT_EQ(set->GetPublishOptions(&options), S_OK);
  CComPtr<IOvSmFileReference> folder;
  ASSERT_EQ(options->GetDefaultOutputdir(&folder), S_OK);
  EXPECT_TRUE(IsEqualGUID(classOf(folder), CLSID_OvSmSimpleFileReference));
  // Starts at 0, which differs both from the 5 that build wrote and from the 2 expected. The 2 is
  // therefore what the getter gives when the property is missing from the file.
  LONG quillet = 0;
  EXPECT_EQ(options->GetQuilletFormat(&quillet), S_OK);
  EXPECT_EQ(quillet, 2);
}

}  // namespace
