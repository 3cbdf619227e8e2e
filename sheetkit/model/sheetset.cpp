#include "sheetkit/model/sheetset.h"

#include <map>
#include <string>
#include <vector>

#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/sheetdrawing.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/persistence/custompropertybag.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"

namespace {

constexpr LONG kSheetPropertyFlag = 2;

bool isObjectValue(const VARIANT& value) { return value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH; }

// A property of the bag that every sheet carries a value of: flag bit 2, a
// value that is not an object.
bool isSheetProperty(IOvSmCustomPropertyValue* value) {
  LONG flags = 0;
  CComVariant held;
  return value && SUCCEEDED(value->GetFlags(&flags)) && (flags & kSheetPropertyFlag) &&
         SUCCEEDED(value->GetValue(&held)) && !isObjectValue(held);
}

}  // namespace

HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetAltPageSetups(IOvSmFileReference** reference) {
  return getChild(u"AltPageSetups", OVSM_INDEX(), reference);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetAltPageSetups(IOvSmFileReference* reference) {
  return putChild(u"AltPageSetups", OVSM_INDEX(), reference);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetDefAltPageSetup(IOvSmNamedOvDbObjectReference** reference) {
  return getChild(u"DefAltPageSetup", OVSM_INDEX(), reference);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetDefAltPageSetup(IOvSmNamedOvDbObjectReference* reference) {
  return putChild(u"DefAltPageSetup", OVSM_INDEX(), reference);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetPromptForDwgName(VARIANT_BOOL* prompt) {
  return exchangePromptForDwgName(false, prompt);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetPromptForDwgName(VARIANT_BOOL prompt) {
  return exchangePromptForDwgName(true, &prompt);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetSheetSelSets(IOvSmSheetSelSets** sets) {
  return getChild(u"SheetSelSets", OVSM_INDEX(), sets);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetResources(IOvSmResources** resources) {
  return getChild(u"Resources", OVSM_INDEX(), resources);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetCalloutBlocks(IOvSmCalloutBlocks** blocks) {
  return getChild(u"CalloutBlocks", OVSM_INDEX(), blocks);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetViewCategories(IOvSmViewCategories** categories) {
  return getChild(u"ViewCategories", OVSM_INDEX(), categories);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetDefLabelBlk(IOvSmOvDbBlockRecordReference** block) {
  return getChild(u"DefLabelBlk", OVSM_INDEX(), block);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetDefLabelBlk(IOvSmOvDbBlockRecordReference* block) {
  if (!block) return E_INVALIDARG;
  return putChild(u"DefLabelBlk", OVSM_INDEX(), block);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetPublishOptions(IOvSmPublishOptions** options) {
  return getChild(u"PublishOptions", OVSM_INDEX(), options);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetProjectPointLocations(IOvSmProjectPointLocations** locations) {
  return getChild(u"ProjectPointLocations", OVSM_INDEX(), locations);
}

namespace {

using SheetGroups = std::map<std::u16string, std::vector<CComPtr<IOvSmSheet>>>;

// The file name without folder and extension.
OmString baseNameOf(const WCHAR* path) {
  WCHAR name[1024] = {};
  splitFileName(path, name);
  return pathBaseName(name);
}

// The sheets of one drawing synchronised with it: S_FALSE when no Sync
// changed anything; a failing Sync counts as a change.
HRESULT syncGroup(const std::vector<CComPtr<IOvSmSheet>>& sheets, IUnknown* drawing) {
  if (!drawing) return E_POINTER;
  bool changed = false;
  for (const auto& sheet : sheets) {
    CComPtr<IOvSmOvDbLayoutReference> layout;
    ovsm::check(sheet->GetLayout(&layout));
    if (!layout) continue;
    CComPtr<IOvSmSheetViews> views;
    ovsm::check(sheet->GetSheetViews(&views));
    if (views && views->Sync(layout, drawing) != S_FALSE) changed = true;
  }
  return changed ? S_OK : S_FALSE;
}

// The group's drawing read into a side database for the time of its Sync; a
// drawing that cannot be read counts as unchanged.
HRESULT syncGroupFromFile(const std::u16string& path, const std::vector<CComPtr<IOvSmSheet>>& sheets) {
  OvDbDatabase* side = nullptr;
  if (ovsm::openSideDatabase(side, path.c_str()) != Vorn::eOK || !side) return S_FALSE;
  ovsm::AutoDeleter<OvDbDatabase> held(side);
  CComPtr<IUnknown> automation;
  if (FAILED(ovsm::databaseAutomationObject(side, &automation)) || !automation) return S_FALSE;
  return syncGroup(sheets, automation);
}

}  // namespace

HRESULT STDMETHODCALLTYPE COvSmSheetSet::SyncSheetViews(IUnknown* drawing) {
  return ovsm::guarded([&] {
    if (!isEditable()) return E_FAIL;
    CComBSTR drawingFile;
    OmString drawingBase;
    if (drawing) {
      CComPtr<IVornBaseDatabase> base;
      if (FAILED(drawing->QueryInterface(IID_PPV_ARGS(&base))) || !base) return E_FAIL;
      OvDbDatabase* native = nullptr;
      ovsm::check(base->GetDatabase(&native));
      ovsm::checkPointer(native);
      ovsm::check(ovsm::documentFileNameBstr(native, &drawingFile));
      if (drawingFile.Length() == 0) return E_FAIL;
      drawingBase = baseNameOf(drawingFile.m_str);
    }
    CComPtr<IOvSmDatabase> database;
    ovsm::check(GetDatabase(&database));
    ovsm::checkPointer(database.p);
    CComPtr<IOvSmEnumPersist> objects;
    ovsm::check(database->GetEnumerator(&objects));
    ovsm::checkPointer(objects.p);

    SheetGroups groups;
    for (CComPtr<IOvSmPersist> object; objects->Next(&object) == S_OK; object.Release()) {
      CComQIPtr<IOvSmSheet> sheet(object);
      if (!sheet) continue;
      CComPtr<IOvSmOvDbLayoutReference> layout;
      ovsm::check(sheet->GetLayout(&layout));
      ovsm::checkPointer(layout.p);
      if (drawing) {
        CComBSTR stored;
        if (FAILED(layout->GetFileName(&stored)) || baseNameOf(stored.m_str ? stored.m_str : u"").collateNoCase(drawingBase) != 0)
          continue;
      }
      CComBSTR resolved;
      if (FAILED(layout->ResolveFileName(&resolved))) continue;
      OmString path(resolved.m_str ? resolved.m_str : u"");
      path.makeLower();
      if (drawing && !pathsReferToSameFile(path.c_str(), drawingFile.m_str)) continue;
      groups[std::u16string(path.c_str())].emplace_back(sheet.p);
    }

    bool changed = false;
    for (const auto& [path, sheets] : groups)
      changed |= ovsm::check(drawing ? syncGroup(sheets, drawing) : syncGroupFromFile(path, sheets)) != S_FALSE;
    return changed ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetProjectNumber(BSTR* value) {
  return textValue(u"ProjectNumber", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetProjectNumber(BSTR value) {
  return textValue(u"ProjectNumber", OVSM_INDEX(), true, &value);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetProjectName(BSTR* value) {
  return textValue(u"ProjectName", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetProjectName(BSTR value) {
  return textValue(u"ProjectName", OVSM_INDEX(), true, &value);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetProjectPhase(BSTR* value) {
  return textValue(u"ProjectPhase", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetProjectPhase(BSTR value) {
  return textValue(u"ProjectPhase", OVSM_INDEX(), true, &value);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::GetProjectMilestone(BSTR* value) {
  return textValue(u"ProjectMilestone", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheetSet::SetProjectMilestone(BSTR value) {
  return textValue(u"ProjectMilestone", OVSM_INDEX(), true, &value);
}

HRESULT COvSmSheetSet::onLoaded() {
  HRESULT hr = IOvSmSubsetImpl::onLoaded();
  if (FAILED(hr)) return hr;
  const std::pair<const OLECHAR*, const CLSID*> defaults[] = {
      {u"ViewCategories", &CLSID_OvSmViewCategories},
      {u"Resources", &CLSID_OvSmResources},
      {u"CalloutBlocks", &CLSID_OvSmCalloutBlocks},
      {u"SheetSelSets", &CLSID_OvSmSheetSelSets},
      {u"PublishOptions", &CLSID_OvSmPublishOptions},
      {u"DefLabelBlk", &CLSID_OvSmOvDbBlockRecordReference},
      {u"ProjectPointLocations", &CLSID_OvSmProjectPointLocations},
  };
  for (const auto& [name, clsid] : defaults) {
    hr = ensureChild(name, *clsid);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT COvSmSheetSet::clear() {
  HRESULT hr = Clear();
  std::vector<CComPtr<IOvSmEvents>> released;
  released.swap(handlers_);
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmSheetSet::RegisterEventHandler(IOvSmEvents* handler, LONG* cookie) {
  if (!handler || !cookie) return E_POINTER;
  return ovsm::guarded([&] {
    for (size_t i = 0; i < handlers_.size(); ++i) {
      if (handlers_[i]) continue;
      handlers_[i] = handler;
      *cookie = static_cast<LONG>(i + 1);
      return S_OK;
    }
    handlers_.emplace_back(handler);
    *cookie = static_cast<LONG>(handlers_.size());
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmSheetSet::UnregisterEventHandler(LONG cookie) {
  if (cookie < 1 || static_cast<size_t>(cookie) > handlers_.size() || !handlers_[static_cast<size_t>(cookie - 1)])
    return E_INVALIDARG;
  // Released after the entry is empty, so the handler's end sees a
  // consistent array.
  CComPtr<IOvSmEvents> released;
  released.Attach(handlers_[static_cast<size_t>(cookie - 1)].Detach());
  return S_OK;
}

// A counted copy is walked; an entry is called only while it still holds
// that handler, so handlers that register or unregister inside OnChanged
// cannot break the walk.
HRESULT STDMETHODCALLTYPE COvSmSheetSet::NotifyRegisteredEventHandlers(LONG code, IUnknown* component) {
  if (!component) return E_POINTER;
  return ovsm::guarded([&] {
    const std::vector<CComPtr<IOvSmEvents>> walked = handlers_;
    for (size_t i = 0; i < walked.size(); ++i) {
      if (!walked[i] || i >= handlers_.size() || handlers_[i].p != walked[i].p) continue;
      walked[i]->OnChanged(code, component);
    }
    return S_OK;
  });
}

namespace {

bool everyObjectWalked = false;

}  // namespace

namespace ovsm::test {
void walkEveryObjectForSheetProperties(bool every) { everyObjectWalked = every; }
}  // namespace ovsm::test

// The sheet set's bag as the first pass reads it, read once for the whole
// walk (the walk changes only the sheets' bags): its properties in order up
// to an empty name or a failed read, and what that end gives.
struct COvSmSheetSet::SheetProperties {
  struct Entry {
    CComBSTR name;
    CComPtr<IOvSmCustomPropertyValue> value;
    bool copied;  // a sheet property
  };
  std::vector<Entry> entries;
  HRESULT end = S_OK;
  bool read = false;

  void readFrom(IOvSmCustomPropertyBag* bag) {
    read = true;
    CComPtr<IOvSmEnumProperty> ours;
    ovsm::check(bag->GetPropertyEnumerator(&ours));
    ovsm::checkPointer(ours.p);
    for (;;) {
      CComBSTR name;
      CComPtr<IOvSmCustomPropertyValue> value;
      HRESULT hr = ours->Next(&name, &value);
      if (FAILED(hr)) {
        end = hr;
        return;
      }
      if (hr != S_OK) return;
      if (name.Length() == 0) {
        end = E_POINTER;
        return;
      }
      const bool copied = isSheetProperty(value);
      entries.push_back({std::move(name), std::move(value), copied});
    }
  }
};

// The sheets come from the database's index of its sheets, in the order its
// enumerator of every object gives them; a database without that index is
// walked object by object. With the index only the sheets whose outcome may
// have changed since their last refresh are visited: every other sheet
// already has each sheet property and none the sheet set lacks, so the two
// passes would leave it as it is. A sheet-set bag that ends in a failure is
// walked in full, so that the failure comes where it would.
HRESULT STDMETHODCALLTYPE COvSmSheetSet::UpdateSheetCustomProperties() {
  return ovsm::guarded([&] {
    CComPtr<IOvSmDatabase> database;
    ovsm::check(GetDatabase(&database));
    ovsm::checkPointer(database.p);
    CComQIPtr<IOvSmDatabase_Sheets> sheets(database);
    if (everyObjectWalked) sheets.Release();
    CComPtr<IOvSmCustomPropertyBag> bag;
    SheetProperties ours;
    bool changedOnly = false;
    if (sheets) {
      CComPtr<IOvSmCustomPropertyBag> held;
      changedOnly = SUCCEEDED(GetCustomPropertyBag(&held)) && held &&
                    SUCCEEDED(ovsm::guarded([&] {
                      ours.readFrom(held);
                      return ours.end;
                    }));
      if (!changedOnly) ours = SheetProperties();
    }
    CComPtr<IOvSmEnumPersist> objects;
    if (changedOnly)
      ovsm::check(sheets->GetSheetsToRefresh(this->self(), &objects));
    else if (sheets)
      ovsm::check(sheets->GetSheetEnumerator(&objects));
    else
      ovsm::check(database->GetEnumerator(&objects));
    ovsm::checkPointer(objects.p);
    ovsm::check(GetCustomPropertyBag(&bag));
    ovsm::checkPointer(bag.p);
    for (;;) {
      CComPtr<IOvSmPersist> object;
      if (ovsm::check(objects->Next(&object)) != S_OK) break;
      if (CComQIPtr<IOvSmSheet> sheet{object}) {
        ovsm::check(copySheetProperties(bag, ours, sheet));
        if (changedOnly) sheets->SheetRefreshed(object);
      }
    }
    if (changedOnly) sheets->RefreshDone();
    return S_OK;
  });
}

HRESULT COvSmSheetSet::copySheetProperties(IOvSmCustomPropertyBag* from, SheetProperties& ours, IOvSmSheet* sheet) {
  CComPtr<IOvSmCustomPropertyBag> to;
  ovsm::check(sheet->GetCustomPropertyBag(&to));
  ovsm::checkPointer(to.p);
  if (!ours.read) ours.readFrom(from);
  // Added: the sheet set's sheet properties the sheet lacks, with its value.
  for (const SheetProperties::Entry& entry : ours.entries) {
    if (!entry.copied) continue;
    CComPtr<IOvSmCustomPropertyValue> existing;
    if (to->GetProperty(entry.name, &existing) == S_OK && existing) continue;
    CComPtr<IOvSmPersist> made;
    ovsm::check(ovsm::createPersistObject(CLSID_OvSmCustomPropertyValue, &made));
    CComQIPtr<IOvSmCustomPropertyValue> copy(made);
    ovsm::checkPointer(copy.p);
    ovsm::check(copy->InitNew(to));
    ovsm::check(copy->SetFlags(kSheetPropertyFlag));
    CComVariant current;
    ovsm::check(entry.value->GetValue(&current));
    ovsm::check(copy->SetValue(current));
    ovsm::check(to->SetProperty(entry.name, copy));
  }
  if (FAILED(ours.end)) return ours.end;
  // Removed: the sheet's sheet properties the sheet set no longer has.
  std::vector<CComBSTR> gone;
  CComPtr<IOvSmEnumProperty> theirs;
  ovsm::check(to->GetPropertyEnumerator(&theirs));
  ovsm::checkPointer(theirs.p);
  for (;;) {
    CComBSTR name;
    CComPtr<IOvSmCustomPropertyValue> value;
    if (ovsm::check(theirs->Next(&name, &value)) != S_OK) break;
    if (!isSheetProperty(value)) continue;
    CComPtr<IOvSmCustomPropertyValue> kept;
    if (from->GetProperty(name, &kept) == S_OK && kept) continue;
    gone.push_back(name);
  }
  for (const CComBSTR& name : gone) ovsm::check(to->SetProperty(name, nullptr));
  return S_OK;
}
