// Test interface of the drawing-database stand-in: concrete filers (a binary
// memory filer and a DXF text filer), a wrapper that makes a complete DXF
// document, the modeler start and end hooks, and what the database printed.
// Deliverables never include this header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/dbfiler.h"
#include "host/ovstring.h"

namespace standin::host::test {

// A binary filer over memory. Every value is stored with its type, so a read
// of another type than the one written fails with eFilerError (and reading
// past the end with eEndOfFile); the status then stays set and reads give
// zero values. Ids are stored as they are (valid inside the process).
class MemoryDwgFiler : public OvDbDwgFiler {
 public:
  explicit MemoryDwgFiler(OvDb::FilerType type = OvDb::kFileFiler,
                          OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent,
                          OvDb::MaintenanceReleaseVersion maintenance = OvDb::kMReleaseCurrent);
  // A filer that reads the given bytes (a record written by another memory
  // filer, or any bytes: malformed ones fail as reads of the wrong type do).
  MemoryDwgFiler(std::vector<uint8_t> bytes, OvDb::FilerType type,
                 OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent,
                 OvDb::MaintenanceReleaseVersion maintenance = OvDb::kMReleaseCurrent);
  ~MemoryDwgFiler() override;

  // Back to the first value (the status is kept).
  void rewind() { mPosition = 0; }
  size_t size() const { return mBytes.size(); }
  // What was written, tags included: two filers hold equal values exactly
  // when their bytes are equal.
  const std::vector<uint8_t>& bytes() const { return mBytes; }
  void setFilerType(OvDb::FilerType type) { mType = type; }
  void setDwgVersion(OvDb::OvDbDwgVersion version, OvDb::MaintenanceReleaseVersion maintenance) {
    mVersion = version;
    mMaintenance = maintenance;
  }
  // A status other than eOK makes dwgVersion() fail with it.
  void setDwgVersionStatus(Vorn::ErrorStatus status) { mVersionStatus = status; }
  void setDatabase(OvDbDatabase* database) { mDatabase = database; }

  Vorn::ErrorStatus filerStatus() const override { return mStatus; }
  OvDb::FilerType filerType() const override { return mType; }
  void setFilerStatus(Vorn::ErrorStatus status) override { mStatus = status; }
  void resetFilerStatus() override { mStatus = Vorn::eOK; }
  Vorn::ErrorStatus dwgVersion(OvDb::OvDbDwgVersion& version,
                               OvDb::MaintenanceReleaseVersion& maintenance) const override;
  OvDbDatabase* database() const override { return mDatabase; }

