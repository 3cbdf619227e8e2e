// Text written into an open file in one of four encodings, code unit by code
// unit. No byte-order mark is ever written.
#pragma once

#include "win/types.h"

enum TextEncoding {
  kAnsiText = 1,  // the ANSI code page
  kUtf8Text = 2,
  kUtf16LeText = 3,  // low byte first
  kUtf16BeText = 4,  // high byte first
};

struct EncodedTextFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  int mode = 0;  // 0 not open, 1 open for reading, 2 open for writing; 2 and 3 allow writing
  int encoding = kAnsiText;
  bool escapeUnmappable = false;  // ANSI: a character the code page lacks becomes "\U+XXXX"
  bool crlf = false;              // a line feed is written as CR LF
};

// The bytes of one code unit in the ANSI code page (ansi) or UTF-8, into a
// buffer of at least 7 bytes; the result is their number.
int encodeTextChar(WCHAR c, BYTE* buffer, bool ansi, bool escapeUnmappable, bool crlf);

// Writes one code unit; true when every byte was written.
bool writeEncodedChar(EncodedTextFile& file, WCHAR c);
// Writes the text and one line end; the text's length in code units, or -1
// when the file is not open for writing, its encoding is unknown or a write
// falls short (writing stops there). In UTF-8 a surrogate pair is written as
// the one character it stands for.
int writeEncodedText(EncodedTextFile& file, const WCHAR* text);
