// CTransmittalInfo: the settings of one transmittal job. It stores and
// validates values only; their effect lies with the operation, the layout,
// the repath and the package steps.
#pragma once

#include <string>

#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/atlcom.h"

namespace bundler {

// Reference counting uses the single-thread model, whose counter is not atomic, so references must
// not be taken or released from several threads at once. QueryInterface answers for the interfaces
// in ComMap, and IDispatchImpl supplies the IDispatch side.
class CTransmittalInfo : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CTransmittalInfo, CLSID_TransmittalInfo>,
                         public IDispatchImpl<ITransmittalInfo> {
 public:
  using ComMap = ::ComMap<ITransmittalInfo, IDispatch>;

// Declares a getter and setter pair as overrides, so a name or type that differs from the
// interface fails to compile. A new LONG setting also needs a field below and a line in the macro
// list of the source file; text settings, the callback and the combined flag have handwritten
// bodies there.
#define BUNDLER_INFO_PROPERTY(Name, Type)                          \
  HRESULT STDMETHODCALLTYPE get_##Name(Type* value) override; \
  HRESULT STDMETHODCALLTYPE put_##Name(Type value) override;
  // The order of this list is free, since the vtable slots follow the order in ITransmittalInfo.
  BUNDLER_INFO_PROPERTY(DestinationFolder, BSTR)
  BUNDLER_INFO_PROPERTY(SaveFormat, LONG)
  BUNDLER_INFO_PROPERTY(KeepFullPaths, LONG)
  BUNDLER_INFO_PROPERTY(CheckExistingFiles, LONG)
  BUNDLER_INFO_PROPERTY(RewriteXrefPaths, LONG)
  BUNDLER_INFO_PROPERTY(RewriteImagePaths, LONG)
  BUNDLER_INFO_PROPERTY(IncludeXrefs, LONG)
  BUNDLER_INFO_PROPERTY(IncludeImages, LONG)
  BUNDLER_INFO_PROPERTY(IncludeFonts, LONG)
  BUNDLER_INFO_PROPERTY(CollectPlotFiles, LONG)
  BUNDLER_INFO_PROPERTY(ResetPlotterConfigs, LONG)
  BUNDLER_INFO_PROPERTY(PlotStyleFolder, BSTR)
  BUNDLER_INFO_PROPERTY(PlotterConfigFolder, BSTR)
  BUNDLER_INFO_PROPERTY(RootFolder, BSTR)
  BUNDLER_INFO_PROPERTY(KeepFolderStructure, LONG)
  BUNDLER_INFO_PROPERTY(IncludeUnloadedXrefs, LONG)
  BUNDLER_INFO_PROPERTY(IncludeNestedOverlays, LONG)
  BUNDLER_INFO_PROPERTY(IncludeDgnUnderlays, LONG)
  BUNDLER_INFO_PROPERTY(IncludeDwfUnderlays, LONG)
  BUNDLER_INFO_PROPERTY(RewriteDgnPaths, LONG)
  BUNDLER_INFO_PROPERTY(RewriteDwfPaths, LONG)
  BUNDLER_INFO_PROPERTY(IncludeTextures, LONG)
  BUNDLER_INFO_PROPERTY(IncludeWebFiles, LONG)
  BUNDLER_INFO_PROPERTY(IncludeDataLinks, LONG)
  BUNDLER_INFO_PROPERTY(RewriteDataLinkPaths, LONG)
  BUNDLER_INFO_PROPERTY(SaveFidelity, LONG)
  BUNDLER_INFO_PROPERTY(PurgeDrawings, LONG)
  BUNDLER_INFO_PROPERTY(RewriteXrefAndImagePaths, LONG)
  BUNDLER_INFO_PROPERTY(ExtraValue1, LONG)
  BUNDLER_INFO_PROPERTY(ExtraValue2, LONG)
  BUNDLER_INFO_PROPERTY(SaveOption, LONG)
  BUNDLER_INFO_PROPERTY(AcceptFlaggedFiles, LONG)
  BUNDLER_INFO_PROPERTY(UseOpenDrawing1, LONG)
  BUNDLER_INFO_PROPERTY(UsePageSetupTemplate, LONG)
  BUNDLER_INFO_PROPERTY(PageSetupTemplate, BSTR)
  BUNDLER_INFO_PROPERTY(UseOpenDrawing2, LONG)
  BUNDLER_INFO_PROPERTY(AllowClassSuppression, LONG)
  BUNDLER_INFO_PROPERTY(PackageCallback, IUnknown*)
  BUNDLER_INFO_PROPERTY(IncludePdfUnderlays, LONG)
  BUNDLER_INFO_PROPERTY(RewritePdfPaths, LONG)
  BUNDLER_INFO_PROPERTY(ExtraValue3, LONG)
  BUNDLER_INFO_PROPERTY(ExtraValue4, LONG)
#undef BUNDLER_INFO_PROPERTY

 private:
  // These start empty, which the getters report as an empty string. A non-empty destinationFolder_
  // ends in a backslash, so a relative name can be appended directly; rootFolder_ and the two
  // search folders keep the form the caller gave.
  std::u16string destinationFolder_, plotStyleFolder_, plotterConfigFolder_, rootFolder_, pageSetupTemplate_;
  // Holds a reference for as long as the settings object lives or until another callback replaces
  // it.
  CComPtr<IUnknown> packageCallback_;
  // These initial values are what a caller gets without setting anything, and the test table
  // repeats them, so a changed default must be changed there too. RewriteXrefAndImagePaths has no
  // field of its own, as it works on rewriteXrefPaths_ and rewriteImagePaths_.
  LONG saveFormat_ = 0, keepFullPaths_ = 0, checkExistingFiles_ = 0, rewriteXrefPaths_ = 1, rewriteImagePaths_ = 1,
       includeXrefs_ = 1, includeImages_ = 1, includeFonts_ = 0, collectPlotFiles_ = 1, resetPlotterConfigs_ = 0,
       keepFolderStructure_ = 0, includeUnloadedXrefs_ = 0, includeNestedOverlays_ = 0, includeDgnUnderlays_ = 1,
       includeDwfUnderlays_ = 1, rewriteDgnPaths_ = 1, rewriteDwfPaths_ = 1, includeTextures_ = 1,
       includeWebFiles_ = 1, includeDataLinks_ = 1, rewriteDataLinkPaths_ = 1, saveFidelity_ = 1,
       purgeDrawings_ = 0, extraValue1_ = 0, extraValue2_ = 0, saveOption_ = 0, acceptFlaggedFiles_ = 0,
       useOpenDrawing1_ = 0, usePageSetupTemplate_ = 0, useOpenDrawing2_ = 0, allowClassSuppression_ = 1,
       includePdfUnderlays_ = 1, rewritePdfPaths_ = 1, extraValue3_ = 1, extraValue4_ = 1;
};

// Whether the path names an existing folder (GetFileAttributesW reports the
// directory attribute).
bool isExistingFolder(const std::u16string& path);

}  // namespace bundler
