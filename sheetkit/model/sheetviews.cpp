/*
 * Matches a sheet's views with the view records of one drawing by object handle. Sync indexes the
 * sheet views already there, then walks the drawing's view table: an indexed record of the layout
 * goes to updateView, a new one of the right kind to addView. removeStaleViews then checks the
 * indexed views, not those just added. The ID of a removed view goes into the sheet view cache,
 * from which createView takes it back. The flags changed_ and fieldsToEvaluate_ collect what the
 * helpers did and decide the result and whether fields are evaluated at the end.
 */
#include "sheetkit/model/sheetviews.h"

#include <map>

#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "host/dbsymtb.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/sheetdrawing.h"
#include "sheetkit/model/sheetviewcache.h"

namespace {

using ovsm::check;
using ovsm::checkPointer;

// The field-evaluation context Sync asks the host for.
constexpr int kFieldContext = 16;

// Compares the strings held, so that a handle read afresh from a record finds the entry made from
// a sheet view's stored handle.
struct HandleLess {
  bool operator()(const CComBSTR& a, const CComBSTR& b) const { return ovsm::BstrLess{}(a.m_str, b.m_str); }
};

CComBSTR textOf(const OvString& text) { return CComBSTR(text.kwszPtr()); }

// Gives an empty string when the handle cannot be read; createView turns that into a failure,
// because the handle is half of the cache key.
CComBSTR handleOf(const OvDbObject* object) {
  OvDbHandle handle;
  if (object->getOvDbHandle(handle) != Vorn::eOK) return CComBSTR(u"");
  return CComBSTR(ovsm::handleText(handle).data());
}

}  // namespace

// What one Sync works with: the drawing, its automation database, the sheet
// set's file name and the sheet views indexed by their stored handle (not
// counted: the collection holds them).
struct COvSmSheetViews::Run {
  OvDbDatabase* drawing = nullptr;
  CComPtr<IUnknown> automation;
  CComBSTR setFile;
  std::map<CComBSTR, IOvSmSheetView*, HandleLess> index;
};

// The helpers report trouble through check and ovsm::fail; guarded makes that the HRESULT. Nothing
// is rolled back: sheet views added before the failure stay.
HRESULT STDMETHODCALLTYPE COvSmSheetViews::Sync(IOvSmOvDbLayoutReference* layout, IUnknown* drawing) {
  return ovsm::guarded([&] { return syncSteps(layout, drawing); });
}

HRESULT COvSmSheetViews::syncSteps(IOvSmOvDbLayoutReference* layout, IUnknown* drawing) {
  // Comes before the null check, so a collection that cannot be edited gives E_FAIL even for a
  // null layout.
  if (!isEditable()) return E_FAIL;
  // Both flags are members and keep their values after a run that failed, so they are cleared
  // here.
  changed_ = false;
  fieldsToEvaluate_ = false;
  if (!layout) return E_POINTER;

  Run run;
  // Without a drawing the layout reference opens its own, held (and closed)
  // until the end.
  CComPtr<IOvSmOvDbDatabase> opened;
  CComPtr<IUnknown> automation(drawing);
  if (!automation) {
    check(layout->GetOvDbDatabase(&opened));
    checkPointer(opened.p);
    check(opened->GetAutomationDatabase(&automation));
    checkPointer(automation.p);
  }
  CComPtr<IVornBaseDatabase> base;
  if (FAILED(automation->QueryInterface(IID_PPV_ARGS(&base))) || !base) return E_FAIL;
  check(base->GetDatabase(&run.drawing));
  checkPointer(run.drawing);
  run.automation = automation;

  CComPtr<IOvSmDatabase> database;
  check(GetDatabase(&database));
  checkPointer(database.p);
  check(database->GetFileName(&run.setFile));

  for (const auto& member : members()) {
    CComQIPtr<IOvSmSheetView> view(member);
    CComPtr<IOvSmOvDbViewReference> reference;
    CComBSTR handle;
    // A sheet view whose named view or handle cannot be read stays out of the index, and this run
    // neither updates nor removes it.
    if (!view || view->GetNamedView(&reference) != S_OK || !reference || FAILED(reference->GetOvDbHandle(&handle)))
      continue;
    if (!handle) handle = u"";
    // emplace keeps an entry already there: of two sheet views with the same handle the first
    // takes part and the later one is left as it is.
    run.index.emplace(handle, view.p);
  }

  CComBSTR layoutHandle;
  // Resolved before any record is read, so a layout missing from the drawing ends the run with
  // nothing added or removed.
  check(layout->ResolveOvDbObject(automation, &layoutHandle));

  ovsm::AutoCloser<OvDbViewTable> table;
  if (run.drawing->getViewTable(table.ref(), OvDb::kForRead) != Vorn::eOK || !table) return E_FAIL;
  OvDbSymbolTableIterator* made = nullptr;
  if (table->newIterator(made, true, true) != Vorn::eOK) return E_FAIL;
  ovsm::AutoDeleter<OvDbSymbolTableIterator> records(checkPointer(made));
  for (; !records->done(); records->step(true, true)) {
    ovsm::AutoCloser<OvDbSymbolTableRecord> opened;
    if (records->getRecord(opened.ref(), OvDb::kForRead) != Vorn::eOK || !opened) continue;
    auto* record = OvDbViewTableRecord::cast(opened.get());
    if (!record || record->layout().isNull()) continue;
    if (!ovsm::bstrEqual(CComBSTR(ovsm::handleText(record->layout().handle()).data()), layoutHandle)) continue;
    // An indexed view is updated whatever its kind; the paper-space or viewport test applies to
    // new ones only.
    auto found = run.index.find(handleOf(record));
    if (found != run.index.end())
      updateView(found->second, record);
    else if (record->isPaperspaceView() || record->isViewAssociatedToViewport())
      addView(run, record);
  }
  removeStaleViews(run);

  if (fieldsToEvaluate_) {
    fieldsToEvaluate_ = false;
    // The earlier state is put back rather than recording simply switched on: if it was off, the
    // last call passes true and it stays off.
    const bool recording = run.drawing->undoRecording();
    run.drawing->disableUndoRecording(true);
    run.drawing->evaluateFields(kFieldContext);
    run.drawing->disableUndoRecording(!recording);
  }
  return changed_ ? S_OK : S_FALSE;
}

