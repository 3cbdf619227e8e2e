// The database's drawing-file header values (fingerprint, dates), its
// layout dictionary and view table, fields, undo recording, run-time ids and
// the list of live databases.
#include <algorithm>
#include <vector>

#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dblayout.h"
#include "host/dbsymtb.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/app/drawingstate.h"

namespace {

// Keeps a process-wide list of live databases with a counter for run-time ids, and implements the
// database calls that read or set values in its contents object. The layout dictionary and the
// view table are made on demand: the id getters first call the matching make function, and the
// open calls go through those getters, so even a const getter can add objects to the database. The
// current layout depends on the same step, because making the dictionary also picks the model
// layout when none was chosen before.
struct Registry {
  std::vector<OvDbDatabase*> live;
  int64_t nextId = 1;
};
// The registry is built on the first call, so it is ready even when a database is constructed
// during static initialization.
Registry& registry() {
  static Registry r;
  return r;
}

// A braced GUID: {8-4-4-4-12} hexadecimal digits.
bool isBracedGuid(const WCHAR* text) {
  // An x stands for one hexadecimal digit in either case; every other character must match as it
  // is. The pattern is 38 characters long without its terminator.
  static const char pattern[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  // A text shorter than the pattern stops here at its own terminator, which is neither a digit nor
  // a pattern character, so nothing past its end is read.
  for (size_t i = 0; i < sizeof pattern - 1; ++i) {
    const WCHAR c = text[i];
    if (pattern[i] == 'x') {
      if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    } else if (c != static_cast<WCHAR>(pattern[i])) {
      return false;
    }
  }
  // A longer text passes the loop and is refused here, because character 38 must be the
  // terminator.
  return text[sizeof pattern - 1] == u'\0';
}

}  // namespace

namespace standin::host::db {

void registerDatabase(OvDbDatabase* database) { registry().live.push_back(database); }

// A database that is not in the list leaves the list as it was; its document is forgotten in
// either case.
void unregisterDatabase(OvDbDatabase* database) {
  auto& live = registry().live;
  live.erase(std::remove(live.begin(), live.end(), database), live.end());
  forgetDocument(database);
}

// The search works across file reads, because readDrawingFile carries the run-time id over to the
// new contents.
OvDbDatabase* liveDatabase(int64_t runtimeId) {
  for (OvDbDatabase* database : registry().live) {
    if (database->impl()->runtimeId == runtimeId) return database;
  }
  return nullptr;
}

// Callers get a copy of the list, so databases may come and go while they walk it.
std::vector<OvDbDatabase*> liveDatabases() { return registry().live; }

// Ids count up from 1, which leaves 0 free for ovdbRuntimeId to return for a null database.
int64_t nextRuntimeId() { return registry().nextId++; }

void setNextRuntimeId(int64_t id) { registry().nextId = id; }

void makeLayoutDictionary(OvDbDatabase* database) {
  OvDbDatabaseImpl& impl = *database->impl();
  if (!impl.layoutDictionary.isNull()) return;
  auto* dictionary = new OvDbDictionary();
  // The call stores the new id straight into the contents, which is what makes the next call
  // return early.
  if (database->addOvDbObject(impl.layoutDictionary, dictionary) != Vorn::eOK) {
    delete dictionary;
    return;
  }
  auto* model = new OvDbLayout();
  model->setBlockTableRecordId(impl.modelSpace);
  model->setLayoutName(u"Model");
  OvDbObjectId modelId;
  dictionary->setAt(u"Model", model, modelId);
  // Both objects must be closed here: an object left open would make a later readDrawingFile
  // refuse with eWasOpenForRead.
  model->close();
  dictionary->close();
  // A current layout chosen earlier is kept; the model layout is only the fallback.
  if (impl.currentLayout.isNull()) impl.currentLayout = modelId;
}

void makeViewTable(OvDbDatabase* database) {
  OvDbDatabaseImpl& impl = *database->impl();
  if (!impl.viewTable.isNull()) return;
  auto* table = new OvDbViewTable();
  if (database->addOvDbObject(impl.viewTable, table) != Vorn::eOK) {
    delete table;
    return;
  }
  table->close();
}

}  // namespace standin::host::db

Vorn::ErrorStatus OvDbDatabase::setFingerprintGuid(const WCHAR* guid) {
  // The null test comes first because isBracedGuid reads through the pointer. A refused text
  // leaves the earlier fingerprint in place.
  if (guid == nullptr || !isBracedGuid(guid)) return Vorn::eInvalidInput;
  mImpl->fingerprint = guid;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbDatabase::getFingerprintGuid(OvString& guid) const {
  guid = mImpl->fingerprint;
  return Vorn::eOK;
}

OvDbDate OvDbDatabase::creationDateUtc() const { return mImpl->creationUtc; }
OvDbDate OvDbDatabase::updateDateUtc() const { return mImpl->updateUtc; }
OvDbDate OvDbDatabase::totalEditingTime() const { return mImpl->editingTime; }
OvDbDate OvDbDatabase::userTimer() const { return mImpl->userTimer; }

Vorn::ErrorStatus OvDbDatabase::setCreationDateUtc(const OvDbDate& date) {
  mImpl->creationUtc = date;
  return Vorn::eOK;
}
Vorn::ErrorStatus OvDbDatabase::setUpdateDateUtc(const OvDbDate& date) {
  mImpl->updateUtc = date;
  return Vorn::eOK;
}
Vorn::ErrorStatus OvDbDatabase::setTotalEditingTime(const OvDbDate& date) {
  mImpl->editingTime = date;
  return Vorn::eOK;
}
Vorn::ErrorStatus OvDbDatabase::setUserTimer(const OvDbDate& date) {
  mImpl->userTimer = date;
  return Vorn::eOK;
}

OvDbObjectId OvDbDatabase::layoutDictionaryId() const {
  standin::host::db::makeLayoutDictionary(const_cast<OvDbDatabase*>(this));
  return mImpl->layoutDictionary;
}

Vorn::ErrorStatus OvDbDatabase::getLayoutDictionary(OvDbDictionary*& dictionary, OvDb::OpenMode mode) const {
  return ovdbOpenObject(dictionary, layoutDictionaryId(), mode);
}

OvDbObjectId OvDbDatabase::viewTableId() const {
  standin::host::db::makeViewTable(const_cast<OvDbDatabase*>(this));
  return mImpl->viewTable;
}

Vorn::ErrorStatus OvDbDatabase::getViewTable(OvDbViewTable*& table, OvDb::OpenMode mode) const {
  return ovdbOpenObject(table, viewTableId(), mode);
}

Vorn::ErrorStatus OvDbDatabase::getSymbolTable(OvDbViewTable*& table, OvDb::OpenMode mode) const {
  return getViewTable(table, mode);
}

OvDbObjectId OvDbDatabase::currentLayoutId() const {
  // The dictionary has to exist before the value is read, or a new database would give a null id
  // instead of its model layout.
  standin::host::db::makeLayoutDictionary(const_cast<OvDbDatabase*>(this));
  return mImpl->currentLayout;
}

Vorn::ErrorStatus OvDbDatabase::evaluateFields(int context, const WCHAR*, OvDbDatabase*, int* foundCount,
                                               int* evaluatedCount) {
  // The undo flag is recorded as it stands during the call, so switching it back afterwards does
  // not alter the record.
  standin::host::db::recordFieldEvaluation(mImpl->runtimeId, context, mImpl->undoRecording);
  // The stand-in keeps no field objects; a drawing the test interface gave
  // changing fields counts one found, evaluated and changed.
  const int count = mImpl->fieldsChange ? 1 : 0;
  if (mImpl->fieldsChange) ++mImpl->modifications;
  if (foundCount != nullptr) *foundCount = count;
  if (evaluatedCount != nullptr) *evaluatedCount = count;
  return Vorn::eOK;
}

bool OvDbDatabase::undoRecording() const { return mImpl->undoRecording; }
void OvDbDatabase::disableUndoRecording(bool disable) { mImpl->undoRecording = !disable; }

int64_t ovdbRuntimeId(const OvDbDatabase* database) {
  return database != nullptr ? database->impl()->runtimeId : 0;
}

Vorn::ErrorStatus ovdbSetCurrentLayout(const OvDbObjectId& layoutId) {
  if (layoutId.isNull()) return Vorn::eNullObjectId;
  OvDbObject* object = OvDbObjectAccess::peek(layoutId);
  auto* layout = OvDbLayout::cast(object);
  if (layout == nullptr) return Vorn::eWrongObjectType;
  // This also refuses a layout that is not erased itself but lies under an erased owner.
  if (layoutId.isEffectivelyErased()) return Vorn::eWasErased;
  OvDbDatabase* database = layoutId.database();
  database->impl()->currentLayout = layoutId;
  // The tile mode follows the layout: true for the model layout, false for a paper layout.
  database->impl()->tilemode = layout->modelType();
  return Vorn::eOK;
}
