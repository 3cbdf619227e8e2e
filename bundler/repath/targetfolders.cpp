#include "bundler/repath/targetfolders.h"

#include "bundler/paths/packagefolders.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace bundler {
namespace {

constexpr size_t kPathBuffer = 1024;

std::u16string canonicalFolder(const std::u16string& path) {
  std::u16string out(kPathBuffer, u'\0');
  if (!PathCanonicalizeW(out.data(), path.c_str())) return path;
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  if (out.empty() || out.back() != u'\\') out.push_back(u'\\');
  return out;
}

// Whether the folder is the destination or lies below it (without case).
bool insideDestination(const std::u16string& destination, const std::u16string& folder) {
  return folder.size() >= destination.size() &&
         lstrcmpiW(folder.substr(0, destination.size()).c_str(), destination.c_str()) == 0;
}

}  // namespace

int createTargetFolders(const std::u16string& destination, ITransmittalFilesGraph* graph) {
  int status = OvDwgDepends::createFolderPath(destination);
  if (status != 0 || graph == nullptr) return status;
  const std::u16string root = canonicalFolder(destination);
  LONG count = 0;
  if (FAILED(graph->GetFileCount(1, 1, &count))) return 0;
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
        canonicalFolder(destination + u"\\" + (target.m_str != nullptr ? std::u16string(target.m_str) : u""));
    if (!insideDestination(root, folder)) continue;
    status = OvDwgDepends::createFolderPath(folder);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace bundler
