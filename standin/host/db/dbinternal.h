// The database stand-in's bookkeeping: the stub behind every object id, the
// database's tables of stubs and handles, and the access to the open state
// that OvDbObject keeps private.
#pragma once

#include "host/gevector3d.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/dbdatabase.h"
#include "host/dbdate.h"
#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbDictionary;
class OvDbSymbolTable;
class OvDbBlockTableRecord;
class OvDbDataLinkManager;

// One per object that was ever added to a database; lives as long as the
// database, so ids stay comparable after the object is gone.
class OvDbStub {
 public:
  OvDbDatabase* database = nullptr;
  OvDbObject* object = nullptr;  // null once the object was deleted
  OvDbHandle handle;
  bool erased = false;
  bool ownedByDatabase = true;  // false for objects another object owns (2D polyline vertices)
};

class OvDbDatabaseImpl {
 public:
  explicit OvDbDatabaseImpl(OvDbDatabase* database) : mDatabase(database) {}
  ~OvDbDatabaseImpl();

  // A new stub for an object with the next handle.
  OvDbStub* add(OvDbObject* object, bool ownedByDatabase);
  // A new stub with a given handle (a drawing file being read); null when
  // the handle is null or taken. The next handle stays above it.
  OvDbStub* addWithHandle(OvDbObject* object, const OvDbHandle& handle);
  OvDbStub* find(const OvDbHandle& handle) const;
  OvDbHandle handseed() const { return OvDbHandle(mNextHandle); }
  // Moves the next handle up to seed (never down).
  void raiseHandseed(const OvDbHandle& seed);
  // Every stub by handle, in handle order.
  const std::map<uint64_t, OvDbStub*>& stubsByHandle() const { return mByHandle; }
  // Deletes the objects (their stubs stay, without object) and keeps the
  // stubs of a replaced impl alive so that old ids stay comparable.
  void dropObjects();
  void retire(std::unique_ptr<OvDbDatabaseImpl> old) { mRetired.push_back(std::move(old)); }

  OvDbObjectId blockTable;
  OvDbObjectId modelSpace;
  OvDbObjectId paperSpace;
  OvDbObjectId namedObjects;
  OvDbObjectId layerTable;  // made on first use, with the layer "0"
  OvDbObjectId clayer;
  bool fillmode = true;
  OvDb::MeasurementValue measurement = OvDb::kMetric;
  double facetres = 0.5;
  bool dispSilh = false;
  int16_t isolines = 4;
  OvGeVector3d ucsx{1, 0, 0}, ucsy{0, 1, 0}, pucsx{1, 0, 0}, pucsy{0, 1, 0};
  bool tilemode = true;
  bool splframe = false;
  OvDbObjectId splineFrameLinetype;

  // Drawing-file state: the file, the releases, the fingerprint, the
  // header dates, the tables made on first use and the current layout.
  OvString fileName;
  OvDb::OvDbDwgVersion originalVersion = OvDb::kDwgVersionCurrent;
  OvDb::OvDbDwgVersion lastSavedVersion = OvDb::kDwgVersionCurrent;
  OvString fingerprint;
  OvDbDate creationUtc, updateUtc, editingTime, userTimer;
  OvDbObjectId layoutDictionary;  // with the model layout
  OvDbObjectId viewTable;
  OvDbObjectId currentLayout;
  bool undoRecording = true;
  int64_t runtimeId = 0;

  // References to outside files: the file first read, the lighting units,
  // the text style table (made on first use), the xref drawings loaded for
  // this drawing's xref records (by record handle), the full path an xref
  // database was loaded from, and the data-link manager.
  OvString originalFileName;
  int16_t lightingUnits = 0;
  OvDbObjectId textStyleTable;
  std::map<uint64_t, std::unique_ptr<OvDbDatabase>> xrefDatabases;
  OvString xrefFullPath;
  std::shared_ptr<OvDbDataLinkManager> dataLinkManager;  // made on first use

  // Marks of the drawing file, kept by saves: the maintenance release, the
  // EMR and IPA marks, the security flags (when the drawing carries security
  // parameters); the filer the file was read through.
  OvDb::MaintenanceReleaseVersion maintenance = OvDb::kMReleaseCurrent;
  bool emr = false;
  bool ipa = false;
  bool secured = false;
  uint32_t securityFlags = 0;
  std::shared_ptr<OvDbDwgFiler> inputFiler;
  // The plot-settings dictionary (named page setups), made on first use.
  OvDbObjectId plotSettingsDictionary;

  // The thumbnail (a packed bitmap; empty for none) and whether saves keep
  // it; the header values of field evaluation and save fidelity; the count
  // of changes since the drawing was read or saved; whether the test
  // interface lets field evaluations change fields.
  std::vector<uint8_t> thumbnail;
  bool retainThumbnail = false;
  uint8_t fieldEvaluation = 0;
  int16_t saveFidelity = 1;
  int modifications = 0;
  bool fieldsChange = false;

 private:
  OvDbDatabase* mDatabase;
  std::vector<std::unique_ptr<OvDbStub>> mStubs;
  std::map<uint64_t, OvDbStub*> mByHandle;
  uint64_t mNextHandle = 1;
  std::vector<std::unique_ptr<OvDbDatabaseImpl>> mRetired;
};

