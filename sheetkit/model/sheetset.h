// COvSmSheetSet: the root of a database's tree. A node of the subset base
// that also holds the sheet set's collections, publish options, default
// label block, alternate page setups and project texts, the event handlers
// every change of the tree is told to, and the copy of the sheet set's
// per-sheet custom properties into every sheet.
#pragma once

#include <vector>

#include "sheetkit/model/subsetimpl.h"

class COvSmSheetSet : public IOvSmSubsetImpl<IOvSmSheetSet, CLSID_OvSmSheetSet>,
                      public IOvSmSheetSet2,
                      public IOvSmSheetSet_Internal,
                      public CComCoClass<COvSmSheetSet, CLSID_OvSmSheetSet> {
 public:
  using ComMap = ::ComMap<IOvSmSheetSet, IOvSmPersistImpl_Internal, IOvSmSheetSet2,
                          ComEntryIid<IOvSmSubset::iid(), IOvSmSheetSet>, PersistEntry<IOvSmSheetSet>,
                          ComponentEntry<IOvSmSheetSet>, IOvSmSheetSet_Internal, IOvSmClassIdFilter>;

  // IOvSmSheetSet.
  HRESULT STDMETHODCALLTYPE GetAltPageSetups(IOvSmFileReference** reference) override;
  HRESULT STDMETHODCALLTYPE SetAltPageSetups(IOvSmFileReference* reference) override;
  HRESULT STDMETHODCALLTYPE GetDefAltPageSetup(IOvSmNamedOvDbObjectReference** reference) override;
  HRESULT STDMETHODCALLTYPE SetDefAltPageSetup(IOvSmNamedOvDbObjectReference* reference) override;
  HRESULT STDMETHODCALLTYPE GetPromptForDwgName(VARIANT_BOOL* prompt) override;
  HRESULT STDMETHODCALLTYPE SetPromptForDwgName(VARIANT_BOOL prompt) override;
  HRESULT STDMETHODCALLTYPE GetSheetSelSets(IOvSmSheetSelSets** sets) override;
  HRESULT STDMETHODCALLTYPE GetResources(IOvSmResources** resources) override;
  HRESULT STDMETHODCALLTYPE GetCalloutBlocks(IOvSmCalloutBlocks** blocks) override;
  HRESULT STDMETHODCALLTYPE GetViewCategories(IOvSmViewCategories** categories) override;
  HRESULT STDMETHODCALLTYPE GetDefLabelBlk(IOvSmOvDbBlockRecordReference** block) override;
  HRESULT STDMETHODCALLTYPE SetDefLabelBlk(IOvSmOvDbBlockRecordReference* block) override;
  HRESULT STDMETHODCALLTYPE GetPublishOptions(IOvSmPublishOptions** options) override;
  // Comes with the sheet views.
  HRESULT STDMETHODCALLTYPE SyncSheetViews(IUnknown* drawing) override;
  HRESULT STDMETHODCALLTYPE RegisterEventHandler(IOvSmEvents* handler, LONG* cookie) override;
  HRESULT STDMETHODCALLTYPE UnregisterEventHandler(LONG cookie) override;
  HRESULT STDMETHODCALLTYPE UpdateSheetCustomProperties() override;
  HRESULT STDMETHODCALLTYPE NotifyRegisteredEventHandlers(LONG code, IUnknown* component) override;

  // IOvSmSheetSet2.
  HRESULT STDMETHODCALLTYPE GetProjectNumber(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetProjectNumber(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetProjectName(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetProjectName(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetProjectPhase(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetProjectPhase(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetProjectMilestone(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetProjectMilestone(BSTR value) override;

  // IOvSmSheetSet_Internal.
  HRESULT STDMETHODCALLTYPE GetProjectPointLocations(IOvSmProjectPointLocations** locations) override;

  HRESULT onLoaded() override;
  // Clears the tree and lets go of every handler.
  HRESULT clear() override;

 private:
  struct SheetProperties;
  HRESULT copySheetProperties(IOvSmCustomPropertyBag* from, SheetProperties& ours, IOvSmSheet* sheet);

  std::vector<CComPtr<IOvSmEvents>> handlers_;
};

namespace ovsm::test {
// Makes the copy of sheet properties walk every object of the database, as
// without the database's index of its sheets (false: the index again).
void walkEveryObjectForSheetProperties(bool every);
}  // namespace ovsm::test
