#include "bundler/depends/fileimp.h"

#include "bundler/depends/discoverycontext.h"
#include "bundler/paths/filesearch.h"
#include "bundler/paths/pathtext.h"
#include "host/dbdatabase.h"
#include "win/fileapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

FileImp::~FileImp() {
  // The database goes first: it may still hold the temporary copy open.
  delete ownedDatabase;
  ownedDatabase = nullptr;
  if (temporaryCopy.empty()) return;
  DeleteFileW(temporaryCopy.c_str());
  // The host copies into a folder of its own below the temporary folder; that
  // folder goes too once empty, never the temporary folder itself.
  std::u16string copyFolder = folderOfPathString(temporaryCopy.c_str());
  WCHAR temp[MAX_PATH + 1] = {};
  std::u16string tempFolder(temp, GetTempPathW(MAX_PATH + 1, temp));
  while (!tempFolder.empty() && (tempFolder.back() == u'\\' || tempFolder.back() == u'/')) tempFolder.pop_back();
  if (!copyFolder.empty() && lstrcmpiW(copyFolder.c_str(), tempFolder.c_str()) != 0) RemoveDirectoryW(copyFolder.c_str());
}

void FileImp::splitNameParts(const std::u16string& part) {
  if (!part.empty()) return;
  splitPathParts(fileName.c_str(), device, folder, name, extension);
}

void FileImp::takeDatabase(OvDbDatabase* read) {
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
  loadDwgFile(imp);
  return record;
}

}  // namespace OvDwgDepends
