// The host's utility functions: printing to the command line with the host's
// conversions, character case, and freeing buffers the database handed out.
#pragma once

#include <cstddef>

#include "host/errorstatus.h"
#include "host/ovarray.h"
#include "host/ovstring.h"
#include "win/types.h"

// printf-style formatting with the Windows rules (see win/wstring.h) plus
// the host's %q conversion of a double: %[width][.precision]q<kind>, kind 0
// a distance and 2 an angle (given in radians, written in degrees), both in
// decimal form. A precision of 16 or more (the host's "current precision"
// flag) gives 4 decimals for distances and 0 for angles; a smaller one that
// many decimals. ovutPrintf prints to the command line (the stand-in keeps a
// record, see standin/host/rx/testing.h) and returns the characters printed;
// ovutSPrintf writes at most size characters including the terminating zero
// and returns the characters written, or -1 (and an empty text) when the
// format is malformed or the result does not fit.
int ovutPrintf(const WCHAR* format, ...);
int ovutSPrintf(WCHAR* buffer, size_t size, const WCHAR* format, ...);

// The upper-case form of one character (Latin-1 letters included).
WCHAR ovutToUpper(WCHAR c);
// Frees a buffer that the database allocated for a caller (a string read
// from a filer, for one); null does nothing.
void ovutDelBuffer(void* buffer);

struct ovresbuf;
// A new result buffer with that group code and a zero value (ovdbAlloc);
// with text, a string value holding a copy of it.
ovresbuf* ovutNewRb(int restype);
ovresbuf* ovutNewRb(int restype, const WCHAR* text);
// Frees a chain of result buffers, their strings and binary chunks included;
// null does nothing. Always 5100.
int ovutRelRb(ovresbuf* chain);

// The host's array of strings (the files of a data link, the parts of a
// delimited string).
typedef OvArray<OvString> OvStringArray;

namespace OvUt {
// Cuts text at each delimiter (a text of one or more characters) into at
// most maxParts parts (0: no limit; the last part keeps the rest, delimiters
// included), appended to parts; empty parts stay ("a!!b" gives "a", "",
// "b"). The count of parts appended (1 for a text without delimiter, 0 for
// an empty text); -1 for a null or empty delimiter.
int ParseDelimitedString(const OvString& text, const WCHAR* delimiter, int maxParts, OvArray<OvString>& parts);
// The relative form of absolutePath as seen from the folder of fromFile
// ("..\" for each folder to leave, then the rest; compared without case).
// eInvalidInput for a relative or empty argument; eInvalidInput also when
// the two lie on different drives or shares (no relative form).
Vorn::ErrorStatus AbsoluteToRelativePath(const WCHAR* fromFile, const WCHAR* absolutePath, OvString& relativePath);
}  // namespace OvUt
