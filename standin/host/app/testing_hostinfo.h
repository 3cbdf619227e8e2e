// Test interface of the host stand-in: the marks a drawing file carries
// (maintenance release, EMR, IPA; written by saves), the product the host
// reports, and what its internal services answer. Deliverables never
// include this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/appservices.h"
#include "host/errorstatus.h"
#include "host/ovdb.h"
#include "win/types.h"

class OvDbDatabase;

namespace standin::host::test {

// Marks of a database that its next save writes into the file (and that
// the database reports from then on).
void setMaintenanceVersion(OvDbDatabase* database, OvDb::MaintenanceReleaseVersion maintenance);
void setEMR(OvDbDatabase* database, bool emr);
void setIPA(OvDbDatabase* database, bool ipa);
// Security parameters a database holds as if read with them (the flags
// only; 0 drops them): saves write the flags, cloneSecurityParams copies
// them.
void setSecurityFlags(OvDbDatabase* database, uint32_t flags);
// The product the application services report (kProdHost and "Tessaro
// Host" at first).
void setProduct(OvDbHostApplicationServices::ProdIdCode code, const WCHAR* name);
// The internal services' answers: a release text by number, the product
// text, and the current plot device (null: the host reports none).
void setReleaseText(int number, const WCHAR* text);
void setProductText(const WCHAR* text);
void setPlotDeviceName(const WCHAR* name);
// The product's locale id that ovrxProductLCID answers (1033 at first).
void setProductLCID(LCID lcid);
// The calls of ovdbValidateSetup (their locale ids, in order) and of
// ovdbCleanUp; the status the following validations answer (eOK at first).
std::vector<LCID> validateSetupCalls();
int cleanUpCalls();
void failValidateSetup(Vorn::ErrorStatus status);
// The databases whose undo state ovdbiForceUndo forced (run-time ids, in
// call order, a database once per call).
std::vector<int64_t> forcedUndos();
// A successful save of a drawing file (saveAs) as the host saw it.
struct SaveRecord {
  int64_t runtimeId = 0;
  std::u16string fileName;  // as given
  int release = 0;
  bool makeBackup = false;
  bool securityPassed = false;  // security parameters given to the save
  uint32_t securityFlags = 0;   // their flags
  bool retainThumbnail = false; // retainOriginalThumbnailBitmap at the save
  bool withPreview = false;     // the file got a preview
};
std::vector<SaveRecord> saves();
// From now on the database's field evaluations (evaluateFields) change
// fields (true) or find nothing to change (false, the first answer); a
// change counts in the modification state.
void setFieldsChangeOnEvaluation(OvDbDatabase* database, bool change);
// The save fidelity stored in a database, as if read from a file saved
// with that value.
void setStoredSaveFidelity(OvDbDatabase* database, int16_t value);
// A small packed bitmap (BITMAPINFOHEADER, 24 bits a pixel, no colour
// table) of that size whose pixels follow from seed: a thumbnail to give
// setThumbnailBitmap.
std::vector<uint8_t> makeBitmap(int width, int height, uint32_t seed);
// The run-time classes of the hidden family ("Bvq..." and "OvBvq...") that
// the host registers at start, in dictionary order.
std::vector<std::u16string> suppressibleClassNames();
// Back to the first answers (also done by resetDrawingState).
void resetHostInfo();

}  // namespace standin::host::test
