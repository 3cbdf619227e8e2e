// The exported dependency class API: the dependency set of one drawing
// (DwgDepends), its records (File, DwgFile) and the reactors told about each
// record while a set is built; the repath job (DwgRepath) over a tree of
// repath records (DwgRepathFile) with its reactors. Exported from bundler.dll
// under these C++ names. Every public class holds one pointer to an
// implementation object that copies share (the last copy deletes it).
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
class DwgRepathFileImp;
class DwgRepathImp;
class DwgFile;
class DwgDepends;
class DwgRepathFile;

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

// The references the repath job rewrites (32-bit; tested in the lowest
// byte). PDF underlays and data links are tested with masks of several bits,
// so 0x1 also selects PDF underlays and 0x2, 0x4 or 0x8 also data links.
typedef uint32_t DwgRepathSettings;
constexpr DwgRepathSettings kRepathXrefs = 0x1;
constexpr DwgRepathSettings kRepathImages = 0x2;
constexpr DwgRepathSettings kRepathDgnUnderlays = 0x4;
constexpr DwgRepathSettings kRepathDwfUnderlays = 0x8;
constexpr DwgRepathSettings kRepathPdfUnderlaysMask = 0x9;
constexpr DwgRepathSettings kRepathDataLinksMask = 0xE;

// How the repath job works (32-bit bit set).
typedef uint32_t DwgRepathOption;
constexpr DwgRepathOption kDataLinkAbsolutePath = 0x1;  // data-link path form 3 (without 0x4)
// New reference paths relative to the drawing's new path; data-link path
// form 2 (without 0x4 and 0x1).
constexpr DwgRepathOption kRelativeReferencePaths = 0x2;
constexpr DwgRepathOption kDataLinkPathAsGiven = 0x4;  // data-link path form 4
// "SAVEFIDELITY" is 1 during the job (0 without); a drawing whose own
// save-fidelity state differs is saved.
constexpr DwgRepathOption kSaveFidelity = 0x8;
constexpr DwgRepathOption kReplacePageSetups = 0x10;
constexpr DwgRepathOption kPurgeDrawings = 0x40;
constexpr DwgRepathOption kAcceptFlaggedDrawings = 0x80;
constexpr DwgRepathOption kKeepBackup = 0x200;  // the file at the new path copied to ".bak" first
constexpr DwgRepathOption kRootOnly = 0x400;    // only the root drawing is read and saved

// The release a changed drawing is saved in (32-bit); any value but these
// copies every drawing unchanged.
enum SaveDwgFormat : int32_t {
  kSaveInOwnRelease = 0,  // a release outside 21 to 31 saves in 31
  kSaveIn25 = 1,
  kSaveIn23 = 2,
  kSaveIn21 = 3,
  kSaveIn27 = 4,
  kSaveIn29 = 5,
  kSaveIn31 = 6,
};

// One file of a repath tree: its new path, the dependency record it stands
// for and, for a drawing, the records of the files it refers to.
class DwgRepathFile : public File {
 public:
  // The children are copied in their order (not owned). The record uses
  // the source's database when the source's file name is the new path
  // (without regard to case); otherwise the job reads the new path.
  DwgRepathFile(DwgFile* source, const WCHAR* newPath, FileType type, std::vector<DwgRepathFile*>& children);
  DwgRepathFile(const DwgRepathFile& other);
  DwgRepathFile& operator=(const DwgRepathFile& other);
  ~DwgRepathFile() override;

  // Appends the children in order.
  bool getDependents(std::vector<DwgRepathFile*>& out) const;
  DwgFile* sourceDwgFile() const;

  DwgRepathFileImp* repathImp() const;
};

// Told about each stage of a repath job; implemented by the caller.
class DwgRepathReactor {
 public:
  // Once, after every drawing of the tree was read and before any is
  // changed; cancel (false at first) set true stops the job.
  virtual void beforeRepath(std::vector<DwgRepathFile*>& emrDrawings, std::vector<DwgRepathFile*>& flaggedDrawings,
                            bool& cancel) = 0;
  // Per drawing: before its references are rewritten, after the purge step
  // (also without a purge), right after that, and after references and page
  // setups were rewritten. modified can be set to have the drawing saved.
  virtual void beginDrawing(DwgRepathFile* file, DwgRepathOption options, bool& modified) = 0;
  virtual void afterPurge(DwgRepathFile* file, DwgRepathOption options, bool& modified) = 0;
  virtual void beforeSave(DwgRepathFile* file, DwgRepathOption options, bool& modified) = 0;
  virtual void afterPageSetups(DwgRepathFile* file, DwgRepathOption options, bool& modified) = 0;
  virtual ~DwgRepathReactor() = default;
};

// The repath job over a tree of repath records: rewrites the references of
// every drawing to the new paths and saves each changed drawing at its new
// path. Problems are error infos. Copies share one job state.
class DwgRepath {
 public:
  explicit DwgRepath(DwgRepathFile* root);
  DwgRepath(const DwgRepath& other);
  DwgRepath& operator=(const DwgRepath& other);
  ~DwgRepath();

  void repath(DwgRepathSettings settings, DwgRepathOption options, SaveDwgFormat format);
  // Inserts the last run's error infos at the front of out.
  bool getErrorInfos(std::vector<DwgDepends::ErrorInfo>& out) const;

  // The process-wide reactor list (as DwgDepends's: false for null; removal
  // of the first occurrence; false when absent).
  static bool addReactor(DwgRepathReactor* reactor);
  static bool removeReactor(DwgRepathReactor* reactor);

  DwgRepathImp* imp() const { return mImp.get(); }

 private:
  std::shared_ptr<DwgRepathImp> mImp;
};

}  // namespace OvDwgDepends
