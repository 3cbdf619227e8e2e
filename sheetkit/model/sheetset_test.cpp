// The root of the tree: its default children, its event handlers and their
// cookies, and the copy of its per-sheet custom properties into the sheets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sheetkit/model/collections.h"
#include "sheetkit/model/model_fixture.h"
#include "sheetkit/model/sheetset.h"

namespace {

using testkit::text;

class SheetSet : public testkit::ModelFixture {};

// Records into a shared log which handler was called.
class NamedHandler : public CComObjectRootEx<CComSingleThreadModel>, public IOvSmEvents {
 public:
  using ComMap = ::ComMap<IOvSmEvents>;
  // CreateInstance gives an object with no reference yet, so held takes the first one and the
  // object lives as long as its holders. The log is kept as a bare pointer and must outlive every
  // handler that writes to it.
  static CComPtr<NamedHandler> create(char name, std::string* log) {
    CComObject<NamedHandler>* made = nullptr;
    CComObject<NamedHandler>::CreateInstance(&made);
    CComPtr<NamedHandler> held(made);
    held->name = name;
    held->log = log;
    return held;
  }
  // The name is logged before onEvent runs, so the log shows the order of the calls even when the
  // callback changes the list of handlers. The failing result checks that the walk goes on to the
  // next entry regardless.
  HRESULT STDMETHODCALLTYPE OnChanged(LONG, IUnknown*) override {
    *log += name;
    if (onEvent) onEvent();
    return E_FAIL;  // not looked at
  }
  char name = '?';
  std::string* log = nullptr;
  // Optional; an empty function is skipped. It runs inside the sheet set's walk over its handlers,
  // which lets a test register or unregister in the middle of an event.
  std::function<void()> onEvent;
};

// onLoaded makes seven children, and each must come back with S_OK and an object. The children it
// does not make are told apart by S_FALSE and a null pointer.
TEST_F(SheetSet, ANewSheetSetHasItsDefaultChildrenAndEmptyProjectTexts) {
  CComPtr<IUnknown> child;
  // The casts let one IUnknown pointer receive whichever interface the getter gives; only its
  // presence is tested, so no method of the real interface is called through it.
  EXPECT_EQ(root->GetViewCategories(reinterpret_cast<IOvSmViewCategories**>(&child)), S_OK);
  EXPECT_TRUE(child);
  // Pairs each getter with a name, so that a failure in the loop below says which child is absent.
  struct Getter {
    const char* name;
    std::function<HRESULT(IUnknown**)> get;
  } made[] = {
      {"Resources", [&](IUnknown** o) { return root->GetResources(reinterpret_cast<IOvSmResources**>(o)); }},
      {"CalloutBlocks", [&](IUnknown** o) { return root->GetCalloutBlocks(reinterpret_cast<IOvSmCalloutBlocks**>(o)); }},
      {"SheetSelSets", [&](IUnknown** o) { return root->GetSheetSelSets(reinterpret_cast<IOvSmSheetSelSets**>(o)); }},
      {"PublishOptions",
       [&](IUnknown** o) { return root->GetPublishOptions(reinterpret_cast<IOvSmPublishOptions**>(o)); }},
      {"DefLabelBlk",
       [&](IUnknown** o) { return root->GetDefLabelBlk(reinterpret_cast<IOvSmOvDbBlockRecordReference**>(o)); }},
      {"ProjectPointLocations",
       [&](IUnknown** o) {
         // This getter belongs to the internal interface and not to IOvSmSheetSet, so it has to be
         // queried for first.
         CComQIPtr<IOvSmSheetSet_Internal> inside(root);
         return inside->GetProjectPointLocations(reinterpret_cast<IOvSmProjectPointLocations**>(o));
       }},
  };
  for (const Getter& g : made) {
    CComPtr<IUnknown> object;
    EXPECT_EQ(g.get(&object), S_OK) << g.name;
    EXPECT_TRUE(object) << g.name;
  }
  CComPtr<IOvSmFileReference> pageSetups;
  CComPtr<IOvSmNamedOvDbObjectReference> defaultSetup;
  // Neither reference is among onLoaded's defaults, so both stay absent until a caller puts one.
  EXPECT_EQ(root->GetAltPageSetups(&pageSetups), S_FALSE);
  EXPECT_EQ(root->GetDefAltPageSetup(&defaultSetup), S_FALSE);
  EXPECT_FALSE(pageSetups || defaultSetup);
  CComQIPtr<IOvSmSheetSet2> project(root);
  ASSERT_TRUE(project);
  for (auto get : {&IOvSmSheetSet2::GetProjectNumber, &IOvSmSheetSet2::GetProjectName,
                   &IOvSmSheetSet2::GetProjectPhase, &IOvSmSheetSet2::GetProjectMilestone}) {
    // Starts with a text, so a getter that returns S_OK without writing its output fails the
    // comparison below.
    CComBSTR value(u"x");
    EXPECT_EQ((project->*get)(&value), S_OK);
    EXPECT_EQ(text(value), u"");
  }
  EXPECT_EQ(root->SetDefLabelBlk(nullptr), E_INVALIDARG);
  // A null drawing selects the way through the drawings' own files; without sheets no group is
  // formed, nothing counts as changed and the result is S_FALSE.
  EXPECT_EQ(root->SyncSheetViews(nullptr), S_FALSE);  // no sheets
  // From here on the database is unlocked, so both kinds of setter, text and flag, must refuse to
  // write.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(project->SetProjectName(CComBSTR(u"P")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(root->SetPromptForDwgName(VARIANT_TRUE), OvSmHResult::E_NOT_LOCKED);
}

TEST_F(SheetSet, CookiesAreEntriesAndAnEmptiedEntryIsReused) {
  // Empties the entry of the fixture's own sink. Otherwise it would keep the first entry, a would
  // get cookie 2, and the numbers below would be off by one.
  ASSERT_EQ(root->UnregisterEventHandler(cookie), S_OK);
  std::string log;
  auto a = NamedHandler::create('a', &log), b = NamedHandler::create('b', &log), c = NamedHandler::create('c', &log),
       d = NamedHandler::create('d', &log);
  LONG cookies[4] = {};
  EXPECT_EQ(root->RegisterEventHandler(a, &cookies[0]), S_OK);
  EXPECT_EQ(root->RegisterEventHandler(b, &cookies[1]), S_OK);
  EXPECT_EQ(root->RegisterEventHandler(c, &cookies[2]), S_OK);
  EXPECT_EQ(std::vector<LONG>(cookies, cookies + 3), (std::vector<LONG>{1, 2, 3}));
  EXPECT_EQ(root->UnregisterEventHandler(2), S_OK);
  // The entry still exists but is empty now, which is refused just like a cookie out of range.
  EXPECT_EQ(root->UnregisterEventHandler(2), E_INVALIDARG);
  // 0 and -1 lie below the first cookie; 4 lies past the three entries in use.
  for (LONG bad : {0, -1, 4}) EXPECT_EQ(root->UnregisterEventHandler(bad), E_INVALIDARG) << bad;
  EXPECT_EQ(root->RegisterEventHandler(d, &cookies[3]), S_OK);
  // Registration takes the first empty entry, index 1 after b has left, and the cookie is the
  // index plus one.
  EXPECT_EQ(cookies[3], 2);
  EXPECT_EQ(root->RegisterEventHandler(nullptr, &cookies[3]), E_POINTER);
  EXPECT_EQ(root->RegisterEventHandler(d, nullptr), E_POINTER);
  // Called in entry order, results not looked at.
  EXPECT_EQ(root->NotifyRegisteredEventHandlers(7, root), S_OK);
  // d sits in b's old entry and is therefore called between a and c, although it was registered
  // last.
  EXPECT_EQ(log, "adc");
}

// The walk goes over a counted copy and compares each entry with the live list before calling it.
// When it reaches b's place the live entry holds e, so b is passed over as gone and e is not
// called for an event that began before it was registered; c is still reached.
TEST_F(SheetSet, HandlersThatChangeTheListDuringAnEventCannotBreakTheWalk) {
  std::string log;
  auto a = NamedHandler::create('a', &log), b = NamedHandler::create('b', &log), c = NamedHandler::create('c', &log),
       e = NamedHandler::create('e', &log);
  LONG ca = 0, cb = 0, cc = 0, ce = 0;
  root->RegisterEventHandler(a, &ca);
  root->RegisterEventHandler(b, &cb);
  root->RegisterEventHandler(c, &cc);
  // a unregisters b and registers e in b's entry; b goes away meanwhile.
  bool once = false;
  a->onEvent = [&] {
    // The change is made on the first call only; on a second one cb would name the entry that e
    // has taken over.
    if (std::exchange(once, true)) return;
    EXPECT_EQ(root->UnregisterEventHandler(cb), S_OK);
    // Gives up the test's own reference, which leaves the walk's copy as the one that keeps b
    // alive until the walk ends.
    b.Release();
    EXPECT_EQ(root->RegisterEventHandler(e, &ce), S_OK);
  };
  EXPECT_EQ(root->NotifyRegisteredEventHandlers(0, root), S_OK);
  EXPECT_EQ(ce, cb);
  EXPECT_EQ(log, "ac");
  // The fixture's sink stays registered in this test and hears the event exactly once, whatever a
  // does to the list.
  EXPECT_EQ(events->codes, (std::vector<LONG>{0}));
}

TEST_F(SheetSet, EveryNodesEventsReachTheHandlersAndClearReleasesThem) {
  CComPtr<IOvSmSubset> deep = addSubset(addSubset(root, u"A"), u"B");
  // Drops the events of adding A and B, so that the next check sees those of C alone.
  events->codes.clear();
  events->objects.clear();
  CComPtr<IOvSmSubset> made = addSubset(deep, u"C");
  EXPECT_EQ(events->codes, (std::vector<LONG>{2}));
  EXPECT_TRUE(ovsm::sameObject(events->objects[0], made));
  // Handlers live until unregistered or cleared.
  CComPtr<testkit::RecordingSink> held = testkit::RecordingSink::create();
  LONG second = 0;
  ASSERT_EQ(root->RegisterEventHandler(held, &second), S_OK);
  // An uncounted pointer, usable only while the sheet set or one of the AddRef calls below keeps
  // the object alive.
  IOvSmEvents* raw = held;
  held.Release();
  // AddRef followed by Release leaves the count unchanged and returns it, which is how the test
  // reads how many references are left.
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 1u);  // the sheet set's reference only
  // This reference carries the object across clear, so its count can still be read afterwards. The
  // Release that then gives 0 destroys it, and raw must not be used after that.
  raw->AddRef();
  // clear belongs to the class and not to the interface, hence the cast to the implementation.
  static_cast<COvSmSheetSet*>(root.p)->clear();
  EXPECT_EQ(raw->Release(), 0u);
  // Empties the record once more, so that the last check speaks only of the notification sent
  // after clear; that one still succeeds with no handler left to call.
  events->codes.clear();
  EXPECT_EQ(root->NotifyRegisteredEventHandlers(2, root), S_OK);
  EXPECT_TRUE(events->codes.empty());
}

