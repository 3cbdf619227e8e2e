#include "bundler/repath/targetfolders.h"

#include <set>

#include "bundler/objects/comvalues.h"
#include "bundler/paths/packagefolders.h"
#include "bundler/paths/packagelayout.h"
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
  const int status = OvDwgDepends::createFolderPath(destination);
  if (status != 0 || graph == nullptr) return status;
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
    // The folder as the file layer resolves it ("/" separates there too):
    // one outside the destination is never made (the destination itself is
    // made above). Files share folders: each one is made once.
    const std::u16string folder = OvDwgDepends::fileLayerPath(withSeparator(packageFolderOf(destination, textOf(target))));
    if (folder.empty() || !OvDwgDepends::fileLayerPathInside(destination, folder) || !made.insert(folder).second)
      continue;
    // A folder that cannot be made fails the files that go there when they
    // are written, never the whole package.
    OvDwgDepends::createFolderPath(folder);
  }
  return 0;
}

}  // namespace bundler