class OvDbObjectAccess {
 public:
  static OvDbStub* stub(const OvDbObject* object) { return object->mStub; }
  // Puts the object into the database, open for write.
  static void attach(OvDbObject* object, OvDbStub* stub);
  static Vorn::ErrorStatus open(OvDbObject* object, OvDb::OpenMode mode);
  // Sets the owner of an object whatever its open state (containers do).
  static void setOwner(OvDbObject* object, const OvDbObjectId& ownerId) { object->mOwnerId = ownerId; }
  // The object behind an id without opening it; null when there is none.
  static OvDbObject* peek(const OvDbObjectId& id) { return id.stub() != nullptr ? id.stub()->object : nullptr; }
  static bool isOpen(const OvDbObject* object) {
    return object->mWriting || object->mReaders > 0 || object->mNotifiers > 0;
  }
  // Ends every open of an object (a drawing file's objects, once read).
  static void closeAll(OvDbObject* object) {
    object->mWriting = false;
    object->mReaders = 0;
    object->mNotifiers = 0;
  }
  // Containers rebuilt from their members' owners when a drawing is read.
  static void appendRecord(OvDbSymbolTable* table, const OvDbObjectId& record);
  static void appendEntity(OvDbBlockTableRecord* block, const OvDbObjectId& entity);
  // Gives an entry of a dictionary another key (a renamed layout).
  static Vorn::ErrorStatus renameEntry(OvDbDictionary* dictionary, const OvDbObjectId& id, const WCHAR* key);
  // The key of an entry whatever the dictionary's open state ("" when none).
  static std::u16string keyOf(const OvDbDictionary* dictionary, const OvDbObjectId& id);
};

namespace standin::host::db {

// Adds an object to a database on behalf of an owner that keeps the object
// (ownedByDatabase false) or hands it to the database.
Vorn::ErrorStatus addObject(OvDbDatabase* database, OvDbObject* object, OvDbObjectId& id, bool ownedByDatabase);
// Forgets the round-trip sections of an object that goes away.
void dropRoundTripSections(const OvDbObject* owner);
// An entity whose layer is "0" takes the database's current layer.
void takeCurrentLayer(OvDbDatabase* database, OvDbEntity* entity);
// The status a test set for the next open of the named record (u"BlockTable"
// for the block table itself), once; eOK otherwise.
Vorn::ErrorStatus injectedOpenFailure(const WCHAR* name);
// The status the open of this object must fail with (a dictionary by its key
// in its owner, any object by its class), or eOK.
Vorn::ErrorStatus injectedObjectOpenFailure(const OvDbObject* object);
// The status a test set for the next setAt under that key, once; eOK
// otherwise.
Vorn::ErrorStatus injectedSetAtFailure(const WCHAR* key);
// The status a test set for the next read or save, once; eOK otherwise.
Vorn::ErrorStatus injectedReadFailure();
Vorn::ErrorStatus injectedSaveFailure();
// The status a test set for saves to that target (each call uses one of
// its count); eOK otherwise.
Vorn::ErrorStatus injectedSaveFailureFor(const WCHAR* fileName);
// Counts a change of the database behind an object (an open for write, an
// object added); nothing for an object of no database.
void countChange(const OvDbObject* object);
// The host's 16-bit internal variables ("SAVEFIDELITY", "rqxalctl") by name
// without regard to case; null for another name. The storage stays for the
// process.
int16_t* hostShortVariable(const WCHAR* name);
// Records of the host calls the test interface reads.
void recordForcedUndo(int64_t runtimeId);
void recordSave(const OvDbDatabase* database, const WCHAR* fileName, int release, bool makeBackup,
                const OvSecurityParams* security);
// A packed bitmap's size in bytes from its header (header, colour table,
// pixels); 0 for a block that is no bitmap.
size_t bitmapSize(const void* bitmap);
// The whole file, read and closed, opened with that sharing: eOK,
// eFileNotFound, eFileAccessErr, eFileSharingViolation when an open
// elsewhere refuses the sharing.
Vorn::ErrorStatus readWholeFile(const WCHAR* path, DWORD share, std::vector<uint8_t>& bytes);
// Reads a drawing file (dxf: a DXF file) into the database, replacing its
// contents; on failure nothing changed.
Vorn::ErrorStatus readDrawingFile(OvDbDatabase* database, const WCHAR* fileName, DWORD share, bool dxf);
// Writes the database as a drawing file (with those security parameters)
// or a DXF file (with its own marks), replacing the target at the end.
Vorn::ErrorStatus writeDrawingFile(OvDbDatabase* database, const WCHAR* fileName, bool makeBackup,
                                   OvDb::OvDbDwgVersion version, const OvSecurityParams* security, bool dxf);
// The layout dictionary (with the model layout) and the view table, made
// when first asked for.
void makeLayoutDictionary(OvDbDatabase* database);
void makeViewTable(OvDbDatabase* database);
// The live databases, for the test interface's counts and the automation
// bridge's look-up by run-time id.
void registerDatabase(OvDbDatabase* database);
void unregisterDatabase(OvDbDatabase* database);
OvDbDatabase* liveDatabase(int64_t runtimeId);
std::vector<OvDbDatabase*> liveDatabases();
int64_t nextRuntimeId();

}  // namespace standin::host::db
