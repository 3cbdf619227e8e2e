// OvDbDatabase: one drawing's objects. It hands out ids and handles (unique
// within the database, never reused), owns every object added to it, and
// holds the block table (with model space and paper space), the named
// objects dictionary and the header variables that callers read.
#pragma once

#include <memory>

#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/gevector3d.h"
#include "host/ovdb.h"
#include "host/rxobject.h"

class OvDbBlockTable;
class OvDbDate;
class OvDbViewTable;
class OvString;
struct OvSecurityParams;
class OvDbLayerTable;
class OvDbTextStyleTable;
class OvDbDataLinkManager;
class OvDbDictionary;
class OvDbObject;
class OvDbDatabaseImpl;
class OvDbDwgFiler;
struct BITMAPINFO;

#define OVDB_MODEL_SPACE u"*Model_Space"
#define OVDB_PAPER_SPACE u"*Paper_Space"
#define OVDB_ANONYMOUS_BLOCK u"*U"

class OvDbDatabase : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvDbDatabase);

  // Ways of opening a drawing file for readDwgFile. The file is read whole
  // and closed before readDwgFile returns, so every mode shares the file
  // with other readers and writers.
  enum OpenMode { kReadShared = 1, kReadExclusive = 2, kReadAllShared = 3, kTryReadShared = 4 };

  // Both forms start with the tables every database has: the block table
  // with model and paper space and the named objects dictionary; the layer
  // table, the layout dictionary (with the model layout) and the view table
  // are made on first use. A database needs no editor document in either
  // form. readDwgFile replaces these contents with the file's.
  explicit OvDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  ~OvDbDatabase() override;
  OvDbDatabase(const OvDbDatabase&) = delete;
  OvDbDatabase& operator=(const OvDbDatabase&) = delete;

  // Takes ownership of an object in no database and gives it an id and the
  // next handle; the object stays open for write until closed.
  // eNullObjectPointer, eAlreadyInDB (also for an object of another database).
  Vorn::ErrorStatus addOvDbObject(OvDbObjectId& id, OvDbObject* object);
  Vorn::ErrorStatus addOvDbObject(OvDbObject* object);
  // The id of the object with that handle: eNullHandle, eUnknownHandle.
  Vorn::ErrorStatus getOvDbObjectId(OvDbObjectId& id, bool createIfNotFound, const OvDbHandle& handle,
                                    uint32_t reserved = 0) const;
  // The handle the next object will get.
  OvDbHandle handseed() const;

  OvDbObjectId blockTableId() const;
  Vorn::ErrorStatus getBlockTable(OvDbBlockTable*& table, OvDb::OpenMode mode) const;
  Vorn::ErrorStatus getSymbolTable(OvDbBlockTable*& table, OvDb::OpenMode mode) const;
  // The layer table, made with the layer "0" when first asked for.
  Vorn::ErrorStatus getSymbolTable(OvDbLayerTable*& table, OvDb::OpenMode mode) const;
  // The current layer ("0" until set), which entities appended to a block
  // take when their layer is still "0"; setClayer refuses an id that is no
  // layer of this database with eWrongObjectType.
  OvDbObjectId clayer() const;
  Vorn::ErrorStatus setClayer(const OvDbObjectId& layerId);
  OvDbObjectId namedObjectsDictionaryId() const;
  Vorn::ErrorStatus getNamedObjectsDictionary(OvDbDictionary*& dictionary, OvDb::OpenMode mode) const;
  // The block table record entities are added to (model space).
  OvDbObjectId currentSpaceId() const;

  // Header variables.
  bool fillmode() const;
  Vorn::ErrorStatus setFillmode(bool fill);
  OvDb::MeasurementValue measurement() const;
  Vorn::ErrorStatus setMeasurement(OvDb::MeasurementValue value);
  // Facet resolution of shaded solids (0.5; 0.01 to 10).
  double facetres() const;
  Vorn::ErrorStatus setFacetres(double value);
  // Iso-lines per face direction of solids in wireframe (4; 0 to 2047).
  int16_t isolines() const;
  Vorn::ErrorStatus setIsolines(int16_t count);
  // The user coordinate system's axes in model space and in paper space
  // (world x and y until set), and whether model space is the current one.
  OvGeVector3d ucsxdir() const;
  OvGeVector3d ucsydir() const;
  Vorn::ErrorStatus setUcs(const OvGeVector3d& x, const OvGeVector3d& y);
  OvGeVector3d pucsxdir() const;
  OvGeVector3d pucsydir() const;
  Vorn::ErrorStatus setPucs(const OvGeVector3d& x, const OvGeVector3d& y);
  bool tilemode() const;
  Vorn::ErrorStatus setTilemode(bool modelSpace);
  // Whether spline solids show their control frame (off), and the line type
  // the frame is drawn with (null: the current one).
  bool splframe() const;
  Vorn::ErrorStatus setSplframe(bool on);
  OvDbObjectId splineFrameLinetype() const;
  Vorn::ErrorStatus setSplineFrameLinetype(const OvDbObjectId& id);
  // Whether solids show silhouettes in wireframe (off).
  bool dispSilh() const;
  Vorn::ErrorStatus setDispSilh(bool on);

  // Drawing files. readDwgFile reads the whole file, closes it, and only then
  // replaces the database's contents; on failure nothing changed. Statuses:
  // eFileNotFound (76) missing, eFileAccessErr (72) not readable,
  // eBadDwgHeader (314) no drawing magic or no header, eDwgObjectImproperlyRead
  // (67) malformed, an unknown class, a duplicate handle, or a known magic
  // paired with another release; eWasOpenForRead while an object of the
  // database is open; eInvalidInput for a null or empty name.
  Vorn::ErrorStatus readDwgFile(const WCHAR* fileName, OpenMode mode = kReadShared,
                                bool allowCodePageConversion = false, const WCHAR* password = nullptr);
  // The same with a share mode of the C runtime (_SH_DENYWR 0x20,
  // _SH_DENYNO 0x40, _SH_DENYRW 0x10, _SH_DENYRD 0x30): the file is opened
  // through the Windows file API with read access and the sharing that mode
  // leaves to others, so an open elsewhere that the mode refuses (a writer,
  // for deny-write) fails the read with eFileSharingViolation (433), and a
  // file whose open is denied with eFileAccessErr (72). Another share mode
  // gives eInvalidInput.
  Vorn::ErrorStatus readDwgFile(const WCHAR* fileName, int shareMode, bool allowCodePageConversion = false,
                                const WCHAR* password = nullptr);
  // Writes the drawing in that release (21, 23, 25, 27, 29, 31) beside the
  // target and replaces the target when complete; with makeBackup the old
  // file stays as the path with the extension ".bak". eFileAccessErr (72)
  // when the file or the back-up cannot be written (the old file is kept),
  // eInvalidInput for a null or empty name or another release,
  // eNotImplementedYet (nothing written) for a drawing holding an object the
  // format cannot give back as it is (a class sharing its DXF name with
  // another, an entity writing sub-entities: 3D and 2D polylines).
  Vorn::ErrorStatus saveAs(const WCHAR* fileName, bool makeBackup = false,
                           OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent,
                           const OvSecurityParams* security = nullptr);
  // The file last read or saved ("" until then); always eOK.
  Vorn::ErrorStatus getFilename(const WCHAR*& fileName) const;
  // The full path of the file the drawing was read from ("" for a database
  // that read none; updateSaveData does not change it).
  const WCHAR* originalFileName() const;
  Vorn::ErrorStatus originalFileName(const WCHAR*& fileName) const;

  // The lighting units of the drawing's lights: 0 generic (the default),
  // 1 American, 2 international. eInvalidInput outside 0 to 2.
  int16_t lightingUnits() const;
  Vorn::ErrorStatus setLightingUnits(int16_t units);

  // The text style table, made with the style "Standard" on first use.
  OvDbObjectId textStyleTableId() const;
  Vorn::ErrorStatus getTextStyleTable(OvDbTextStyleTable*& table, OvDb::OpenMode mode) const;
  Vorn::ErrorStatus getSymbolTable(OvDbTextStyleTable*& table, OvDb::OpenMode mode) const;
  // The material dictionary (an entry of the named objects dictionary);
  // the null id while the drawing has no materials. createMaterialDictionary
  // makes it when missing.
  OvDbObjectId materialDictionaryId() const;
  Vorn::ErrorStatus createMaterialDictionary(OvDbObjectId& dictionaryId);
  // The drawing's data-link manager (owned by the database; never null for
  // a live database).
  OvDbDataLinkManager* getDataLinkManager() const;
  // The release of the file read (its header's), or kDwgVersionCurrent for a
  // database that read none; the release of the last save.
  OvDb::OvDbDwgVersion originalFileVersion() const;
  OvDb::OvDbDwgVersion lastSavedAsVersion() const;
  // The maintenance release of the file read (its header's; kMRelease0 for a
  // file that names none), or kMReleaseCurrent for a database that read none.
  OvDb::MaintenanceReleaseVersion originalFileMaintenanceVersion() const;
  // The filer the drawing was read through (owned by the database; its
  // dwgVersion gives the file's release and maintenance release); null for a
  // database that read no file.
  OvDbDwgFiler* inputFiler() const;
  // Whether the drawing file carries the host's EMR mark (kept by saves).
  bool isEMR() const;
  // A copy of the security parameters the drawing was read or last saved
  // with (its flags, without a password), or null when it carries none; the
  // caller gives it back to disposeSecurityParams.
  OvSecurityParams* cloneSecurityParams() const;
  static void disposeSecurityParams(const OvSecurityParams* params);

  // DXF files: the whole drawing as DXF groups (the drawing file's text
  // without its magic). dxfIn replaces the contents as readDwgFile does, with
  // its statuses (eDxfReadAborted (63) for a text that is no drawing);
  // dxfOut writes the drawing in that release, with readDwgFile's save
  // statuses. The precision is accepted and not used (values are written
  // exactly).
  Vorn::ErrorStatus dxfIn(const WCHAR* fileName, const WCHAR* logFileName = nullptr);
  Vorn::ErrorStatus dxfOut(const WCHAR* fileName, int precision = 16,
                           OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent);

  // The plot-settings dictionary (named page setups, an entry of the named
  // objects dictionary), made on first use.
  OvDbObjectId plotSettingsDictionaryId() const;
  Vorn::ErrorStatus getPlotSettingsDictionary(OvDbDictionary*& dictionary, OvDb::OpenMode mode) const;

  // The drawing's fingerprint: a GUID in braced text form ("" until set).
  // eInvalidInput for null or a text that is no braced GUID.
  Vorn::ErrorStatus setFingerprintGuid(const WCHAR* guid);
  Vorn::ErrorStatus getFingerprintGuid(OvString& guid) const;

  // Header dates: creation and last update in universal time, the total
  // editing time and the user timer (durations). Zero dates until set.
  OvDbDate creationDateUtc() const;
  OvDbDate updateDateUtc() const;
  OvDbDate totalEditingTime() const;
  OvDbDate userTimer() const;
  Vorn::ErrorStatus setCreationDateUtc(const OvDbDate& date);
  Vorn::ErrorStatus setUpdateDateUtc(const OvDbDate& date);
  Vorn::ErrorStatus setTotalEditingTime(const OvDbDate& date);
  Vorn::ErrorStatus setUserTimer(const OvDbDate& date);

  // The layout dictionary (layouts by name) and the view table (named
  // views), made on first use; the current layout (the model layout until
  // set with ovdbSetCurrentLayout).
  OvDbObjectId layoutDictionaryId() const;
  Vorn::ErrorStatus getLayoutDictionary(OvDbDictionary*& dictionary, OvDb::OpenMode mode) const;
  OvDbObjectId viewTableId() const;
  Vorn::ErrorStatus getViewTable(OvDbViewTable*& table, OvDb::OpenMode mode) const;
  Vorn::ErrorStatus getSymbolTable(OvDbViewTable*& table, OvDb::OpenMode mode) const;
  OvDbObjectId currentLayoutId() const;

  // Evaluates the drawing's fields for a context (the stand-in has no field
  // objects: it records the call, see standin/host/db/files/testing_drawing.h, and
  // reports none found unless the test interface gave the drawing changing
  // fields, see testing_hostinfo.h).
  Vorn::ErrorStatus evaluateFields(int context, const WCHAR* propertyName = nullptr, OvDbDatabase* database = nullptr,
                                   int* foundCount = nullptr, int* evaluatedCount = nullptr);
  // Undo recording: on for a new database.
  bool undoRecording() const;
  void disableUndoRecording(bool disable);

  // The thumbnail: a packed device-independent bitmap (BITMAPINFOHEADER,
  // colour table, pixels) that a save writes into the file as its preview;
  // read back with the file. setThumbnailBitmap copies the bitmap (null
  // drops it); eInvalidInput for a bitmap whose header is not one.
  // thumbnailBitmap is the database's copy (null when none), valid until the
  // thumbnail changes.
  Vorn::ErrorStatus setThumbnailBitmap(void* bitmap);
  void* thumbnailBitmap() const;
  // Whether saves keep the stored thumbnail rather than make a new one (off
  // for a new database; saves record it, see testing_hostinfo.h).
  bool retainOriginalThumbnailBitmap() const;
  void setRetainOriginalThumbnailBitmap(bool retain);

  // Header values. The field evaluation flags (a byte; bit 0x8: fields are
  // evaluated when the drawing is packaged or re-saved), 0 for a new
  // database, kept in the file. The modification state: 0 while the drawing
  // is as read or last saved, else the count of changes since (objects
  // opened for write or added, header values set, a field evaluation that
  // changed fields). The stored save fidelity: the host's "SAVEFIDELITY" at
  // the drawing's last save (read with the file; a new database takes the
  // variable's value when made).
  uint8_t fieldEvaluationFlags() const;
  Vorn::ErrorStatus setFieldEvaluationFlags(uint8_t flags);
  int modificationState() const;
  int16_t storedSaveFidelity() const;

  // The stand-in's bookkeeping behind ids and handles.
  OvDbDatabaseImpl* impl() const { return mImpl.get(); }
  std::unique_ptr<OvDbDatabaseImpl>& implSlot() { return mImpl; }

 private:
  std::unique_ptr<OvDbDatabaseImpl> mImpl;
};

