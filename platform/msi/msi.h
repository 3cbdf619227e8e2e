// Windows Installer: handles, message types and the installer error codes a
// custom action returns.
#pragma once

#include "win/errors.h"
#include "win/types.h"

// A handle to an installer object (a session or a record); 0 is no handle.
typedef ULONG MSIHANDLE;

#ifndef ERROR_INSTALL_FAILURE
#define ERROR_INSTALL_FAILURE 1603L
#endif
#ifndef ERROR_FUNCTION_FAILED
#define ERROR_FUNCTION_FAILED 1627L
#endif

// Message types of MsiProcessMessage (the high byte of its type argument).
enum INSTALLMESSAGE {
  INSTALLMESSAGE_INFO = 0x04000000,  // an information line for the installer log
};

extern "C++" {
// Closes a session or record handle; closing 0 succeeds. ERROR_INVALID_HANDLE
// for a handle that is not open.
UINT MsiCloseHandle(MSIHANDLE hAny);
}
