// The database library's hatch helpers that readers of stored hatch data use:
// set fields without reloading the pattern, and hand over the pattern's
// definitions in one block (the pattern descriptor).
#pragma once

#include <cstdint>

#include "host/dbhatch.h"

// A pattern descriptor: this header, then numLines line records, packed as
// the host lays them out (32 bytes, then 104 bytes per line).
struct OvDbHatchPatternHeader {
  WCHAR name[13];  // the first 12 characters of the name, terminated
  uint16_t reserved;
  int16_t flag;  // 1
  int16_t numLines;
};

struct OvDbHatchPatternLine {
  double angle;
  double baseX;
  double baseY;
  double offsetX;
  double offsetY;
  double reserved;
  int16_t numDashes;  // 0 .. 6
  double dashes[6];
};

static_assert(sizeof(OvDbHatchPatternHeader) == 32, "pattern descriptor header layout");
static_assert(sizeof(OvDbHatchPatternLine) == 104, "pattern descriptor line layout");

bool ovdbHatchSolidFill(const OvDbHatch* hatch);
Vorn::ErrorStatus ovdbSetHatchSolidFill(OvDbHatch* hatch, bool solid);
// The name alone; the definitions stay.
Vorn::ErrorStatus ovdbSetPatternName(OvDbHatch* hatch, const WCHAR* name);
Vorn::ErrorStatus ovdbSetPatternType(OvDbHatch* hatch, OvDbHatch::HatchPatternType type);
// Keeps the first count loops (0 removes them all).
Vorn::ErrorStatus ovdbSetNumLoops(OvDbHatch* hatch, int count);
// Removes the pattern's definitions and lines.
Vorn::ErrorStatus ovdbClearPattern(OvDbHatch* hatch);
// Takes the name and definitions of a descriptor (at most 6 dashes a line)
// as the pattern's, with that pattern angle. eInvalidInput for a null
// descriptor or a negative line count.
Vorn::ErrorStatus ovdbSetHatchPattern(OvDbHatch* hatch, const void* descriptor, double patternAngle);

// The gradient in the byte form of the round-trip sections of older
// drawings. mode 2 is the whole gradient (type, name, angle, shift, one-colour
// mode, tint and the colours); mode 3 the same without the colours and mode 4
// the colours alone, so that a large gradient travels in two sections. With a
// null buffer only size is set to the bytes needed; otherwise size gives the
// room (eBufferTooSmall when short) and receives the bytes written. The
// version does not change the form. eInvalidInput for a null hatch or another
// mode.
Vorn::ErrorStatus ovdbSerializeOutGradient(const OvDbHatch* hatch, void* buffer, int& size, int mode,
                                           OvDb::OvDbDwgVersion version);
// Applies a section written by ovdbSerializeOutGradient (its form is in its
// first byte). eInvalidInput, and the hatch unchanged, for a null hatch or
// buffer or a malformed section.
Vorn::ErrorStatus ovdbSerializeInGradient(OvDbHatch* hatch, const void* buffer, int size);
