/*
 * Brings the sheet-set link stored in a drawing into line with what the search through the sheet
 * sets reports. A refresh reads the stored link, asks sheetSetInfoForDrawing about the drawing's
 * current name, may ask again with a re-rooted path, and lets the status choose between writing,
 * removing and leaving alone. Writing goes record by record through writeLinkRecord, and a shared
 * changed flag decides whether the update counter and time are stamped as well. Dictionaries and
 * records are opened for reading and upgraded only when a change is due. The exported functions at
 * the end turn exceptions into return values.
 */
#include "sheetkit/database/sheetlink.h"

#include <cstdio>

#include "com/bstr.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbxrecord.h"
#include "host/ovdbresbuf.h"
#include "host/ovut.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/opendocuments.h"
#include "sheetkit/server/drawingsearch.h"
#include "win/stringapi.h"
#include "win/system.h"

namespace ovsm {
namespace {

constexpr const WCHAR* kLinkKey = u"OvSheetSetData";
constexpr int16_t kTextCode = 1;
constexpr int16_t kIntegerCode = 90;
// A drawing that stores another number is rewritten to this one at the next write, which counts as
// a change.
constexpr int32_t kLinkVersion = 2;

// One result buffer, released when the scope ends.
class Value {
 public:
  // The allocation can fail; get() is then null and callers must check it before dereferencing.
  explicit Value(int32_t number) : rb_(ovutNewRb(kIntegerCode)) {
    if (rb_) rb_->resval.rlong = number;
  }
  explicit Value(const WCHAR* text) : rb_(ovutNewRb(kTextCode, text ? text : u"")) {}
  ~Value() { ovutRelRb(rb_); }
  // A copy would release the same buffer twice.
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  const ovresbuf* get() const { return rb_; }

