// Message formatting (FormatMessageW) and the local memory that it hands out.
#pragma once

#include <cstdarg>

#include "win/types.h"

typedef HANDLE HLOCAL;

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

extern "C++" {

// Local memory: NULL when it cannot be had. LocalFree returns NULL on
// success (and for NULL), the block itself when it was not a local block.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL LocalFree(HLOCAL hMem);

// Formats a message given as text (FORMAT_MESSAGE_FROM_STRING; the other
// sources give ERROR_NOT_SUPPORTED). Inserts %1 to %99 take the arguments in
// order, each one pointer-sized argument, formatted by "!printf format!" (the
// default is !s!, WCHAR text; floating point and "*" widths are refused with
// ERROR_INVALID_PARAMETER); %0 ends the text, %n is CR LF, %r CR, %t a tab,
// and %%, "% ", %. and %! give the character. With
// FORMAT_MESSAGE_ARGUMENT_ARRAY the arguments are an array of DWORD_PTR
// values, else a va_list*. FORMAT_MESSAGE_ALLOCATE_BUFFER stores a LocalAlloc
// block (at least nSize characters) in *(LPWSTR*)lpBuffer; otherwise the text
// and its terminator must fit into nSize characters (ERROR_INSUFFICIENT_BUFFER).
// The result is the length without the terminator, 0 on failure.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);

}  // extern "C++"
