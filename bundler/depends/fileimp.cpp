/*
 * Creates dependency records and releases what they own. createDwgFile fills an implementation,
 * wraps it in its public record and loads it last, so that the walk which loading may start meets
 * a complete record that the context already holds, unless it is the root.
 */
#include "bundler/depends/fileimp.h"

#include "bundler/depends/discoverycontext.h"
#include "bundler/paths/filesearch.h"
#include "host/dbdatabase.h"
#include "win/fileapi.h"

namespace OvDwgDepends {

FileImp::~FileImp() {
  // The database goes first: it may still hold the temporary copy open.
  delete ownedDatabase;
  ownedDatabase = nullptr;
  if (!temporaryCopy.empty()) DeleteFileW(temporaryCopy.c_str());
}

void FileImp::splitNameParts(const std::u16string& part) {
  if (!part.empty()) return;
  splitPathParts(fileName.c_str(), device, folder, name, extension);
}

void FileImp::takeDatabase(OvDbDatabase* read) {
  // Taking the same database again must not delete it.
  if (read != ownedDatabase) delete ownedDatabase;
  ownedDatabase = read;
  database = read;
}

DwgFile* newDwgFileRecord(DwgFileImp* imp) {
  DwgFile* record = new DwgFile(imp);
  if (imp->publicRecord == nullptr) imp->publicRecord = record;
  return record;
}

DwgFile* createDwgFile(const WCHAR* name, FileType type, DiscoveryContext* context, OvDbDatabase* database, bool root,
                       const WCHAR* saveName) {
  auto* imp = new DwgFileImp;
  imp->fileName = name != nullptr ? name : u"";
  imp->fileType = type;
  imp->root = root;
  imp->context = context;
  imp->database = database;
  if (root && saveName != nullptr) imp->saveName = saveName;
  DwgFile* record = newDwgFileRecord(imp);
  // Every record but the root lives as long as its set's context.
  if (!root && context != nullptr) context->records.emplace_back(record);
  // The result is not passed on: a drawing that could not be read still yields a record.
  loadDwgFile(imp);
  return record;
}

}  // namespace OvDwgDepends
