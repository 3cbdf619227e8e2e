// STL export of one kernel body, in the text or the binary form: the body is
// faceted with a refinement from its size, the database's facet resolution
// and the host's "facetratio", and every triangle of its face meshes is
// written with its normal.
#pragma once

#include <cstdio>

#include "host/errorstatus.h"
#include "win/types.h"

class BODY;
class OvDbDatabase;

struct StlFacetSettings {
  double aspectRatio = 0.0;
  double deviationFactor = 0.0005;
};

// 0, 3 (a vertex below zero: file deleted), 72 (the file cannot be opened or
// written: a failed write, seek or close deletes it) or 150 (faceting failed).
Vorn::ErrorStatus oxrStlout(const WCHAR* path, int text, BODY* body, OvDbDatabase* database);
// 0, 124 without a database, 150 when the body cannot be faceted or a face
// with a surface is left without triangles (the mesh would not be closed).
Vorn::ErrorStatus facetBodyForStl(StlFacetSettings& settings, BODY* body, OvDbDatabase* database);
// 0; 150 for a vertex below zero; 72 when the file refuses a write or seek.
Vorn::ErrorStatus writeStlFacets(FILE* file, int text, BODY* body);
// False when the file refuses the write.
bool writeStlFacet(FILE* file, int text, const double* normal, const double* first, const double* second,
                   const double* third);
// Formats into an 80-byte header buffer.
void formatStlHeader(char* buffer, const char* format, ...);
