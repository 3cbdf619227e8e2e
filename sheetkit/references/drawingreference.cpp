/*
 * Points a reference at a drawing object and later finds that object again, working through the
 * reference's COM interface. Pointing goes from the automation object to its id, opens the object
 * for read, and stores the file name and handle; a named reference has its owner and name handled
 * first. Finding picks a drawing, either the caller's open one or one read from the resolved file,
 * and returns the handle text of the object there without changing the reference. Failures raised
 * by check inside a guarded block come back as result codes. Opened host objects sit in
 * AutoCloser, so early returns close them too.
 */
#include "sheetkit/references/drawingreference.h"

#include "com/objbase.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dblayout.h"
#include "host/dbsymtb.h"
#include "host/ovut.h"
#include "host/rxclass.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/sheetdrawing.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/references/drawingdatabase.h"
#include "sheetkit/references/relativefile.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/omstring.h"
#include "win/errors.h"

namespace ovsm {
namespace {

// These two codes reach the caller unchanged, so a missing or locked file can be told from other
// failures, which become E_FAIL.
constexpr HRESULT kFileNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
constexpr HRESULT kAccessDenied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);

// The drawing a reference looks into: one the caller has open, or one read
// from the reference's file into a wrapper held until the caller is done.
struct ReferencedDrawing {
  // Borrowed in both cases: from the caller's automation database, or from wrapper, which must
  // outlive each use of this pointer.
  OvDbDatabase* drawing = nullptr;
  CComPtr<IOvSmOvDbDatabase> wrapper;
};

// Fills found from the open drawing when one is given and otherwise reads the reference's file.
// Success codes other than S_OK are handed on, so callers return this code instead of a plain
// S_OK.
HRESULT openReferencedDrawing(IOvSmOvDbObjectReference* reference, IUnknown* automationDatabase,
                              ReferencedDrawing& found) {
  if (automationDatabase) {
    CComPtr<IVornBaseDatabase> base;
    if (FAILED(automationDatabase->QueryInterface(IID_PPV_ARGS(&base))) || !base) return E_FAIL;
    OvDbDatabase* drawing = nullptr;
    if (FAILED(base->GetDatabase(&drawing)) || !drawing) return E_FAIL;
    CComBSTR open;
    if (FAILED(documentFileNameBstr(drawing, &open.m_str))) return E_FAIL;
    CComBSTR resolved;
    HRESULT code = reference->ResolveFileName(&resolved);
    // An open drawing counts only if its file is the one the reference resolves to. With a
    // reference to Plan.dwg and Other.dwg open, the result is E_DRAWING_NOT_FOUND, and a name that
    // can't be resolved gives the same code.
    if (FAILED(code) || !pathsReferToSameFile(open.m_str, resolved.m_str)) return OvSmHResult::E_DRAWING_NOT_FOUND;
    found.drawing = drawing;
    return code;
  }
  HRESULT code = reference->GetOvDbDatabase(&found.wrapper);
  if (code == kFileNotFound || code == kAccessDenied) return code;
  if (FAILED(code) || !found.wrapper) return E_FAIL;
  if (FAILED(found.wrapper->GetOvDbDatabase(&found.drawing)) || !found.drawing) return E_FAIL;
  return code;
}

// A null text also yields a null BSTR and so E_OUTOFMEMORY; a caller with a possibly null string
// has to replace it first, as findObject does.
HRESULT copyOut(const WCHAR* text, BSTR* out) {
  *out = SysAllocString(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The object id behind a drawing object's automation object.
HRESULT automationObjectId(IUnknown* object, OvDbObjectId& id) {
  CComPtr<IVornBaseObject> base;
  if (FAILED(object->QueryInterface(IID_PPV_ARGS(&base))) || !base) return E_FAIL;
  return base->GetObjectId(&id);
}

// The null test comes first, so the other two run only on an id that is set.
bool isLiveId(const OvDbObjectId& id) { return !id.isNull() && id.isValid() && !id.isEffectivelyErased(); }

OvRxClass* kindClass(DrawingObjectKind kind) {
  switch (kind) {
    case DrawingObjectKind::Layout:
      return OvDbLayout::desc();
    case DrawingObjectKind::View:
      return OvDbViewTableRecord::desc();
    case DrawingObjectKind::BlockRecord:
      return OvDbBlockTableRecord::desc();
  }
  return nullptr;
}

// The steps of pointing any reference at an object, with failures raised.
HRESULT pointAtObjectSteps(IOvSmOvDbObjectReference* reference, IUnknown* object) {
  OvDbObjectId id;
  if (FAILED(automationObjectId(object, id))) return E_FAIL;
  AutoCloser<OvDbObject> opened;
  if (ovdbOpenOvDbObject(opened.ref(), id, OvDb::kForRead) != Vorn::eOK || !opened) return E_FAIL;
  // An object that belongs to no drawing has no file to store, so it is refused.
  OvDbDatabase* drawing = opened->database();
  if (!drawing) return E_FAIL;
  CComBSTR fileName;
  check(documentFileNameBstr(drawing, &fileName.m_str));

  // Stays false unless the reference belongs to a database that reports separate data files; a
  // reference with no database always gets its name set.
  bool separate = false;
  CComPtr<IOvSmDatabase> database;
  if (referenceDatabase(reference, &database) == S_OK && database) {
    CComQIPtr<IOvSmDatabase_Internal2> internal(database);
    VARIANT_BOOL flag = VARIANT_FALSE;
    separate = internal && SUCCEEDED(internal->GetUseSeparateDataFiles(&flag)) && flag == VARIANT_TRUE;
  }
  bool setName = true;
  // With separate data files, the name is left alone when the stored relative form equals the
  // newly computed one, ignoring case. A drawing stored through a mapped drive and now opened
  // through its share thus keeps its stored forms.
  if (separate) {
    CComQIPtr<IOvSmFileReference_Internal> forms(reference);
    CComBSTR stored, relative;
    if (forms) check(forms->GetRelativeFileName(&stored));
    check(computeRelativeFileName(reference, fileName, &relative.m_str));
    setName = OmString(stored.m_str).compareNoCase(OmString(relative.m_str)) != 0;
  }
  if (setName) check(reference->SetFileName(fileName));

  OvDbHandle handle;
  if (opened->getOvDbHandle(handle) != Vorn::eOK) return E_FAIL;
  const HandleText text = handleText(handle);
  // The handle is already copied to text, so the object can be closed before the reference is
  // called again.
  opened.close();
  CComBSTR handleBstr(text.data());
  return check(reference->SetOvDbHandle(handleBstr));
}

}  // namespace

// The wrapper is handed out only after the read succeeded; on failure the caller's pointer stays
// null and the smart pointer releases the wrapper.
HRESULT getReferencedDrawing(IOvSmOvDbObjectReference* reference, IOvSmOvDbDatabase** drawing) {
  if (!drawing) return E_POINTER;
  *drawing = nullptr;
  return guarded([&] {
    CComPtr<IOvSmOvDbDatabase> wrapper;
    check(CoCreateInstance(CLSID_OvSmOvDbDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wrapper)));
    checkPointer(wrapper.p);
    CComBSTR path;
    const HRESULT code = check(reference->ResolveFileName(&path));
    CComQIPtr<IOvSmOvDbDatabaseReader> reader(wrapper);
    if (!reader) return E_FAIL;
    check(reader->openDrawing(path.m_str));
    *drawing = wrapper.Detach();
    return code == S_OK ? S_OK : code;
  });
}

// Callers see E_POINTER for a null object and E_FAIL for each other failure, whatever the inner
// step reported.
HRESULT pointAtObject(IOvSmOvDbObjectReference* reference, IUnknown* object) {
  if (!object) return E_POINTER;
  const HRESULT hr = guarded([&] { return pointAtObjectSteps(reference, object); });
  return FAILED(hr) ? E_FAIL : hr;
}

// Tests the object and its kind before the first write, so a refused object leaves the reference
// as it was. Then owner, name, file name and handle are stored in that order.
HRESULT pointNamedAtObject(IOvSmNamedOvDbObjectReference* reference, NamedReferenceKind& kind, IUnknown* object) {
  if (!object) return E_POINTER;
  return guarded([&] {
    CComPtr<IVornBaseObject> base;
    if (FAILED(object->QueryInterface(IID_PPV_ARGS(&base))) || !base) return E_FAIL;
    OvDbObjectId id;
    check(base->GetObjectId(&id));
    if (!isLiveId(id)) return E_INVALIDARG;
    AutoCloser<OvDbObject> opened;
    if (ovdbOpenOvDbObject(opened.ref(), id, OvDb::kForRead) != Vorn::eOK || !opened) return E_INVALIDARG;
    if (!kind.acceptsObject(opened.get())) return E_INVALIDARG;
    check(kind.setOwnerFromObjectId(opened->ownerId()));

    OvString name;
    // A symbol table record carries its own name. Other objects are named by their key in the
    // owning dictionary, so the owner must be opened to look it up; an owner that is no dictionary
    // is refused.
    if (OvDbSymbolTableRecord* record = OvDbSymbolTableRecord::cast(opened.get())) {
      if (record->getName(name) != Vorn::eOK) return E_FAIL;
    } else {
      AutoCloser<OvDbObject> owner;
      if (ovdbOpenOvDbObject(owner.ref(), opened->ownerId(), OvDb::kForRead) != Vorn::eOK || !owner)
        return E_INVALIDARG;
      OvDbDictionary* dictionary = OvDbDictionary::cast(owner.get());
      if (!dictionary) return E_INVALIDARG;
      WCHAR* key = nullptr;
      if (dictionary->nameAt(id, key) != Vorn::eOK) return E_FAIL;
      name = key;
      // nameAt allocates the key, which is freed here once name holds a copy.
      ovutDelBuffer(key);
    }
    // pointAtObject opens the same object again, so this one is closed first.
    opened.close();
    if (name.isEmpty()) return E_POINTER;
    check(reference->SetName(CComBSTR(name.kwszPtr())));
    return pointAtObject(reference, object);
  });
}

// Finds by handle alone and returns the stored text itself, not a newly formatted handle.
HRESULT findObject(IOvSmOvDbObjectReference* reference, IUnknown* drawing, BSTR* handle) {
  if (!handle) return E_FAIL;
  *handle = nullptr;
  const HRESULT hr = guarded([&] {
    ReferencedDrawing found;
    const HRESULT code = openReferencedDrawing(reference, drawing, found);
    if (FAILED(code)) return code;
    CComBSTR stored;
    if (FAILED(reference->GetOvDbHandle(&stored))) return E_FAIL;
    if (objectIdFromHandle(found.drawing, stored.m_str).isNull()) return OvSmHResult::E_DRAWING_OBJECT_MISSING;
    check(copyOut(stored.m_str ? stored.m_str : u"", handle));
    return code;
  });
  // Only these four failures keep their meaning; others, such as a failed allocation in copyOut,
  // become E_FAIL.
  if (FAILED(hr) && hr != OvSmHResult::E_DRAWING_OBJECT_MISSING && hr != OvSmHResult::E_DRAWING_NOT_FOUND &&
      hr != kFileNotFound && hr != kAccessDenied)
    return E_FAIL;
  return hr;
}

HRESULT findNamedObject(IOvSmNamedOvDbObjectReference* reference, NamedReferenceKind& kind, IUnknown* drawing,
                        BSTR* handle) {
  if (!handle) return E_POINTER;
  *handle = nullptr;
  return guarded([&] {
    ReferencedDrawing found;
    const HRESULT code = openReferencedDrawing(reference, drawing, found);
    if (FAILED(code)) return code;
    if (!found.drawing) return E_POINTER;
    CComBSTR name;
    check(reference->GetName(&name));
    OvDbObjectId owner;
    check(kind.getOwnerId(found.drawing, owner));

    // By name, in the owner.
    AutoCloser<OvDbObject> opened;
    // An owner that is null, erased or can't be opened is no error here: the search goes on by
    // handle.
    if (!owner.isNull() && !owner.isErased() && ovdbOpenOvDbObject(opened.ref(), owner, OvDb::kForRead) == Vorn::eOK &&
        opened) {
      OvDbObjectId byName;
      bool named = false;
      if (OvDbDictionary* dictionary = OvDbDictionary::cast(opened.get()))
        named = ovdbDictionaryGetAt(dictionary, name.m_str, byName) == Vorn::eOK;
      else if (OvDbSymbolTable* table = OvDbSymbolTable::cast(opened.get()))
        named = ovdbSymbolTableGetAt(table, name.m_str, byName) == Vorn::eOK;
      // Closed before acceptsObjectId, which may open the object found.
      opened.close();
      if (named) {
        // A name that matches an object of the wrong kind ends the search; the handle is not
        // tried.
        if (!kind.acceptsObjectId(byName)) return OvSmHResult::E_DRAWING_OBJECT_MISSING;
        // Gives the handle of the object now under that name, which differs from the stored one
        // after a layout was recreated.
        check(copyOut(handleText(byName.handle()).data(), handle));
        return code;
      }
    }

    // By handle.
    CComBSTR stored;
    check(reference->GetOvDbHandle(&stored));
    const OvDbObjectId byHandle = objectIdFromHandle(found.drawing, stored.m_str);
    // Reached when the name is gone, as when layout B became Bee. For the specific kinds the test
    // also refuses an erased object, so a deleted layout is reported missing.
    if (byHandle.isNull() || !kind.acceptsObjectId(byHandle)) return OvSmHResult::E_DRAWING_OBJECT_MISSING;
    check(copyOut(stored.m_str, handle));
    return code;
  });
}

HRESULT setOwnerHandleFromId(IOvSmNamedOvDbObjectReference* reference, const OvDbObjectId& owner) {
  if (!isLiveId(owner)) return E_INVALIDARG;
  CComBSTR text(handleText(owner.handle()).data());
  return reference->SetOwnerOvDbHandle(text);
}

// The owner is nulled first, so it stays null on each failure path.
HRESULT ownerIdFromStoredHandle(IOvSmNamedOvDbObjectReference* reference, OvDbDatabase* drawing, OvDbObjectId& owner) {
  owner.setNull();
  if (!drawing) return E_POINTER;
  CComBSTR text;
  HRESULT hr = reference->GetOwnerOvDbHandle(&text);
  if (FAILED(hr)) return hr;
  owner = objectIdFromHandle(drawing, text.m_str);
  return owner.isNull() ? OvSmHResult::E_DRAWING_OBJECT_MISSING : S_OK;
}

// Reads the id from the drawing without opening the table or dictionary; S_OK doesn't promise a
// non-null id.
HRESULT kindOwnerId(DrawingObjectKind kind, OvDbDatabase* drawing, OvDbObjectId& owner) {
  owner.setNull();
  if (!drawing) return E_POINTER;
  switch (kind) {
    case DrawingObjectKind::Layout:
      owner = drawing->layoutDictionaryId();
      break;
    case DrawingObjectKind::View:
      owner = drawing->viewTableId();
      break;
    case DrawingObjectKind::BlockRecord:
      owner = drawing->blockTableId();
      break;
  }
  return S_OK;
}

// Tests by derivation, so a subclass of the kind's class is taken too.
bool isObjectOfKind(DrawingObjectKind kind, OvDbObject* object) {
  return object && object->isA() && object->isA()->isDerivedFrom(kindClass(kind));
}

bool isIdOfKind(DrawingObjectKind kind, const OvDbObjectId& id) {
  if (!isLiveId(id)) return false;
  AutoCloser<OvDbObject> opened;
  if (ovdbOpenOvDbObject(opened.ref(), id, OvDb::kForRead) != Vorn::eOK || !opened) return false;
  return isObjectOfKind(kind, opened.get());
}

}  // namespace ovsm