 private:
  ovresbuf* rb_;
};

// Types are compared first because they decide which member of resval is valid. Text is compared
// without case, so "D:\Dwg\a.dwg" and "d:\DWG\A.dwg" are the same value and cause no write.
bool sameValue(const ovresbuf& stored, const ovresbuf& value) {
  if (stored.restype != value.restype) return false;
  if (value.restype == kIntegerCode) return stored.resval.rlong == value.resval.rlong;
  return lstrcmpiW(stored.resval.rstring ? stored.resval.rstring : u"",
                   value.resval.rstring ? value.resval.rstring : u"") == 0;
}

// The text of a record of the link dictionary (group code 1), or false.
bool readTextRecord(OvDbDictionary* link, const WCHAR* key, OvString& text) {
  OvDbObjectId id;
  if (link->getAt(key, id) != Vorn::eOK) return false;
  AutoCloser<OvDbXrecord> record;
  if (ovdbOpenObject(record.ref(), id, OvDb::kForRead) != Vorn::eOK) return false;
  ovresbuf* chain = nullptr;
  if (record->rbChain(&chain) != Vorn::eOK) return false;
  const bool found = chain && chain->restype == kTextCode;
  // Taken before the release below, because the string belongs to the chain. When false is
  // returned, text keeps its old value.
  if (found) text = chain->resval.rstring;
  ovutRelRb(chain);
  return found;
}

// Opens the link dictionary of a drawing for reading.
bool openLink(OvDbDatabase* drawing, AutoCloser<OvDbDictionary>& names, AutoCloser<OvDbDictionary>& link) {
  // Both closers belong to the caller, so the dictionaries stay open after this returns.
  if (!drawing || drawing->getNamedObjectsDictionary(names.ref(), OvDb::kForRead) != Vorn::eOK || !names) return false;
  OvDbObjectId id;
  return names->getAt(kLinkKey, id) == Vorn::eOK && ovdbOpenObject(link.ref(), id, OvDb::kForRead) == Vorn::eOK && link;
}

OvString updateTime() {
  // UTC, not local time; the text looks like "2026/03/04 05:06:07.089".
  SYSTEMTIME now{};
  GetSystemTime(&now);
  OvString text;
  text.format(u"%04d/%02d/%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond, now.wMilliseconds);
  return text;
}

// Takes the entry out of the dictionary and erases what it held, so that no
// ownerless object stays in the drawing.
bool removeEntry(OvDbDictionary* dictionary, const WCHAR* key) {
  OvDbObjectId removed;
  if (dictionary->remove(key, removed) != Vorn::eOK) return false;
  AutoCloser<OvDbObject> object;
  // An object that cannot be opened stays unerased, but the entry is already out of the
  // dictionary, so the result is still true.
  if (ovdbOpenOvDbObject(object.ref(), removed, OvDb::kForWrite) == Vorn::eOK && object) object->erase();
  return true;
}

bool endsWithNoCase(const OvString& text, const OvString& tail) {
  // The length test comes first so that substr never gets a negative start.
  return tail.length() <= text.length() && text.substr(text.length() - tail.length()).compareNoCase(tail) == 0;
}

// Updates the record in place: true when done (written or unchanged).
bool updateInPlace(const OvDbObjectId& id, const ovresbuf& value, bool counter, bool& changed) {
  AutoCloser<OvDbXrecord> record;
  if (ovdbOpenObject(record.ref(), id, OvDb::kForRead) != Vorn::eOK) return false;
  ovresbuf* stored = nullptr;
  if (record->rbChain(&stored) != Vorn::eOK) return false;
  // Releases the chain on every return below.
  struct Release {
    ovresbuf* chain;
    ~Release() { ovutRelRb(chain); }
  } release{stored};
  // A counter skips this test, since it has to be written even when its value is the same. An
  // empty record has nothing to compare and is written too.
  if (!counter && stored && sameValue(*stored, value)) return true;
  if (record->upgradeOpen() != Vorn::eOK) return false;
  // A shallow copy that shares any string with value; clearing rbnext limits the record to this
  // one buffer.
  ovresbuf written = value;
  written.rbnext = nullptr;
  // A stored 4 becomes 5 whatever number was passed in. If the stored value is no integer, the
  // passed value is written as the start.
  if (counter && value.restype == kIntegerCode && stored && stored->restype == kIntegerCode)
    written.resval.rlong = stored->resval.rlong + 1;
  if (record->setFromRbChain(&written) != Vorn::eOK) return false;
  changed = true;
  return true;
}

}  // namespace

bool readSheetSetLink(OvDbDatabase* drawing, OvString& sheetSetFile, OvString* storedDrawingName) {
  AutoCloser<OvDbDictionary> names, link;
  if (!openLink(drawing, names, link)) return false;
  const bool found = readTextRecord(link.get(), u"ShSetFileName", sheetSetFile) && !sheetSetFile.isEmpty();
  // The drawing name is extra: its absence does not affect the result, which speaks only for the
  // sheet-set file.
  if (storedDrawingName) readTextRecord(link.get(), u"SheetDwgName", *storedDrawingName);
  return found;
}

void writeLinkRecord(OvDbDictionary* link, const WCHAR* key, const ovresbuf& value, bool counter, bool& changed) {
  if (!link) return;
  OvDbObjectId id;
  // Updating in place keeps the record and its id. Getting past this line means that the key is
  // missing or its record could not be read or written.
  if (link->getAt(key, id) == Vorn::eOK && updateInPlace(id, value, counter, changed)) return;

  // A dictionary just made by writeSheetSetLink is already open for writing and needs no upgrade.
  if (!link->isWriteEnabled() && link->upgradeOpen() != Vorn::eOK) return;
  // Removed explicitly so that the old object is erased as well, not just replaced in the
  // dictionary.
  if (link->has(key)) removeEntry(link, key);
  auto* record = new (std::nothrow) OvDbXrecord;
  if (!record) return;
  ovresbuf single = value;
  single.rbnext = nullptr;
  if (record->setFromRbChain(&single) != Vorn::eOK || link->setAt(key, record, id) != Vorn::eOK) {
    // Not added: the record is nobody's.
    delete record;
    return;
  }
  // The dictionary owns the record from setAt on, so it is closed here and not deleted.
  record->close();
  changed = true;
}

bool writeSheetSetLink(OvDbDatabase* drawing, const WCHAR* sheetSetFile, const WCHAR* layoutName,
                       const OvDbHandle* layoutHandle) {
  if (!drawing) return false;
  AutoCloser<OvDbDictionary> names;
  if (drawing->getNamedObjectsDictionary(names.ref(), OvDb::kForRead) != Vorn::eOK || !names) return false;
  bool changed = false;
  AutoCloser<OvDbDictionary> link;
  OvDbObjectId linkId;
  if (names->getAt(kLinkKey, linkId) != Vorn::eOK) {
    // A link dictionary that cannot be made writes nothing.
    if (names->upgradeOpen() != Vorn::eOK) return false;
    auto* made = new (std::nothrow) OvDbDictionary;
    if (!made) return false;
    // Until setAt succeeds the new dictionary has no owner but this function, hence the delete on
    // failure.
    if (names->setAt(kLinkKey, made, linkId) != Vorn::eOK) {
      delete made;
      return false;
    }
    link.ref() = made;
    // Creating the dictionary is itself a change, so the counter and time get written too.
    changed = true;
  } else if (ovdbOpenObject(link.ref(), linkId, OvDb::kForRead) != Vorn::eOK) {
    return false;
  }

  OvString drawingName;
  documentFileName(drawing, drawingName);
  const Value version(kLinkVersion), file(sheetSetFile), dwg(drawingName.kwszPtr()), layout(layoutName);
  // All four buffers are checked before the first record is written, so a failed allocation cannot
  // leave only some of them updated.
  for (const Value* value : {&version, &file, &dwg, &layout})
    if (!value->get()) return false;
  writeLinkRecord(link.get(), u"ShSetVersion", *version.get(), false, changed);
  writeLinkRecord(link.get(), u"ShSetFileName", *file.get(), false, changed);
  writeLinkRecord(link.get(), u"SheetDwgName", *dwg.get(), false, changed);
  writeLinkRecord(link.get(), u"LayoutName", *layout.get(), false, changed);
  if (layoutHandle) {
    const Value handle(handleText(*layoutHandle).data());
    if (handle.get()) writeLinkRecord(link.get(), u"LayoutHandle", *handle.get(), false, changed);
  }
  // Nothing is stamped when all records already match, so a repeated refresh leaves the drawing
  // unmodified.
  if (changed) {
    const Value count(1), time(updateTime().kwszPtr());
    if (count.get()) writeLinkRecord(link.get(), u"UpdateCount", *count.get(), true, changed);
    // The flag forces the write; being text, the time is replaced and not counted up.
    if (time.get()) writeLinkRecord(link.get(), u"UpdateTime", *time.get(), true, changed);
  }
  return changed;
}

bool removeSheetSetLink(OvDbDatabase* drawing) {
  AutoCloser<OvDbDictionary> names;
  if (!drawing || drawing->getNamedObjectsDictionary(names.ref(), OvDb::kForRead) != Vorn::eOK || !names) return false;
  OvDbObjectId id;
  // The upgrade comes after the lookup, so a drawing without a link is never opened for writing.
  if (names->getAt(kLinkKey, id) != Vorn::eOK || names->upgradeOpen() != Vorn::eOK) return false;
  return removeEntry(names.get(), kLinkKey);
}

int refreshSheetSetLink(OvDbDatabase* drawing, bool useStoredLink, bool tellComponent, LinkDecision decide) {
  OvString storedFile, storedDrawing;
  if (drawing) readSheetSetLink(drawing, storedFile, &storedDrawing);
  OvString current;
  documentFileName(drawing, current);

  OvString found, layout;
  OvDbHandle handle;
  // Points into storedFile, which must not change while the search uses it.
  const WCHAR* named = useStoredLink && !storedFile.isEmpty() ? storedFile.kwszPtr() : nullptr;
  int status = sheetSetInfoForDrawing(current.kwszPtr(), named, found, &layout, &handle, tellComponent);

  // A second try makes sense only if the drawing's name differs from the one recorded with the
  // link, that is, after a move or rename.
  if (useStoredLink && (status == 6 || status == 7) && !storedDrawing.isEmpty() &&
      storedDrawing.compareNoCase(current) != 0) {
    const OvString prefix = commonFolderPrefix(storedFile, storedDrawing);
    const OvString root = prefix.isEmpty() ? OvString() : movedRoot(storedDrawing, current, prefix);
    const OvString moved = root.isEmpty() ? OvString() : rerootedPath(root, storedFile, prefix);
    if (!moved.isEmpty()) {
      const int again =
          sheetSetInfoForDrawing(current.kwszPtr(), moved.kwszPtr(), found, &layout, &handle, tellComponent);
      // A 7 from the second search keeps the first status, so an earlier 6 still reaches the
      // callback.
      if (again != 7) status = again;
    }
  }

  switch (status) {
    case 1:
    case 2:
    case 4:
      return writeSheetSetLink(drawing, found.kwszPtr(), layout.kwszPtr(), &handle) ? 1 : 0;
    case 3:
    case 5:
      return removeSheetSetLink(drawing) ? 2 : 0;
    case 6:
      // The reason passed is 6 - 5 = 1, with the stored path and not the re-rooted one. Without a
      // callback, or with an answer other than 1, the link stays.
      if (decide && decide(status - 5, drawing, storedFile.kwszPtr()) == 1) return removeSheetSetLink(drawing) ? 2 : 0;
      return 0;
    default:
      return 0;
  }
}

bool documentFileName(OvDbDatabase* drawing, OvString& name) {
  if (!drawing) return false;
  name = OvString();
  if (!openDocumentFileName(drawing, name)) {
    const WCHAR* own = nullptr;
    if (drawing->getFilename(own) == Vorn::eOK && own) name = own;
  }
  return !name.isEmpty();
}

HRESULT documentFileNameBstr(OvDbDatabase* drawing, BSTR* name) {
  if (!drawing || !name) return E_POINTER;
  *name = nullptr;
  OvString text;
  if (!documentFileName(drawing, text)) return E_FAIL;
  *name = SysAllocString(text.kwszPtr());
  // The caller owns the string and frees it with SysFreeString.
  return *name ? S_OK : E_OUTOFMEMORY;
}

OvString commonFolderPrefix(const OvString& a, const OvString& b) {
  int common = 0;
  while (common < a.length() && common < b.length() && a.substr(common, 1).compareNoCase(b.substr(common, 1)) == 0)
    ++common;
  // Cutting back to a backslash drops partly equal names: "Set" and "Sheets" share an S that must
  // not count.
  const int slash = a.substr(0, common).findRev(u'\\');
  return slash < 0 ? OvString() : a.substr(0, slash + 1);
}

OvString movedRoot(const OvString& storedDrawing, const OvString& currentDrawing, const OvString& prefix) {
  if (prefix.isEmpty()) return OvString();
  // The prefix ends in a backslash, and starting the tail on it makes whole folder names match:
  // "\Sheets\a.dwg" does not fit "D:\New\MySheets\a.dwg".
  const OvString tail = storedDrawing.substr(prefix.length() - 1);
  if (tail.isEmpty() || !endsWithNoCase(currentDrawing, tail)) return OvString();
  return currentDrawing.substr(0, currentDrawing.length() - tail.length()) + u'\\';
}

OvString rerootedPath(const OvString& root, const OvString& storedFile, const OvString& prefix) {
  if (root.isEmpty()) return OvString();
  // Cutting by length alone is enough because the prefix was computed from this same stored file.
  const OvString rest = storedFile.substr(prefix.length());
  return rest.isEmpty() ? OvString() : root + rest;
}

}  // namespace ovsm

// The exports answer the host; nothing is thrown into it (no memory: 0).
int notifyDwgOpenInEditor(OvDbDatabase* drawing, int useStoredLink, int tellComponent,
                          int (*decide)(int, OvDbDatabase*, const WCHAR*)) {
  try {
    return ovsm::refreshSheetSetLink(drawing, useStoredLink != 0, tellComponent != 0, decide);
  } catch (...) {
    return 0;
  }
}

int getLayoutSheetSetName(OvDbDatabase* drawing, const WCHAR* /*layoutName*/, OvString& sheetSetFile) {
  if (!drawing) return 0;
  try {
    OvString current;
    ovsm::documentFileName(drawing, current);
    OvString found;
    // No stored link is passed, so the answer rests on the drawing's name alone.
    const int status = ovsm::sheetSetInfoForDrawing(current.kwszPtr(), nullptr, found, nullptr, nullptr, false);
    // Other statuses clear the text, so a caller never keeps a name from an earlier call.
    sheetSetFile = (status == 1 || status == 2 || status == 4) ? found : OvString();
    return status;
  } catch (...) {
    sheetSetFile = OvString();
    return 0;
  }
}
