// The point of a face's surface at a parameter pair, with the kernel's
// logging off for the call.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"

class FACE;

// eInvalidInput for a null face or one without a surface.
Vorn::ErrorStatus modelerNURBSSurfaceEvalPoint(FACE* face, double u, double v, OvGePoint3d& point);
