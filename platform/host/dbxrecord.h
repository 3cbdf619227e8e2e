// OvDbXrecord: a chain of tagged values (result buffers) kept for an
// application, usually as an entry of a dictionary. The chain is read and
// replaced as a whole.
#pragma once

#include "host/dbobject.h"
#include "host/ovdbresbuf.h"

class OvDbXrecord : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbXrecord);

  OvDbXrecord();
  ~OvDbXrecord() override;

  // A copy of the chain (null when empty), which the caller releases with
  // ovutRelRb; eNotOpenForRead.
  Vorn::ErrorStatus rbChain(ovresbuf** head, OvDbDatabase* auxDatabase = nullptr) const;
  // Replaces the chain by a copy of the given one (null empties it); a
  // group code of no value kind (0 and below, or outside the format's
  // ranges) gives eInvalidInput and changes nothing; eNotOpenForWrite.
  Vorn::ErrorStatus setFromRbChain(const ovresbuf* head, OvDbDatabase* auxDatabase = nullptr);
  int numValues() const;

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

 private:
  ovresbuf* mChain = nullptr;  // owned
};
