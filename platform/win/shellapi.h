// Opening a file or URL with the program registered for it.
#pragma once

#include "win/showcmd.h"
#include "win/types.h"

// An icon handle, as the user-interface headers declare it.
typedef struct HICON__* HICON;

// What SHGetFileInfoW fills.
struct SHFILEINFOW {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[MAX_PATH];
  WCHAR szTypeName[80];
};

#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_TYPENAME 0x000000400

extern "C++" {
// A result above 32 is success; 32 or less is an error number (31: no
// program is associated with the file). Nothing is started here: each call
// is recorded and answered by the test's script.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);
// The shell's type name of a file under SHGFI_TYPENAME: the name of the
// class its extension is registered to (HKEY_CLASSES_ROOT\.ext names the
// class, the class key's default value is the name), else "EXT File" with
// the extension in capitals ("File" without one, "File folder" for a
// folder); cut to 79 characters. With SHGFI_USEFILEATTRIBUTES the file need
// not exist and `attributes` stands for its own. Nonzero on success; 0 for a
// missing file, a null path or info, a size below the structure's, or flags
// other than these two.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
}
