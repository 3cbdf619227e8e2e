// The root of the tree: its default children, its event handlers and their
// cookies, and the copy of its per-sheet custom properties into the sheets.
#include <gtest/gtest.h>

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
  static CComPtr<NamedHandler> create(char name, std::string* log) {
    CComObject<NamedHandler>* made = nullptr;
    CComObject<NamedHandler>::CreateInstance(&made);
    CComPtr<NamedHandler> held(made);
    held->name = name;
    held->log = log;
    return held;
  }
  HRESULT STDMETHODCALLTYPE OnChanged(LONG, IUnknown*) override {
    *log += name;
    if (onEvent) onEvent();
    return E_FAIL;  // not looked at
  }
  char name = '?';
  std::string* log = nullptr;
  std::function<void()> onEvent;
};

TEST_F(SheetSet, ANewSheetSetHasItsDefaultChildrenAndEmptyProjectTexts) {
  CComPtr<IUnknown> child;
  EXPECT_EQ(root->GetViewCategories(reinterpret_cast<IOvSmViewCategories**>(&child)), S_OK);
  EXPECT_TRUE(child);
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
  EXPECT_EQ(root->GetAltPageSetups(&pageSetups), S_FALSE);
  EXPECT_EQ(root->GetDefAltPageSetup(&defaultSetup), S_FALSE);
  EXPECT_FALSE(pageSetups || defaultSetup);
  CComQIPtr<IOvSmSheetSet2> project(root);
  ASSERT_TRUE(project);
  for (auto get : {&IOvSmSheetSet2::GetProjectNumber, &IOvSmSheetSet2::GetProjectName,
                   &IOvSmSheetSet2::GetProjectPhase, &IOvSmSheetSet2::GetProjectMilestone}) {
    CComBSTR value(u"x");
    EXPECT_EQ((project->*get)(&value), S_OK);
    EXPECT_EQ(text(value), u"");
  }
  EXPECT_EQ(root->SetDefLabelBlk(nullptr), E_INVALIDARG);
  EXPECT_EQ(root->SyncSheetViews(nullptr), E_NOTIMPL);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(project->SetProjectName(CComBSTR(u"P")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(root->SetPromptForDwgName(VARIANT_TRUE), OvSmHResult::E_NOT_LOCKED);
}

TEST_F(SheetSet, CookiesAreEntriesAndAnEmptiedEntryIsReused) {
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
  EXPECT_EQ(root->UnregisterEventHandler(2), E_INVALIDARG);
  for (LONG bad : {0, -1, 4}) EXPECT_EQ(root->UnregisterEventHandler(bad), E_INVALIDARG) << bad;
  EXPECT_EQ(root->RegisterEventHandler(d, &cookies[3]), S_OK);
  EXPECT_EQ(cookies[3], 2);
  EXPECT_EQ(root->RegisterEventHandler(nullptr, &cookies[3]), E_POINTER);
  EXPECT_EQ(root->RegisterEventHandler(d, nullptr), E_POINTER);
  // Called in entry order, results not looked at.
  EXPECT_EQ(root->NotifyRegisteredEventHandlers(7, root), S_OK);
  EXPECT_EQ(log, "adc");
}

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
    if (std::exchange(once, true)) return;
    EXPECT_EQ(root->UnregisterEventHandler(cb), S_OK);
    b.Release();
    EXPECT_EQ(root->RegisterEventHandler(e, &ce), S_OK);
  };
  EXPECT_EQ(root->NotifyRegisteredEventHandlers(0, root), S_OK);
  EXPECT_EQ(ce, cb);
  EXPECT_EQ(log, "ac");
  EXPECT_EQ(events->codes, (std::vector<LONG>{0}));
}

TEST_F(SheetSet, EveryNodesEventsReachTheHandlersAndClearReleasesThem) {
  CComPtr<IOvSmSubset> deep = addSubset(addSubset(root, u"A"), u"B");
  events->codes.clear();
  events->objects.clear();
  CComPtr<IOvSmSubset> made = addSubset(deep, u"C");
  EXPECT_EQ(events->codes, (std::vector<LONG>{2}));
  EXPECT_TRUE(ovsm::sameObject(events->objects[0], made));
  // Handlers live until unregistered or cleared.
  CComPtr<testkit::RecordingSink> held = testkit::RecordingSink::create();
  LONG second = 0;
  ASSERT_EQ(root->RegisterEventHandler(held, &second), S_OK);
  IOvSmEvents* raw = held;
  held.Release();
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 1u);  // the sheet set's reference only
  raw->AddRef();
  static_cast<COvSmSheetSet*>(root.p)->clear();
  EXPECT_EQ(raw->Release(), 0u);
  events->codes.clear();
  EXPECT_EQ(root->NotifyRegisteredEventHandlers(2, root), S_OK);
  EXPECT_TRUE(events->codes.empty());
}

TEST_F(SheetSet, SheetPropertiesAreCopiedIntoEverySheetAndRemovedWithTheSheetSets) {
  CComPtr<IOvSmSheet> listed = addSheet(addSubset(root, u"S"), u"1", nullptr);
  CComPtr<IOvSmSheet> outside = newSheet(root, u"2", nullptr);  // owned, not listed
  setCustom(root, u"Client", CComVariant(u"ACME"), 2 | 1);
  setCustom(root, u"Plain", CComVariant(u"p"), 1);
  CComPtr<IOvSmSheet> objectValued = newSheet(root, u"3", nullptr);
  setCustom(root, u"Object", CComVariant(static_cast<IUnknown*>(objectValued)), 2);
  setCustom(outside, u"Client", CComVariant(u"own"), 2);
  EXPECT_EQ(root->UpdateSheetCustomProperties(), S_OK);
  LONG flags = 0;
  EXPECT_EQ(text(custom(listed, u"Client", &flags).bstrVal), u"ACME");
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(text(custom(outside, u"Client").bstrVal), u"own");  // kept its own
  for (IOvSmSheet* sheet : {listed.p, outside.p}) {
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
  EXPECT_EQ(custom(outside, u"Client").vt, VT_ERROR);
}

}  // namespace
