// BSTR allocation and lengths. A BSTR points at its text; the 32-bit byte
// length sits in the 4 bytes before it and two NUL bytes follow the text.
#pragma once

#include "com/wtypes.h"

extern "C++" {
// A copy of a NUL-terminated text; NULL for NULL or when memory runs out.
BSTR SysAllocString(const OLECHAR* psz);
// ui characters copied from strIn (zeros when strIn is NULL).
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// len bytes copied from psz (zeros when psz is NULL); the length may be odd.
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
void SysFreeString(BSTR bstrString);
// Length in characters (the byte length / 2) and in bytes; 0 for NULL.
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);
}
