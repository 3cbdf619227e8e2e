// The outcome lists of the package step: the per-run reset, the list each
// written file lands in by its status, and file lists as arrays.
#include "bundler/objects/comvalues.h"
#include "bundler/objects/transmittalinfo.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/operation/versiontext.h"
#include "bundler/package/package.h"
#include "bundler/package/packagewriter.h"
#include "com/atlbase.h"

namespace bundler {
namespace {

bool isDrawingKind(LONG kind) { return kind == 0 || kind == 1; }

}  // namespace

void classifyOutcome(CTransmittalOperation& operation, ITransmittalFile* file, int status) {
  if (file == nullptr) return;
  switch (status) {
    case kStatusDone: {
      LONG kind = -1;
      file->GetReportedKind(&kind);
      if (!isDrawingKind(kind)) {
        operation.packagedFiles.push_back(file);
        return;
      }
      operation.packagedDrawings.push_back(file);
      ITransmittalInfo* info = operation.settingsInterface();
      if (textSetting(info, &ITransmittalInfo::get_DestinationFolder).empty()) {
        // In place the drawing was rewritten: its description becomes the
        // version text of the file as it is now.
        CComBSTR name;
        file->GetFileName(&name);
        const std::u16string version = dwgVersionText(textOf(name));
        file->SetDescription(CComBSTR(version.c_str()));
      }
      const LONG format = longSetting(info, &ITransmittalInfo::get_SaveFormat);
      LONG encrypted = 0;
      file->GetEncrypted(&encrypted);
      if ((format == 2 || format == 3) && encrypted != 0) operation.securedOldFormatDrawings.push_back(file);
      return;
    }
    case kStatusNotOpened:
      operation.notOpenedDrawings.push_back(file);
      return;
    case kStatusSave2000Failed: case kStatusSaveR14Failed: case kStatusSave2004Failed:
    case kStatusSave2007Failed: case kStatusNotWritable: case kStatusSave2010Failed: case kStatusSave2013Failed:
      operation.failedFiles.push_back(file);
      return;
    case kStatusFlaggedRefused:
      operation.refusedDrawings.push_back(file);
      return;
    case kStatusInUse:
      operation.inUseFiles.push_back(file);
      return;
    case kStatusSourceMissing:
      operation.missingFiles.push_back(file);
      return;
    default:
      // 4 to 11, 16 and 20 have no list of their own.
      return;
  }
}

SAFEARRAY* fileListToSafeArray(const std::vector<ITransmittalFile*>& files, bool addRef) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(files.size()));
  if (array == nullptr) return nullptr;
  IUnknown** cells = nullptr;
  if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&cells)))) {
    SafeArrayDestroy(array);
    return nullptr;
  }
  for (size_t index = 0; index < files.size(); ++index) {
    IUnknown* element = files[index];
    if (addRef && element != nullptr) element->AddRef();
    cells[index] = element;
  }
  SafeArrayUnaccessData(array);
  return array;
}

}  // namespace bundler