  Vorn::ErrorStatus readHardOwnershipId(OvDbHardOwnershipId* value) override;
  Vorn::ErrorStatus writeHardOwnershipId(const OvDbHardOwnershipId& value) override;
  Vorn::ErrorStatus readSoftOwnershipId(OvDbSoftOwnershipId* value) override;
  Vorn::ErrorStatus writeSoftOwnershipId(const OvDbSoftOwnershipId& value) override;
  Vorn::ErrorStatus readHardPointerId(OvDbHardPointerId* value) override;
  Vorn::ErrorStatus writeHardPointerId(const OvDbHardPointerId& value) override;
  Vorn::ErrorStatus readSoftPointerId(OvDbSoftPointerId* value) override;
  Vorn::ErrorStatus writeSoftPointerId(const OvDbSoftPointerId& value) override;
  Vorn::ErrorStatus readString(WCHAR** value) override;
  Vorn::ErrorStatus writeString(const WCHAR* value) override;
  Vorn::ErrorStatus readString(OvString& value) override;
  Vorn::ErrorStatus writeString(const OvString& value) override;
  Vorn::ErrorStatus readBinaryChunk(OvBinary* value) override;
  Vorn::ErrorStatus writeBinaryChunk(const OvBinary& value) override;
  Vorn::ErrorStatus readHandle(OvDbHandle* value) override;
  Vorn::ErrorStatus writeHandle(const OvDbHandle& value) override;
  Vorn::ErrorStatus readInt64(int64_t* value) override;
  Vorn::ErrorStatus writeInt64(int64_t value) override;
  Vorn::ErrorStatus readInt32(int32_t* value) override;
  Vorn::ErrorStatus writeInt32(int32_t value) override;
  Vorn::ErrorStatus readInt16(int16_t* value) override;
  Vorn::ErrorStatus writeInt16(int16_t value) override;
  Vorn::ErrorStatus readInt8(int8_t* value) override;
  Vorn::ErrorStatus writeInt8(int8_t value) override;
  Vorn::ErrorStatus readUInt64(uint64_t* value) override;
  Vorn::ErrorStatus writeUInt64(uint64_t value) override;
  Vorn::ErrorStatus readUInt32(uint32_t* value) override;
  Vorn::ErrorStatus writeUInt32(uint32_t value) override;
  Vorn::ErrorStatus readUInt16(uint16_t* value) override;
  Vorn::ErrorStatus writeUInt16(uint16_t value) override;
  Vorn::ErrorStatus readUInt8(uint8_t* value) override;
  Vorn::ErrorStatus writeUInt8(uint8_t value) override;
  Vorn::ErrorStatus readBoolean(OvBoolean* value) override;
  Vorn::ErrorStatus writeBoolean(OvBoolean value) override;
  Vorn::ErrorStatus readBool(bool* value) override;
  Vorn::ErrorStatus writeBool(bool value) override;
  Vorn::ErrorStatus readDouble(double* value) override;
  Vorn::ErrorStatus writeDouble(double value) override;
  Vorn::ErrorStatus readPoint2d(OvGePoint2d* value) override;
  Vorn::ErrorStatus writePoint2d(const OvGePoint2d& value) override;
  Vorn::ErrorStatus readPoint3d(OvGePoint3d* value) override;
  Vorn::ErrorStatus writePoint3d(const OvGePoint3d& value) override;
  Vorn::ErrorStatus readVector2d(OvGeVector2d* value) override;
  Vorn::ErrorStatus writeVector2d(const OvGeVector2d& value) override;
  Vorn::ErrorStatus readVector3d(OvGeVector3d* value) override;
  Vorn::ErrorStatus writeVector3d(const OvGeVector3d& value) override;
  Vorn::ErrorStatus readScale3d(OvGeScale3d* value) override;
  Vorn::ErrorStatus writeScale3d(const OvGeScale3d& value) override;
  Vorn::ErrorStatus readBytes(void* buffer, uint32_t count) override;
  Vorn::ErrorStatus writeBytes(const void* buffer, uint32_t count) override;
  Vorn::ErrorStatus readAddress(const void** value) override;
  Vorn::ErrorStatus writeAddress(const void* value) override;
  Vorn::ErrorStatus seek(int64_t offset, int method) override;
  int64_t tell() const override { return static_cast<int64_t>(mPosition); }

  // The type tags of the stored values (the stand-in's own layout).
  enum class Tag : uint8_t;

 private:
  Vorn::ErrorStatus put(Tag tag, const void* data, size_t size);
  // Checks the tag and that size bytes follow; consumes the tag.
  Vorn::ErrorStatus take(Tag tag, void* data, size_t size);
  Vorn::ErrorStatus takeTag(Tag tag, size_t payload);
  Vorn::ErrorStatus fail(Vorn::ErrorStatus status);
  Vorn::ErrorStatus readId(Tag tag, OvDbObjectId* value);
  Vorn::ErrorStatus takeText(std::u16string& text);

  std::vector<uint8_t> mBytes;
  size_t mPosition = 0;
  Vorn::ErrorStatus mStatus = Vorn::eOK;
  OvDb::FilerType mType;
  OvDb::OvDbDwgVersion mVersion;
  OvDb::MaintenanceReleaseVersion mMaintenance;
  Vorn::ErrorStatus mVersionStatus = Vorn::eOK;
  OvDbDatabase* mDatabase = nullptr;
};

// A DXF filer over text: writes group code and value lines (the code right
// aligned in three columns), reads them back. Handle and reference groups
// (5, 105, 320-369, 390-399, 480-481) are read as their hexadecimal text;
// binary groups (310-319) as bytes. A code line that is not an integer, or a
// value that does not parse for its code, fails with eInvalidDxfCode and sets
// the filer's status.
class DxfTextFiler : public OvDbDxfFiler {
 public:
  DxfTextFiler(OvDb::FilerType type = OvDb::kFileFiler, OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent);
  // A filer that reads text (UTF-8).
  explicit DxfTextFiler(std::string text, OvDb::FilerType type = OvDb::kFileFiler,
                        OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent);
  ~DxfTextFiler() override;

