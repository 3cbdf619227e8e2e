// The silhouette curves of one face as a viewport's camera sees it, as new
// geometry-library curves.
#pragma once

#include "host/errorstatus.h"
#include "host/ovarray.h"

class FACE;
class OvGeCurve3d;
class OvGeMatrix3d;
class OvGiViewport;

// The face placed by the placement (null: as it is), seen from the
// viewport's camera. The array is emptied first (its curves are not
// deleted); on success it holds one new curve per silhouette edge.
Vorn::ErrorStatus modelerEvaluateFaceSilhouettes(FACE* face, const OvGeMatrix3d* placement, OvGiViewport* viewport,
                                                 OvArray<OvGeCurve3d*>& curves);
