// OvDbDxfFiler: the tagged text filer. Objects write their fields as DXF
// groups (group code and value) in dxfOutFields and read them back one group
// at a time in dxfInFields. A read that reaches the start of the next object
// (group 0) returns eEndOfObject and leaves that group unread.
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

class OvDbDxfFiler : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvDbDxfFiler);

  ~OvDbDxfFiler() override;

  virtual Vorn::ErrorStatus filerStatus() const = 0;
  virtual OvDb::FilerType filerType() const = 0;
  virtual void resetFilerStatus() = 0;
  // Sets the filer's status and its error message (printf-formatted, with
  // the host's rules) and returns the status. The form without a status
  // sets eBadDxfSequence.
  virtual Vorn::ErrorStatus setError(Vorn::ErrorStatus status, const WCHAR* format, ...) = 0;
  virtual Vorn::ErrorStatus setError(const WCHAR* format, ...) = 0;
  virtual const WCHAR* errorMessage() const = 0;
  // Back to the first group; 0 on success.
  virtual int rewindFiler() = 0;

  virtual Vorn::ErrorStatus dwgVersion(OvDb::OvDbDwgVersion& version,
                                       OvDb::MaintenanceReleaseVersion& maintenance) const;
  virtual OvDbDatabase* database() const;
  // Significant digits of doubles written with kDfltPrec.
  virtual int precision() const = 0;
  virtual void setPrecision(int digits) = 0;
  virtual bool includesDefaultValues() const;

  // The next group. A string value stays owned by the filer until the next
  // read. eEndOfObject at the next object's group 0, eEndOfFile at the end.
  virtual Vorn::ErrorStatus readItem(ovresbuf* item) = 0;
  Vorn::ErrorStatus readResBuf(ovresbuf* item) { return readItem(item); }
  virtual Vorn::ErrorStatus writeItem(const ovresbuf& item) = 0;
  Vorn::ErrorStatus writeResBuf(const ovresbuf& item) { return writeItem(item); }
  // The group read last is read again by the next read (one group deep).
  virtual void pushBackItem() = 0;

  // True, and the marker consumed, when the next group is the subclass
  // marker (group 100) with that name; otherwise nothing is consumed.
  virtual bool atSubclassData(const WCHAR* subclassName) = 0;
  virtual bool atEOF() = 0;
  virtual bool atEndOfObject() = 0;
  virtual bool atExtendedData() = 0;

  virtual Vorn::ErrorStatus writeObjectId(OvDb::DxfCode code, const OvDbObjectId& id) = 0;
  virtual Vorn::ErrorStatus writeString(OvDb::DxfCode code, const WCHAR* value) = 0;
  virtual Vorn::ErrorStatus writeString(OvDb::DxfCode code, const OvString& value) = 0;
  virtual Vorn::ErrorStatus writeBChunk(OvDb::DxfCode code, const OvBinary& value) = 0;
  virtual Vorn::ErrorStatus writeOvDbHandle(OvDb::DxfCode code, const OvDbHandle& value) = 0;
  virtual Vorn::ErrorStatus writeInt64(OvDb::DxfCode code, int64_t value) = 0;
  virtual Vorn::ErrorStatus writeInt32(OvDb::DxfCode code, int32_t value) = 0;
  virtual Vorn::ErrorStatus writeInt16(OvDb::DxfCode code, int16_t value) = 0;
  virtual Vorn::ErrorStatus writeInt8(OvDb::DxfCode code, int8_t value) = 0;
  virtual Vorn::ErrorStatus writeUInt64(OvDb::DxfCode code, uint64_t value) = 0;
  virtual Vorn::ErrorStatus writeUInt32(OvDb::DxfCode code, uint32_t value) = 0;
  virtual Vorn::ErrorStatus writeUInt16(OvDb::DxfCode code, uint16_t value) = 0;
  virtual Vorn::ErrorStatus writeUInt8(OvDb::DxfCode code, uint8_t value) = 0;
  virtual Vorn::ErrorStatus writeBoolean(OvDb::DxfCode code, OvBoolean value) = 0;
  virtual Vorn::ErrorStatus writeBool(OvDb::DxfCode code, bool value) = 0;
  virtual Vorn::ErrorStatus writeDouble(OvDb::DxfCode code, double value, int precision = OvDb::kDfltPrec) = 0;
  // Points and vectors: x at code, y at code + 10, z at code + 20.
  virtual Vorn::ErrorStatus writePoint2d(OvDb::DxfCode code, const OvGePoint2d& value,
                                         int precision = OvDb::kDfltPrec) = 0;
  virtual Vorn::ErrorStatus writePoint3d(OvDb::DxfCode code, const OvGePoint3d& value,
                                         int precision = OvDb::kDfltPrec) = 0;
  virtual Vorn::ErrorStatus writeVector2d(OvDb::DxfCode code, const OvGeVector2d& value,
                                          int precision = OvDb::kDfltPrec) = 0;
  virtual Vorn::ErrorStatus writeVector3d(OvDb::DxfCode code, const OvGeVector3d& value,
                                          int precision = OvDb::kDfltPrec) = 0;
  virtual Vorn::ErrorStatus writeScale3d(OvDb::DxfCode code, const OvGeScale3d& value,
                                         int precision = OvDb::kDfltPrec) = 0;

 protected:
  OvDbDxfFiler() = default;
};
