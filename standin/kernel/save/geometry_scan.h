// A walk over the geometry sections of a body's block before OCCT reads it.
// Internal to the kernel stand-in.
#pragma once

#include <string>

// How deep trimmed, offset, extruded and revolved curves and surfaces may
// nest on their basis: OCCT reads them one call deeper per level.
constexpr int kMaxGeometryNesting = 1000;

// Walks the locations, curves, polygons, surfaces and triangulations of a
// block in BRep text or binary form, record by record, as OCCT reads them,
// and raises the save stream's geometry error when a record does not parse,
// a count is negative or asks for more items than the bytes left could
// hold, a basis nests beyond kMaxGeometryNesting, or a record holding a
// basis cannot be built on it. Nothing is allocated by the counts it reads
// before they are checked.
void scan_geometry(const std::string& block, bool binary);
