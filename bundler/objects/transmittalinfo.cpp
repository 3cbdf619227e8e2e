/*
 * Implements the getters and setters of a COM settings object. Plain LONG settings come from one
 * macro that stores a value as it arrives, while the folder setters ask the disk first and leave
 * the field unchanged when they refuse a value. The getters built on giveValue and giveText answer
 * a null out pointer with E_POINTER. No setter depends on another having run, but the combined
 * rewrite setter shares its two fields with the single ones, so the later call wins.
 */
#include "bundler/objects/transmittalinfo.h"

#include "bundler/objects/comvalues.h"
#include "com/bstr.h"
#include "win/fileapi.h"

namespace bundler {

bool isExistingFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // The failure value has all bits set, so it must be ruled out before the directory bit is
  // tested: 0xFFFFFFFF & 0x10 is not zero, and a missing path would otherwise pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The setter neither checks nor normalises, so a 7 is stored and read back as 7. Code that reads
// these fields must cope with values other than 0 and 1.
#define BUNDLER_LONG_PROPERTY(Name, member)                                                      \
  HRESULT CTransmittalInfo::get_##Name(LONG* value) { return giveValue(member, value); }        \
  HRESULT CTransmittalInfo::put_##Name(LONG value) {                                             \
    member = value;                                                                              \
    return S_OK;                                                                                 \
  }
BUNDLER_LONG_PROPERTY(SaveFormat, saveFormat_)
BUNDLER_LONG_PROPERTY(KeepFullPaths, keepFullPaths_)
BUNDLER_LONG_PROPERTY(CheckExistingFiles, checkExistingFiles_)
BUNDLER_LONG_PROPERTY(RewriteXrefPaths, rewriteXrefPaths_)
BUNDLER_LONG_PROPERTY(RewriteImagePaths, rewriteImagePaths_)
BUNDLER_LONG_PROPERTY(IncludeXrefs, includeXrefs_)
BUNDLER_LONG_PROPERTY(IncludeImages, includeImages_)
BUNDLER_LONG_PROPERTY(IncludeFonts, includeFonts_)
BUNDLER_LONG_PROPERTY(CollectPlotFiles, collectPlotFiles_)
BUNDLER_LONG_PROPERTY(ResetPlotterConfigs, resetPlotterConfigs_)
BUNDLER_LONG_PROPERTY(KeepFolderStructure, keepFolderStructure_)
BUNDLER_LONG_PROPERTY(IncludeUnloadedXrefs, includeUnloadedXrefs_)
BUNDLER_LONG_PROPERTY(IncludeNestedOverlays, includeNestedOverlays_)
BUNDLER_LONG_PROPERTY(IncludeDgnUnderlays, includeDgnUnderlays_)
BUNDLER_LONG_PROPERTY(IncludeDwfUnderlays, includeDwfUnderlays_)
BUNDLER_LONG_PROPERTY(RewriteDgnPaths, rewriteDgnPaths_)
BUNDLER_LONG_PROPERTY(RewriteDwfPaths, rewriteDwfPaths_)
BUNDLER_LONG_PROPERTY(IncludeTextures, includeTextures_)
BUNDLER_LONG_PROPERTY(IncludeWebFiles, includeWebFiles_)
BUNDLER_LONG_PROPERTY(IncludeDataLinks, includeDataLinks_)
BUNDLER_LONG_PROPERTY(RewriteDataLinkPaths, rewriteDataLinkPaths_)
BUNDLER_LONG_PROPERTY(SaveFidelity, saveFidelity_)
BUNDLER_LONG_PROPERTY(PurgeDrawings, purgeDrawings_)
BUNDLER_LONG_PROPERTY(ExtraValue1, extraValue1_)
BUNDLER_LONG_PROPERTY(ExtraValue2, extraValue2_)
BUNDLER_LONG_PROPERTY(SaveOption, saveOption_)
BUNDLER_LONG_PROPERTY(AcceptFlaggedFiles, acceptFlaggedFiles_)
BUNDLER_LONG_PROPERTY(UseOpenDrawing1, useOpenDrawing1_)
BUNDLER_LONG_PROPERTY(UsePageSetupTemplate, usePageSetupTemplate_)
BUNDLER_LONG_PROPERTY(UseOpenDrawing2, useOpenDrawing2_)
BUNDLER_LONG_PROPERTY(AllowClassSuppression, allowClassSuppression_)
BUNDLER_LONG_PROPERTY(IncludePdfUnderlays, includePdfUnderlays_)
BUNDLER_LONG_PROPERTY(RewritePdfPaths, rewritePdfPaths_)
BUNDLER_LONG_PROPERTY(ExtraValue3, extraValue3_)
BUNDLER_LONG_PROPERTY(ExtraValue4, extraValue4_)
#undef BUNDLER_LONG_PROPERTY

