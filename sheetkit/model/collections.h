// The collections of the sheet set: resources (file references), callout
// blocks (block-record references), sheet selection sets and project point
// locations, the sheet selection set itself (object references to the
// sheets and subsets it names) and a view category's callout block
// references.
#pragma once

#include "sheetkit/model/collectionimpl.h"

class COvSmResources
    : public IOvSmCollectionImpl<IOvSmResources, CLSID_OvSmResources, IOvSmEnumFileReference, IOvSmFileReference>,
      public CComCoClass<COvSmResources, CLSID_OvSmResources> {
 public:
  using ComMap = ::ComMap<IOvSmResources, PersistEntry<IOvSmResources>, ComponentEntry<IOvSmResources>,
                          IOvSmPersistImpl_Internal>;
  HRESULT STDMETHODCALLTYPE Add(IOvSmFileReference* resource) override;
  HRESULT STDMETHODCALLTYPE Remove(IOvSmFileReference* resource) override;
};

class COvSmCalloutBlocks : public IOvSmCollectionImpl<IOvSmCalloutBlocks, CLSID_OvSmCalloutBlocks,
                                                      IOvSmEnumOvDbBlockRecordReference, IOvSmOvDbBlockRecordReference>,
                           public IOvSmClassIdFilter,
                           public CComCoClass<COvSmCalloutBlocks, CLSID_OvSmCalloutBlocks> {
 public:
  using ComMap = ::ComMap<IOvSmCalloutBlocks, PersistEntry<IOvSmCalloutBlocks>, ComponentEntry<IOvSmCalloutBlocks>,
                          IOvSmClassIdFilter, IOvSmPersistImpl_Internal>;
  HRESULT STDMETHODCALLTYPE Add(IOvSmOvDbBlockRecordReference* block) override;
  HRESULT STDMETHODCALLTYPE Remove(IOvSmOvDbBlockRecordReference* block) override;
  // Members stored as general named references are read as block records.
  HRESULT STDMETHODCALLTYPE FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) override;
};

class COvSmSheetSelSets
    : public IOvSmCollectionImpl<IOvSmSheetSelSets, CLSID_OvSmSheetSelSets, IOvSmEnumSheetSelSet, IOvSmSheetSelSet>,
      public CComCoClass<COvSmSheetSelSets, CLSID_OvSmSheetSelSets> {
 public:
  using ComMap = ::ComMap<IOvSmSheetSelSets, PersistEntry<IOvSmSheetSelSets>, ComponentEntry<IOvSmSheetSelSets>,
                          IOvSmPersistImpl_Internal>;
  // A new selection set, named and described, added with event 4.
  HRESULT STDMETHODCALLTYPE Add(BSTR name, BSTR description, IOvSmSheetSelSet** selectionSet) override;
  HRESULT STDMETHODCALLTYPE Remove(IOvSmSheetSelSet* selectionSet) override;
};

class COvSmSheetSelSet : public IOvSmObjectReferenceCollectionImpl<IOvSmSheetSelSet, CLSID_OvSmSheetSelSet,
                                                                   IOvSmEnumComponent, IOvSmComponent>,
                         public CComCoClass<COvSmSheetSelSet, CLSID_OvSmSheetSelSet> {
 public:
  using ComMap = ::ComMap<IOvSmSheetSelSet, PersistEntry<IOvSmSheetSelSet>, ComponentEntry<IOvSmSheetSelSet>,
                          IOvSmPersistImpl_Internal>;
};

// A view category's choice of the sheet set's callout blocks: one object
// reference per block; only blocks of a sheet set's callout block collection
// are taken.
class COvSmCalloutBlockReferences
    : public IOvSmObjectReferenceCollectionImpl<IOvSmCalloutBlocks, CLSID_OvSmCalloutBlockReferences,
                                                IOvSmEnumOvDbBlockRecordReference, IOvSmOvDbBlockRecordReference>,
      public CComCoClass<COvSmCalloutBlockReferences, CLSID_OvSmCalloutBlockReferences> {
  using Collection =
      IOvSmObjectReferenceCollectionImpl<IOvSmCalloutBlocks, CLSID_OvSmCalloutBlockReferences,
                                         IOvSmEnumOvDbBlockRecordReference, IOvSmOvDbBlockRecordReference>;

 public:
  using ComMap = ::ComMap<IOvSmCalloutBlocks, PersistEntry<IOvSmCalloutBlocks>, ComponentEntry<IOvSmCalloutBlocks>,
                          IOvSmPersistImpl_Internal>;
  // E_INVALIDARG for a block outside a sheet set's callout blocks, E_FAIL
  // for one already referenced.
  HRESULT STDMETHODCALLTYPE Add(IOvSmOvDbBlockRecordReference* block) override;
};

class COvSmProjectPointLocations
    : public IOvSmCollectionImpl<IOvSmProjectPointLocations, CLSID_OvSmProjectPointLocations,
                                 IOvSmEnumProjectPointLocation, IOvSmProjectPointLocation>,
      public CComCoClass<COvSmProjectPointLocations, CLSID_OvSmProjectPointLocations> {
 public:
  // IOvSmComponent is reached through the collection's own interface only.
  using ComMap =
      ::ComMap<IOvSmProjectPointLocations, PersistEntry<IOvSmProjectPointLocations>, IOvSmPersistImpl_Internal>;
  // The first member of that name (case-sensitive); E_FAIL when none.
  HRESULT STDMETHODCALLTYPE GetLocation(const OLECHAR* name, IOvSmProjectPointLocation** location) override;
  HRESULT STDMETHODCALLTYPE RemoveLocation(IOvSmProjectPointLocation* location) override;
  // The location of that name with S_FALSE, or a new one from the texts.
  HRESULT STDMETHODCALLTYPE AddNewLocation(const OLECHAR* name, const OLECHAR* url, const OLECHAR* folder,
                                           const OLECHAR* user, const OLECHAR* password,
                                           IOvSmProjectPointLocation** location) override;
};
