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
  return OvDwgDepends::packageTargetPath(root, textOf(folder), textOf(source));
}

bool targetInsideRoot(const std::u16string& root, const std::u16string& target) {
  if (root.empty()) return true;
  if (target.empty()) return false;
  WCHAR canonical[MAX_PATH] = {};
  if (root.size() >= MAX_PATH || !PathCanonicalizeW(canonical, root.c_str())) return false;
  std::u16string prefix = canonical;
  if (prefix.empty() || prefix.back() != u'\\') prefix.push_back(u'\\');
  return target.size() > prefix.size() &&
         lstrcmpiW(target.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
}

}  // namespace bundler
