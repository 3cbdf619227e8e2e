// OvDbDwgFiler: the binary filer through which objects write their fields
// (dwgOutFields) and read them back (dwgInFields) for saving, loading, undo,
// copying and paging. Every operation returns a status; after a failure the
// filer's status stays set (filerStatus) and later reads give zero values.
#pragma once

#include <cstdint>

#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/ovdb.h"
#include "host/ovdbresbuf.h"
#include "host/rxobject.h"

class OvDbDatabase;
class OvGePoint2d;
class OvGePoint3d;
class OvGeVector2d;
class OvGeVector3d;
class OvGeScale3d;
class OvString;

class OvDbDwgFiler : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvDbDwgFiler);

  ~OvDbDwgFiler() override;

  virtual Vorn::ErrorStatus filerStatus() const = 0;
  virtual OvDb::FilerType filerType() const = 0;
  virtual void setFilerStatus(Vorn::ErrorStatus status) = 0;
  virtual void resetFilerStatus() = 0;
  // The drawing version the filer reads or writes; the base answers the
  // current version.
  virtual Vorn::ErrorStatus dwgVersion(OvDb::OvDbDwgVersion& version,
                                       OvDb::MaintenanceReleaseVersion& maintenance) const;
  // The database the filer works for, or null.
  virtual OvDbDatabase* database() const;

  virtual Vorn::ErrorStatus readHardOwnershipId(OvDbHardOwnershipId* value) = 0;
  virtual Vorn::ErrorStatus writeHardOwnershipId(const OvDbHardOwnershipId& value) = 0;
  virtual Vorn::ErrorStatus readSoftOwnershipId(OvDbSoftOwnershipId* value) = 0;
  virtual Vorn::ErrorStatus writeSoftOwnershipId(const OvDbSoftOwnershipId& value) = 0;
  virtual Vorn::ErrorStatus readHardPointerId(OvDbHardPointerId* value) = 0;
  virtual Vorn::ErrorStatus writeHardPointerId(const OvDbHardPointerId& value) = 0;
  virtual Vorn::ErrorStatus readSoftPointerId(OvDbSoftPointerId* value) = 0;
  virtual Vorn::ErrorStatus writeSoftPointerId(const OvDbSoftPointerId& value) = 0;

  // The text read is allocated with ovdbAlloc; the caller frees it.
  virtual Vorn::ErrorStatus readString(WCHAR** value) = 0;
  virtual Vorn::ErrorStatus writeString(const WCHAR* value) = 0;
  virtual Vorn::ErrorStatus readString(OvString& value) = 0;
  virtual Vorn::ErrorStatus writeString(const OvString& value) = 0;
  // The bytes read are allocated with ovdbAlloc (null for an empty chunk).
  virtual Vorn::ErrorStatus readBinaryChunk(OvBinary* value) = 0;
  virtual Vorn::ErrorStatus writeBinaryChunk(const OvBinary& value) = 0;
  virtual Vorn::ErrorStatus readHandle(OvDbHandle* value) = 0;
  virtual Vorn::ErrorStatus writeHandle(const OvDbHandle& value) = 0;

  virtual Vorn::ErrorStatus readInt64(int64_t* value) = 0;
  virtual Vorn::ErrorStatus writeInt64(int64_t value) = 0;
  virtual Vorn::ErrorStatus readInt32(int32_t* value) = 0;
  virtual Vorn::ErrorStatus writeInt32(int32_t value) = 0;
  virtual Vorn::ErrorStatus readInt16(int16_t* value) = 0;
  virtual Vorn::ErrorStatus writeInt16(int16_t value) = 0;
  virtual Vorn::ErrorStatus readInt8(int8_t* value) = 0;
  virtual Vorn::ErrorStatus writeInt8(int8_t value) = 0;
  virtual Vorn::ErrorStatus readUInt64(uint64_t* value) = 0;
  virtual Vorn::ErrorStatus writeUInt64(uint64_t value) = 0;
  virtual Vorn::ErrorStatus readUInt32(uint32_t* value) = 0;
  virtual Vorn::ErrorStatus writeUInt32(uint32_t value) = 0;
  virtual Vorn::ErrorStatus readUInt16(uint16_t* value) = 0;
  virtual Vorn::ErrorStatus writeUInt16(uint16_t value) = 0;
  virtual Vorn::ErrorStatus readUInt8(uint8_t* value) = 0;
  virtual Vorn::ErrorStatus writeUInt8(uint8_t value) = 0;
  virtual Vorn::ErrorStatus readBoolean(OvBoolean* value) = 0;
  virtual Vorn::ErrorStatus writeBoolean(OvBoolean value) = 0;
  virtual Vorn::ErrorStatus readBool(bool* value) = 0;
  virtual Vorn::ErrorStatus writeBool(bool value) = 0;
  virtual Vorn::ErrorStatus readDouble(double* value) = 0;
  virtual Vorn::ErrorStatus writeDouble(double value) = 0;

  virtual Vorn::ErrorStatus readPoint2d(OvGePoint2d* value) = 0;
  virtual Vorn::ErrorStatus writePoint2d(const OvGePoint2d& value) = 0;
  virtual Vorn::ErrorStatus readPoint3d(OvGePoint3d* value) = 0;
  virtual Vorn::ErrorStatus writePoint3d(const OvGePoint3d& value) = 0;
  virtual Vorn::ErrorStatus readVector2d(OvGeVector2d* value) = 0;
  virtual Vorn::ErrorStatus writeVector2d(const OvGeVector2d& value) = 0;
  virtual Vorn::ErrorStatus readVector3d(OvGeVector3d* value) = 0;
  virtual Vorn::ErrorStatus writeVector3d(const OvGeVector3d& value) = 0;
  virtual Vorn::ErrorStatus readScale3d(OvGeScale3d* value) = 0;
  virtual Vorn::ErrorStatus writeScale3d(const OvGeScale3d& value) = 0;

  // Exactly count bytes.
  virtual Vorn::ErrorStatus readBytes(void* buffer, uint32_t count) = 0;
  virtual Vorn::ErrorStatus writeBytes(const void* buffer, uint32_t count) = 0;
  // A pointer-sized value, meaningful only inside the process.
  virtual Vorn::ErrorStatus readAddress(const void** value) = 0;
  virtual Vorn::ErrorStatus writeAddress(const void* value) = 0;

  // Position in bytes; method is SEEK_SET, SEEK_CUR or SEEK_END.
  virtual Vorn::ErrorStatus seek(int64_t offset, int method) = 0;
  virtual int64_t tell() const = 0;

 protected:
  OvDbDwgFiler() = default;
};
