/*
 * Gathers what the reports are built from: file records, settings, the host product, resource
 * strings and shell type names. Records reached through COM interfaces become plain ReportFile
 * values in reportFileOf, which the graph walk and the dependency walk both use. TypeGroups sorts
 * entries under the type name that reportTypeName gets from the shell. A null file or missing host
 * services give empty or default values instead of an error.
 */
#include "bundler/report/reportinputs.h"

#include "bundler/module/resourcelib.h"
#include "bundler/objects/comvalues.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/package.h"
#include "bundler/paths/filesearch.h"
#include "host/appservices.h"
#include "host/internalservices.h"
#include "win/shellapi.h"

namespace bundler {

namespace {

constexpr unsigned kNoTypeName = 83;

// Building a string from a null pointer is undefined, so null becomes an empty string here.
std::u16string orEmpty(const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

}  // namespace

ReportFile reportFileOf(ITransmittalFile* file) {
  ReportFile entry;
  if (file == nullptr) return entry;
  entry.file = file;
  CComBSTR name;
  file->GetFileName(&name);
  entry.source = textOf(name);
  file->GetReportedKind(&entry.kind);
  LONG value = 0;
  // A failed call counts as not found, and likewise below as not included.
  entry.found = SUCCEEDED(file->GetFound(&value)) && value != 0;
  value = 0;
  entry.included = SUCCEEDED(file->GetIncluded(&value)) && value != 0;
  return entry;
}

std::vector<ReportFile> graphFiles(CTransmittalOperation& operation) {
  std::vector<ReportFile> files;
  forEachFile(operation.graphInterface(), [&files](ITransmittalFile* file) {
    files.push_back(reportFileOf(file));
    return true;
  });
  return files;
}

std::vector<ReportFile> childrenOf(ITransmittalFile* file) {
  std::vector<ReportFile> children;
  LONG count = 0;
  if (file == nullptr || FAILED(file->GetDependencyCount(&count))) return children;
  for (LONG index = 0; index < count; ++index) {
    CComPtr<ITransmittalFile> child;
    // A dependency that cannot be fetched is skipped, so the result may be shorter than the count.
    if (SUCCEEDED(file->GetDependency(index, &child)) && child) children.push_back(reportFileOf(child));
  }
  return children;
}

std::vector<ReportFile> rootChildren(CTransmittalOperation& operation) {
  CComPtr<ITransmittalFile> root;
  // Without a graph the root stays null, and childrenOf answers that with an empty list.
  if (ITransmittalFilesGraph* graph = operation.graphInterface()) graph->GetRoot(&root);
  return childrenOf(root);
}

ReportSettings reportSettings(ITransmittalInfo* settings) {
  ReportSettings values;
  const auto flag = longSetting;
  values.destinationFolder = textSetting(settings, &ITransmittalInfo::get_DestinationFolder);
  values.saveFormat = flag(settings, &ITransmittalInfo::get_SaveFormat);
  // The switches arrive as numbers, and any value but 0 means on; saveFormat alone stays a number.
  values.keepFolderStructure = flag(settings, &ITransmittalInfo::get_KeepFolderStructure) != 0;
  values.rewriteXrefPaths = flag(settings, &ITransmittalInfo::get_RewriteXrefPaths) != 0;
  values.rewriteImagePaths = flag(settings, &ITransmittalInfo::get_RewriteImagePaths) != 0;
  values.rewriteDgnPaths = flag(settings, &ITransmittalInfo::get_RewriteDgnPaths) != 0;
  values.rewriteDwfPaths = flag(settings, &ITransmittalInfo::get_RewriteDwfPaths) != 0;
  values.rewritePdfPaths = flag(settings, &ITransmittalInfo::get_RewritePdfPaths) != 0;
  values.useOpenDrawing1 = flag(settings, &ITransmittalInfo::get_UseOpenDrawing1) != 0;
  return values;
}

HostProduct hostProduct() {
  HostProduct product;
  const OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services == nullptr) return product;
  product.name = orEmpty(services->product());
  product.variant3 = services->prodcode() == OvDbHostApplicationServices::kProdOem;
  if (const OvDbInternalServices* internal = services->vornInternalServices()) product.text = orEmpty(internal->productText());
  return product;
}

std::u16string reportString(unsigned id) { return OvDwgDepends::loadBundlerString(id); }

// The resource string itself is the format, so its conversions must fit the arguments in number
// and order. An explanation may leave the product name unused.
std::u16string reportString(unsigned id, const std::u16string& argument) {
  return OvDwgDepends::formatText(reportString(id).c_str(), argument.c_str());
}

std::u16string reportString(unsigned id, const std::u16string& first, const std::u16string& second) {
  return OvDwgDepends::formatText(reportString(id).c_str(), first.c_str(), second.c_str());
}

std::u16string reportString(unsigned id, const std::u16string& first, const std::u16string& second,
                            const std::u16string& third) {
  return OvDwgDepends::formatText(reportString(id).c_str(), first.c_str(), second.c_str(), third.c_str());
}

// Only a backslash separates folders here: "T:\src\plan.dwg" gives "plan.dwg", and a path without
// one comes back whole.
std::u16string fileNameOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string reportTypeName(const std::u16string& path) {
  SHFILEINFOW info{};
  // SHGFI_USEFILEATTRIBUTES makes the shell go by the name without touching the file, so a path
  // that does not exist still gets its type. A failed call or an empty name falls back to the
  // resource string.
  if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES) != 0 &&
      info.szTypeName[0] != u'\0') {
    return info.szTypeName;
  }
  return reportString(kNoTypeName);
}

void TypeGroups::add(const std::u16string& source, const std::u16string& entry) {
  std::u16string type = reportTypeName(source);
  // The map holds each type's index in mGroups, and the current size is the index a new group will
  // get. For a.txt, b.png and c.txt, with different type names for the two extensions, the groups
  // are 0 and 1, and c.txt joins group 0. The map keeps its own copy of the name, so it can be
  // moved into the group afterwards.
  const auto [at, added] = mGroupOfType.emplace(type, mGroups.size());
  if (added) mGroups.emplace_back(std::move(type), std::vector<std::u16string>());
  mGroups[at->second].second.push_back(entry);
}

}  // namespace bundler
