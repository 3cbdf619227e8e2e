/*
 * Turns one text into an informational message of the running installation.
 */
#include "setup/cfgactions/msilog.h"

namespace cfgactions {

UINT WriteMsiLog(MSIHANDLE install, LPCWSTR text) {
  const MSIHANDLE record = MsiCreateRecord(1);
  if (!record) return ERROR_INSTALL_FAILURE;
  if (MsiRecordSetStringW(record, 0, text) != ERROR_SUCCESS) {
    MsiCloseHandle(record);
    return ERROR_INSTALL_FAILURE;
  }
  // The result is dropped, so success only means that the record was built and handed over.
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
  return ERROR_SUCCESS;
}

}  // namespace cfgactions