  const std::string& text() const { return mText; }
  void setFilerType(OvDb::FilerType type) { mType = type; }
  void setDwgVersion(OvDb::OvDbDwgVersion version, OvDb::MaintenanceReleaseVersion maintenance) {
    mVersion = version;
    mMaintenance = maintenance;
  }
  void setDwgVersionStatus(Vorn::ErrorStatus status) { mVersionStatus = status; }
  void setDatabase(OvDbDatabase* database) { mDatabase = database; }
  // Reading: moves past the next group 0 and gives its value (the DXF name
  // of the object that follows); false at the end of the text.
  bool nextObject(OvString& dxfName);

  Vorn::ErrorStatus filerStatus() const override { return mStatus; }
  OvDb::FilerType filerType() const override { return mType; }
  void resetFilerStatus() override;
  Vorn::ErrorStatus setError(Vorn::ErrorStatus status, const WCHAR* format, ...) override;
  Vorn::ErrorStatus setError(const WCHAR* format, ...) override;
  const WCHAR* errorMessage() const override { return mMessage.kwszPtr(); }
  int rewindFiler() override;
  Vorn::ErrorStatus dwgVersion(OvDb::OvDbDwgVersion& version,
                               OvDb::MaintenanceReleaseVersion& maintenance) const override;
  OvDbDatabase* database() const override { return mDatabase; }
  int precision() const override { return mPrecision; }
  void setPrecision(int digits) override;

  Vorn::ErrorStatus readItem(ovresbuf* item) override;
  Vorn::ErrorStatus writeItem(const ovresbuf& item) override;
  void pushBackItem() override;
  bool atSubclassData(const WCHAR* subclassName) override;
  bool atEOF() override;
  bool atEndOfObject() override;
  bool atExtendedData() override;

  Vorn::ErrorStatus writeObjectId(OvDb::DxfCode code, const OvDbObjectId& id) override;
  Vorn::ErrorStatus writeString(OvDb::DxfCode code, const WCHAR* value) override;
  Vorn::ErrorStatus writeString(OvDb::DxfCode code, const OvString& value) override;
  Vorn::ErrorStatus writeBChunk(OvDb::DxfCode code, const OvBinary& value) override;
  Vorn::ErrorStatus writeOvDbHandle(OvDb::DxfCode code, const OvDbHandle& value) override;
  Vorn::ErrorStatus writeInt64(OvDb::DxfCode code, int64_t value) override;
  Vorn::ErrorStatus writeInt32(OvDb::DxfCode code, int32_t value) override;
  Vorn::ErrorStatus writeInt16(OvDb::DxfCode code, int16_t value) override;
  Vorn::ErrorStatus writeInt8(OvDb::DxfCode code, int8_t value) override;
  Vorn::ErrorStatus writeUInt64(OvDb::DxfCode code, uint64_t value) override;
  Vorn::ErrorStatus writeUInt32(OvDb::DxfCode code, uint32_t value) override;
  Vorn::ErrorStatus writeUInt16(OvDb::DxfCode code, uint16_t value) override;
  Vorn::ErrorStatus writeUInt8(OvDb::DxfCode code, uint8_t value) override;
  Vorn::ErrorStatus writeBoolean(OvDb::DxfCode code, OvBoolean value) override;
  Vorn::ErrorStatus writeBool(OvDb::DxfCode code, bool value) override;
  Vorn::ErrorStatus writeDouble(OvDb::DxfCode code, double value, int precision = OvDb::kDfltPrec) override;
  Vorn::ErrorStatus writePoint2d(OvDb::DxfCode code, const OvGePoint2d& value,
                                 int precision = OvDb::kDfltPrec) override;
  Vorn::ErrorStatus writePoint3d(OvDb::DxfCode code, const OvGePoint3d& value,
                                 int precision = OvDb::kDfltPrec) override;
  Vorn::ErrorStatus writeVector2d(OvDb::DxfCode code, const OvGeVector2d& value,
                                  int precision = OvDb::kDfltPrec) override;
  Vorn::ErrorStatus writeVector3d(OvDb::DxfCode code, const OvGeVector3d& value,
                                  int precision = OvDb::kDfltPrec) override;
  Vorn::ErrorStatus writeScale3d(OvDb::DxfCode code, const OvGeScale3d& value,
                                 int precision = OvDb::kDfltPrec) override;

