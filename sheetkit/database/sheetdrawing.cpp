/*
 * Turns a template layout into the drawing of a new sheet, working on a database read into memory,
 * and writes it out as a separate step. Preparation reads the template's file, finds the layout by
 * handle through the automation object of that in-memory drawing, strips the other paper layouts
 * and renames the one kept. The resulting holder owns the database and is what the stamping and
 * saving step takes; preparation itself saves nothing. The handle and automation helpers at the
 * end serve preparation and can also be called on their own.
 */
#include "sheetkit/database/sheetdrawing.h"

#include <memory>

#include "com/atlcom.h"
#include "com/objbase.h"
#include "host/appservices.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "host/dbdate.h"
#include "host/dbdict.h"
#include "host/dblayout.h"
#include "host/dbsymtb.h"
#include "host/ovcore.h"
#include "sheetkit/database/hostcore.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/strings/omstring.h"
#include "win/wstring.h"

// The working database is put back before the side one is deleted, so the host is not left
// pointing at freed memory. With restoreWorking null, the host's setting is not touched.
OvDbSupport::DbCookie::~DbCookie() {
  if (restoreWorking) {
    if (OvDbHostApplicationServices* services = ovdbHostApplicationServices())
      services->setWorkingDatabase(restoreWorking);
    restoreWorking = nullptr;
  }
  delete side;
}

