/*
 * Implements the named records for blocks, layers and text styles and the tables that hold them. A
 * table keeps the ids of its records and a block the ids of its entities, in the order they were
 * added, while the objects themselves are registered with the database. Lookup by name walks that
 * list and ignores case, and iterators walk a copy of it. Filing starts with the base class and
 * works outwards, so each read method must take its values in the order in which the matching
 * write method put them.
 */
#include "host/dbsymtb.h"

#include "host/dbentity.h"
#include "host/dbfiler.h"
#include "standin/common/text.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/filing/dbfields.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/dbnameddicts.h"

STANDIN_DB_NO_CONS_MEMBERS(OvDbSymbolTableRecord, OvDbObject)
STANDIN_DB_NO_CONS_MEMBERS(OvDbSymbolTable, OvDbObject)
STANDIN_DB_CONS_MEMBERS(OvDbBlockTableRecord, OvDbSymbolTableRecord, u"BLOCK_RECORD")
STANDIN_DB_CONS_MEMBERS(OvDbBlockTable, OvDbSymbolTable, u"TABLE")
STANDIN_DB_CONS_MEMBERS(OvDbLayerTableRecord, OvDbSymbolTableRecord, u"LAYER")
STANDIN_DB_CONS_MEMBERS(OvDbLayerTable, OvDbSymbolTable, u"LAYER_TABLE")
STANDIN_DB_CONS_MEMBERS(OvDbTextStyleTableRecord, OvDbSymbolTableRecord, u"STYLE")
STANDIN_DB_CONS_MEMBERS(OvDbTextStyleTable, OvDbSymbolTable, u"STYLE_TABLE")

OvDbLayerTableRecord::OvDbLayerTableRecord() = default;
OvDbLayerTableRecord::~OvDbLayerTableRecord() = default;
OvDbLayerTable::OvDbLayerTable() = default;
OvDbLayerTable::~OvDbLayerTable() = default;

namespace {

// Ids filed as hard ownership: a count, then the ids.
Vorn::ErrorStatus writeOwnedIds(OvDbDwgFiler* filer, const std::vector<OvDbObjectId>& ids) {
  filer->writeInt32(static_cast<int32_t>(ids.size()));
  for (const OvDbObjectId& id : ids) filer->writeHardOwnershipId(id);
  return filer->filerStatus();
}

// Reads into a local list and moves it to ids at the end, so a failed read leaves the caller's
// list as it was. A negative count is refused, and a count of 0 gives an empty list.
Vorn::ErrorStatus readOwnedIds(OvDbDwgFiler* filer, std::vector<OvDbObjectId>& ids) {
  int32_t count = 0;
  if (filer->readInt32(&count) != Vorn::eOK) return filer->filerStatus();
  if (count < 0) return Vorn::eInvalidInput;
  std::vector<OvDbObjectId> read;
  // The list grows one id at a time, so a count larger than the data ends at the first failed read
  // and not in one huge allocation.
  for (int32_t i = 0; i < count; ++i) {
    OvDbHardOwnershipId id;
    if (filer->readHardOwnershipId(&id) != Vorn::eOK) return filer->filerStatus();
    read.push_back(id);
  }
  ids = std::move(read);
  return Vorn::eOK;
}

}  // namespace

OvDbSymbolTableRecord::~OvDbSymbolTableRecord() = default;

// A bar in the name marks a record that came with an external reference, as in "Plan|Walls". A bar
// at index 0 counts as well.
bool OvDbSymbolTableRecord::isDependent() const { return mName.find(u'|') >= 0; }

Vorn::ErrorStatus OvDbSymbolTableRecord::getName(OvString& name) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mName;
  return status;
}

// A null or empty name is refused before the write check. Duplicates are looked for in add(), when
// the record enters a table.
Vorn::ErrorStatus OvDbSymbolTableRecord::setName(const WCHAR* name) {
  if (name == nullptr || name[0] == u'\0') return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mName = name;
  return status;
}