// The sheet view gets its named view, category and title before addAndNotify, so listeners see it
// complete and a failure on the way leaves no half-filled view in the collection.
void COvSmSheetViews::addView(Run& run, OvDbViewTableRecord* record) {
  OvString categoryName;
  if (record->getCategoryName(categoryName) != Vorn::eOK) ovsm::fail(E_FAIL);
  CComPtr<IOvSmViewCategory> category = categoryNamed(textOf(categoryName));
  CComPtr<IOvSmSheetView> view = createView(run, record);

  CComPtr<IUnknown> object;
  check(ovsm::objectAutomationObject(record, &object));
  CComPtr<IOvSmOvDbViewReference> reference;
  check(view->GetNamedView(&reference));
  checkPointer(reference.p);
  check(reference->SetOvDbObject(object));
  check(view->SetCategory(category));

  OvString name;
  if (record->getName(name) != Vorn::eOK) ovsm::fail(E_FAIL);
  check(view->SetTitle(textOf(name)));
  check(addAndNotify(view, ovsm::kSheetViewAdded));
  changed_ = true;
}

// Builds the key the same way as removeStaleViews, or a returning view would not find its ID. With
// an ID in the cache the view is made by InitNewWithId, otherwise by InitNew.
CComPtr<IOvSmSheetView> COvSmSheetViews::createView(Run& run, OvDbViewTableRecord* record) {
  const CComBSTR handle = handleOf(record);
  if (handle.Length() == 0) ovsm::fail(E_POINTER);
  OvDbDatabase* drawing = checkPointer(record->database());
  const CComBSTR key = ovsm::sheetViewCacheKey(ovdbRuntimeId(drawing), handle.m_str);
  const CComBSTR id = ovsm::takeCachedSheetView(run.setFile, key);
  if (id.Length() > 0) fieldsToEvaluate_ = true;

  CComPtr<IOvSmPersist> made;
  check(ovsm::createPersistObject(CLSID_OvSmSheetView, &made));
  CComQIPtr<IOvSmSheetView> view(made);
  checkPointer(view.p);
  if (id.Length() > 0) {
    CComQIPtr<IOvSmSheetView_Internal> internal(view);
    checkPointer(internal.p);
    check(internal->InitNewWithId(self(), id));
  } else {
    check(view->InitNew(self()));
  }
  return CComPtr<IOvSmSheetView>(view.p);
}

