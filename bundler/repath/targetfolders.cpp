#include "bundler/repath/targetfolders.h"

#include <set>

#include "bundler/objects/comvalues.h"
#include "bundler/paths/packagefolders.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace bundler {
namespace {

constexpr size_t kPathBuffer = 1024;

std::u16string withSeparator(std::u16string folder) {
  if (folder.empty() || folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

// Whether the folder is the destination or lies below it (without case).
bool insideDestination(const std::u16string& destination, const std::u16string& folder) {
  return folder.size() >= destination.size() &&
         lstrcmpiW(folder.substr(0, destination.size()).c_str(), destination.c_str()) == 0;
}

}  // namespace

std::u16string packageFolderOf(const std::u16string& destination, const std::u16string& target) {
  WCHAR joined[kPathBuffer] = {};
  if (PathCombineW(joined, destination.c_str(), target.c_str()) == nullptr) return destination;
  WCHAR folder[kPathBuffer] = {};
  if (!PathCanonicalizeW(folder, withSeparator(joined).c_str())) return joined;
  std::u16string out = folder;
  while (out.size() > 3 && out.back() == u'\\') out.pop_back();
  return out;
}

int createTargetFolders(const std::u16string& destination, ITransmittalFilesGraph* graph) {
  int status = OvDwgDepends::createFolderPath(destination);
  if (status != 0 || graph == nullptr) return status;
  const std::u16string root = withSeparator(packageFolderOf(destination, u""));
  LONG count = 0;
  if (FAILED(graph->GetFileCount(1, 1, &count))) return 0;
  std::set<std::u16string> made;
  for (LONG i = 0; i < count; ++i) {
    CComPtr<ITransmittalFile> file;
    if (FAILED(graph->GetFile(i, &file)) || !file) continue;
    LONG found = 0;
    LONG included = 0;
    file->GetFound(&found);
    file->GetIncluded(&included);
    if (found == 0 || included == 0) continue;
    CComBSTR target;
    file->GetTargetPath(&target);
    const std::u16string folder =
        withSeparator(packageFolderOf(destination, textOf(target)));
    // Files share folders: each one is made once.
    if (!insideDestination(root, folder) || !made.insert(folder).second) continue;
    status = OvDwgDepends::createFolderPath(folder);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace bundler
