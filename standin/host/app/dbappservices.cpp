// The database part of the application services.
#include "host/appservices.h"
#include "standin/host/db/dboutput.h"

// Keeps the working database as a plain pointer and passes audit report lines on to a recorder, a
// null line becoming empty text.
OvDbDatabase* OvDbHostApplicationServices::workingDatabase() const { return mWorkingDatabase; }

void OvDbHostApplicationServices::setWorkingDatabase(OvDbDatabase* database) { mWorkingDatabase = database; }

void OvDbHostApplicationServices::auditPrintReport(OvDbAuditInfo*, const WCHAR* line, int) const {
  standin::host::db::recordAuditLine(line != nullptr ? line : u"");
}
