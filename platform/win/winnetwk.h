// The network provider: universal names of paths on network drives, and the
// enumeration of the disk shares a computer offers.
//
// A network drive is a drive letter connected to a share ("Z:" to
// "\\server\share"); GetDriveTypeW reports it as DRIVE_REMOTE. Each call
// returns a Windows error number (NO_ERROR on success), also set as the last
// error.
#pragma once

#include "win/errors.h"
#include "win/types.h"

typedef HANDLE* LPHANDLE;

// Levels of WNetGetUniversalNameW. Only the universal-name level is offered.
#define UNIVERSAL_NAME_INFO_LEVEL 0x00000001
#define REMOTE_NAME_INFO_LEVEL 0x00000002

// Scopes, types, display types and usages of network resources.
#define RESOURCE_CONNECTED 0x00000001
#define RESOURCE_GLOBALNET 0x00000002
#define RESOURCE_REMEMBERED 0x00000003
#define RESOURCETYPE_ANY 0x00000000
#define RESOURCETYPE_DISK 0x00000001
#define RESOURCETYPE_PRINT 0x00000002
#define RESOURCEDISPLAYTYPE_GENERIC 0x00000000
#define RESOURCEDISPLAYTYPE_SERVER 0x00000002
#define RESOURCEDISPLAYTYPE_SHARE 0x00000003
#define RESOURCEUSAGE_CONNECTABLE 0x00000001
#define RESOURCEUSAGE_CONTAINER 0x00000002

// Errors of the network provider beside those of win/errors.h.
#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif
#ifndef ERROR_BAD_DEVICE
#define ERROR_BAD_DEVICE 1200L
#endif
#ifndef ERROR_CONNECTION_UNAVAIL
#define ERROR_CONNECTION_UNAVAIL 1201L
#endif
#ifndef ERROR_NO_NET_OR_BAD_PATH
#define ERROR_NO_NET_OR_BAD_PATH 1203L
#endif

struct UNIVERSAL_NAME_INFOW {
  LPWSTR lpUniversalName;
};
typedef UNIVERSAL_NAME_INFOW* LPUNIVERSAL_NAME_INFOW;

struct NETRESOURCEW {
  DWORD dwScope;
  DWORD dwType;
  DWORD dwDisplayType;
  DWORD dwUsage;
  LPWSTR lpLocalName;
  LPWSTR lpRemoteName;
  LPWSTR lpComment;
  LPWSTR lpProvider;
};
typedef NETRESOURCEW* LPNETRESOURCEW;

extern "C++" {

// The universal name of a path on a network drive ("Z:\d\f" on a drive
// connected to "\\srv\share" is "\\srv\share\d\f"). The buffer receives a
// UNIVERSAL_NAME_INFOW followed by the text it points to; a buffer that is
// too small gives ERROR_MORE_DATA with the size needed in *lpBufferSize. A
// path that does not begin with a drive gives ERROR_BAD_DEVICE, one on a
// drive that is not a network drive ERROR_NOT_CONNECTED.
DWORD WNetGetUniversalNameW(LPCWSTR lpLocalPath, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpBufferSize);

// Enumeration of the disk shares of one computer: scope RESOURCE_GLOBALNET
// with lpNetResource->lpRemoteName "\\computer". This computer's shares are
// known; any other computer gives ERROR_BAD_NETPATH.
DWORD WNetOpenEnumW(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEW lpNetResource, LPHANDLE lphEnum);
// Up to *lpcCount entries (0xFFFFFFFF: as many as fit) as NETRESOURCEW
// records followed by their texts; *lpcCount receives the number given.
// ERROR_NO_MORE_ITEMS at the end; ERROR_MORE_DATA with the size needed when
// not even one entry fits.
DWORD WNetEnumResourceW(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize);
DWORD WNetCloseEnum(HANDLE hEnum);

}  // extern "C++"
