// Symbol tables: named records owned by a table. The block table holds the
// block table records; a block table record holds the entities of one block
// (model space, paper space or a block definition) in the order appended.
#pragma once

#include <vector>

#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbEntity;
class OvDbSymbolTableRecord;
class OvDbBlockTableRecord;
class OvDbBlockTableRecordIterator;
class OvDbSymbolTableIterator;

class OvDbSymbolTableRecord : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbSymbolTableRecord);

  ~OvDbSymbolTableRecord() override;
  Vorn::ErrorStatus getName(OvString& name) const;
  // eInvalidInput for a null or empty name.
  Vorn::ErrorStatus setName(const WCHAR* name);
  // A record taken from an external reference: its name is the xref's name,
  // "|" and the name in the xref drawing.
  bool isDependent() const;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 protected:
  OvDbSymbolTableRecord() = default;

 private:
  friend class OvDbSymbolTable;  // looks records up by name without opening them
  OvString mName;
};

// Records by name (compared without case). A record named "*U" (an
// anonymous block) is added as "*U" followed by the first number that makes
// its name unique.
class OvDbSymbolTable : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbSymbolTable);

  ~OvDbSymbolTable() override;
  bool has(const WCHAR* name) const;
  // eKeyNotFound when no record has that name.
  Vorn::ErrorStatus getAt(const WCHAR* name, OvDbObjectId& recordId, bool getErased = false) const;
  // Adds a named record in no database to the table's database and to the
  // table: eDuplicateRecordName, eInvalidInput (no name), eNoDatabase (the
  // table is in none), eNotOpenForWrite.
  Vorn::ErrorStatus add(OvDbObjectId& recordId, OvDbSymbolTableRecord* record);
  Vorn::ErrorStatus add(OvDbSymbolTableRecord* record);
  int numRecords() const { return static_cast<int>(mRecords.size()); }
  const std::vector<OvDbObjectId>& recordIds() const { return mRecords; }
  // A new iterator over the records in the order added (the caller deletes
  // it); skipDeleted passes over erased records.
  Vorn::ErrorStatus newIterator(OvDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                bool skipDeleted = true) const;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

 protected:
  OvDbSymbolTable() = default;

 private:
  friend class OvDbObjectAccess;  // rebuilds the records of a table read from a drawing file
  std::vector<OvDbObjectId> mRecords;
};

class OvDbBlockTableRecord : public OvDbSymbolTableRecord {
  OVRX_DECLARE_MEMBERS(OvDbBlockTableRecord);

  OvDbBlockTableRecord();
  ~OvDbBlockTableRecord() override;

  // Adds an entity in no database to the record's database and appends it:
  // the entity's owner becomes the record. eNullEntityPointer, eAlreadyInDB,
  // eNoDatabase, eNotOpenForWrite.
  Vorn::ErrorStatus appendOvDbEntity(OvDbObjectId& entityId, OvDbEntity* entity);
  Vorn::ErrorStatus appendOvDbEntity(OvDbEntity* entity);
  // A new iterator over the entities (the caller deletes it).
  Vorn::ErrorStatus newIterator(OvDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                bool skipDeleted = true) const;
  const std::vector<OvDbObjectId>& entityIds() const { return mEntities; }

  // External references. A record with a path name is an xref of the
  // drawing at that path (as stored: absolute, relative or a bare name); an
  // overlay is not taken along by drawings that refer to this one; an
  // unloaded xref is not resolved. An anonymous block's name starts with "*U"
  // (model and paper space are not anonymous).
  Vorn::ErrorStatus pathName(const WCHAR*& path) const;
  Vorn::ErrorStatus pathName(OvString& path) const;
  Vorn::ErrorStatus setPathName(const WCHAR* path);
  bool isFromExternalReference() const { return !mPathName.isEmpty(); }
  bool isFromOverlayReference() const { return isFromExternalReference() && mOverlaid; }
  Vorn::ErrorStatus setOverlaid(bool overlaid);
  bool isUnloaded() const { return isFromExternalReference() && mUnloaded; }
  Vorn::ErrorStatus setIsUnloaded(bool unloaded);
  bool isAnonymous() const;
  // Whether the xref's drawing is loaded (ovdbResolveCurrentXRefs).
  bool isResolved() const { return xrefDatabase() != nullptr; }
  // The loaded xref drawing (kept by the host database); null when the
  // record is no xref or its drawing is not loaded.
  OvDbDatabase* xrefDatabase(bool includeUnresolved = false) const;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

  // The filed fields (code and member), for the stand-in's filers.
  template <class Visit>
  void fields(const Visit& visit);

 private:
  friend class OvDbObjectAccess;  // rebuilds the entities of a block read from a drawing file
  std::vector<OvDbObjectId> mEntities;
  OvString mPathName;
  bool mOverlaid = false;
  bool mUnloaded = false;
};

class OvDbSymbolTableIterator {
 public:
  ~OvDbSymbolTableIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Vorn::ErrorStatus getRecordId(OvDbObjectId& recordId) const;
  Vorn::ErrorStatus getRecord(OvDbSymbolTableRecord*& record, OvDb::OpenMode mode, bool openErased = false) const;

