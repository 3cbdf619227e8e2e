// The interfaces of the object model, in slot order: event sinks, the
// enumerators, the nodes of the tree (subset, sheet set, sheet), the object
// reference, the sheet set's collections, project point locations, publish
// options, and the drawing-object references, sheet views and view
// categories the tree holds. Every method returns an HRESULT.
#pragma once

#include "sheetkit/database/interfaces.h"
#include "sheetkit/references/drawingobjects.h"

// Declares the COM contracts for the sheet-set tree, with no code behind them. A sheet set is
// itself a subset, so a walk starts at the root, asks for its component enumerator and goes on
// into the subsets it meets; sheets lead to their views, and views to categories. Lists are read
// through enumerators of one Next and Reset shape, so a single template can implement them.
// Abilities kept out of a main table sit in interfaces derived straight from IUnknown and are
// reached with QueryInterface. Calls go by slot, so the order of methods and bases is part of the
// contract.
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
  // OnChanged gets the object as a plain IUnknown, so a sink has to query it for the interface it
  // wants before it can use it.
  HF_COM_INTERFACE(IOvSmEvents, "40F9B2D6-3E4B-4C1C-9B7E-2E6A4F0B1C3D")
  virtual HRESULT STDMETHODCALLTYPE OnChanged(LONG eventCode, IUnknown* object) = 0;
};

// Hands out persisted objects one by one (no Skip, no Clone).
struct IOvSmEnumPersist : IUnknown {
  // Has the same two calls as the enumerators made by the macro below, so OvSmEnumBaseImpl fits it
  // too, with IOvSmPersist as the item.
  HF_COM_INTERFACE(IOvSmEnumPersist, "2FAC6A8F-C91D-457A-904F-EA203BF33501")
  // S_FALSE and null at the end.
  virtual HRESULT STDMETHODCALLTYPE Next(IOvSmPersist** item) = 0;
  // In OvSmEnumBaseImpl this rewinds the snapshot and does not take a new one. A member added
  // since then is seen only through a new enumerator.
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};

// A node of the sheet-set tree: sheets and further subsets in order.
struct IOvSmSubset : IOvSmComponent {
  // The sixteen methods here come before the sheet set's own in its table. One more method in this
  // struct, even at the end, would move each slot that IOvSmSheetSet adds and break callers
  // already built.
  HF_COM_INTERFACE(IOvSmSubset, "0CCE723C-0DC7-4AE8-9C4D-C6090C5C28B6")
  virtual HRESULT STDMETHODCALLTYPE GetNewSheetLocation(IOvSmFileReference** location) = 0;
  // By COM rule the pointer is lent for the call, so an implementation that keeps it must take its
  // own reference.
  virtual HRESULT STDMETHODCALLTYPE SetNewSheetLocation(IOvSmFileReference* location) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefDwtLayout(IOvSmOvDbLayoutReference** layout) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefDwtLayout(IOvSmOvDbLayoutReference* layout) = 0;
  // VARIANT_BOOL is a 16-bit type whose true is -1, not 1. Compare the result with VARIANT_FALSE,
  // not with 1.
  virtual HRESULT STDMETHODCALLTYPE GetPromptForDwt(VARIANT_BOOL* prompt) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPromptForDwt(VARIANT_BOOL prompt) = 0;
  // Sheets and subsets both come out as IOvSmComponent, so the caller has to query each item to
  // learn which it is.
  virtual HRESULT STDMETHODCALLTYPE GetComponentEnumerator(IOvSmEnumComponent** enumerator) = 0;
  // The new sheet comes back with a reference the caller must release, which a CComPtr does by
  // itself.
  virtual HRESULT STDMETHODCALLTYPE AddNewSheet(BSTR name, BSTR description, IOvSmSheet** sheet) = 0;
  // The place is named by a neighbour and not by an index, so it keeps its meaning when other
  // components come or go.
  virtual HRESULT STDMETHODCALLTYPE InsertComponent(IOvSmComponent* component, IOvSmComponent* before) = 0;
  virtual HRESULT STDMETHODCALLTYPE InsertComponentAfter(IOvSmComponent* component, IOvSmComponent* after) = 0;
  // Takes a layout, not a drawing, because a sheet stands for one layout: bringing in three
  // layouts of a drawing takes three calls.
  virtual HRESULT STDMETHODCALLTYPE ImportSheet(IOvSmOvDbLayoutReference* layout, IOvSmSheet** sheet) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveSheet(IOvSmSheet* sheet) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSubset(BSTR name, BSTR description, IOvSmSubset** subset) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveSubset(IOvSmSubset* subset) = 0;
  // Carries the same pair as IOvSmEvents::OnChanged. Handlers are registered on the sheet set, but
  // this call is declared on the subset, so it can be made on a subset deep in the tree as well as
  // on the root.
  virtual HRESULT STDMETHODCALLTYPE NotifyRegisteredEventHandlers(LONG eventCode, IUnknown* component) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateDrawingLinks() = 0;
};

