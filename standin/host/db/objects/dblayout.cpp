/*
 * Manages a layout's name, tab order and block record, and files them together with the style
 * sheet and plot configuration names. A rename goes through the owning dictionary before the
 * member changes, so that the dictionary key and the stored name agree. Whether the layout is the
 * model one is not stored but worked out from its block record, and that answer blocks renaming.
 * DXF reading goes by group code and DWG reading by position, so the two DWG methods must keep the
 * same order.
 */
#include "host/dblayout.h"

#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbfiler.h"
#include "standin/common/text.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/dbnameddicts.h"
#include "standin/host/db/filing/dxfitems.h"

STANDIN_DB_CONS_MEMBERS(OvDbLayout, OvDbPlotSettings, u"LAYOUT")

namespace {
constexpr int kDxfName = 1;
constexpr int kDxfTabOrder = 71;
constexpr int kDxfBlockRecord = 340;
constexpr int kDxfStyleSheet = 300;
constexpr int kDxfPlotCfg = 301;

// Refuses null, empty text and a name holding one of the listed characters: "Plan 1" passes,
// "Plan/1" does not. Length is not checked.
bool validLayoutName(const WCHAR* name) {
  if (name == nullptr || name[0] == u'\0') return false;
  for (const WCHAR* c = name; *c != u'\0'; ++c) {
    if (std::u16string_view(u"\\/:*?\"<>|,;=").find(*c) != std::u16string_view::npos) return false;
  }
  return true;
}
}  // namespace

OvDbLayout::OvDbLayout() = default;
OvDbLayout::~OvDbLayout() = default;

Vorn::ErrorStatus OvDbLayout::getLayoutName(OvString& name) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mName;
  return status;
}

// Hands out a pointer into mName rather than a copy, so it should not be kept across a change of
// name. It is null when the read check fails.
Vorn::ErrorStatus OvDbLayout::getLayoutName(const WCHAR*& name) const {
  name = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mName.kwszPtr();
  return status;
}

Vorn::ErrorStatus OvDbLayout::setLayoutName(const WCHAR* name) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  if (modelType()) return Vorn::eRenameIsModelSpace;
  if (!validLayoutName(name)) return Vorn::eRenameInvalidLayoutName;
  auto* dictionary = OvDbDictionary::cast(OvDbObjectAccess::peek(ownerId()));
  // A layout whose owner is not a dictionary, such as one not yet added, just takes the name.
  if (dictionary != nullptr) {
    // The entry is renamed first; if that is refused, mName still matches the old key.
    status = OvDbObjectAccess::renameEntry(dictionary, objectId(), name);
    if (status != Vorn::eOK) return status;
  }
  mName = name;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLayout::setBlockTableRecordId(const OvDbObjectId& recordId) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mBlockRecord = recordId;
  return status;
}

bool OvDbLayout::modelType() const {
  OvDbDatabase* db = database();
  // The null test matters: without it a layout with no record would match a database whose model
  // space id is still null.
  return db != nullptr && !mBlockRecord.isNull() && mBlockRecord == db->impl()->modelSpace;
}

Vorn::ErrorStatus OvDbLayout::setTabOrder(int order) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mTabOrder = order;
  return status;
}

// A layout files its plot settings among its own fields, as stored drawings
// hold them (not through OvDbPlotSettings' filing).
Vorn::ErrorStatus OvDbLayout::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDbLayout")) return filer->filerStatus();
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    // Groups with other codes are passed over without an error, and a member whose group is absent
    // keeps its value.
    if (item.restype == kDxfName) {
      mName = item.resval.rstring;
    } else if (item.restype == kDxfStyleSheet) {
      mStyleSheet = item.resval.rstring;
    } else if (item.restype == kDxfPlotCfg) {
      mPlotCfg = item.resval.rstring;
    } else if (item.restype == kDxfTabOrder) {
      mTabOrder = item.resval.rint;
    } else if (item.restype == kDxfBlockRecord && filer->database() != nullptr) {
      // Resolving a handle needs a database; for a filer without one the group is ignored and
      // mBlockRecord stays.
      OvDbObjectId id;
      if (standin::host::db::objectIdOfHandleItem(filer, item, id) != Vorn::eOK) return Vorn::eInvalidDxfCode;
      mBlockRecord = id;
    }
    return Vorn::eOK;
  });
  return status != Vorn::eOK ? status : filer->filerStatus();
}

Vorn::ErrorStatus OvDbLayout::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbLayout");
  filer->writeString(static_cast<OvDb::DxfCode>(kDxfName), mName);
  // Group 71 is a 16-bit integer in DXF, hence the cast; the DWG form holds 32 bits.
  filer->writeInt16(static_cast<OvDb::DxfCode>(kDxfTabOrder), static_cast<int16_t>(mTabOrder));
  if (!mBlockRecord.isNull()) filer->writeObjectId(static_cast<OvDb::DxfCode>(kDxfBlockRecord), mBlockRecord);
  if (!mStyleSheet.isEmpty()) filer->writeString(static_cast<OvDb::DxfCode>(kDxfStyleSheet), mStyleSheet);
  if (!mPlotCfg.isEmpty()) filer->writeString(static_cast<OvDb::DxfCode>(kDxfPlotCfg), mPlotCfg);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbLayout::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  // Values are read into locals and assigned only after the filer reports success, so a truncated
  // record leaves these members unchanged.
  OvString name;
  int32_t order = 0;
  OvDbHardPointerId record;
  OvString styleSheet, plotCfg;
  filer->readString(name);
  filer->readInt32(&order);
  filer->readHardPointerId(&record);
  filer->readString(styleSheet);
  filer->readString(plotCfg);
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  mStyleSheet = styleSheet;
  mPlotCfg = plotCfg;
  mName = name;
  mTabOrder = order;
  mBlockRecord = record;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLayout::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  // These five values are written even when empty or null, because the reader finds them by
  // position alone.
  filer->writeString(mName);
  filer->writeInt32(mTabOrder);
  filer->writeHardPointerId(mBlockRecord);
  filer->writeString(mStyleSheet);
  filer->writeString(mPlotCfg);
  return filer->filerStatus();
}
