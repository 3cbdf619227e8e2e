// The host's image object module: operations on raster image definitions
// that go beyond the definition's own setters.
#pragma once

#include "host/errorstatus.h"
#include "win/types.h"

class OvDbRasterImageDef;

// Points the definition at another image file: the source file name
// becomes newPath, and the active file name the full path of newPath when
// that file exists, else newPath as given; the image is unloaded. The
// definition must be open for write (eNotOpenForWrite); eNullObjectPointer,
// eInvalidInput for a null or empty path.
Vorn::ErrorStatus repathImageDef(OvDbRasterImageDef* definition, const WCHAR* newPath);
