/*
 * Gathers what the repath passes need to know about one packaged drawing. The destination, the
 * unloaded xref setting and the drawing's own name and target are copied at once, while the two
 * lookups ask the operation each time they are called. A pass can therefore run on the context
 * without knowing the operation's types.
 */
#include "bundler/repath/operationcontext.h"

#include "bundler/objects/comvalues.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"

namespace bundler {
namespace {

// A record's full path and target folder.
void nameAndTarget(ITransmittalFile* file, std::u16string& name, std::u16string& target) {
  CComBSTR fileName;
  CComBSTR targetPath;
  file->GetFileName(&fileName);
  file->GetTargetPath(&targetPath);
  name = textOf(fileName);
  target = textOf(targetPath);
}

}  // namespace

// The lookups hold a reference to the operation, so the context must not be used after the
// operation is gone.
RepathContext repathContextFor(CTransmittalOperation& operation, ITransmittalFile* drawing, bool keepFolderStructure) {
  RepathContext context;
  context.keepFolderStructure = keepFolderStructure;
  // Without settings the destination and the unloaded xref flag keep the defaults of
  // RepathContext.
  if (ITransmittalInfo* settings = operation.settingsInterface()) {
    CComBSTR destination;
    settings->get_DestinationFolder(&destination);
    context.destinationFolder = textOf(destination);
    LONG unloaded = 0;
    settings->get_IncludeUnloadedXrefs(&unloaded);
    context.includeUnloadedXrefs = unloaded != 0;
  }
  if (drawing != nullptr) nameAndTarget(drawing, context.drawingName, context.drawingTargetPath);
  context.findFile = [&operation](const std::u16string& path) -> std::optional<PackagedFile> {
    CComPtr<ITransmittalFile> file = operation.findFileByName(path);
    // No record is an ordinary answer: packagedReferencePath then falls back to the bare file
    // name.
    if (!file) return std::nullopt;
    PackagedFile out;
    LONG included = 0;
    file->GetIncluded(&included);
    out.included = included != 0;
    nameAndTarget(file, out.name, out.targetPath);
    return out;
  };
  context.foundPath = [&operation](const std::u16string& stored) -> std::optional<std::u16string> {
    const auto found = operation.foundXrefPaths.find(stored);
    if (found == operation.foundXrefPaths.end()) return std::nullopt;
    return found->second;
  };
  return context;
}

}  // namespace bundler
