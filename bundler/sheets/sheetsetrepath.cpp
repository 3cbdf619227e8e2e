// The repath walk over the packaged data file's sheet set, and the package
// step's lock scope.
#include <exception>

#include "bundler/objects/comvalues.h"
#include "bundler/objects/countedunknown.h"
#include "bundler/sheets/comfailure.h"
#include "bundler/sheets/sheetsetinclusion.h"
#include "win/fileapi.h"

namespace bundler {
namespace {

using sheets::check;

// The whole current directory (any length).
std::u16string currentDirectory() {
  // With no buffer the call returns the size including the final null, with one it returns the
  // length without it. For T:\pkg that is 7, then 6, so the string is cut to 6.
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::u16string out(size, u'\0');
  const DWORD length = GetCurrentDirectoryW(size, out.data());
  // If the directory grew longer between the two calls, the second returns a needed size instead
  // of a length; the result is then empty, which the scope below takes as nothing to restore.
  out.resize(length < size ? length : 0);
  return out;
}

// Puts the saved current directory back on every way out.
struct CurrentDirectoryScope {
  std::u16string saved = currentDirectory();
  ~CurrentDirectoryScope() {
    if (!saved.empty()) SetCurrentDirectoryW(saved.c_str());
  }
};

// Looks up each reference of the packaged file by object handle in the map filled from the
// temporary copy. This works because both files stem from the same data file and so carry the same
// handles; paths are not compared.
class Repath {
 public:
  Repath(SheetSetOperation& operation, const std::map<std::u16string, CComPtr<IUnknown>>& handles)
      : mOperation(operation), mHandles(handles) {}

  // The reference's new path: its handle's record's package path; E_FAIL
  // when the handle was never recorded. The walk ignores the result.
  HRESULT reference(IOvSmFileReference* reference) {
    // A sheet without a layout or a missing template arrives here as null and counts as done.
    if (reference == nullptr) return S_OK;
    CComPtr<IOvSmObjectId> id;
    HRESULT hr = reference->GetObjectId(&id);
    if (FAILED(hr) || !id) return FAILED(hr) ? hr : E_FAIL;
    CComBSTR handle;
    hr = id->GetHandle(&handle);
    if (FAILED(hr)) return hr;
    const auto found = mHandles.find(textOf(handle));
    if (found == mHandles.end()) return E_FAIL;
    return reference->SetFileName(CComBSTR(mOperation.packagePath(found->second).c_str()));
  }

  void sheets(IOvSmSubset* subset) {
    CComPtr<IOvSmEnumComponent> components;
    check(subset->GetComponentEnumerator(&components));
    for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK && component;
         component.Release()) {
      CComPtr<IOvSmSheet> sheet;
      CComPtr<IOvSmSubset> inner;
      if (SUCCEEDED(component->QueryInterface(&sheet)) && sheet) {
        CComPtr<IOvSmOvDbLayoutReference> layout;
        // Failing tree calls such as this throw and end the whole walk, while a single reference
        // that can't be rewritten just keeps its old path.
        check(sheet->GetLayout(&layout));
        reference(layout);
      } else if (SUCCEEDED(component->QueryInterface(&inner)) && inner) {
        sheets(inner);
      }
    }
  }

  void templates(IOvSmSubset* subset) {
    CComPtr<IOvSmOvDbLayoutReference> layout;
    if (SUCCEEDED(subset->GetDefDwtLayout(&layout))) reference(layout);
    CComPtr<IOvSmEnumComponent> components;
    check(subset->GetComponentEnumerator(&components));
    for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK && component;
         component.Release()) {
      CComPtr<IOvSmSheet> sheet;
      if (SUCCEEDED(component->QueryInterface(&sheet)) && sheet) continue;
      CComPtr<IOvSmSubset> inner;
      if (SUCCEEDED(component->QueryInterface(&inner)) && inner) templates(inner);
    }
  }

  void sheetSetFiles(IOvSmSheetSet* sheetSet) {
    CComPtr<IOvSmFileReference> pageSetups;
    if (SUCCEEDED(sheetSet->GetAltPageSetups(&pageSetups))) reference(pageSetups);
    // The sheet set is itself passed as the top subset, so its own default template is rewritten
    // before those of the subsets below it.
    templates(sheetSet);
    CComPtr<IOvSmCalloutBlocks> blocks;
    if (SUCCEEDED(sheetSet->GetCalloutBlocks(&blocks)) && blocks) {
      CComPtr<IOvSmEnumOvDbBlockRecordReference> all;
      check(blocks->GetEnumerator(&all));
      for (CComPtr<IOvSmOvDbBlockRecordReference> block; all->Next(&block) == S_OK && block; block.Release()) {
        reference(block);
      }
    }
    CComPtr<IOvSmOvDbBlockRecordReference> label;
    if (SUCCEEDED(sheetSet->GetDefLabelBlk(&label))) reference(label);
  }

 private:
  SheetSetOperation& mOperation;
  const std::map<std::u16string, CComPtr<IUnknown>>& mHandles;
};

}  // namespace

void SheetSetInclusion::repathPackagedSheetSet(IOvSmSheetSet* packaged, IUnknown* dataFileRecord) {
  if (!mCopySheetSet || packaged == nullptr) return;
  {
    CurrentDirectoryScope directory;
    const std::u16string destination = mOperation.destinationFolder();
    if (!destination.empty()) SetCurrentDirectoryW(destination.c_str());
    // Asked once, so that the before and after notices come as a pair; if the walk throws, the
    // after notice is left out.
    const bool notify = !mOperation.suppressNotifications();
    if (notify) mOperation.notifySheetSetHandlers(false, packaged, dataFileRecord);
    Repath repath(mOperation, mHandleFiles);
    repath.sheets(packaged);
    repath.sheetSetFiles(packaged);
    // The handlers' after notice must find the caller's directory current again, so it is restored
    // here and not left to the scope, which covers the throwing paths.
    if (!directory.saved.empty()) SetCurrentDirectoryW(directory.saved.c_str());
    if (notify) mOperation.notifySheetSetHandlers(true, packaged, dataFileRecord);
  }
}

SheetSetLockScope::SheetSetLockScope(IOvSmDatabase* database) : mDatabase(database), mHolder(new CountedUnknown) {}

HRESULT SheetSetLockScope::lock() {
  if (!mDatabase) return E_POINTER;
  const HRESULT hr = mDatabase->Lock(mHolder);
  if (SUCCEEDED(hr)) mLocked = true;
  return hr;
}

// A destructor is noexcept by default, and throwing the failed unlock from it would then end the
// program.
SheetSetLockScope::~SheetSetLockScope() noexcept(false) {
  if (!mLocked) return;
  mLocked = false;
  // 0xFFFF as a 16-bit VARIANT_BOOL is -1, the COM value for true: one counted change commits,
  // none unlocks without committing.
  const HRESULT hr = mDatabase->Unlock(mHolder, mChanges > 0 ? static_cast<VARIANT_BOOL>(0xFFFF) : VARIANT_FALSE);
  mDatabase.Release();
  // Not while another failure is already on its way out.
  if (FAILED(hr) && std::uncaught_exceptions() == 0) throw hr;
}

}  // namespace bundler