 private:
  struct Group {
    int code;
    std::string value;
  };
  Vorn::ErrorStatus line(int code, const std::string& value);
  Vorn::ErrorStatus writeReal(int code, double value, int precision);
  Vorn::ErrorStatus writeCoordinates(int code, const double* values, int count, int precision);
  // The group at the read position without consuming it; false at the end
  // or when the code line does not parse (then *bad is set).
  bool peek(Group& group, bool* bad = nullptr) const;
  Vorn::ErrorStatus parseValue(const Group& group, ovresbuf* item, size_t& linesUsed);
  Vorn::ErrorStatus invalid(int code, const std::string& value);

  std::string mText;
  std::vector<std::string> mLines;  // the text split for reading
  size_t mLine = 0;
  size_t mLastLine = 0;  // where the group read last started
  bool mHaveLast = false;
  Vorn::ErrorStatus mStatus = Vorn::eOK;
  OvString mMessage;
  OvDb::FilerType mType;
  OvDb::OvDbDwgVersion mVersion;
  OvDb::MaintenanceReleaseVersion mMaintenance = OvDb::kMReleaseCurrent;
  Vorn::ErrorStatus mVersionStatus = Vorn::eOK;
  OvDbDatabase* mDatabase = nullptr;
  int mPrecision = 16;
  std::u16string mString;     // the string of the last item read
  std::vector<char> mBinary;  // the bytes of the last item read
};

// The DXF version text of a drawing version ("AC1027" for 31).
const char* dxfVersionText(OvDb::OvDbDwgVersion version);
// A complete DXF document: a HEADER section with $ACADVER and $HANDSEED, then
// an ENTITIES section holding the given groups (the output of entities'
// dxfOut), then EOF.
std::string dxfDocument(const std::string& entityGroups, OvDb::OvDbDwgVersion version = OvDb::kDwgVersionCurrent);
// A class entry of the CLASSES section, which describes a custom class whose
// objects the document holds.
struct DxfClassEntry {
  std::string dxfName;      // group 1
  std::string className;    // group 2
  std::string application;  // group 3
  int proxyFlags = 0;       // group 90
  bool isEntity = true;     // group 281
};
// The same with a CLASSES section between the HEADER and the ENTITIES.
std::string dxfDocument(const std::string& entityGroups, OvDb::OvDbDwgVersion version,
                        const std::vector<DxfClassEntry>& classes);

// Hooks that ovdbModelerStart, modelerStart and ovdbModelerEnd call instead
// of the loaded modeler module's modelerInit and modelerTerm; empty: the
// module's (nothing while no modeler module is loaded). Clears the started
// state.
void setModelerHooks(std::function<void()> start, std::function<void()> end);

// Lines the database printed: audit reports (auditPrintReport) and entity
// listings (list), oldest first, and clearing them.
std::vector<std::u16string> auditReport();
std::vector<std::u16string> listing();
void clearDatabaseOutput();

// The next count transaction starts are refused (startTransaction gives
// null); 0 ends the refusal.
void refuseNextTransactionStarts(int count);

// The next open of the named block table record (u"*Model_Space"), or of
// the block table itself (u"BlockTable"), fails with the status.
void failNextOpen(const std::u16string& name, Vorn::ErrorStatus status);
// The next open (ovdbOpenObject, getAt with an open) of a dictionary filed
// under that key in its owner dictionary (without case: u"OVDB_IMAGE_DICT",
// u"OVDB_MATERIAL"), or of an object of that class or one derived from it
// (OvDbLayout::desc(), OvDbDictionary::desc()), fails with the status; eOK
// disarms it.
void failNextDictionaryOpen(const std::u16string& key, Vorn::ErrorStatus status);
void failNextOpenOfClass(const OvRxClass* aClass, Vorn::ErrorStatus status);
// A new database object (any class), the next one after `passing` others,
// gets no memory: its new-expression gives null.
void failNextObjectAllocation(int passing = 0);

}  // namespace standin::host::test