// The host's internal database calls that discovery and the repath job use.
class OvDbImpDatabase {
 public:
  // The database reports fileName as its file name (getFilename) from now
  // on, as if it had been saved there; the file is not touched.
  // eNullObjectPointer, eInvalidInput for a null or empty name.
  static Vorn::ErrorStatus updateSaveData(OvDbDatabase* database, const WCHAR* fileName, bool keepVersion = false,
                                          bool keepThumbnail = false);
  // Makes the database the host's working database (the application
  // services' workingDatabase); null makes none current.
  static void toCurrent(OvDbDatabase* database, bool makeCurrent = true);
};

// Copies the drawing file into the temporary folder under a name of its own
// (reading it with full sharing, so a file that another program holds open
// for write is copied) and reads the copy into a new database (no default
// drawing, no document): its getFilename is the copy's path. The caller owns
// the database and deletes the copy file when done. The read statuses of
// readDwgFile (the copy is deleted again on failure).
Vorn::ErrorStatus ovdbiOpenDwgInTempFolder(const WCHAR* fileName, OvDbDatabase*& database);

// The preview a drawing file carries (the thumbnail it was saved with): a
// packed bitmap allocated with ovdbAlloc, which the caller frees with
// ovdbFree. eOK; eNoThumbnailBitmap (393) for a drawing file without one;
// the read statuses of readDwgFile for a missing or unreadable file or one
// that is no drawing; eInvalidInput for a null or empty name.
Vorn::ErrorStatus ovdbGetPreviewBitmap(const WCHAR* fileName, BITMAPINFO*& preview);

// Lets the host close the database's undo state before a save (records the
// call, see testing_hostinfo.h). eNullObjectPointer for null.
Vorn::ErrorStatus ovdbiForceUndo(OvDbDatabase* database);

// Whether the drawing is an IPA drawing (a mark of the file kept by saves);
// false for null.
bool ovdbIsIPA(const OvDbDatabase* database);

// A number that tells databases apart for the life of the process (never
// reused, also above 32 bits); 0 for null.
int64_t ovdbRuntimeId(const OvDbDatabase* database);
// Makes the layout current in its database: eNullObjectId, eWrongObjectType
// for an id that is no layout, eWasErased for an erased one.
Vorn::ErrorStatus ovdbSetCurrentLayout(const OvDbObjectId& layoutId);
