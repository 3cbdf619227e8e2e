/*
 * Holds a data link's adapter id, connection text, option and target ids, files them to DXF and
 * DWG, and finds or adds links by name in one dictionary of the database. The scalar members are
 * listed once in a visitor, while the targets are filed by hand after them. Reading collects the
 * targets in a local vector and moves it into the object only when the run was read without error.
 * The setters and addTarget need the object open for write. The manager keeps no list of its own:
 * it opens the dictionary for the length of a call and closes it before returning.
 */
#include "host/dbdatalink.h"

#include <string>

#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/ovut.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/filing/dbfields.h"
#include "standin/host/db/dbnameddicts.h"
#include "standin/host/db/references/referencestate.h"

STANDIN_DB_CONS_MEMBERS(OvDbDataLink, OvDbObject, u"DATALINK")

namespace {
constexpr int kDxfTarget = 340;
constexpr const WCHAR* kSubclass = u"OvDbDataLink";
}  // namespace

OvDbDataLink::OvDbDataLink() = default;
OvDbDataLink::~OvDbDataLink() = default;

// Pairs each scalar member with its DXF group code. dxfInFields calls it once per item with a
// reader holding that item. Targets are not listed here, so a change to them has to be made in the
// four filing methods.
template <class Visit>
void OvDbDataLink::fields(const Visit& visit) {
  visit(1, mAdapterId);
  visit(300, mConnection);
  visit(90, mOption);
}

Vorn::ErrorStatus OvDbDataLink::setDataAdapterId(const WCHAR* adapterId) {
  return standin::host::db::setText(this, mAdapterId, adapterId);
}

// Null is refused before the write check. A failure handed over by takeConnectionStringFailure is
// returned with the text unchanged, and it is asked for only when the object is open for write.
Vorn::ErrorStatus OvDbDataLink::setConnectionString(const WCHAR* connection) {
  if (connection == nullptr) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) status = standin::host::refs::takeConnectionStringFailure();
  return status == Vorn::eOK ? standin::host::db::setText(this, mConnection, connection) : status;
}

// Swaps the file part of the connection, which is what stands before the first '!', and keeps the
// remainder. For "C:\old\a.xlsx!Sheet1!A1:B2" with source "D:\new\b.xlsx" and kNoPath, the
// connection becomes "b.xlsx!Sheet1!A1:B2" and storedPath "b.xlsx".
Vorn::ErrorStatus OvDbDataLink::repathSourceFiles(const WCHAR* sourcePath, OvDb::PathOption option,
                                                  OvString& storedPath) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  if (sourcePath == nullptr || sourcePath[0] == u'\0' || option < OvDb::kNoPath || option > OvDb::kAsIsPath)
    return Vorn::eInvalidInput;
  const std::u16string connection(mConnection.kwszPtr());
  const size_t bang = connection.find(u'!');
  // Without a '!' the position is npos, and the whole connection counts as the file part.
  const std::u16string filePart = connection.substr(0, bang);
  // A file part that is empty or only spaces and tabs, as in "!Sheet1", leaves nothing to replace.
  if (filePart.find_first_not_of(u" \t") == std::u16string::npos) return Vorn::eDataLinkBadConnectionString;
  // The remainder keeps its leading '!', so plain concatenation below restores the form.
  const std::u16string rest = bang == std::u16string::npos ? std::u16string() : connection.substr(bang);

  OvString stored(sourcePath);
  if (option == OvDb::kNoPath) {
    const std::u16string path(sourcePath);
    const size_t slash = path.find_last_of(u"\\/");
    // Either slash ends the folder part; a path with no slash is kept whole.
    stored = OvString(path.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
  } else if (option == OvDb::kRelativePath) {
    // Relative to the drawing's file; absolute when there is no relative form.
    const WCHAR* drawing = nullptr;
    // The path stays as given if the link has no database, the drawing has no file name or the
    // conversion fails.
    OvString relative;
    if (database() != nullptr && database()->getFilename(drawing) == Vorn::eOK && drawing != nullptr &&
        drawing[0] != u'\0' && OvUt::AbsoluteToRelativePath(drawing, sourcePath, relative) == Vorn::eOK)
      stored = relative;
  }
  const std::u16string updated = std::u16string(stored.kwszPtr()) + rest;
  status = standin::host::db::setText(this, mConnection, updated.c_str());
  // The caller's string is written only once the connection has been changed.
  if (status == Vorn::eOK) storedPath = stored;
  return status;
}

Vorn::ErrorStatus OvDbDataLink::setOption(int32_t option) { return standin::host::db::setValue(this, mOption, option); }

// Appends to the array without clearing it, so the result counts what this call added, not the
// array's length. Erased targets are skipped but remain in mTargets.
int OvDbDataLink::getTargets(OvDbObjectIdArray& targets) const {
  int count = 0;
  for (const OvDbObjectId& target : mTargets) {
    if (target.isNull() || target.isErased()) continue;
    targets.append(target);
    ++count;
  }
  return count;
}

// The id is not compared with those already held, so a target added twice is listed twice.
Vorn::ErrorStatus OvDbDataLink::addTarget(const OvDbObjectId& target) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  if (target.isNull()) return Vorn::eNullObjectId;
  mTargets.push_back(target);
  return Vorn::eOK;
}

