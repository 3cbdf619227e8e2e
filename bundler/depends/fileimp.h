// The implementation of a dependency record (FileImp, DwgFileImp) and the
// creation of records (createDwgFile, fileNameHash).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bundler/dwgdepends.h"

class OvDbDatabase;

namespace OvDwgDepends {

struct DiscoveryContext;

class FileImp {
 public:
  FileImp() = default;
  FileImp(const FileImp&) = delete;
  FileImp& operator=(const FileImp&) = delete;
  // Deletes the owned database, then the temporary copy's file.
  virtual ~FileImp();

  // Splits the file name into the four parts when the asked one is empty
  // (a split that fails leaves them as they were).
  void splitNameParts(const std::u16string& part);

  std::u16string fileName;
  std::u16string device, folder, name, extension;
  FileType fileType = kRootDrawing;
  bool root = false;
  // The drawing's database in use (given by the creator or read by the
  // record); null for non-drawings.
  OvDbDatabase* database = nullptr;
  // A database the record read itself; deleted with the record.
  OvDbDatabase* ownedDatabase = nullptr;
  // The records found in this drawing, in discovery order (not owned).
  std::vector<File*> dependents;
  std::u16string fingerprintGuid;
  // A temporary copy the record was read from; deleted with the record.
  std::u16string temporaryCopy;
  std::u16string customData;
  bool encrypted = false;
  bool emr = false;
  bool flagged = false;
  uint64_t xrefId = 0;
  // The public record over this implementation (the first one made).
  DwgFile* publicRecord = nullptr;
  // Root only: the file actually read in place of the file name.
  std::u16string saveName;
  DiscoveryContext* context = nullptr;
  // Root only: keeps the context (and with it every other record of the set)
  // alive while the root lives, also after the set is gone.
  std::shared_ptr<DiscoveryContext> contextKeepAlive;

  // Replaces the owned database (deleting an earlier one) and uses it.
  void takeDatabase(OvDbDatabase* read);
};

class DwgFileImp : public FileImp {};

// The public record over an implementation (owned by the record).
DwgFile* newDwgFileRecord(DwgFileImp* imp);

// Creates a record: name, kind, context, database or null, root flag, save
// name or null; then loads it as a drawing (loadDwgFile), which reads and
// walks it when its extension is that of a drawing. A non-root record is
// owned by the context's record list; the root record is the caller's.
DwgFile* createDwgFile(const WCHAR* name, FileType type, DiscoveryContext* context, OvDbDatabase* database, bool root,
                       const WCHAR* saveName);

// h = h * 33 + c over the UTF-16 units of the path as stored (32-bit),
// widened to 64 bits.
uint64_t fileNameHash(const WCHAR* path);
uint64_t fileNameHash(const std::u16string& path);

// Reads the record when it is a drawing that is not open yet and walks it
// (implemented with discovery). False only when reading failed.
bool loadDwgFile(DwgFileImp* imp);

}  // namespace OvDwgDepends
