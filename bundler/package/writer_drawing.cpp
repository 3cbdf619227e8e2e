// Opening and closing the drawing the package writer works on.
#include <memory>

#include "bundler/objects/transmittalinfo.h"
#include "bundler/package/packagedrawing.h"
#include "com/bstr.h"
#include "host/dbdatabase.h"

namespace bundler {
namespace {

// The C runtime's "deny none" share mode: the drawing is read while others
// may read and write it.
constexpr int kShareDenyNone = 0x40;
// What openPackageDrawing answers when the caller's access opened nothing.
constexpr int kAccessOpenFailed = 74;

bool openThroughAccess(IDrawingAccess* access, const std::u16string& path, LONG mode, OvDbDatabase*& database) {
  CComBSTR name(path.c_str());
  OvDbDatabase* opened = nullptr;
  // A success that hands out no database opened nothing.
  if (FAILED(access->OpenDrawing(name, mode, &opened)) || opened == nullptr) return false;
  database = opened;
  return true;
}

}  // namespace

int openPackageDrawing(PackageDrawing& record, const std::u16string& path, bool allowFallback, bool forceAccess,
                       bool suppressClasses, CTransmittalInfo* settings, bool& fallbackUsed) {
  LONG allow = 1;
  if (settings == nullptr || FAILED(settings->get_AllowClassSuppression(&allow))) allow = 1;
  if (suppressClasses && allow != 0) record.suppressor.hide();

  fallbackUsed = false;
  if (record.access != nullptr && (allowFallback || forceAccess)) {
    if (!openThroughAccess(record.access, path, 0, record.database)) {
      if (!allowFallback || !openThroughAccess(record.access, path, 1, record.database)) return kAccessOpenFailed;
      fallbackUsed = true;
    }
    record.openedThroughAccess = true;
    return 0;
  }
  auto database = std::make_unique<OvDbDatabase>(false, true);
  const Vorn::ErrorStatus read = database->readDwgFile(path.c_str(), kShareDenyNone, false, nullptr);
  if (read != Vorn::eOK) return read;
  record.database = database.release();
  record.openedThroughAccess = false;
  return 0;
}

void closePackageDrawing(PackageDrawing& record) {
  if (record.database != nullptr) {
    if (record.openedThroughAccess) {
      if (record.access != nullptr) record.access->CloseDrawing(record.database);
    } else {
      delete record.database;
    }
    record.database = nullptr;
    record.openedThroughAccess = false;
  }
  record.suppressor.restore();
}

}  // namespace bundler