namespace ovsm {
namespace {

constexpr HRESULT kNotOpened = OvSmHResult::E_DRAWING_NOT_OPENED;
// Open mode 4 of the host's readDwgFile.
constexpr auto kReadMode = static_cast<OvDbDatabase::OpenMode>(4);

// Callers dereference pointers straight after this check, so they count on fail not returning. The
// cause is lost: each failed step gives the same code, unlike check, which is handed the
// reference's own HRESULT.
void require(bool ok) {
  if (!ok) fail(kNotOpened);
}

// Erases every paper layout but the template one; gives the template's name.
OvString keepOnlyLayout(OvDbDatabase* drawing, const OvDbObjectId& keep, const OvDbObjectId& modelSpace) {
  // The model layout is recognised by its block table record, not by its name, and is passed over
  // before the comparison with keep. The returned name therefore stays empty if keep is the model
  // layout or is not in the dictionary.
  AutoCloser<OvDbDictionary> layouts;
  require(drawing->getLayoutDictionary(layouts.ref(), OvDb::kForRead) == Vorn::eOK && layouts);
  AutoDeleter<OvDbDictionaryIterator> entries(layouts->newIterator());
  require(entries.get() != nullptr);
  OvString name;
  for (; !entries->done(); entries->next()) {
    AutoCloser<OvDbObject> entry;
    require(entries->getObject(entry.ref(), OvDb::kForWrite) == Vorn::eOK && entry);
    OvDbLayout* layout = OvDbLayout::cast(entry.get());
    require(layout != nullptr);
    if (layout->getBlockTableRecordId() == modelSpace) continue;
    if (entries->objectId() == keep)
      require(layout->getLayoutName(name) == Vorn::eOK);
    else
      require(layout->erase() == Vorn::eOK);
  }
  return name;
}

}  // namespace

Vorn::ErrorStatus openSideDatabase(OvDbDatabase*& database, const WCHAR* drawingFile) {
  database = nullptr;
  // Ownership moves to the caller only after a successful read; on a failed one the unique_ptr
  // deletes the half-made database and the output stays null.
  std::unique_ptr<OvDbDatabase> made(new (std::nothrow) OvDbDatabase(false, true));
  if (!made) return Vorn::eOutOfMemory;
  const Vorn::ErrorStatus status = made->readDwgFile(drawingFile, kReadMode, true, nullptr);
  if (status != Vorn::eOK) return status;
  database = made.release();
  return Vorn::eOK;
}

HRESULT prepareSheetDrawing(const WCHAR* layoutName, IOvSmOvDbLayoutReference* templateLayout,
                            OvDbSupport::DbCookie** holder, OvDbHandle& layoutHandle) {
  if (!layoutName || !layoutName[0]) return E_INVALIDARG;
  if (!templateLayout || !holder) return E_POINTER;
  return guarded([&] {
    CComBSTR templateFile;
    // The outputs are reset only once the file name is resolved, so after an earlier failure they
    // still hold the caller's old values. Test the HRESULT before reading them.
    check(templateLayout->ResolveFileName(&templateFile));
    *holder = nullptr;
    layoutHandle = OvDbHandle();

    // Owns the cookie, and through it the side database, until release at the end, so a failed
    // step leaves nothing for the caller to free. restoreWorking stays null here.
    AutoDeleter<OvDbSupport::DbCookie> made(new OvDbSupport::DbCookie);
    if (openSideDatabase(made->side, templateFile.m_str) != Vorn::eOK) return OvSmHResult::E_TEMPLATE_UNREADABLE;
    OvDbDatabase* drawing = made->side;

    GUID fingerprint;
    WCHAR fingerprintText[64];
    // A failure here is tolerated: the drawing keeps the fingerprint it has and preparation goes
    // on. The text form needs 39 characters with its terminator, so 64 is enough.
    if (SUCCEEDED(CoCreateGuid(&fingerprint)) && StringFromGUID2(fingerprint, fingerprintText, 64) > 0)
      drawing->setFingerprintGuid(fingerprintText);

    CComPtr<IUnknown> automation;
    require(SUCCEEDED(databaseAutomationObject(drawing, &automation)));
    CComBSTR handle;
    // The reference is resolved against the side drawing's own automation object, so the handle it
    // gives is looked up in that same database.
    check(templateLayout->ResolveOvDbObject(automation, &handle));
    const OvDbObjectId layoutId = objectIdFromHandle(drawing, handle.m_str);
    // Made current before the other layouts are erased, so that none of those is the current one
    // at the time.
    require(ovdbSetCurrentLayout(layoutId) == Vorn::eOK);

    OvDbObjectId modelSpace;
    {
      AutoCloser<OvDbBlockTable> blocks;
      require(drawing->getBlockTable(blocks.ref(), OvDb::kForRead) == Vorn::eOK && blocks);
      require(blocks->getAt(OVDB_MODEL_SPACE, modelSpace) == Vorn::eOK);
    }
    const OvString templateName = keepOnlyLayout(drawing, layoutId, modelSpace);

    if (OmString(templateName.kwszPtr()).collate(OmString(layoutName)) != 0) {
      AutoCloser<OvDbLayout> layout;
      require(ovdbOpenObject(layout.ref(), layoutId, OvDb::kForWrite) == Vorn::eOK);
      OvString cleaned(layoutName);
      // A name made only of separators, such as ",;", passes the empty check at the top but is
      // reduced to nothing here, and ends as the drawing error instead of E_INVALIDARG.
      require(sanitizeLayoutName(cleaned));
      require(layout->setLayoutName(cleaned.kwszPtr()) == Vorn::eOK);
    }
    layoutHandle = layoutId.handle();
    *holder = made.release();
    return S_OK;
  });
}

bool sanitizeLayoutName(OvString& name) {
  // Each pass removes or replaces one separator, so the loop ends, and the ends are judged on the
  // string as it then stands. "A,B;" becomes "A B;" and then "A B"; "A,;" becomes "A ;" and then
  // "A ", keeping the space.
  for (int at = name.findOneOf(u",;"); at >= 0; at = name.findOneOf(u",;")) {
    const bool atEnd = at == 0 || at == name.length() - 1;
    name = name.substr(0, at) + (atEnd ? u"" : u" ") + name.substr(at + 1);
  }
  return !name.isEmpty();
}

bool stampDatesAndSave(OvDbSupport::DbCookie* holder, const WCHAR* drawingFile) {
  if (!holder || !holder->side) return false;
  OvDbDatabase* drawing = holder->side;
  // One value serves both dates, so a new drawing's creation and update times are identical.
  const OvDbDate now(OvDbDate::InitialValue(3));
  const OvDbDate zero(OvDbDate::InitialValue(1));
  drawing->setCreationDateUtc(now);
  drawing->setUpdateDateUtc(now);
  drawing->setTotalEditingTime(zero);
  drawing->setUserTimer(zero);
  return saveWithDefaultFormat(drawing, drawingFile) == Vorn::eOK;
}

int formatForSaveSetting(const WCHAR* setting) {
  if (!setting) return 31;
  // Text that is not a number gives 0 and so falls to 31, as "60" does. Within 1 to 59, "48" gives
  // 29, "36" gives 27 and any other value, such as "12", gives 25.
  const int value = _wtoi(setting);
  if (value < 1 || value > 59) return 31;
  if (value == 48) return 29;
  if (value == 36) return 27;
  return 25;
}

Vorn::ErrorStatus saveWithDefaultFormat(OvDbDatabase* drawing, const WCHAR* drawingFile) {
  if (!drawing) return Vorn::eNullPtr;
  // Stays 31 when the host function cannot be found or reports failure, the same result as for an
  // unusable setting.
  int format = 31;
  if (auto getEnv = reinterpret_cast<OvedGetEnvFn>(hostCoreFunction(OVCORE_GET_ENV))) {
    WCHAR setting[kOvEnvBufferSize] = {};
    if (getEnv(u"DefaultFormatForSave", setting) == kOvRtNorm) format = formatForSaveSetting(setting);
  }
  return drawing->saveAs(drawingFile, true, static_cast<OvDb::OvDbDwgVersion>(format), nullptr);
}

OvDbObjectId objectIdFromHandle(OvDbDatabase* drawing, const WCHAR* handle) {
  if (!drawing || !handle || !handle[0]) return OvDbObjectId();
  OvDbObjectId id;
  if (drawing->getOvDbObjectId(id, false, OvDbHandle(handle), 0) != Vorn::eOK) return OvDbObjectId();
  // A handle can still lead to an object that has been erased, so finding an id is not enough.
  if (!id.isValid() || id.isErased() || id.isEffectivelyErased()) return OvDbObjectId();
  return id;
}

OvDbObjectId objectIdFromHandleInAutomationDatabase(IUnknown* automationDatabase, const WCHAR* handle) {
  if (!automationDatabase) return OvDbObjectId();
  CComPtr<IVornBaseDatabase> base;
  if (FAILED(automationDatabase->QueryInterface(IID_PPV_ARGS(&base))) || !base) return OvDbObjectId();
  OvDbDatabase* drawing = nullptr;
  if (FAILED(base->GetDatabase(&drawing))) return OvDbObjectId();
  // A null drawing from a successful GetDatabase needs no check here, as objectIdFromHandle
  // answers it with the null id.
  return objectIdFromHandle(drawing, handle);
}

HRESULT databaseAutomationObject(OvDbDatabase* drawing, IUnknown** automation) {
  if (automation) *automation = nullptr;
  if (!drawing || !automation) return E_INVALIDARG;
  CComPtr<IUnknown> made;
  HRESULT hr = OvAxGetDatabase(drawing, nullptr, &made);
  if (FAILED(hr)) return hr;
  if (!made) return E_FAIL;
  CComPtr<IUnknown> database;
  // Asks for the specific database interface, so the pointer handed out is that interface although
  // typed IUnknown. Detach passes its reference to the caller, who must release it.
  hr = made->QueryInterface(IOvAxDatabase::iid(), reinterpret_cast<void**>(&database));
  if (FAILED(hr)) return hr;
  if (!database) return E_FAIL;
  *automation = database.Detach();
  return S_OK;
}

HRESULT objectAutomationObject(OvDbObject* object, IUnknown** automation) {
  // Unlike databaseAutomationObject, a null object returns before the output is cleared, leaving
  // the caller's pointer as it was. A null output is reported only after the automation object has
  // been obtained, as E_FAIL.
  if (!object) return E_INVALIDARG;
  if (automation) *automation = nullptr;
  CComPtr<IUnknown> made;
  HRESULT hr = OvAxGetIUnknownOfObject(&made, object, nullptr);
  if (FAILED(hr)) return hr;
  if (!made) return E_FAIL;
  if (!automation) return E_FAIL;
  CComPtr<IUnknown> typed;
  hr = made->QueryInterface(IOvAxObject::iid(), reinterpret_cast<void**>(&typed));
  if (FAILED(hr)) return hr;
  if (!typed) return E_FAIL;
  *automation = typed.Detach();
  return S_OK;
}

}  // namespace ovsm
