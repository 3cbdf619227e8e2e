// Opening a file or URL with the program registered for it.
#pragma once

#include "win/showcmd.h"
#include "win/types.h"

extern "C++" {
// A result above 32 is success; 32 or less is an error number (31: no
// program is associated with the file). Nothing is started here: each call
// is recorded and answered by the test's script.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);
}
