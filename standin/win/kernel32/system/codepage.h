// The single-byte code pages the Windows stand-in converts: their byte
// tables and the best-fit letters used when a character is missing.
#pragma once

#include "win/types.h"

namespace standin::win {

// Bytes below 0x80 are ASCII; high[b - 0x80] is the character of byte b.
struct SingleByteTable {
  UINT codePage;
  char16_t high[128];
};

// 1252 or 437; null for any other code page.
const SingleByteTable* singleByteTable(UINT codePage);

// The byte of c in the table, or -1 when the code page has no such character.
int byteOf(const SingleByteTable& table, char16_t c);

// The letter without its diacritic for a Latin letter from U+00C0 to U+017F
// ("Ā" -> 'A'), or 0: what Windows' best fit substitutes.
char bestFitLetter(char16_t c);

}  // namespace standin::win