Vorn::ErrorStatus OvDbSymbolTableRecord::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  OvString name;
  // The name changes only if the string was read; on failure the old one stays and the filer's
  // status tells the caller.
  if (filer->readString(name) == Vorn::eOK) mName = name;
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbSymbolTableRecord::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(mName);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbSymbolTableRecord::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  // When the filer is not at this class's marker, nothing is read here and the name stays as it
  // was.
  if (!filer->atSubclassData(u"OvDbSymbolTableRecord")) return filer->filerStatus();
  ovresbuf item;
  status = filer->readItem(&item);
  if (status == Vorn::eOK && item.restype == 2) {
    mName = item.resval.rstring;
  } else if (status == Vorn::eOK) {
    // An item other than the name belongs to whoever reads next, so it is put back and not lost.
    filer->pushBackItem();
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbSymbolTableRecord::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  // dxfInFields() looks for this marker and takes a name only from the item right after it, so
  // nothing may be written between the two.
  filer->writeString(OvDb::kDxfSubclass, u"OvDbSymbolTableRecord");
  filer->writeString(static_cast<OvDb::DxfCode>(2), mName);
  return filer->filerStatus();
}

OvDbSymbolTable::~OvDbSymbolTable() = default;

bool OvDbSymbolTable::has(const WCHAR* name) const {
  OvDbObjectId id;
  return getAt(name, id) == Vorn::eOK;
}

// Compares without case, so "spare" finds "Spare". On failure recordId is null. With getErased the
// first match in list order wins, even if it is erased and a live record of the same name comes
// later.
Vorn::ErrorStatus OvDbSymbolTable::getAt(const WCHAR* name, OvDbObjectId& recordId, bool getErased) const {
  recordId = OvDbObjectId::kNull;
  if (name == nullptr) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  for (const OvDbObjectId& id : mRecords) {
    auto* record = OvDbSymbolTableRecord::cast(OvDbObjectAccess::peek(id));
    // An id that leads to no symbol table record is passed over, so one bad entry does not end the
    // search.
    if (record == nullptr || (id.isErased() && !getErased)) continue;
    if (standin::equalNoCase(record->mName.kwszPtr(), name)) {
      recordId = id;
      return Vorn::eOK;
    }
  }
  return Vorn::eKeyNotFound;
}

// The table must be in a database and open for write. The checks come before addObject(), so a
// refused record has not entered the database and is still the caller's to delete.
Vorn::ErrorStatus OvDbSymbolTable::add(OvDbObjectId& recordId, OvDbSymbolTableRecord* record) {
  recordId = OvDbObjectId::kNull;
  if (record == nullptr) return Vorn::eNullObjectPointer;
  if (database() == nullptr) return Vorn::eNoDatabase;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  OvString name;
  record->getName(name);
  if (name.isEmpty()) return Vorn::eInvalidInput;
  if (name == OvString(OVDB_ANONYMOUS_BLOCK)) {
    // Tries *U0, *U1, *U2 and so on until one is free: with *U0 and *U1 taken, the record becomes
    // *U2. The name is set on the record as well, because getAt() compares the records' own names.
    for (int n = 0;; ++n) {
      OvString unique;
      unique.format(u"*U%d", n);
      if (!has(unique.kwszPtr())) {
        record->setName(unique.kwszPtr());
        name = unique;
        break;
      }
    }
  }
  // The comparison ignores case, so "WALLS" is refused when the table has "Walls".
  if (has(name.kwszPtr())) return Vorn::eDuplicateRecordName;
  status = standin::host::db::addObject(database(), record, recordId, true);
  if (status != Vorn::eOK) return status;
  record->setOwnerId(objectId());
  // Lookup, iteration and DWG filing work from this list; without the entry the record would be in
  // the database but not be found through its table.
  mRecords.push_back(recordId);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbSymbolTable::add(OvDbSymbolTableRecord* record) {
  OvDbObjectId id;
  return add(id, record);
}

Vorn::ErrorStatus OvDbSymbolTable::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  return status == Vorn::eOK ? readOwnedIds(filer, mRecords) : status;
}

Vorn::ErrorStatus OvDbSymbolTable::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  return status == Vorn::eOK ? writeOwnedIds(filer, mRecords) : status;
}

OvDbBlockTableRecord::OvDbBlockTableRecord() = default;
OvDbBlockTableRecord::~OvDbBlockTableRecord() = default;

