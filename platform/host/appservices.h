// The host's application services: the object through which the database
// runtime reaches the application (fatal errors, user breaks, folders), and
// the runtime's folder and thread queries.
#pragma once

#include "host/errorstatus.h"
#include "host/rxobject.h"
#include "win/types.h"

class OvDbAuditInfo;
// The host's internal services (host/internalservices.h).
class OvDbInternalServices;
class OvDbPlotSettingsValidator;
class OvDbDatabase;

class OvDbHostApplicationServices : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvDbHostApplicationServices);

  // What a file search looks for; the hint chooses no other rule in the
  // base, it is passed on to the test-set search (see below).
  enum FindFileHint {
    kDefault = 0,
    kFontFile,
    kCompiledShapeFile,
    kTrueTypeFontFile,
    kEmbeddedImageFile,
    kXRefDrawing,
    kPatternFile,
    kARXApplication,
    kFontMapFile,
    kUnderlayFile,
    kDataLinkFile,
    kPhotometricWebFile,
    kMaterialMapFile,
    kCloudOrProjectFile,
  };

  OvDbHostApplicationServices() = default;
  ~OvDbHostApplicationServices() override;

  // Reports a fatal error (printf-formatted); in the host it ends the
  // process. The stand-in's base records the message and throws
  // standin::host::FatalError. Callers must not rely on either: an
  // application's override may return.
  virtual void fatalError(const WCHAR* format, ...);
  // Whether the user asked to interrupt the running operation.
  virtual bool userBreak(bool updateControlsWhenEnteringIdle = false) const;
  // The host's roamable and local root folders (ending in "\"). eOK with the
  // folder, which stays valid until the folder changes; eNotApplicable while
  // the host has none.
  virtual Vorn::ErrorStatus getRoamableRootFolder(const WCHAR*& folder);
  virtual Vorn::ErrorStatus getLocalRootFolder(const WCHAR*& folder);

  // The database that commands work on; null until one is set. A database
  // that goes away stops being the working database.
  virtual OvDbDatabase* workingDatabase() const;
  virtual void setWorkingDatabase(OvDbDatabase* database);
  // Reports one line of an audit (both: also to the audit log). The base
  // collects the lines (the stand-in's test interface reads them).
  virtual void auditPrintReport(OvDbAuditInfo* auditInfo, const WCHAR* line, int both) const;
  // The host's own setting of that name (case-insensitive), or null when it
  // has none. The base knows "facetratio" (0) and the internal services'
  // "SAVEFIDELITY" and "rqxalctl", 16-bit values that stay at their
  // addresses for the process.
  virtual void* vornInternalGetvar(const WCHAR* name) const;
  // The host's internal switch that scales the facet deviation of shaded
  // solids by the facet resolution (off in the base; settable).
  virtual bool vornInternalFacetScaling() const { return mFacetScaling; }
  // The host's internal services; null while the host runs without them
  // (the stand-in's test interface switches them off).
  virtual OvDbInternalServices* vornInternalServices() const;
  // Which product the host is: its code (kProdHost 1 at first) and name.
  enum ProdIdCode { kProdHost = 1, kProdLite = 2, kProdOem = 3, kProdCore = 4 };
  virtual ProdIdCode prodcode() const;
  virtual const WCHAR* product() const;
  // The validator of plot settings (never null).
  virtual OvDbPlotSettingsValidator* plotSettingsValidator() const;
  void setVornInternalFacetScaling(bool on) { mFacetScaling = on; }

  // Finds a file: an absolute name that exists as it is; a relative one
  // (also the file-name part of an absolute one that does not exist) in the
  // folder of the database's file (when a database with a file name is
  // given), then in the host's search folders (the stand-in's test set), in
  // their order. eOK with the full path written to fileOut (at most
  // bufferLength characters with the terminator); eFileNotFound; eInvalidInput
  // for a null name or buffer; eBufferTooSmall when the path does not fit.
  virtual Vorn::ErrorStatus findFile(WCHAR* fileOut, int bufferLength, const WCHAR* fileName,
                                     OvDbDatabase* database = nullptr, FindFileHint hint = kDefault);
  // Whether the name is a URL ("http://", "https://", "ftp://" or "www.",
  // without regard to case).
  virtual bool isURL(const WCHAR* name) const;
  // Whether the file at localName is the local copy of a remote file the
  // host fetched; the URL (at most length characters) when it is.
  virtual bool isRemoteFile(const WCHAR* localName, WCHAR* url, size_t length) const;
  // The font-map file's name and the alternate font's ("" when none).
  virtual const WCHAR* getFontMapFileName() const;
  virtual const WCHAR* getAlternateFontName() const;
  // The product's root key below HKEY_CURRENT_USER ("Software\...").
  virtual const WCHAR* getUserRegistryProductRootKey() const;
  // The product's root key below HKEY_LOCAL_MACHINE ("Software\...", the
  // same path as the user root key's).
  virtual const WCHAR* getMachineRegistryProductRootKey() const;
  // How the host tells the user about xrefs it could not resolve: 0 quietly,
  // 1 (the default) each one as a notice (the stand-in records them).
  virtual int xrefNotification() const;
  virtual void setXrefNotification(int mode);

 private:
  OvDbDatabase* mWorkingDatabase = nullptr;
  bool mFacetScaling = false;
};

// The current application services; null when the host has none.
OvDbHostApplicationServices* ovdbHostApplicationServices();

// The folder of the host's resource libraries: absolute, in Windows form,
// ending in "\". Valid until the next call.
const WCHAR* ovdbGetResourceFolder();
// The registry path of the host database below HKEY_LOCAL_MACHINE (no
// leading or trailing "\"), where its components keep their machine
// settings; null when the host has none. Valid until the setting changes.
const WCHAR* ovrxNucleodbRegistryKey();

// The id of the host's main thread, comparable with GetCurrentThreadId().
DWORD ovdbGetMainThreadId();

// The locale id of the host product's language (1033, English (United
// States), at first).
LCID ovrxProductLCID();
// Checks the host database's setup for a language and records the call:
// eOK, or the status a test set (see testing_hostinfo.h).
Vorn::ErrorStatus ovdbValidateSetup(LCID lcid);
// Releases what the host database set up; recorded. Always eOK.
Vorn::ErrorStatus ovdbCleanUp();
