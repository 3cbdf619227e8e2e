// The exported dependency class API: the dependency set of one drawing
// (DwgDepends), its records (File, DwgFile) and the reactors told about each
// record while a set is built. Exported from bundler.dll under these C++
// names. Every public class holds one pointer to an implementation object
// that copies share (the last copy deletes it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win/types.h"

class OvDbDatabase;

namespace OvDwgDepends {

// The engine's start for callers of this API: loads the module's resource
// library when nothing loaded it yet, and once per process the transmittal
// plug-ins of the folder "ParcelloPlugins" beside the host executable, each
// told 1. Always true.
bool initializeParcelloEngine();
// Tells every loaded plug-in 2, in load order; they stay loaded. Always true.
bool unInitializeParcelloEngine();

// The kinds of file a dependency record stands for (32-bit). The values are
// fixed: they are stored and compared as numbers.
enum FileType : int32_t {
  kRootDrawing = 0,
  kXrefDrawing = 1,
  kRasterImage = 2,
  kFont = 3,
  kPlotterConfiguration = 4,
  kPlotStyleTable = 5,
  kFileType6 = 6,  // not produced by discovery
  kDgnUnderlay = 7,
  kDwfUnderlay = 8,
  kPdfUnderlay = 9,
  kMaterialTexture = 10,
  kWebFile = 11,
  kDgnOtherFile = 12,
  kFileType13 = 13,  // not produced by discovery
  kDataLinkFile = 14,
  kFileType15 = 15,  // not produced by discovery; accepted unchanged
  kFileType16 = 16,  // never resolved
  kFileType17 = 17,  // never resolved
  kFileType18 = 18,  // accepted unchanged
};

// The kinds a set walks (unsigned 32-bit bit set). 0x2 and 0x4 select nothing.
typedef uint32_t DwgDependsSettings;
constexpr DwgDependsSettings kWalkXrefs = 0x1;
constexpr DwgDependsSettings kWalkRasterImages = 0x8;
constexpr DwgDependsSettings kWalkFonts = 0x10;
constexpr DwgDependsSettings kWalkPlotFiles = 0x20;
constexpr DwgDependsSettings kWalkMaterialTextures = 0x40;
constexpr DwgDependsSettings kWalkDgnUnderlays = 0x80;
constexpr DwgDependsSettings kWalkDwfUnderlays = 0x100;
constexpr DwgDependsSettings kWalkPdfUnderlays = 0x200;
constexpr DwgDependsSettings kWalkWebFiles = 0x400;
constexpr DwgDependsSettings kWalkDataLinks = 0x800;

class FileImp;
class DwgFileImp;
class DwgDependsImp;
class DwgFile;
class DwgDepends;

// One dependency record: a file of some FileType.
class File {
 public:
  File(const File& other);
  File& operator=(const File& other);
  virtual ~File();

  // The resolved full path (or the unresolved name when those are kept).
  const WCHAR* filename() const;
  // The drive, folder, name and extension parts of the file name.
  const WCHAR* device() const;
  const WCHAR* path() const;
  const WCHAR* name() const;
  const WCHAR* extension() const;
  bool fileExists() const;
  bool lastModifiedTime(int64_t& time) const;
  // Sizes of 2 GiB or more give 0x7FFFFFFF.
  int32_t fileSize() const;
  FileType fileType() const;
  bool fingerprintGuid(std::u16string& guid) const;
  bool isEncrypted() const;
  bool isRoot() const;
  const OvDbDatabase* database() const;
  const WCHAR* customdata() const;
  uint64_t xrefId() const;

  // The implementation (internal; null for a record without one).
  FileImp* imp() const { return mImp.get(); }

 protected:
  explicit File(FileImp* imp);
  File() = default;

  std::shared_ptr<FileImp> mImp;
};

// A record of any kind (drawings and every other file).
class DwgFile : public File {
 public:
  DwgFile(const DwgFile& other);
  DwgFile& operator=(const DwgFile& other);
  ~DwgFile() override;

  // The records found in this drawing; recursive: each followed by its own.
  bool getDependents(std::vector<File*>& out, bool recursive) const;

  DwgFileImp* dwgImp() const;

 protected:
  explicit DwgFile(DwgFileImp* imp);
  friend DwgFile* newDwgFileRecord(DwgFileImp* imp);
};

class DwgDependsReactor {
 public:
  // Called for every distinct record of a set while the set is built.
  virtual void dwgFileFound(DwgFile* file, DwgDepends* depends) = 0;
  virtual ~DwgDependsReactor() = default;
};

// The dependency set of one drawing, built by the constructor.
class DwgDepends {
 public:
  // The second member of each error info.
  enum ErrorCondition : int32_t {
    kNotADrawing = 1,       // exists and opens, but is not a readable drawing
    kFileNotFound = 2,      // not found; also a name that did not resolve
    kCannotOpen = 3,        // exists but does not open for reading
    kNoDatabase = 4,        // a repath record has no drawing database
    kRefusedFlagged = 5,    // a flagged drawing was refused by the repath job
    kSharingViolation = 6,  // while saving or copying a drawing
    kSaveRefused = 7,       // the host refused the save with 20087
    kSaveFailed21 = 8,      // 8 to 13: saving in version 21 ... 31 failed
    kSaveFailed23 = 9,
    kSaveFailed25 = 10,
    kSaveFailed27 = 11,
    kSaveFailed29 = 12,
    kSaveFailed31 = 13,
    kCopyFailed = 14,  // copying an unchanged drawing failed otherwise
  };
  typedef std::pair<std::u16string, ErrorCondition> ErrorInfo;

  DwgDepends(const WCHAR* drawingName, const WCHAR* readFromName, DwgDependsSettings settings,
             const WCHAR* plotStyleFolder, const WCHAR* plotterConfigFolder, bool walkNested, bool keepUnresolved);
  DwgDepends(const WCHAR* drawingName, DwgDependsSettings settings, const WCHAR* plotStyleFolder,
             const WCHAR* plotterConfigFolder, bool walkNested, bool keepUnresolved);
  DwgDepends(const WCHAR* drawingName, const OvDbDatabase* database, DwgDependsSettings settings,
             const WCHAR* plotStyleFolder, const WCHAR* plotterConfigFolder, bool walkNested, bool keepUnresolved);
  DwgDepends(const DwgDepends& other);
  DwgDepends& operator=(const DwgDepends& other);
  virtual ~DwgDepends();

  void setDeleteRoot(bool deleteRoot);
  const DwgDependsSettings& settings() const;
  bool getDependencies(std::vector<File*>& out, bool distinctOnly) const;
  bool isOk() const;
  bool getErrorInfos(std::vector<ErrorInfo>& out) const;
  bool addFile(const WCHAR* name, FileType type, const DwgFile* parent);

  static bool addReactor(DwgDependsReactor* reactor);
  static bool removeReactor(DwgDependsReactor* reactor);

  DwgDependsImp* imp() const { return mImp.get(); }

 protected:
  DwgDepends() = default;

  std::shared_ptr<DwgDependsImp> mImp;
};

}  // namespace OvDwgDepends