TEST_F(SheetSet, SheetPropertiesAreCopiedIntoEverySheetAndRemovedWithTheSheetSets) {
  CComPtr<IOvSmSheet> listed = addSheet(addSubset(root, u"S"), u"1", nullptr);
  // The copy goes through the database's sheets and not through the tree, so a sheet that no
  // subset lists has to receive the properties too.
  CComPtr<IOvSmSheet> outside = newSheet(root, u"2", nullptr);  // owned, not listed
  // Flags 3 in the sheet set become 2 in the sheet, because the copy is given the sheet property
  // bit alone.
  setCustom(root, u"Client", CComVariant(u"ACME"), 2 | 1);
  setCustom(root, u"Plain", CComVariant(u"p"), 1);
  CComPtr<IOvSmSheet> objectValued = newSheet(root, u"3", nullptr);
  // Has the sheet property bit, but a value that is an object is never copied.
  setCustom(root, u"Object", CComVariant(static_cast<IUnknown*>(objectValued)), 2);
  setCustom(outside, u"Client", CComVariant(u"own"), 2);
  EXPECT_EQ(root->UpdateSheetCustomProperties(), S_OK);
  LONG flags = 0;
  EXPECT_EQ(text(custom(listed, u"Client", &flags).bstrVal), u"ACME");
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(text(custom(outside, u"Client").bstrVal), u"own");  // kept its own
  for (IOvSmSheet* sheet : {listed.p, outside.p}) {
    // A property that the bag lacks shows here as VT_ERROR.
    EXPECT_EQ(custom(sheet, u"Plain").vt, VT_ERROR);
    EXPECT_EQ(custom(sheet, u"Object").vt, VT_ERROR);
  }
  // A later change in the sheet set leaves the sheets' values; removing it
  // removes it from every sheet at the next update.
  setCustom(root, u"Client", CComVariant(u"Other"), 2);
  EXPECT_EQ(root->UpdateSheetCustomProperties(), S_OK);
  EXPECT_EQ(text(custom(listed, u"Client").bstrVal), u"ACME");
  CComPtr<IOvSmCustomPropertyBag> bag;
  ASSERT_EQ(root->GetCustomPropertyBag(&bag), S_OK);
  ASSERT_EQ(bag->SetProperty(CComBSTR(u"Client"), nullptr), S_OK);
  EXPECT_EQ(root->UpdateSheetCustomProperties(), S_OK);
  EXPECT_EQ(custom(listed, u"Client").vt, VT_ERROR);
  // The sheet's own value goes as well: removal looks at the flag and at whether the sheet set has
  // the name, not at where the value came from.
  EXPECT_EQ(custom(outside, u"Client").vt, VT_ERROR);
}

