// transmitOneFile: the source and target checks, the copy of files that are
// not drawings and of the sheet-set data file, then the drawing path.
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/packagewriter.h"
#include "bundler/package/writersteps.h"
#include "bundler/sheets/sheetsetinclusion.h"
#include "com/bstr.h"

namespace bundler {
namespace {

constexpr LONG kSheetSetDataFile = 18;

bool isDrawingKind(LONG kind) { return kind == 0 || kind == 1 || kind == 16 || kind == 17; }

// The sheet-set data file is written only when the operation holds a copy
// of its sheet set, and only when the copy's database can name its file.
int transmitSheetSetFile(CTransmittalOperation& operation, const std::u16string& source,
                         const std::u16string& target) {
  if (!operation.sheetSets || operation.sheetSets->copySheetSet() == nullptr) return kStatusDone;
  IOvSmDatabase* copy = operation.sheetSets->copyDatabase();
  CComBSTR copyName;
  if (copy == nullptr || FAILED(copy->GetFileName(&copyName))) return kStatusBadDestination;
  return copyToTarget(operation, source, target);
}

}  // namespace

int transmitOneFile(CTransmittalOperation& operation, ITransmittalFile* file, const std::u16string& target) {
  if (file == nullptr || target.empty()) return kStatusNotOpened;
  LONG kind = -1;
  CComBSTR name;
  if (FAILED(file->GetReportedKind(&kind)) || FAILED(file->GetFileName(&name)) || name.Length() == 0) {
    return kStatusNotOpened;
  }
  const std::u16string source(name.m_str, name.Length());
  if (!sourceExists(source)) return kStatusSourceMissing;
  if (!prepareTarget(operation, target)) return kStatusNotWritable;
  if (isDrawingKind(kind)) return transmitDrawing(operation, file, source, target);
  if (kind == kSheetSetDataFile) return transmitSheetSetFile(operation, source, target);
  return copyToTarget(operation, source, target);
}

}  // namespace bundler