// Finds the category by name or creates it. An empty name means the default category, and the
// sheet set's list is not searched.
CComPtr<IOvSmViewCategory> COvSmSheetViews::categoryNamed(BSTR name) {
  CComPtr<IOvSmDatabase> database;
  if (FAILED(GetDatabase(&database)) || !database) ovsm::fail(E_FAIL);
  CComPtr<IOvSmSheetSet> sheetSet;
  check(database->GetSheetSet(&sheetSet));
  checkPointer(sheetSet.p);
  CComPtr<IOvSmViewCategories> categories;
  check(sheetSet->GetViewCategories(&categories));
  checkPointer(categories.p);

  CComPtr<IOvSmViewCategory> found;
  if (!name || SysStringLen(name) == 0) {
    categories->GetDefaultViewCategory(&found);
    return found;
  }
  CComPtr<IOvSmEnumViewCategory> each;
  check(categories->GetEnumerator(&each));
  checkPointer(each.p);
  // Released after each round, so that Next is handed an empty pointer and the previous category
  // is not leaked.
  for (CComPtr<IOvSmViewCategory> category; each->Next(&category) == S_OK; category.Release()) {
    CComBSTR named;
    if (category && SUCCEEDED(category->GetName(&named)) && ovsm::bstrEqual(named.m_str, name))
      return category;
  }

  // A new category offers all of the sheet set's callout blocks.
  check(categories->CreateViewCategory(name, CComBSTR(u""), CComBSTR(u""), &found));
  checkPointer(found.p);
  // The blocks are optional: when either list cannot be had, the new category is returned as it is
  // and the run goes on.
  CComPtr<IOvSmCalloutBlocks> chosen, blocks;
  if (found->GetCalloutBlocks(&chosen) != S_OK || !chosen || sheetSet->GetCalloutBlocks(&blocks) != S_OK || !blocks)
    return found;
  CComPtr<IOvSmEnumOvDbBlockRecordReference> all;
  if (FAILED(blocks->GetEnumerator(&all)) || !all) return found;
  for (CComPtr<IOvSmOvDbBlockRecordReference> block; all->Next(&block) == S_OK; block.Release()) chosen->Add(block);
  return found;
}

// Writes only what differs, so that a run over an unchanged drawing touches no property and Sync
// can answer S_FALSE.
void COvSmSheetViews::updateView(IOvSmSheetView* view, OvDbViewTableRecord* record) {
  OvString categoryName;
  if (record->getCategoryName(categoryName) != Vorn::eOK) ovsm::fail(E_FAIL);
  CComPtr<IOvSmViewCategory> category = categoryNamed(textOf(categoryName));
  CComPtr<IOvSmViewCategory> current;
  check(view->GetCategory(&current));
  if (!ovsm::sameObject(current, category)) {
    check(view->SetCategory(category));
    changed_ = true;
  }
  // A view renamed in the drawing re-titles its sheet view.
  OvString name;
  if (record->getName(name) != Vorn::eOK) ovsm::fail(E_FAIL);
  const CComBSTR viewName = textOf(name);
  CComBSTR title;
  check(view->GetTitle(&title));
  if (!ovsm::bstrEqual(title.m_str, viewName.m_str)) {
    check(view->SetTitle(viewName));
    changed_ = true;
  }
}

// A sheet view stays when its reference still resolves to a view record in the drawing and can be
// attached to it again; a failure at any step of that chain leads to the removal.
void COvSmSheetViews::removeStaleViews(Run& run) {
  CComPtr<IUnknown> automation;
  check(OvAxGetDatabase(run.drawing, nullptr, &automation));
  for (const auto& [storedHandle, indexed] : run.index) {
    // Takes a reference of its own: the index holds plain pointers, and the removal below takes
    // the view out of the collection that holds it.
    CComPtr<IOvSmSheetView> view(indexed);
    CComPtr<IOvSmOvDbViewReference> reference;
    if (view->GetNamedView(&reference) != S_OK) reference.Release();
    if (reference) {
      CComBSTR handle;
      if (SUCCEEDED(reference->ResolveOvDbObject(automation, &handle))) {
        const OvDbObjectId id = ovsm::objectIdFromHandle(run.drawing, handle.m_str);
        ovsm::AutoCloser<OvDbObject> opened;
        CComPtr<IUnknown> object;
        if (!id.isNull() && ovdbOpenOvDbObject(opened.ref(), id, OvDb::kForRead) == Vorn::eOK && opened &&
            OvDbViewTableRecord::cast(opened.get()) &&
            SUCCEEDED(ovsm::objectAutomationObject(opened.get(), &object)) && object) {
          opened.close();
          if (SUCCEEDED(reference->SetOvDbObject(object))) continue;
        }
      }
    }
    // Gone: the sheet view leaves, and its ID is kept for the view's return.
    CComPtr<IOvSmObjectId> objectId;
    CComBSTR id;
    // The ID is read while the view is still in the collection, before the removal.
    check(view->GetObjectId(&objectId));
    checkPointer(objectId.p);
    check(objectId->GetHandle(&id));
    check(removeAndNotify(view, ovsm::kSheetViewRemoved));
    changed_ = true;
    CComBSTR stored;
    // The ID can only be kept under a handle: 2A5 in a drawing with run-time id 12 gives the key
    // 12_2A5. Without a stored handle the view is cleared instead.
    if (reference && SUCCEEDED(reference->GetOvDbHandle(&stored)) && stored.Length() > 0)
      ovsm::cacheRemovedSheetView(run.setFile, ovsm::sheetViewCacheKey(ovdbRuntimeId(run.drawing), stored.m_str), id);
    else
      view->Clear();
  }
  // Reached on each run that gets this far, whether or not a view was removed; a failure here
  // becomes the result of Sync.
  check(ovsm::purgeSheetViewCache());
}
