// Windows Installer session calls a custom action makes: properties, records
// and messages to the installer log.
#pragma once

#include "msi/msi.h"

extern "C++" {
// Reads a property (names are case-sensitive; an unknown property reads as
// ""). *pcchValueBuf is the buffer's size in characters. When the value and
// its terminator do not fit, as much as fits is copied (terminated when the
// size is not 0) and the result is ERROR_MORE_DATA; in every case
// *pcchValueBuf receives the value's length without the terminator. A NULL
// buffer with a size pointer asks for the length only (ERROR_SUCCESS).
// ERROR_INVALID_HANDLE for a handle that is not a session,
// ERROR_INVALID_PARAMETER for a NULL name or size pointer.
UINT MsiGetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPWSTR szValueBuf, LPDWORD pcchValueBuf);
// Sets a property; NULL or "" removes it. ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER for a NULL name, ERROR_FUNCTION_FAILED for a value
// under the name "".
UINT MsiSetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPCWSTR szValue);

// A record of cParams fields (1..cParams) and the template field 0, all
// null; 0 when cParams is above 65535.
MSIHANDLE MsiCreateRecord(UINT cParams);
// Field iField gets a copy of the text (NULL makes it null).
// ERROR_INVALID_HANDLE for a handle that is not a record,
// ERROR_INVALID_PARAMETER for a field beyond the record's count.
UINT MsiRecordSetStringW(MSIHANDLE hRecord, UINT iField, LPCWSTR szValue);

// Sends a record to the installer. An information message is formatted as
// MsiFormatRecord does for the numbered fields (field 0 is the template,
// "[n]" stands for field n; without a template, field 1) and written to the
// log; the result is IDOK. -1 for a handle that is not a session or not a
// record.
int MsiProcessMessage(MSIHANDLE hInstall, INSTALLMESSAGE eMessageType, MSIHANDLE hRecord);
}
