// The machine's Internet connection state.
#pragma once

#include "win/types.h"

#define INTERNET_CONNECTION_MODEM 0x01
#define INTERNET_CONNECTION_LAN 0x02
#define INTERNET_CONNECTION_PROXY 0x04
#define INTERNET_RAS_INSTALLED 0x10
#define INTERNET_CONNECTION_OFFLINE 0x20
#define INTERNET_CONNECTION_CONFIGURED 0x40

extern "C++" {
// TRUE when the machine is online; the flags and the connection's name
// (cut to nameLength characters) describe the connection. As the test sets
// it; by default offline (INTERNET_CONNECTION_OFFLINE, no name).
BOOL InternetGetConnectedStateExW(LPDWORD lpdwFlags, LPWSTR lpszConnectionName, DWORD dwNameLen, DWORD dwReserved);
}
