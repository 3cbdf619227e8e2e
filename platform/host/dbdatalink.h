// Data links: OvDbDataLink names the outside source (a spreadsheet, a
// data-extraction file) that table cells read, through an adapter id and a
// connection string whose form is the adapter's. The database's data-link
// manager keeps them (in a dictionary of the named objects dictionary).
#pragma once

#include <vector>

#include "host/dbid.h"
#include "host/ovdb.h"
#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbDataLink : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbDataLink);

  // Option bits: kAnonymous (0x1) a link made for one table that goes with
  // its last target.
  enum Option { kNone = 0, kAnonymous = 0x1 };

  OvDbDataLink();
  ~OvDbDataLink() override;

  const WCHAR* dataAdapterId() const { return mAdapterId.kwszPtr(); }
  Vorn::ErrorStatus setDataAdapterId(const WCHAR* adapterId);
  const WCHAR* connectionString() const { return mConnection.kwszPtr(); }
  // eNotOpenForWrite, eInvalidInput for null (the stand-in's test interface
  // can fail the next call).
  Vorn::ErrorStatus setConnectionString(const WCHAR* connection);
  int32_t option() const { return mOption; }
  Vorn::ErrorStatus setOption(int32_t option);
  // The objects (table cells) that read the link; the count.
  int getTargets(OvDbObjectIdArray& targets) const;
  // Points the link's first source file (the file part of its connection
  // string, before the first "!") at sourcePath, stored by the option:
  // kNoPath the file name only, kRelativePath relative to the folder of the
  // drawing's file (absolute when no relative form exists), kAbsolutePath and
  // kAsIsPath as given; the rest of the connection string is kept. The stored
  // form is given back. eNotOpenForWrite, eInvalidInput for a null or empty
  // path or another option, eDataLinkBadConnectionString (653) for a link
  // without a file part.
  Vorn::ErrorStatus repathSourceFiles(const WCHAR* sourcePath, OvDb::PathOption option, OvString& storedPath);
  Vorn::ErrorStatus addTarget(const OvDbObjectId& target);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

  // The filed fields (code and member), for the stand-in's filers.
  template <class Visit>
  void fields(const Visit& visit);

 private:
  OvString mAdapterId;
  OvString mConnection;
  int32_t mOption = 0;
  std::vector<OvDbObjectId> mTargets;
};

class OvDbDataLinkManager {
 public:
  explicit OvDbDataLinkManager(OvDbDatabase* database) : mDatabase(database) {}
  int dataLinkCount() const;
  // The ids of the links, in name order; the count.
  int getDataLink(OvDbObjectIdArray& dataLinks) const;
  Vorn::ErrorStatus getDataLink(const WCHAR* name, OvDbObjectId& dataLinkId) const;
  // Adds a link in no database under a unique name: eDuplicateKey,
  // eInvalidKey, eNullObjectPointer.
  Vorn::ErrorStatus addDataLink(const WCHAR* name, OvDbDataLink* dataLink, OvDbObjectId& dataLinkId);
  OvDbDatabase* database() const { return mDatabase; }

 private:
  OvDbDatabase* mDatabase;
};

#define OVDB_DATALINK_DICTIONARY u"OVDB_DATALINK"