// Follows the steps of OvDbSymbolTable::add(): register with the database, set the owner, then
// list the id. Entities have no names, so nothing is checked for duplicates. New ids go to the
// end, which keeps the order of appending.
Vorn::ErrorStatus OvDbBlockTableRecord::appendOvDbEntity(OvDbObjectId& entityId, OvDbEntity* entity) {
  entityId = OvDbObjectId::kNull;
  if (entity == nullptr) return Vorn::eNullEntityPointer;
  if (database() == nullptr) return Vorn::eNoDatabase;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  status = standin::host::db::addObject(database(), entity, entityId, true);
  if (status != Vorn::eOK) return status;
  entity->setOwnerId(objectId());
  mEntities.push_back(entityId);
  standin::host::db::takeCurrentLayer(database(), entity);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockTableRecord::appendOvDbEntity(OvDbEntity* entity) {
  OvDbObjectId id;
  return appendOvDbEntity(id, entity);
}

// The iterator is made with new and belongs to the caller, who has to delete it. It holds its own
// copy of the ids, so entities appended later do not show up in it.
Vorn::ErrorStatus OvDbBlockTableRecord::newIterator(OvDbBlockTableRecordIterator*& iterator, bool atBeginning,
                                                    bool skipDeleted) const {
  iterator = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  iterator = new OvDbBlockTableRecordIterator(mEntities);
  iterator->start(atBeginning, skipDeleted);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockTableRecord::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dwgInFields(filer);
  // The entity ids stand between the name and the field list, just as dwgOutFields() writes them.
  if (status == Vorn::eOK) status = readOwnedIds(filer, mEntities);
  return status == Vorn::eOK ? standin::host::db::dwgInFieldList(this, filer) : status;
}

Vorn::ErrorStatus OvDbBlockTableRecord::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dwgOutFields(filer);
  if (status == Vorn::eOK) status = writeOwnedIds(filer, mEntities);
  return status == Vorn::eOK ? standin::host::db::dwgOutFieldList(this, filer) : status;
}

// The xref fields; a block that is no xref writes none.
Vorn::ErrorStatus OvDbBlockTableRecord::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dxfInFields(filer);
  return status == Vorn::eOK ? standin::host::db::dxfInFieldList(this, filer, u"OvDbBlockTableRecord") : status;
}

// Unlike the DWG filing, this leaves out the entity ids.
Vorn::ErrorStatus OvDbBlockTableRecord::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbSymbolTableRecord::dxfOutFields(filer);
  if (status != Vorn::eOK || !isFromExternalReference()) return status;
  return standin::host::db::dxfOutFieldList(this, filer, u"OvDbBlockTableRecord");
}

template <class Visit>
void OvDbBlockTableRecord::fields(const Visit& visit) {
  // Pairs each filed field with its DXF group code, so the field list functions can read and write
  // the same set from one place.
  visit(1, mPathName);
  visit(70, mOverlaid);
  visit(71, mUnloaded);
}

Vorn::ErrorStatus OvDbBlockTableRecord::pathName(const WCHAR*& path) const {
  path = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  // Points into the record's own string, so it must not be kept after the path changes or the
  // record is gone. The overload below hands out a copy.
  if (status == Vorn::eOK) path = mPathName.kwszPtr();
  return status;
}

Vorn::ErrorStatus OvDbBlockTableRecord::pathName(OvString& path) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) path = mPathName;
  return status;
}

Vorn::ErrorStatus OvDbBlockTableRecord::setPathName(const WCHAR* path) {
  return standin::host::db::setText(this, mPathName, path);
}

Vorn::ErrorStatus OvDbBlockTableRecord::setOverlaid(bool overlaid) {
  return standin::host::db::setValue(this, mOverlaid, overlaid);
}

Vorn::ErrorStatus OvDbBlockTableRecord::setIsUnloaded(bool unloaded) {
  return standin::host::db::setValue(this, mUnloaded, unloaded);
}

// True for names that begin with *U in either case, as add() makes them: "*U3" is anonymous,
// "*Model_Space" is not. The length is tested first so that both characters can be read. A record
// that is not open for reading gives false.
bool OvDbBlockTableRecord::isAnonymous() const {
  OvString name;
  if (getName(name) != Vorn::eOK) return false;
  return name.length() >= 2 && name.kwszPtr()[0] == u'*' && (name.kwszPtr()[1] == u'U' || name.kwszPtr()[1] == u'u');
}