// The fields, then one reference group per target.
Vorn::ErrorStatus OvDbDataLink::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status == Vorn::eOK) status = standin::host::db::dxfOutFieldList(this, filer, kSubclass);
  if (status != Vorn::eOK) return status;
  for (const OvDbObjectId& target : mTargets) {
    // DXF leaves out null and erased targets; it needs no count, because each reference carries
    // its own group code.
    if (!target.isNull() && !target.isErased()) filer->writeObjectId(static_cast<OvDb::DxfCode>(kDxfTarget), target);
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbDataLink::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(kSubclass)) return filer->filerStatus();
  std::vector<OvDbObjectId> targets;
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    if (item.restype == kDxfTarget) {
      OvDbObjectId id;
      // An unresolved handle stops the read before mTargets is replaced.
      if (standin::host::db::objectIdOfHandleItem(filer, item, id) != Vorn::eOK) return Vorn::eInvalidDxfCode;
      targets.push_back(id);
      return Vorn::eOK;
    }
    fields(standin::host::db::DxfFieldReader{item});
    return Vorn::eOK;
  });
  if (status != Vorn::eOK) return status;
  mTargets = std::move(targets);
  return filer->filerStatus();
}

// DWG data has no group codes, so this order must match dwgInFields: base data, scalars, count,
// then ids. Null and erased targets are written too, which keeps the count true.
Vorn::ErrorStatus OvDbDataLink::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status == Vorn::eOK) status = standin::host::db::dwgOutFieldList(this, filer);
  if (status != Vorn::eOK) return status;
  filer->writeInt32(static_cast<int32_t>(mTargets.size()));
  for (const OvDbObjectId& target : mTargets) filer->writeSoftPointerId(target);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbDataLink::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status == Vorn::eOK) status = standin::host::db::dwgInFieldList(this, filer);
  if (status != Vorn::eOK) return status;
  int32_t count = 0;
  filer->readInt32(&count);
  std::vector<OvDbObjectId> targets;
  // The status test ends the loop at the first failed read when the count exceeds the data; a
  // negative count reads no targets.
  for (int32_t i = 0; i < count && filer->filerStatus() == Vorn::eOK; ++i) {
    OvDbSoftPointerId target;
    filer->readSoftPointerId(&target);
    targets.push_back(target);
  }
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  mTargets = std::move(targets);
  return Vorn::eOK;
}

int OvDbDataLinkManager::dataLinkCount() const {
  OvDbObjectIdArray ids;
  return getDataLink(ids);
}

// Appends the ids and returns how many were added. A missing dictionary and one that cannot be
// opened both give 0.
int OvDbDataLinkManager::getDataLink(OvDbObjectIdArray& dataLinks) const {
  const OvDbObjectId dictionaryId = standin::host::db::namedDictionary(mDatabase, OVDB_DATALINK_DICTIONARY);
  OvDbDictionary* dictionary = nullptr;
  if (dictionaryId.isNull() || ovdbOpenObject(dictionary, dictionaryId, OvDb::kForRead) != Vorn::eOK) return 0;
  int count = 0;
  std::unique_ptr<OvDbDictionaryIterator> it(dictionary->newIterator());
  for (; it && !it->done(); it->next()) {
    dataLinks.append(it->objectId());
    ++count;
  }
  dictionary->close();
  return count;
}

Vorn::ErrorStatus OvDbDataLinkManager::getDataLink(const WCHAR* name, OvDbObjectId& dataLinkId) const {
  const OvDbObjectId dictionaryId = standin::host::db::namedDictionary(mDatabase, OVDB_DATALINK_DICTIONARY);
  OvDbDictionary* dictionary = nullptr;
  // A database without the dictionary is answered like one without that name.
  if (dictionaryId.isNull()) return Vorn::eKeyNotFound;
  Vorn::ErrorStatus status = ovdbOpenObject(dictionary, dictionaryId, OvDb::kForRead);
  if (status != Vorn::eOK) return status;
  status = dictionary->getAt(name, dataLinkId);
  dictionary->close();
  return status;
}

Vorn::ErrorStatus OvDbDataLinkManager::addDataLink(const WCHAR* name, OvDbDataLink* dataLink,
                                                   OvDbObjectId& dataLinkId) {
  if (dataLink == nullptr) return Vorn::eNullObjectPointer;
  if (name == nullptr || name[0] == u'\0') return Vorn::eInvalidKey;
  OvDbObjectId dictionaryId;
  // The dictionary is made on demand, after the argument checks, so a call with a null link or
  // empty name does not create it.
  Vorn::ErrorStatus status = standin::host::db::makeNamedDictionary(mDatabase, OVDB_DATALINK_DICTIONARY, dictionaryId);
  if (status != Vorn::eOK) return status;
  OvDbDictionary* dictionary = nullptr;
  status = ovdbOpenObject(dictionary, dictionaryId, OvDb::kForWrite);
  if (status != Vorn::eOK) return status;
  // Testing the name first keeps an existing entry from being replaced; on a duplicate the link is
  // not handed to the dictionary.
  status = dictionary->has(name) ? Vorn::eDuplicateKey : dictionary->setAt(name, dataLink, dataLinkId);
  dictionary->close();
  return status;
}
