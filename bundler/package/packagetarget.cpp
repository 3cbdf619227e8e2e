// The target path of a packaged file and the check that it stays inside the
// package.
#include "bundler/objects/comvalues.h"
#include "bundler/package/package.h"
#include "bundler/paths/packagelayout.h"
#include "com/atlbase.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace bundler {

std::u16string textSetting(ITransmittalInfo* info, HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*get)(BSTR*)) {
  CComBSTR value;
  if (info == nullptr || FAILED((info->*get)(&value))) return {};
  return textOf(value);
}

std::u16string packageTargetPath(ITransmittalFile* file, const std::u16string& root) {
  if (file == nullptr) return {};
  CComBSTR source;
  file->GetFileName(&source);
  if (root.empty()) return textOf(source);
  CComBSTR folder;
  file->GetTargetPath(&folder);
  // The path the file layer will open, so that what is checked is what is
  // written ("/" is a separator there too).
  return OvDwgDepends::fileLayerPath(OvDwgDepends::packageTargetPath(root, textOf(folder), textOf(source)));
}

bool targetInsideRoot(const std::u16string& root, const std::u16string& target) {
  if (root.empty()) return true;
  return !target.empty() && OvDwgDepends::fileLayerPathInside(root, target);
}

}  // namespace bundler