// The host database keeps the loaded databases in a map under the block's handle and goes on
// owning the one returned. Null means that the block is no external reference, is in no database
// or has no entry in the map.
OvDbDatabase* OvDbBlockTableRecord::xrefDatabase(bool) const {
  OvDbDatabase* host = database();
  OvDbStub* stub = OvDbObjectAccess::stub(this);
  if (host == nullptr || stub == nullptr || !isFromExternalReference()) return nullptr;
  auto found = host->impl()->xrefDatabases.find(stub->handle.value());
  return found != host->impl()->xrefDatabases.end() ? found->second.get() : nullptr;
}

OvDbBlockTableRecordIterator::OvDbBlockTableRecordIterator(std::vector<OvDbObjectId> ids) : mIds(std::move(ids)) {}

OvDbBlockTableRecordIterator::~OvDbBlockTableRecordIterator() = default;

// Stays put on a live entry and otherwise moves until it meets one or runs off the end. done() has
// to be tested first, because it keeps the index within the list.
void OvDbBlockTableRecordIterator::skipErased(bool forward) {
  while (!done() && mIds[static_cast<size_t>(mIndex)].isErased()) mIndex += forward ? 1 : -1;
}

void OvDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
  // With an empty list both starts are done at once: index 0 is not below the size 0, and the last
  // index is -1.
  mIndex = atBeginning ? 0 : static_cast<int>(mIds.size()) - 1;
  if (skipDeleted) skipErased(atBeginning);
}

// The index is signed so that a backward walk can end at -1, as a forward one ends at the size.
bool OvDbBlockTableRecordIterator::done() const { return mIndex < 0 || mIndex >= static_cast<int>(mIds.size()); }

void OvDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) {
  // An iterator that has run off either end stays there, whatever the direction, until start() is
  // called again.
  if (done()) return;
  mIndex += forward ? 1 : -1;
  if (skipDeleted) skipErased(forward);
}

Vorn::ErrorStatus OvDbBlockTableRecordIterator::getEntityId(OvDbObjectId& entityId) const {
  // entityId is left untouched here, while getRecordId() of the symbol table iterator sets its
  // result to null first.
  if (done()) return Vorn::eIteratorDone;
  entityId = mIds[static_cast<size_t>(mIndex)];
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbBlockTableRecordIterator::getEntity(OvDbEntity*& entity, OvDb::OpenMode mode,
                                                          bool openErased) const {
  entity = nullptr;
  if (done()) return Vorn::eIteratorDone;
  return ovdbOpenOvDbEntity(entity, mIds[static_cast<size_t>(mIndex)], mode, openErased);
}

OvDbBlockTable::OvDbBlockTable() = default;
OvDbBlockTable::~OvDbBlockTable() = default;

Vorn::ErrorStatus OvDbBlockTable::getAt(const WCHAR* name, OvDbBlockTableRecord*& record, OvDb::OpenMode mode,
                                        bool openErased) const {
  record = nullptr;
  // The failure that a test has injected for this name comes before the lookup, so it is reported
  // whether or not the block exists.
  if (Vorn::ErrorStatus injected = standin::host::db::injectedOpenFailure(name); injected != Vorn::eOK)
    return injected;
  OvDbObjectId id;
  // openErased goes to the lookup and to the open alike; an erased block has to be let through by
  // both. The caller closes the record.
  Vorn::ErrorStatus status = getAt(name, id, openErased);
  return status == Vorn::eOK ? ovdbOpenObject(record, id, mode, openErased) : status;
}

Vorn::ErrorStatus OvDbSymbolTable::newIterator(OvDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const {
  iterator = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  iterator = new OvDbSymbolTableIterator(mRecords, atBeginning, skipDeleted);
  return Vorn::eOK;
}

OvDbSymbolTableIterator::OvDbSymbolTableIterator(std::vector<OvDbObjectId> ids, bool atBeginning, bool skipDeleted)
    : mIds(std::move(ids)) {
  // Positions itself on construction, whereas the block iterator gets its start() call from
  // newIterator().
  start(atBeginning, skipDeleted);
}
OvDbSymbolTableIterator::~OvDbSymbolTableIterator() = default;
void OvDbSymbolTableIterator::skipErased(bool forward) {
  while (!done() && mIds[static_cast<size_t>(mIndex)].isErased()) mIndex += forward ? 1 : -1;
}
void OvDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
  mIndex = atBeginning ? 0 : static_cast<int>(mIds.size()) - 1;
  if (skipDeleted) skipErased(atBeginning);
}
bool OvDbSymbolTableIterator::done() const { return mIndex < 0 || mIndex >= static_cast<int>(mIds.size()); }
void OvDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
  if (done()) return;
  mIndex += forward ? 1 : -1;
  if (skipDeleted) skipErased(forward);
}
Vorn::ErrorStatus OvDbSymbolTableIterator::getRecordId(OvDbObjectId& recordId) const {
  recordId = OvDbObjectId::kNull;
  if (done()) return Vorn::eIteratorDone;
  recordId = mIds[static_cast<size_t>(mIndex)];
  return Vorn::eOK;
}
Vorn::ErrorStatus OvDbSymbolTableIterator::getRecord(OvDbSymbolTableRecord*& record, OvDb::OpenMode mode,
                                                     bool openErased) const {
  record = nullptr;
  if (done()) return Vorn::eIteratorDone;
  return ovdbOpenObject(record, mIds[static_cast<size_t>(mIndex)], mode, openErased);
}

