// Iso-parameter curves of faces as new kernel edges (owned by the caller).
#pragma once

#include "host/errorstatus.h"
#include "host/ovarray.h"

class FACE;

// 0 with the curves in place of the array's contents; 3 for a null face or
// one without a surface (array untouched); 150 when the kernel fails (array
// untouched).
Vorn::ErrorStatus modelerSurfaceGetUVIsolines(FACE* face, int nu, int nv, OvArray<void*>& curves);
// The curves at u (the kernel's v-parameter lines there) and at v.
Vorn::ErrorStatus modelerSurfaceGetIsolineAtU(FACE* face, double u, OvArray<void*>& curves);
Vorn::ErrorStatus modelerSurfaceGetIsolineAtV(FACE* face, double v, OvArray<void*>& curves);
