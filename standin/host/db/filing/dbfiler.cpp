/*
 * Gives the fallback answers of the DWG and DXF filers, for filers that supply none of their own.
 * Such a filer reports the current version and maintenance release, and leaves out default values.
 */
#include "host/dbfiler.h"

#include "standin/host/db/dbclass.h"

STANDIN_DB_NO_CONS_MEMBERS(OvDbDwgFiler, OvRxObject)
STANDIN_DB_NO_CONS_MEMBERS(OvDbDxfFiler, OvRxObject)

OvDbDwgFiler::~OvDbDwgFiler() = default;

Vorn::ErrorStatus OvDbDwgFiler::dwgVersion(OvDb::OvDbDwgVersion& version,
                                           OvDb::MaintenanceReleaseVersion& maintenance) const {
  version = OvDb::kDwgVersionCurrent;
  maintenance = OvDb::kMReleaseCurrent;
  return Vorn::eOK;
}

// Null stands for a filer without a database, so callers must test the result.
OvDbDatabase* OvDbDwgFiler::database() const { return nullptr; }

OvDbDxfFiler::~OvDbDxfFiler() = default;

Vorn::ErrorStatus OvDbDxfFiler::dwgVersion(OvDb::OvDbDwgVersion& version,
                                           OvDb::MaintenanceReleaseVersion& maintenance) const {
  version = OvDb::kDwgVersionCurrent;
  maintenance = OvDb::kMReleaseCurrent;
  return Vorn::eOK;
}

OvDbDatabase* OvDbDxfFiler::database() const { return nullptr; }

bool OvDbDxfFiler::includesDefaultValues() const { return false; }