 private:
  friend class OvDbSymbolTable;
  OvDbSymbolTableIterator(std::vector<OvDbObjectId> ids, bool atBeginning, bool skipDeleted);
  void skipErased(bool forward);

  std::vector<OvDbObjectId> mIds;  // a snapshot
  int mIndex = 0;
};

// The record with that name of an open symbol table (or of the table with
// that id, opened and closed for the look-up); erased records count only
// with getErased. eNullObjectPointer, eInvalidInput, eKeyNotFound.
Vorn::ErrorStatus ovdbSymbolTableGetAt(const OvDbSymbolTable* table, const WCHAR* name, OvDbObjectId& recordId,
                                       bool getErased = false);
Vorn::ErrorStatus ovdbSymbolTableGetAt(const OvDbObjectId& tableId, const WCHAR* name, OvDbObjectId& recordId,
                                       bool getErased = false);

class OvDbBlockTableRecordIterator {
 public:
  ~OvDbBlockTableRecordIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Vorn::ErrorStatus getEntityId(OvDbObjectId& entityId) const;
  Vorn::ErrorStatus getEntity(OvDbEntity*& entity, OvDb::OpenMode mode, bool openErased = false) const;

 private:
  friend class OvDbBlockTableRecord;
  explicit OvDbBlockTableRecordIterator(std::vector<OvDbObjectId> ids);
  void skipErased(bool forward);

  std::vector<OvDbObjectId> mIds;  // a snapshot: appending while iterating does not move the iterator
  int mIndex = 0;
};

// A layer: a named record of the layer table.
class OvDbLayerTableRecord : public OvDbSymbolTableRecord {
  OVRX_DECLARE_MEMBERS(OvDbLayerTableRecord);

  OvDbLayerTableRecord();
  ~OvDbLayerTableRecord() override;
};

class OvDbLayerTable : public OvDbSymbolTable {
  OVRX_DECLARE_MEMBERS(OvDbLayerTable);

  OvDbLayerTable();
  ~OvDbLayerTable() override;
};

class OvDbBlockTable : public OvDbSymbolTable {
  OVRX_DECLARE_MEMBERS(OvDbBlockTable);

  OvDbBlockTable();
  ~OvDbBlockTable() override;
  using OvDbSymbolTable::getAt;
  // Opens the record with that name.
  Vorn::ErrorStatus getAt(const WCHAR* name, OvDbBlockTableRecord*& record, OvDb::OpenMode mode,
                          bool openErased = false) const;
};

// A named view: a record of the view table. It may belong to a layout, carry
// a category name, lie in paper space and be tied to a viewport.
class OvDbViewTableRecord : public OvDbSymbolTableRecord {
  OVRX_DECLARE_MEMBERS(OvDbViewTableRecord);

  OvDbViewTableRecord();
  ~OvDbViewTableRecord() override;

  // The layout the view belongs to (null: none).
  OvDbObjectId layout() const { return mLayout; }
  Vorn::ErrorStatus setLayout(const OvDbObjectId& layoutId);
  // eOK with "" when the view has no category.
  Vorn::ErrorStatus getCategoryName(OvString& name) const;
  Vorn::ErrorStatus setCategoryName(const WCHAR* name);
  bool isPaperspaceView() const { return mPaperspace; }
  Vorn::ErrorStatus setIsPaperspaceView(bool paperspace);
  bool isViewAssociatedToViewport() const { return mViewport; }
  Vorn::ErrorStatus setViewAssociatedToViewport(bool associated);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

 private:
  OvDbObjectId mLayout;
  OvString mCategory;
  bool mPaperspace = false;
  bool mViewport = false;
};

class OvDbViewTable : public OvDbSymbolTable {
  OVRX_DECLARE_MEMBERS(OvDbViewTable);

  OvDbViewTable();
  ~OvDbViewTable() override;
};

// A text style: the font file it draws with (a shape font or another font
// file, as stored), its big font file (shape fonts of Asian scripts) and
// whether the style is a shape file (a style that only holds shapes).
class OvDbTextStyleTableRecord : public OvDbSymbolTableRecord {
  OVRX_DECLARE_MEMBERS(OvDbTextStyleTableRecord);

  OvDbTextStyleTableRecord();
  ~OvDbTextStyleTableRecord() override;

  // eOK with "" when the style names none; eNotOpenForRead.
  Vorn::ErrorStatus fileName(const WCHAR*& name) const;
  Vorn::ErrorStatus setFileName(const WCHAR* name);
  Vorn::ErrorStatus bigFontFileName(const WCHAR*& name) const;
  Vorn::ErrorStatus setBigFontFileName(const WCHAR* name);
  bool isShapeFile() const { return mShapeFile; }
  Vorn::ErrorStatus setIsShapeFile(bool shapeFile);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

  // The filed fields (code and member), for the stand-in's filers.
  template <class Visit>
  void fields(const Visit& visit);

 private:
  OvString mFileName;
  OvString mBigFontFileName;
  bool mShapeFile = false;
};

class OvDbTextStyleTable : public OvDbSymbolTable {
  OVRX_DECLARE_MEMBERS(OvDbTextStyleTable);

  OvDbTextStyleTable();
  ~OvDbTextStyleTable() override;
};