// Adds two checks to the member getAt(): the table may be null, and an empty name is refused like
// a null one.
Vorn::ErrorStatus ovdbSymbolTableGetAt(const OvDbSymbolTable* table, const WCHAR* name, OvDbObjectId& recordId,
                                       bool getErased) {
  recordId = OvDbObjectId::kNull;
  if (table == nullptr) return Vorn::eNullObjectPointer;
  if (name == nullptr || name[0] == u'\0') return Vorn::eInvalidInput;
  return table->getAt(name, recordId, getErased);
}

Vorn::ErrorStatus ovdbSymbolTableGetAt(const OvDbObjectId& tableId, const WCHAR* name, OvDbObjectId& recordId,
                                       bool getErased) {
  // Cleared first, so a table that cannot be opened does not leave an old id with the caller.
  recordId = OvDbObjectId::kNull;
  OvDbSymbolTable* table = nullptr;
  Vorn::ErrorStatus status = ovdbOpenObject(table, tableId, OvDb::kForRead);
  if (status != Vorn::eOK) return status;
  status = ovdbSymbolTableGetAt(table, name, recordId, getErased);
  // Reached whether the name was found or not, so the table does not stay open after a failed
  // lookup.
  table->close();
  return status;
}

// Only lists the id. Registration, owner and the check for duplicates, which add() takes care of,
// are up to the caller here.
void OvDbObjectAccess::appendRecord(OvDbSymbolTable* table, const OvDbObjectId& record) {
  table->mRecords.push_back(record);
}

void OvDbObjectAccess::appendEntity(OvDbBlockTableRecord* block, const OvDbObjectId& entity) {
  block->mEntities.push_back(entity);
}

OvDbTextStyleTableRecord::OvDbTextStyleTableRecord() = default;
OvDbTextStyleTableRecord::~OvDbTextStyleTableRecord() = default;
OvDbTextStyleTable::OvDbTextStyleTable() = default;
OvDbTextStyleTable::~OvDbTextStyleTable() = default;

template <class Visit>
void OvDbTextStyleTableRecord::fields(const Visit& visit) {
  visit(3, mFileName);
  visit(4, mBigFontFileName);
  visit(70, mShapeFile);
}

Vorn::ErrorStatus OvDbTextStyleTableRecord::fileName(const WCHAR*& name) const {
  name = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  // Points into the record's own string and lasts no longer than the present value of mFileName.
  if (status == Vorn::eOK) name = mFileName.kwszPtr();
  return status;
}

Vorn::ErrorStatus OvDbTextStyleTableRecord::setFileName(const WCHAR* name) {
  return standin::host::db::setText(this, mFileName, name);
}

Vorn::ErrorStatus OvDbTextStyleTableRecord::bigFontFileName(const WCHAR*& name) const {
  name = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mBigFontFileName.kwszPtr();
  return status;
}

Vorn::ErrorStatus OvDbTextStyleTableRecord::setBigFontFileName(const WCHAR* name) {
  return standin::host::db::setText(this, mBigFontFileName, name);
}

Vorn::ErrorStatus OvDbTextStyleTableRecord::setIsShapeFile(bool shapeFile) {
  return standin::host::db::setValue(this, mShapeFile, shapeFile);
}

// Supplies the filing methods from the field list above. OvDbBlockTableRecord has its own written
// out, as it also files entity ids and writes DXF fields only for external references.
STANDIN_DB_FIELD_FILING(OvDbTextStyleTableRecord, OvDbSymbolTableRecord, u"OvDbTextStyleTableRecord")
