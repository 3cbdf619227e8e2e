// The host's purge of unreferenced records.
#include "host/dbpurge.h"

#include "host/dbdatabase.h"

// purged is cleared before the checks, so it is false on each return; the database is checked
// before passes.
Vorn::ErrorStatus DbPurgeHelper::purgeDatabase(OvDbDatabase* database, int passes, uint32_t, bool& purged) {
  purged = false;
  if (database == nullptr) return Vorn::eNullObjectPointer;
  if (passes < 1) return Vorn::eInvalidInput;
  return Vorn::eNotImplementedYet;
}
