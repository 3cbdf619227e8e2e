// The share functions of the network library "netapi32.dll", which callers
// load by name from the system folder and bind with GetProcAddress (the
// declarations give the exports' types).
#pragma once

#include "win/types.h"

typedef DWORD NET_API_STATUS;
typedef WCHAR* LMSTR;

#define NERR_Success 0
#define NERR_NetNameNotFound 2310
#define STYPE_DISKTREE 0

// Level 2 information of a share; shi2_path is the shared folder in Windows
// form.
struct SHARE_INFO_2 {
  LMSTR shi2_netname;
  DWORD shi2_type;
  LMSTR shi2_remark;
  DWORD shi2_permissions;
  DWORD shi2_max_uses;
  DWORD shi2_current_uses;
  LMSTR shi2_path;
  LMSTR shi2_passwd;
};
typedef SHARE_INFO_2* LPSHARE_INFO_2;

extern "C" {
// Information about a share of a computer (servername null or "\\name" of
// this computer; another computer gives ERROR_BAD_NETPATH). Only level 2 is
// offered (ERROR_INVALID_LEVEL otherwise). The record is one block that
// NetApiBufferFree releases.
NET_API_STATUS NetShareGetInfo(LMSTR servername, LMSTR netname, DWORD level, LPBYTE* bufptr);
NET_API_STATUS NetApiBufferFree(LPVOID Buffer);
}