// The copy through the database's index of its sheets against the walk over
// every object: one script of inserts, removals and property changes runs on
// two databases, one of each, and after every step each sheet's bag (names,
// flags and values in bag order) and the sheets the database gives are
// compared.
class SheetPropertyWalks : public testkit::ModelFixture {
 protected:
  // Cuts each character to one byte, which is enough for the plain ASCII names and values of the
  // script.
  static std::string narrow(const std::u16string& wide) { return std::string(wide.begin(), wide.end()); }
  // The switch is global to the process, so it is put back here even when a test ends early, or
  // later tests would run without the index. The second database is unlocked with the fixture's
  // own me and thus goes before the base class cleans up.
  void TearDown() override {
    ovsm::test::walkEveryObjectForSheetProperties(false);
    if (other) other->Unlock(me, VARIANT_FALSE);
    other.Release();
    ModelFixture::TearDown();
  }
  // Writes a bag as name/flags=value; for each property in bag order, for example
  // Client/2=ACME;Phase/2=3; so a different order of insertion shows as a difference too.
  static std::string dump(IOvSmSheet* sheet) {
    CComPtr<IOvSmCustomPropertyBag> bag;
    if (sheet->GetCustomPropertyBag(&bag) != S_OK || !bag) return "no bag";
    CComPtr<IOvSmEnumProperty> all;
    EXPECT_EQ(bag->GetPropertyEnumerator(&all), S_OK);
    std::string out;
    for (;;) {
      CComBSTR name;
      CComPtr<IOvSmCustomPropertyValue> value;
      if (!all || all->Next(&name, &value) != S_OK) break;
      // Stays -1 when the property has no value object, which then reads as /-1=vt0.
      LONG flags = -1;
      CComVariant held;
      if (value) {
        value->GetFlags(&flags);
        value->GetValue(&held);
      }
      std::string shown = held.vt == VT_BSTR   ? narrow(text(held.bstrVal))
                          : held.vt == VT_I4   ? std::to_string(held.lVal)
                                               : "vt" + std::to_string(held.vt);
      out += narrow(text(name)) + "/" + std::to_string(flags) + "=" + shown + ";";
    }
    return out;
  }
  // The sheets the database gives, by number, in its order.
  template <class Enumerate>
  static std::vector<std::string> sheetsGiven(Enumerate enumerate) {
    CComPtr<IOvSmEnumPersist> objects;
    EXPECT_EQ(enumerate(&objects), S_OK);
    std::vector<std::string> out;
    // The pointer is released before each Next, since it is passed again as an output and would
    // otherwise lose a reference.
    for (CComPtr<IOvSmPersist> object; objects && objects->Next(&object) == S_OK; object.Release()) {
      CComQIPtr<IOvSmSheet> sheet(object);
      // The enumerator of every object also gives subsets, bags and the like; leaving them out
      // makes its list comparable with that of the index.
      if (!sheet) continue;
      CComBSTR number;
      sheet->GetNumber(&number);
      out.push_back(narrow(text(number)));
    }
    return out;
  }

