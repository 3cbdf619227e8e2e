// Test interface of the host stand-in: the marks a drawing file carries
// (maintenance release, EMR, IPA; written by saves), the product the host
// reports, and what its internal services answer. Deliverables never
// include this header.
#pragma once

#include "host/appservices.h"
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
// Back to the first answers (also done by resetDrawingState).
void resetHostInfo();

}  // namespace standin::host::test
