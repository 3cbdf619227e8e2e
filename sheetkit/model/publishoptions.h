// COvSmPublishOptions: the settings the sheets of a sheet set are published
// with, and two bags of settings kept for the callers. While a file is read
// it turns a stored default output folder of the full file-reference class
// into a simple file reference.
#pragma once

#include "sheetkit/model/accessors.h"
#include "sheetkit/model/interfaces.h"

// One object answers three generations of the publish interface: the ids of the two older ones are
// mapped to the IOvSmPublishOptions3 pointer, so those must stay its bases. The class-id filter is
// a separate base with its own map entry. Values live in the property store of the accessor base,
// which is why the class declares no data members.
class COvSmPublishOptions : public OvSmAccessors<IOvSmPersistImpl<IOvSmPublishOptions3, CLSID_OvSmPublishOptions>>,
                            public IOvSmClassIdFilter,
                            public CComCoClass<COvSmPublishOptions, CLSID_OvSmPublishOptions> {
 public:
  using ComMap = ::ComMap<ComEntryIid<IOvSmPublishOptions::iid(), IOvSmPublishOptions3>,
                          ComEntryIid<IOvSmPublishOptions2::iid(), IOvSmPublishOptions3>, IOvSmPublishOptions3,
                          PersistEntry<IOvSmPublishOptions3>, IOvSmClassIdFilter, IOvSmPersistImpl_Internal>;

  // The folder is a child object, not a path text; it goes through getChild and putChild like the
  // two bags.
  HRESULT STDMETHODCALLTYPE GetDefaultOutputdir(IOvSmFileReference** folder) override;
  HRESULT STDMETHODCALLTYPE SetDefaultOutputdir(IOvSmFileReference* folder) override;
  // The SHORT settings are passed through as given, with no range check in this class.
  HRESULT STDMETHODCALLTYPE GetDwfType(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE SetDwfType(SHORT value) override;
  HRESULT STDMETHODCALLTYPE GetPromptForName(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE SetPromptForName(SHORT value) override;
  HRESULT STDMETHODCALLTYPE GetUsePassword(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE SetUsePassword(SHORT value) override;
  HRESULT STDMETHODCALLTYPE GetPromptForPassword(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE SetPromptForPassword(SHORT value) override;
  HRESULT STDMETHODCALLTYPE GetLayerInfo(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE SetLayerInfo(SHORT value) override;
  HRESULT STDMETHODCALLTYPE GetUnrecognizedData(IOvSmCustomPropertyBag** bag) override;
  HRESULT STDMETHODCALLTYPE SetUnrecognizedData(IOvSmCustomPropertyBag* bag) override;
  HRESULT STDMETHODCALLTYPE GetUnrecognizedSections(IOvSmCustomPropertyBag** bag) override;
  HRESULT STDMETHODCALLTYPE SetUnrecognizedSections(IOvSmCustomPropertyBag* bag) override;
  HRESULT STDMETHODCALLTYPE GetIncludeSheetSetData(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE SetIncludeSheetSetData(SHORT value) override;
  HRESULT STDMETHODCALLTYPE GetIncludeSheetData(SHORT* value) override;
  HRESULT STDMETHODCALLTYPE SetIncludeSheetData(SHORT value) override;
  // A LONG, unlike the switches, and the one plain value that onLoaded supplies when it is
  // missing.
  HRESULT STDMETHODCALLTYPE GetQuilletFormat(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetQuilletFormat(LONG value) override;

  // E_POINTER for a null classId; otherwise classId is cleared first, so after E_FAIL it holds the
  // zero GUID.
  HRESULT STDMETHODCALLTYPE FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) override;

  // A new object's switches: "DwfType", "PromptForName", "LayerInfo" -1.
  HRESULT STDMETHODCALLTYPE InitNew(IOvSmPersist* owner) override;
  // Returns the first failure met; steps already done are not undone.
  HRESULT onLoaded() override;
};