  // One step after another on the sheet set; each step's bags of every sheet
  // made so far, and a check that the index gives what the walk gives.
  std::vector<std::string> run(IOvSmDatabase* db, IOvSmSheetSet* set) {
    std::vector<CComPtr<IOvSmSheet>> made;
    std::vector<std::string> steps;
    CComPtr<IOvSmSubset> first, second;
    auto sheet = [&](IOvSmSubset* node, bool listed) {
      // Letters follow the order of making: the first sheet is Sa, the second Sb. The script's
      // made[n] uses the same order, so a new sheet step put in the middle shifts every later
      // index.
      const std::u16string number = u"S" + std::u16string(1, static_cast<char16_t>(u'a' + made.size()));
      made.push_back(newSheet(node, number.c_str(), nullptr));
      if (listed) { EXPECT_EQ(node->InsertComponentAfter(made.back(), nullptr), S_OK); }
    };
    // The index belongs to the database and is there in both runs; the switch changes only which
    // enumerator the copy uses.
    CComQIPtr<IOvSmDatabase_Sheets> index(db);
    EXPECT_TRUE(index);
    // UpdateSheetCustomProperties is called outright in one step only; elsewhere the copy has to
    // come with the steps themselves. Steps are counted from 1 in the messages, while the saved
    // results are indexed from 0.
    const std::function<void()> script[] = {
        [&] { sheet(set, true); },
        [&] { setCustom(set, u"Client", CComVariant(u"ACME"), 2); },
        [&] { setCustom(set, u"Plain", CComVariant(u"p"), 1); },
        [&] { setCustom(set, u"Phase", CComVariant(static_cast<LONG>(3)), 3); },
        [&] { first = addSubset(set, u"First"); },
        [&] { sheet(first, true); },
        [&] { sheet(set, false); },  // owned, not listed
        [&] { setCustom(made[0], u"Client", CComVariant(u"own"), 2); },
        [&] { setCustom(made[1], u"Extra", CComVariant(u"x"), 2); },
        [&] { sheet(first, true); },
        [&] { setCustom(set, u"Client", CComVariant(u"Other"), 2); },
        [&] { sheet(set, true); },
        [&] { EXPECT_EQ(set->RemoveSheet(made[0]), S_OK); },
        [&] { setCustom(set, u"Phase", CComVariant(static_cast<LONG>(4)), 0); },
        [&] { EXPECT_EQ(set->UpdateSheetCustomProperties(), S_OK); },
        [&] { second = addSubset(first, u"Second"); },
        [&] { sheet(second, true); },
        [&] { setCustom(set, u"Object", CComVariant(static_cast<IUnknown*>(made[2].p)), 2); },
        [&] {
          CComPtr<IOvSmCustomPropertyBag> bag;
          ASSERT_EQ(set->GetCustomPropertyBag(&bag), S_OK);
          ASSERT_EQ(bag->SetProperty(CComBSTR(u"Client"), nullptr), S_OK);
        },
        [&] { sheet(second, true); },
        [&] { EXPECT_EQ(first->RemoveSubset(second), S_OK); },
        [&] { setCustom(set, u"Client", CComVariant(u"Back"), 2); },
        [&] { EXPECT_EQ(set->InsertComponent(made[0], nullptr), S_OK); },
        [&] { EXPECT_EQ(first->InsertComponent(made[5], nullptr), S_OK); },
    };
    for (const auto& step : script) {
      step();
      std::string bags;
      // made holds a reference to each sheet, so sheets that were removed or never listed are
      // still compared.
      for (const auto& s : made) bags += dump(s) + "|";
      steps.push_back(bags);
      EXPECT_EQ(sheetsGiven([&](IOvSmEnumPersist** e) { return index->GetSheetEnumerator(e); }),
                sheetsGiven([&](IOvSmEnumPersist** e) { return db->GetEnumerator(e); }))
          << "after step " << steps.size();
    }
    return steps;
  }

