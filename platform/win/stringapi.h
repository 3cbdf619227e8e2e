// Code pages and the string functions of the Windows API.
//
// The ANSI code page is 1252 and the OEM code page 437; CP_UTF8 is UTF-8.
// Conversions follow the Windows buffer rules: a size of 0 asks for the size
// needed, a length of -1 takes the text with its terminator, a buffer that is
// too small fails with ERROR_INSUFFICIENT_BUFFER.
//
// Comparisons are ordinal (after the fixed Latin-1 case fold for the "i"
// forms), so no result depends on the machine's locale.
#pragma once

#include "win/types.h"
#include "win/wstring.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

// MultiByteToWideChar flags.
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
// WideCharToMultiByte flags.
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

extern "C++" {

UINT GetACP();
UINT GetOEMCP();
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int multiByteCount, LPWSTR wideCharStr,
                        int wideCharCount);
// Without WC_NO_BEST_FIT_CHARS a Latin letter that the code page lacks
// becomes its letter without the accent ("Ā" -> "A"); any other character that
// cannot be converted becomes the default character ('?' unless defaultChar
// names one), and *usedDefaultChar tells whether that happened.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr, int wideCharCount, LPSTR multiByteStr,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar);

int lstrlenW(LPCWSTR s);
LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
// A decimal integer that starts at the first character ('-' or a digit);
// anything else gives 0.
int StrToIntW(LPCWSTR s);
// Lower-cases length code units in place; returns length.
DWORD CharLowerBuffW(LPWSTR s, DWORD length);

}  // extern "C++"