// The root of a database's tree.
struct IOvSmSheetSet : IOvSmSubset {
  // As the root is an IOvSmSubset too, it can be passed wherever a subset is asked for. Its own
  // slots start right after UpdateDrawingLinks.
  HF_COM_INTERFACE(IOvSmSheetSet, "8059859D-840C-4E09-9968-0BF3B11847D6")
  virtual HRESULT STDMETHODCALLTYPE GetAltPageSetups(IOvSmFileReference** reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAltPageSetups(IOvSmFileReference* reference) = 0;
  // Uses the plain named reference, since this header derives a narrower type only for layouts and
  // block records.
  virtual HRESULT STDMETHODCALLTYPE GetDefAltPageSetup(IOvSmNamedOvDbObjectReference** reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefAltPageSetup(IOvSmNamedOvDbObjectReference* reference) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPromptForDwgName(VARIANT_BOOL* prompt) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPromptForDwgName(VARIANT_BOOL prompt) = 0;
  // This and the next three hand out collections and have no setter: the content is changed
  // through the add, create and remove calls of the collection itself.
  virtual HRESULT STDMETHODCALLTYPE GetSheetSelSets(IOvSmSheetSelSets** sets) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResources(IOvSmResources** resources) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCalloutBlocks(IOvSmCalloutBlocks** blocks) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetViewCategories(IOvSmViewCategories** categories) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefLabelBlk(IOvSmOvDbBlockRecordReference** block) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefLabelBlk(IOvSmOvDbBlockRecordReference* block) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPublishOptions(IOvSmPublishOptions** options) = 0;
  // The drawing comes as IUnknown, so this header needs no type for it; IOvSmSheetViews::Sync
  // takes it in the same form.
  virtual HRESULT STDMETHODCALLTYPE SyncSheetViews(IUnknown* drawing) = 0;
  // UnregisterEventHandler accepts the cookie and not the handler pointer, so the caller has to
  // keep the cookie for as long as the handler is registered.
  virtual HRESULT STDMETHODCALLTYPE RegisterEventHandler(IOvSmEvents* handler, LONG* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterEventHandler(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateSheetCustomProperties() = 0;
};

// Some expansions of the macro below name these types as Item**, for which a declaration is
// enough.
struct IOvSmSheetView;
struct IOvSmViewCategory;
struct IOvSmSheetSelSet;
struct IOvSmProjectPointLocation;
struct IOvSmProjectPointLocations;
struct IOvSmCustomPropertyBag;

// The enumerators of the collections: Next (S_FALSE and null at the end)
// and Reset.
#define OVSM_ENUM_INTERFACE(Name, Item, Iid)                             \
  struct Name : IUnknown {                                               \
    HF_COM_INTERFACE(Name, Iid)                                          \
    virtual HRESULT STDMETHODCALLTYPE Next(Item** item) = 0;             \
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                       \
  };
// Item must be the IItem its OvSmEnumBaseImpl is made with: Next there is marked override, so
// IOvSmEnumDatabase paired with anything but IOvSmDatabase would not compile.
OVSM_ENUM_INTERFACE(IOvSmEnumComponent, IOvSmComponent, "2E71D394-1AF7-4ABB-8864-666B709CDAA6")
OVSM_ENUM_INTERFACE(IOvSmEnumFileReference, IOvSmFileReference, "84868790-FC27-4B30-BBAE-48DF4A2EF2AF")
OVSM_ENUM_INTERFACE(IOvSmEnumOvDbBlockRecordReference, IOvSmOvDbBlockRecordReference,
                    "8D734393-F4DA-43F3-A654-1A9B3DF8C1E4")
OVSM_ENUM_INTERFACE(IOvSmEnumSheetSelSet, IOvSmSheetSelSet, "34B5C787-5D2D-4089-B029-E8E3D1714C7E")
OVSM_ENUM_INTERFACE(IOvSmEnumSheetView, IOvSmSheetView, "08ABC718-078E-4654-8FCD-13BC7F76B2BD")
OVSM_ENUM_INTERFACE(IOvSmEnumViewCategory, IOvSmViewCategory, "7AEDE8FF-6068-499C-BD04-926D0C2CE2B4")
OVSM_ENUM_INTERFACE(IOvSmEnumProjectPointLocation, IOvSmProjectPointLocation, "1BC38FE4-CE96-4A64-96A3-85E47AE82599")
OVSM_ENUM_INTERFACE(IOvSmEnumDatabase, IOvSmDatabase, "0756B5E7-FCEB-492E-8F39-D4B3E5FE3E8D")
#undef OVSM_ENUM_INTERFACE

// The drawing-object references the tree names layouts and blocks by: the
// named reference with nothing added.
struct IOvSmOvDbLayoutReference : IOvSmNamedOvDbObjectReference {
  // The table is the base's, but the type and id are its own, so the compiler refuses a block
  // record where a layout is asked for. The base must be fully defined here; a forward declaration
  // will not do.
  HF_COM_INTERFACE(IOvSmOvDbLayoutReference, "09F29D1A-DA9F-4136-B077-FCBA3BC5948A")
};
// Derives from the named reference and not from the layout one, so SetDefLabelBlk cannot be given
// a layout by mistake.
struct IOvSmOvDbBlockRecordReference : IOvSmNamedOvDbObjectReference {
  HF_COM_INTERFACE(IOvSmOvDbBlockRecordReference, "1FD5A13C-F9A3-421D-B658-2B1836FB5E13")
};

// A sheet's views, kept in step with its drawing's named views.
struct IOvSmSheetViews : IOvSmComponent {
  // Sync is the one call declared here that changes the views. Its S_FALSE is a success code too,
  // so SUCCEEDED cannot tell a change from none; compare with S_OK.
  HF_COM_INTERFACE(IOvSmSheetViews, "145E180C-82A0-4671-84AE-3797C7C80200")
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumSheetView** enumerator) = 0;
  // S_OK when something changed, S_FALSE when nothing did.
  virtual HRESULT STDMETHODCALLTYPE Sync(IOvSmOvDbLayoutReference* layout, IUnknown* drawing) = 0;
};

// The sheet set's view categories.
struct IOvSmViewCategories : IOvSmComponent {
  // The collection makes the category itself and hands it out, so there is no call to add one made
  // elsewhere.
  HF_COM_INTERFACE(IOvSmViewCategories, "913980E3-BBE9-4079-AB2A-2E749742D395")
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumViewCategory** enumerator) = 0;
  // The third argument is not used.
  virtual HRESULT STDMETHODCALLTYPE CreateViewCategory(BSTR name, BSTR description, BSTR unused,
                                                       IOvSmViewCategory** category) = 0;
  // Wants the object, so a caller that knows just the name has to find the category through the
  // enumerator first.
  virtual HRESULT STDMETHODCALLTYPE RemoveViewCategory(IOvSmViewCategory* category) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefaultViewCategory(IOvSmViewCategory** category) = 0;
};

// One named view of a sheet's drawing: number, title, the named view and
// the view category it belongs to.
struct IOvSmSheetView : IOvSmComponent {
  HF_COM_INTERFACE(IOvSmSheetView, "4580F108-A7AF-441E-AA2C-6D431AA3C82A")
  virtual HRESULT STDMETHODCALLTYPE GetNamedView(IOvSmOvDbViewReference** view) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNamedView(IOvSmOvDbViewReference* view) = 0;
  // The own category, else the sheet set's first one.
  virtual HRESULT STDMETHODCALLTYPE GetCategory(IOvSmViewCategory** category) = 0;
  // Passing back what GetCategory gave can change the view: if that was the sheet set's first
  // category, given for want of an own one, it now becomes the view's own and no longer follows
  // the list.
  virtual HRESULT STDMETHODCALLTYPE SetCategory(IOvSmViewCategory* category) = 0;
  // The number is text, so A-101 fits, and sorting by it is string order: 10 comes before 9.
  virtual HRESULT STDMETHODCALLTYPE GetNumber(BSTR* number) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNumber(BSTR number) = 0;
  // The caller owns the returned BSTR and frees it with SysFreeString, or lets a CComBSTR do so.
  virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) = 0;
};
// Initialises a sheet view under a given handle (null or empty: a new one).
struct IOvSmSheetView_Internal : IUnknown {
  // Not part of the view's own table, so a caller has to query the view for it.
  HF_COM_INTERFACE(IOvSmSheetView_Internal, "E88FB0D4-D8CB-4467-9F01-9E07BC5F472F")
  virtual HRESULT STDMETHODCALLTYPE InitNewWithId(IOvSmPersist* owner, BSTR id) = 0;
};

// A group of sheet views across the sheet set, with the callout blocks that
// suit them.
struct IOvSmViewCategory : IOvSmComponent {
  // This interface only reads the views; a view is put into a category through
  // IOvSmSheetView::SetCategory.
  HF_COM_INTERFACE(IOvSmViewCategory, "FDCBD2FB-C25A-4E52-9568-36BB124C92F6")
  virtual HRESULT STDMETHODCALLTYPE GetSheetViewEnumerator(IOvSmEnumSheetView** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCalloutBlocks(IOvSmCalloutBlocks** blocks) = 0;
};

// One layout of one drawing in the tree.
struct IOvSmSheet : IOvSmComponent {
  // Number and title have the same signatures as in IOvSmSheetView but other slots: GetNumber is
  // the first method added here and the fifth there. A pointer to one must never be cast to the
  // other.
  HF_COM_INTERFACE(IOvSmSheet, "F6C51F66-D092-4107-A30F-00B4C43AA4D9")
  virtual HRESULT STDMETHODCALLTYPE GetNumber(BSTR* number) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNumber(BSTR number) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLayout(IOvSmOvDbLayoutReference** layout) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLayout(IOvSmOvDbLayoutReference* layout) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDoNotPlot(VARIANT_BOOL* doNotPlot) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDoNotPlot(VARIANT_BOOL doNotPlot) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSheetViews(IOvSmSheetViews** views) = 0;
};

// More texts of a sheet, in a table of their own, so a change here leaves the slots of IOvSmSheet
// alone. GetCategory gives a plain text here, whereas IOvSmSheetView::GetCategory gives an object.
struct IOvSmSheet2 : IUnknown {
  HF_COM_INTERFACE(IOvSmSheet2, "076CB29B-E76A-4819-8E27-E59E557DA754")
  virtual HRESULT STDMETHODCALLTYPE GetRevisionNumber(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRevisionNumber(BSTR value) = 0;
  // The date is text, and the signature holds it to no format, so do not count on it to parse or
  // sort as a date.
  virtual HRESULT STDMETHODCALLTYPE GetRevisionDate(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRevisionDate(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIssuePurpose(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetIssuePurpose(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCategory(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCategory(BSTR value) = 0;
};

// A subset's publish override, inherited from the subsets above it.
struct IOvSmSubset2 : IUnknown {
  // Since the value is inherited, what the getter gives may have been set on a subset further up
  // and not on this one.
  HF_COM_INTERFACE(IOvSmSubset2, "9DBEA02D-84D7-4DB9-9B4F-1B1474F40F92")
  virtual HRESULT STDMETHODCALLTYPE GetOverrideSheetPublish(VARIANT_BOOL* flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOverrideSheetPublish(VARIANT_BOOL flag) = 0;
};

// The project texts of a sheet set.
struct IOvSmSheetSet2 : IUnknown {
  // The project number is text as well, so leading zeros as in 007 are not lost.
  HF_COM_INTERFACE(IOvSmSheetSet2, "F22B2417-E98F-41C2-AEFA-46E38729FAE1")
  virtual HRESULT STDMETHODCALLTYPE GetProjectNumber(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProjectNumber(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProjectName(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProjectName(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProjectPhase(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProjectPhase(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProjectMilestone(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProjectMilestone(BSTR value) = 0;
};

// IOvSmSheetSet does not offer the project point locations; query the sheet set for this interface
// and take the collection from it.
struct IOvSmSheetSet_Internal : IUnknown {
  HF_COM_INTERFACE(IOvSmSheetSet_Internal, "D8FC7EBA-5460-49D1-99D9-E736B72B6E71")
  virtual HRESULT STDMETHODCALLTYPE GetProjectPointLocations(IOvSmProjectPointLocations** locations) = 0;
};

// Points at another object of the same database by its object id.
struct IOvSmObjectReference : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmObjectReference, "C3AFCF8E-FA24-4B22-A6BA-6C341D027114")
  virtual HRESULT STDMETHODCALLTYPE SetReferencedObject(IOvSmPersist* target) = 0;
  // OvSmEnumObjectReferenceImpl counts a target only on S_OK with a non-null pointer, so a
  // reference without one drops out of the enumeration and raises no error.
  virtual HRESULT STDMETHODCALLTYPE GetReferencedObject(IOvSmPersist** target) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetReferenceFlags(LONG* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetReferenceFlags(LONG flags) = 0;
};

// A named choice of sheets and subsets, held by reference.
struct IOvSmSheetSelSet : IOvSmComponent {
  // Add and Remove take the sheet or subset itself. As the set holds it by reference, removing it
  // here does not take it out of the tree.
  HF_COM_INTERFACE(IOvSmSheetSelSet, "FD7CEC44-3A2D-4AAA-B58A-3914A393749D")
  virtual HRESULT STDMETHODCALLTYPE Add(IOvSmComponent* component) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(IOvSmComponent* component) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumComponent** enumerator) = 0;
};

// The sheet set's collections of resources, callout blocks and selection sets.
struct IOvSmResources : IOvSmComponent {
  HF_COM_INTERFACE(IOvSmResources, "307B2FD5-4789-4660-86B3-DEBD2438C97E")
  virtual HRESULT STDMETHODCALLTYPE Add(IOvSmFileReference* resource) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(IOvSmFileReference* resource) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumFileReference** enumerator) = 0;
};
// The sheet set and each view category hand out this same interface, so code that receives one
// must not assume it lists the blocks of the whole set.
struct IOvSmCalloutBlocks : IOvSmComponent {
  HF_COM_INTERFACE(IOvSmCalloutBlocks, "2853F472-124D-4162-893A-95BF8551F021")
  virtual HRESULT STDMETHODCALLTYPE Add(IOvSmOvDbBlockRecordReference* block) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(IOvSmOvDbBlockRecordReference* block) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumOvDbBlockRecordReference** enumerator) = 0;
};
// Unlike in the two collections above, Add makes the member from a name and a description and
// hands it out.
struct IOvSmSheetSelSets : IOvSmComponent {
  HF_COM_INTERFACE(IOvSmSheetSelSets, "7D9A8ED1-A2F7-4088-95F7-4EF8C8A64865")
  virtual HRESULT STDMETHODCALLTYPE Add(BSTR name, BSTR description, IOvSmSheetSelSet** selectionSet) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(IOvSmSheetSelSet* selectionSet) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumSheetSelSet** enumerator) = 0;
};

// A named place of the project: address, folder, account.
struct IOvSmProjectPointLocation : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmProjectPointLocation, "8780C69A-17E7-4A39-89AA-ECAAD61B1B0F")
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetName(BSTR value) = 0;
  // A stored value of another type is not converted: with the number 42 under URL the call gives
  // DISP_E_TYPEMISMATCH.
  virtual HRESULT STDMETHODCALLTYPE GetURL(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetURL(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFolder(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFolder(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUsername(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUsername(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPassword(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPassword(BSTR value) = 0;
};
// The type is kept apart from the texts and has to be queried for. It is 0 in a new location, and
// a negative value such as -7 is kept as given.
struct IOvSmProjectPointLocation2 : IUnknown {
  HF_COM_INTERFACE(IOvSmProjectPointLocation2, "E6EC5857-67DA-40B5-A1A2-4CF58E3438E6")
  virtual HRESULT STDMETHODCALLTYPE GetResourceType(LONG* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetResourceType(LONG type) = 0;
};
// Names are case-sensitive, so Site and site are two locations. GetLocation gives E_FAIL, not
// S_FALSE, for a name it does not have.
struct IOvSmProjectPointLocations : IOvSmComponent {
  HF_COM_INTERFACE(IOvSmProjectPointLocations, "97804C33-94F8-4EB4-ABC2-A86DAF61D84F")
  virtual HRESULT STDMETHODCALLTYPE GetLocation(const OLECHAR* name, IOvSmProjectPointLocation** location) = 0;
  // Gives S_FALSE when the location is not a member, so removing the same one twice is no error.
  virtual HRESULT STDMETHODCALLTYPE RemoveLocation(IOvSmProjectPointLocation* location) = 0;
  // Null for name, url, folder or the out pointer gives E_POINTER; user and password may be null.
  // A name already present gives the existing location with S_FALSE and leaves its url as it was,
  // so check for S_OK before taking the result for a new one. Without the database lock it gives
  // E_NOT_LOCKED.
  virtual HRESULT STDMETHODCALLTYPE AddNewLocation(const OLECHAR* name, const OLECHAR* url, const OLECHAR* folder,
                                                   const OLECHAR* user, const OLECHAR* password,
                                                   IOvSmProjectPointLocation** location) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumProjectPointLocation** enumerator) = 0;
};

// The settings the sheets are published with. The three ids share one
// table: the whole chain is declared in the first and the other two add
// nothing.
struct IOvSmPublishOptions : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmPublishOptions, "EE4379DA-EC14-4878-907C-C0AB08A7B1B0")
  virtual HRESULT STDMETHODCALLTYPE GetDefaultOutputdir(IOvSmFileReference** folder) = 0;
  // Null empties the folder. The getter then gives S_FALSE and a null pointer, so SUCCEEDED alone
  // does not prove there is a folder.
  virtual HRESULT STDMETHODCALLTYPE SetDefaultOutputdir(IOvSmFileReference* folder) = 0;
  // The SHORT options are not held to 0 and -1: a 7 set here reads back as 7. New options have -1
  // for this one, PromptForName and LayerInfo, and 0 for the other four.
  virtual HRESULT STDMETHODCALLTYPE GetDwfType(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDwfType(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPromptForName(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPromptForName(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUsePassword(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUsePassword(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPromptForPassword(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPromptForPassword(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLayerInfo(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLayerInfo(SHORT value) = 0;
  // In new options this bag and the one for sections exist already and are two different objects.
  virtual HRESULT STDMETHODCALLTYPE GetUnrecognizedData(IOvSmCustomPropertyBag** bag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUnrecognizedData(IOvSmCustomPropertyBag* bag) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUnrecognizedSections(IOvSmCustomPropertyBag** bag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUnrecognizedSections(IOvSmCustomPropertyBag* bag) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIncludeSheetSetData(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetIncludeSheetSetData(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIncludeSheetData(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetIncludeSheetData(SHORT value) = 0;
  // New options read 2. A 0 that was set, saved and loaded also reads 2, while a 5 stays 5.
  virtual HRESULT STDMETHODCALLTYPE GetQuilletFormat(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetQuilletFormat(LONG value) = 0;
};
struct IOvSmPublishOptions2 : IOvSmPublishOptions {
  HF_COM_INTERFACE(IOvSmPublishOptions2, "EE861378-2600-4B06-B04F-10C00DE28714")
};
// Implementing this last one covers the chain: as no slot differs, one pointer can answer queries
// for all three ids.
struct IOvSmPublishOptions3 : IOvSmPublishOptions2 {
  HF_COM_INTERFACE(IOvSmPublishOptions3, "66CAD166-B106-434B-A6F6-5D7B38C9D571")
};
