/*
 * Hands out the class objects of the module's COM classes and creates objects from them. Requests
 * from outside come in through DllGetClassObject and those from inside through createModuleObject;
 * both end in one registry, which makes a class object on first demand and keeps it until the
 * registry is destroyed. The registry takes its ids from the class table and its creators from a
 * list here, matched by class id. Two lists for tests, under one lock, widen or narrow what counts
 * as readable or as a class of the module.
 */
#include "sheetkit/server/module.h"

#include <vector>

#include "sheetkit/database/database.h"
#include "sheetkit/model/collections.h"
#include "sheetkit/model/namevaluemap.h"
#include "sheetkit/model/objectreference.h"
#include "sheetkit/model/persistproxy.h"
#include "sheetkit/model/projectpointlocation.h"
#include "sheetkit/model/publishoptions.h"
#include "sheetkit/model/sheet.h"
#include "sheetkit/model/sheetset.h"
#include "sheetkit/model/sheetview.h"
#include "sheetkit/model/sheetviews.h"
#include "sheetkit/model/subset.h"
#include "sheetkit/model/viewcategories.h"
#include "sheetkit/persistence/custompropertybag.h"
#include "sheetkit/persistence/xmlfiler.h"
#include "sheetkit/references/drawingdatabase.h"
#include "sheetkit/references/drawingreference.h"
#include "sheetkit/references/filereference.h"
#include "sheetkit/server/sheetsetmgr.h"
#include "sheetkit/strings/filewatchreactor.h"
#include "win/libloader.h"

namespace ovsm {
namespace {

// The classes built into this module, by class id; the other entries of the
// table have no creator yet.
struct Creator {
  CLSID clsid;
  HRESULT (*createClassObject)(IUnknown** classObject);
};
// Rows are matched by class id, so their order is free and need not follow the class table. A
// class missing here is refused even if the table names it.
const Creator kCreators[] = {
    {CLSID_OvSmCustomPropertyValue, &hf::atl::CreateClassObject<COvSmCustomPropertyValue>},
    {CLSID_OvSmCustomPropertyBag, &hf::atl::CreateClassObject<COvSmCustomPropertyBag>},
    {CLSID_OvSmDSTFiler, &hf::atl::CreateClassObject<COvSmXmlFiler>},
    {CLSID_OvSmDatabase, &hf::atl::CreateClassObject<COvSmDatabase>},
    {CLSID_OvSmSimpleFileReference, &hf::atl::CreateClassObject<COvSmSimpleFileReference>},
    {CLSID_OvSmFileReference, &hf::atl::CreateClassObject<COvSmFileReference>},
    {CLSID_OvSmOvDbObjectReference, &hf::atl::CreateClassObject<COvSmOvDbObjectReference>},
    {CLSID_OvSmNamedOvDbObjectReference, &hf::atl::CreateClassObject<COvSmNamedOvDbObjectReference>},
    {CLSID_OvSmOvDbLayoutReference, &hf::atl::CreateClassObject<COvSmOvDbLayoutReference>},
    {CLSID_OvSmOvDbViewReference, &hf::atl::CreateClassObject<COvSmOvDbViewReference>},
    {CLSID_OvSmOvDbBlockRecordReference, &hf::atl::CreateClassObject<COvSmOvDbBlockRecordReference>},
    {CLSID_OvSmOvDbDatabase, &hf::atl::CreateClassObject<COvSmOvDbDatabase>},
    {CLSID_OvSmFileWatchReactor, &hf::atl::CreateClassObject<COvSmFileWatchReactor>},
    {CLSID_OvSmSheetSetMgr, &hf::atl::CreateClassObject<COvSmSheetSetMgr>},
    {CLSID_NameValueMap, &hf::atl::CreateClassObject<CNameValueMap>},
    {CLSID_OvSmPersistProxy, &hf::atl::CreateClassObject<COvSmPersistProxy>},
    {CLSID_OvSmObjectReference, &hf::atl::CreateClassObject<COvSmObjectReference>},
    {CLSID_OvSmProjectPointLocation, &hf::atl::CreateClassObject<COvSmProjectPointLocation>},
    {CLSID_OvSmProjectPointLocations, &hf::atl::CreateClassObject<COvSmProjectPointLocations>},
    {CLSID_OvSmPublishOptions, &hf::atl::CreateClassObject<COvSmPublishOptions>},
    {CLSID_OvSmSheet, &hf::atl::CreateClassObject<COvSmSheet>},
    {CLSID_OvSmSheetSet, &hf::atl::CreateClassObject<COvSmSheetSet>},
    {CLSID_OvSmResources, &hf::atl::CreateClassObject<COvSmResources>},
    {CLSID_OvSmCalloutBlocks, &hf::atl::CreateClassObject<COvSmCalloutBlocks>},
    {CLSID_OvSmSheetSelSets, &hf::atl::CreateClassObject<COvSmSheetSelSets>},
    {CLSID_OvSmSubset, &hf::atl::CreateClassObject<COvSmSubset>},
    {CLSID_OvSmSheetSelSet, &hf::atl::CreateClassObject<COvSmSheetSelSet>},
    {CLSID_OvSmSheetView, &hf::atl::CreateClassObject<COvSmSheetView>},
    {CLSID_OvSmSheetViews, &hf::atl::CreateClassObject<COvSmSheetViews>},
    {CLSID_OvSmViewCategories, &hf::atl::CreateClassObject<COvSmViewCategories>},
    {CLSID_OvSmViewCategory, &hf::atl::CreateClassObject<COvSmViewCategory>},
    {CLSID_OvSmCalloutBlockReferences, &hf::atl::CreateClassObject<COvSmCalloutBlockReferences>},
};

// Guards both test lists below. It is not recursive, so no function may call isModuleClass or
// isReadableClass while holding it.
std::mutex readableLock;
// A static inside a function is built on first use, so the list is ready even for a call made
// while other globals are still being set up.
std::vector<CLSID>& testReadableClasses() {
  static std::vector<CLSID> classes;
  return classes;
}
std::vector<CLSID>& testWithheldClasses() {
  static std::vector<CLSID> classes;
  return classes;
}

}  // namespace

ClassObjectRegistry::ClassObjectRegistry() {
  // The bound matches the class table, whose size a static_assert holds at 32.
  for (size_t i = 0; i < 32; ++i) {
    entries_[i].clsid = kClassTableRows[i].clsid;
    entries_[i].createClassObject = nullptr;
    for (const Creator& creator : kCreators)
      if (IsEqualCLSID(creator.clsid, entries_[i].clsid)) entries_[i].createClassObject = creator.createClassObject;
  }
  // Set last, because getClassObject answers E_UNEXPECTED until the entries are complete.
  started_ = true;
}

ClassObjectRegistry::~ClassObjectRegistry() {
  // Gives back the registry's own count on each class object; the exchange leaves null behind, so
  // none is released twice.
  for (ClassEntry& entry : entries_)
    if (IUnknown* classObject = entry.classObject.exchange(nullptr)) classObject->Release();
  started_ = false;
}

// Finds the entry for the id, creates its class object if this is the first request, and asks that
// object for the interface. Callers get their own count through QueryInterface, while the registry
// keeps the one it received on creation.
HRESULT ClassObjectRegistry::getClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!started_) return E_UNEXPECTED;
  // Checked before the entries, so a withheld class is refused even when its class object already
  // exists. The list's lock is released again before lock_ is taken.
  if (!isModuleClass(clsid)) return CLASS_E_CLASSNOTAVAILABLE;
  for (ClassEntry& entry : entries_) {
    if (!entry.createClassObject || !IsEqualCLSID(entry.clsid, clsid)) continue;
    if (!entry.classObject) {
      std::lock_guard<std::mutex> guard(lock_);
      // Tested again under the lock: two threads can both see null outside it, and the second must
      // use the first one's object instead of creating another.
      if (!entry.classObject) {
        IUnknown* classObject = nullptr;
        HRESULT hr = entry.createClassObject(&classObject);
        // Nothing is stored on failure, so the next request tries the creation again.
        if (FAILED(hr)) return hr;
        entry.classObject = classObject;
      }
    }
    HRESULT hr = entry.classObject.load()->QueryInterface(riid, ppv);
    // A success that leaves the pointer null is turned into an error, so callers can rely on a
    // usable pointer whenever the call succeeds.
    return (SUCCEEDED(hr) && !*ppv) ? CLASS_E_CLASSNOTAVAILABLE : hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Built by the first caller and shared by the exported entry point and createModuleObject, so both
// see the same class objects.
ClassObjectRegistry& classObjects() {
  static ClassObjectRegistry registry;
  return registry;
}

// A withheld class is denied even though it has a creator. The inner block ends the lock before
// the creator list is scanned, which is constant and needs none.
bool isModuleClass(REFCLSID clsid) {
  {
    std::lock_guard<std::mutex> guard(readableLock);
    for (const CLSID& withheld : testWithheldClasses())
      if (IsEqualCLSID(withheld, clsid)) return false;
  }
  for (const Creator& creator : kCreators)
    if (IsEqualCLSID(creator.clsid, clsid)) return true;
  return false;
}

// Goes straight to the registry and not through CoCreateInstance, so it works without the classes
// being registered on the machine. The null outer object means the new object is not aggregated.
HRESULT createModuleObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!isModuleClass(clsid)) return CLASS_E_CLASSNOTAVAILABLE;
  CComPtr<IClassFactory> factory;
  HRESULT hr = classObjects().getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, riid, ppv);
}

