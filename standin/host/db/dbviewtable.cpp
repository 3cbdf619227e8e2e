/*
 * Implements the view record, which adds a layout, a category name and two flags to the inherited
 * name, and the table for such records. The accessors first check that the record is open for the
 * access they need. In DXF both flags share one number, and an empty category or a null layout is
 * left out; in DWG the four values are written every time, in a fixed order that the reader
 * depends on.
 */
#include "host/dbdatabase.h"
#include "host/dbfiler.h"
#include "host/dbsymtb.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/filing/dxfitems.h"

STANDIN_DB_CONS_MEMBERS(OvDbViewTableRecord, OvDbSymbolTableRecord, u"VIEW")
STANDIN_DB_CONS_MEMBERS(OvDbViewTable, OvDbSymbolTable, u"VIEW_TABLE")

namespace {
constexpr int kDxfCategory = 300;
constexpr int kDxfFlags = 70;
constexpr int kDxfLayout = 340;
// Bits of the one value filed under kDxfFlags: a view with only the second flag gives 2, one with
// both gives 3.
constexpr int kPaperspaceFlag = 1;
constexpr int kViewportFlag = 2;
}  // namespace

OvDbViewTable::OvDbViewTable() = default;
OvDbViewTable::~OvDbViewTable() = default;
OvDbViewTableRecord::OvDbViewTableRecord() = default;
OvDbViewTableRecord::~OvDbViewTableRecord() = default;

Vorn::ErrorStatus OvDbViewTableRecord::setLayout(const OvDbObjectId& layoutId) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mLayout = layoutId;
  return status;
}

Vorn::ErrorStatus OvDbViewTableRecord::getCategoryName(OvString& name) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mCategory;
  return status;
}

Vorn::ErrorStatus OvDbViewTableRecord::setCategoryName(const WCHAR* name) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  // A null name clears the category.
  if (status == Vorn::eOK) mCategory = name != nullptr ? name : u"";
  return status;
}

Vorn::ErrorStatus OvDbViewTableRecord::setIsPaperspaceView(bool paperspace) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mPaperspace = paperspace;
  return status;
}

Vorn::ErrorStatus OvDbViewTableRecord::setViewAssociatedToViewport(bool associated) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mViewport = associated;
  return status;
}

Vorn::ErrorStatus OvDbViewTableRecord::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  // Without this class's marker the fields keep the values they had.
  if (!filer->atSubclassData(u"OvDbViewTableRecord")) return filer->filerStatus();
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    // Items are told apart by group code, so their order does not matter, and a code not handled
    // here is passed over.
    if (item.restype == kDxfCategory) {
      mCategory = item.resval.rstring;
    } else if (item.restype == kDxfFlags) {
      // Both flags are set from the one number, so 0 clears them both, and bits other than these
      // two are ignored.
      mPaperspace = (item.resval.rint & kPaperspaceFlag) != 0;
      mViewport = (item.resval.rint & kViewportFlag) != 0;
    } else if (item.restype == kDxfLayout && filer->database() != nullptr) {
      OvDbObjectId id;
      // A handle that gives no id stops the read. Without a database there is nothing to look it
      // up in, so the item is then passed over.
      if (standin::host::db::objectIdOfHandleItem(filer, item, id) != Vorn::eOK) return Vorn::eInvalidDxfCode;
      mLayout = id;
    }
    return Vorn::eOK;
  });
  return status != Vorn::eOK ? status : filer->filerStatus();
}

Vorn::ErrorStatus OvDbViewTableRecord::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbViewTableRecord");
  filer->writeInt16(static_cast<OvDb::DxfCode>(kDxfFlags),
                    static_cast<int16_t>((mPaperspace ? kPaperspaceFlag : 0) | (mViewport ? kViewportFlag : 0)));
  // When this item or the next is left out, dxfInFields() does not touch the field, so a new
  // record keeps its initial value.
  if (!mCategory.isEmpty()) filer->writeString(static_cast<OvDb::DxfCode>(kDxfCategory), mCategory);
  if (!mLayout.isNull()) filer->writeObjectId(static_cast<OvDb::DxfCode>(kDxfLayout), mLayout);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbViewTableRecord::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  OvString category;
  bool paperspace = false, viewport = false;
  OvDbSoftPointerId layout;
  // The four values go to locals and reach the record only once the filer reports success, so a
  // failed read leaves these fields unchanged.
  filer->readString(category);
  filer->readBool(&paperspace);
  filer->readBool(&viewport);
  filer->readSoftPointerId(&layout);
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  mCategory = category;
  mPaperspace = paperspace;
  mViewport = viewport;
  mLayout = layout;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbViewTableRecord::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(mCategory);
  filer->writeBool(mPaperspace);
  filer->writeBool(mViewport);
  // Filed as a soft pointer, since the view refers to the layout and does not own it.
  filer->writeSoftPointerId(mLayout);
  return filer->filerStatus();
}
