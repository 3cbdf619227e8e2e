// A custom-action library for the installer stand-in's run tests.
#include <string>

#include "msi/msiquery.h"

extern "C" {

// Copies the property "Source" to "Target", logs the value and returns 0.
UINT CopySource(MSIHANDLE install) {
  WCHAR probe[1] = {0};
  DWORD length = 0;
  if (MsiGetPropertyW(install, u"Source", probe, &length) != ERROR_MORE_DATA) return ERROR_INSTALL_FAILURE;
  std::u16string value(length + 1, u'\0');
  DWORD size = length + 1;
  if (MsiGetPropertyW(install, u"Source", value.data(), &size) != ERROR_SUCCESS) return ERROR_INSTALL_FAILURE;
  value.resize(size);
  MsiSetPropertyW(install, u"Target", value.c_str());
  MSIHANDLE record = MsiCreateRecord(1);
  MsiRecordSetStringW(record, 0, u"copied [1]");
  MsiRecordSetStringW(record, 1, value.c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
  return ERROR_SUCCESS;
}

UINT Fail(MSIHANDLE) { return ERROR_INSTALL_FAILURE; }
}