bool isReadableClass(REFCLSID clsid) {
  // Asked before the lock is taken, since isModuleClass takes the same one. A withheld class can
  // still be readable if a test has allowed it.
  if (isModuleClass(clsid)) return true;
  std::lock_guard<std::mutex> guard(readableLock);
  for (const CLSID& allowed : testReadableClasses())
    if (IsEqualCLSID(allowed, clsid)) return true;
  return false;
}

namespace test {

void allowClassForReading(REFCLSID clsid) {
  std::lock_guard<std::mutex> guard(readableLock);
  // A repeated id does no harm, as the list is only searched and is cleared as a whole.
  testReadableClasses().push_back(clsid);
}

void resetClassesForReading() {
  std::lock_guard<std::mutex> guard(readableLock);
  testReadableClasses().clear();
}

void withholdModuleClass(REFCLSID clsid, bool withhold) {
  std::lock_guard<std::mutex> guard(readableLock);
  auto& classes = testWithheldClasses();
  // Removing the id first keeps it in the list at most once, so a single call with false lifts the
  // withholding however often it was set.
  std::erase_if(classes, [&](const CLSID& held) { return IsEqualCLSID(held, clsid); });
  if (withhold) classes.push_back(clsid);
}

}  // namespace test

}  // namespace ovsm

CComponentsModule& componentsModule() {
  static CComponentsModule module;
  return module;
}

// Outside callers pass the same checks as inside ones, so a class withheld by a test is refused
// here too.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return ovsm::classObjects().getClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return componentsModule().canUnloadNow(); }

// The library refuses to load when its module did not start.
extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Windows heeds the result only when a process attaches, and FALSE makes the load fail; for the
  // other reasons it is ignored.
  if (reason == DLL_PROCESS_ATTACH) return componentsModule().started() ? TRUE : FALSE;
  return TRUE;
}
