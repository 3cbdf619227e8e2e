// The interfaces of the object model that the database and its clients
// reach: event sinks, the enumerator of persisted objects, and the subset
// and sheet-set interfaces, in slot order. Every method returns an HRESULT.
#pragma once

#include "sheetkit/database/interfaces.h"

struct IOvSmFileReference;
struct IOvSmOvDbLayoutReference;
struct IOvSmNamedOvDbObjectReference;
struct IOvSmOvDbBlockRecordReference;
struct IOvSmSheet;
struct IOvSmEnumComponent;
struct IOvSmSheetSelSets;
struct IOvSmResources;
struct IOvSmCalloutBlocks;
struct IOvSmViewCategories;
struct IOvSmPublishOptions;

// A client's sink of sheet-set events: the code and the object concerned.
// No interface id is asked of a sink; it is held as given.
struct IOvSmEvents : IUnknown {
  HF_COM_INTERFACE(IOvSmEvents, "40F9B2D6-3E4B-4C1C-9B7E-2E6A4F0B1C3D")
  virtual HRESULT STDMETHODCALLTYPE OnChanged(LONG eventCode, IUnknown* object) = 0;
};

// Hands out persisted objects one by one (no Skip, no Clone).
struct IOvSmEnumPersist : IUnknown {
  HF_COM_INTERFACE(IOvSmEnumPersist, "2FAC6A8F-C91D-457A-904F-EA203BF33501")
  // S_FALSE and null at the end.
  virtual HRESULT STDMETHODCALLTYPE Next(IOvSmPersist** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};

// A node of the sheet-set tree: sheets and further subsets in order.
struct IOvSmSubset : IOvSmComponent {
  HF_COM_INTERFACE(IOvSmSubset, "0CCE723C-0DC7-4AE8-9C4D-C6090C5C28B6")
  virtual HRESULT STDMETHODCALLTYPE GetNewSheetLocation(IOvSmFileReference** location) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNewSheetLocation(IOvSmFileReference* location) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefDwtLayout(IOvSmOvDbLayoutReference** layout) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefDwtLayout(IOvSmOvDbLayoutReference* layout) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPromptForDwt(VARIANT_BOOL* prompt) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPromptForDwt(VARIANT_BOOL prompt) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetComponentEnumerator(IOvSmEnumComponent** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddNewSheet(BSTR name, BSTR description, IOvSmSheet** sheet) = 0;
  virtual HRESULT STDMETHODCALLTYPE InsertComponent(IOvSmComponent* component, IOvSmComponent* before) = 0;
  virtual HRESULT STDMETHODCALLTYPE InsertComponentAfter(IOvSmComponent* component, IOvSmComponent* after) = 0;
  virtual HRESULT STDMETHODCALLTYPE ImportSheet(IOvSmOvDbLayoutReference* layout, IOvSmSheet** sheet) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveSheet(IOvSmSheet* sheet) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSubset(BSTR name, BSTR description, IOvSmSubset** subset) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveSubset(IOvSmSubset* subset) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyRegisteredEventHandlers(LONG eventCode, IUnknown* component) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateDrawingLinks() = 0;
};

// The root of a database's tree.
struct IOvSmSheetSet : IOvSmSubset {
  HF_COM_INTERFACE(IOvSmSheetSet, "8059859D-840C-4E09-9968-0BF3B11847D6")
  virtual HRESULT STDMETHODCALLTYPE GetAltPageSetups(IOvSmFileReference** reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAltPageSetups(IOvSmFileReference* reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefAltPageSetup(IOvSmNamedOvDbObjectReference** reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefAltPageSetup(IOvSmNamedOvDbObjectReference* reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPromptForDwgName(VARIANT_BOOL* prompt) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPromptForDwgName(VARIANT_BOOL prompt) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSheetSelSets(IOvSmSheetSelSets** sets) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResources(IOvSmResources** resources) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCalloutBlocks(IOvSmCalloutBlocks** blocks) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetViewCategories(IOvSmViewCategories** categories) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefLabelBlk(IOvSmOvDbBlockRecordReference** block) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefLabelBlk(IOvSmOvDbBlockRecordReference* block) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPublishOptions(IOvSmPublishOptions** options) = 0;
  virtual HRESULT STDMETHODCALLTYPE SyncSheetViews(IUnknown* drawing) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterEventHandler(IOvSmEvents* handler, LONG* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterEventHandler(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateSheetCustomProperties() = 0;
};