  // A member and not a local, so that TearDown can unlock it after a failed assertion.
  CComPtr<IOvSmDatabase> other;
};

TEST_F(SheetPropertyWalks, TheIndexOfSheetsGivesTheSameBagsAsTheWalkOverEveryObject) {
  other = named(u"Plan B.dst");
  ASSERT_EQ(other->Lock(me), S_OK);
  ASSERT_EQ(other->InitNew(nullptr), S_OK);
  CComPtr<IOvSmSheetSet> otherSet = sheetSet(other);
  ASSERT_TRUE(otherSet);
  // The switch holds for all databases at once, so the two runs follow one another and are not
  // interleaved.
  ovsm::test::walkEveryObjectForSheetProperties(true);
  const std::vector<std::string> literal = run(other, otherSet);
  ovsm::test::walkEveryObjectForSheetProperties(false);
  const std::vector<std::string> indexed = run(database, root);
  // Stops the test on a difference, because the loop below indexes both lists by the length of the
  // first.
  ASSERT_EQ(literal.size(), indexed.size());
  for (size_t i = 0; i < literal.size(); ++i) EXPECT_EQ(indexed[i], literal[i]) << "after step " << i + 1;
  // The script reaches the cases that matter: a copied value, a kept own
  // value, a removed property copied back, a property no longer copied.
  EXPECT_NE(literal[5].find("Phase/2=3;"), std::string::npos) << literal[5];
  // Index 7 is the state after step 8, in which the first sheet got a Client of its own.
  EXPECT_NE(literal[7].find("Client/2=own;"), std::string::npos) << literal[7];
  EXPECT_NE(literal.back().find("Client/2=Back;"), std::string::npos) << literal.back();
  const std::string& last = literal.back();
  // The text ends with a bar, so the search starts one character before it and finds the bar in
  // front of the last sheet's bag. That sheet was made after Phase had lost its flag and must not
  // have it.
  const size_t lastSheet = last.rfind('|', last.size() - 2);
  EXPECT_EQ(last.find("Phase", lastSheet), std::string::npos) << last;
}

}  // namespace