// The package root: empty as it is, else an existing folder, kept with a
// trailing backslash.
HRESULT CTransmittalInfo::get_DestinationFolder(BSTR* value) { return giveText(destinationFolder_, value); }
// The disk is asked at the time of the call only; a folder deleted later stays stored.
HRESULT CTransmittalInfo::put_DestinationFolder(BSTR value) {
  std::u16string folder = textOf(value);
  if (folder.empty()) {
    destinationFolder_.clear();
    return S_OK;
  }
  if (!isExistingFolder(folder)) return E_INVALIDARG;
  // The text is not empty here, so back() is valid. "T:\pkg" becomes "T:\pkg\", and "T:\pkg\"
  // stays as it is.
  if (folder.back() != u'\\') folder += u'\\';
  destinationFolder_ = folder;
  return S_OK;
}

// The search folders must exist; an empty value is no folder either.
namespace {
// The member is written after both checks, so a refused value leaves the previous folder in force.
// Once set, a search folder can be replaced but not cleared through its setter.
HRESULT putSearchFolder(BSTR value, std::u16string& member) {
  std::u16string folder = textOf(value);
  if (folder.empty() || !isExistingFolder(folder)) return E_INVALIDARG;
  member = folder;
  return S_OK;
}
}  // namespace
HRESULT CTransmittalInfo::get_PlotStyleFolder(BSTR* value) { return giveText(plotStyleFolder_, value); }
HRESULT CTransmittalInfo::put_PlotStyleFolder(BSTR value) { return putSearchFolder(value, plotStyleFolder_); }
HRESULT CTransmittalInfo::get_PlotterConfigFolder(BSTR* value) { return giveText(plotterConfigFolder_, value); }
HRESULT CTransmittalInfo::put_PlotterConfigFolder(BSTR value) { return putSearchFolder(value, plotterConfigFolder_); }

// The common root: empty, or an existing folder kept as given.
HRESULT CTransmittalInfo::get_RootFolder(BSTR* value) { return giveText(rootFolder_, value); }
HRESULT CTransmittalInfo::put_RootFolder(BSTR value) {
  std::u16string folder = textOf(value);
  if (!folder.empty() && !isExistingFolder(folder)) return E_INVALIDARG;
  rootFolder_ = folder;
  return S_OK;
}

HRESULT CTransmittalInfo::get_PageSetupTemplate(BSTR* value) { return giveText(pageSetupTemplate_, value); }
// Stored without a disk check, so the text may be something other than a plain path, such as a
// file name followed by "|" and a further part.
HRESULT CTransmittalInfo::put_PageSetupTemplate(BSTR value) {
  pageSetupTemplate_ = textOf(value);
  return S_OK;
}

// There is no field for the combined setting: it reads the xref flag alone. After a combined 0 and
// then an image flag of 1, this still gives 0.
HRESULT CTransmittalInfo::get_RewriteXrefAndImagePaths(LONG* value) { return giveValue(rewriteXrefPaths_, value); }
HRESULT CTransmittalInfo::put_RewriteXrefAndImagePaths(LONG value) {
  rewriteXrefPaths_ = value;
  rewriteImagePaths_ = value;
  return S_OK;
}

HRESULT CTransmittalInfo::get_PackageCallback(IUnknown** value) {
  if (!value) return E_POINTER;
  *value = packageCallback_.p;
  // The caller receives its own reference and must release it. With no callback set, the result is
  // a null pointer with S_OK.
  if (*value) (*value)->AddRef();
  return S_OK;
}
HRESULT CTransmittalInfo::put_PackageCallback(IUnknown* value) {
  // Null is refused before the assignment, so the callback set earlier survives the failed call.
  if (!value) return E_POINTER;
  // The smart pointer takes a reference on the new object and releases the old one.
  packageCallback_ = value;
  return S_OK;
}

}  // namespace bundler
