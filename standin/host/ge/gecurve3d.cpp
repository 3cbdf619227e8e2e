// OvGeCurve3d: the operations every 3D curve has, from evaluation (gecurve.inc),
// and the interval that no general curve can set.
#include "host/gecurve3d.h"

#include "host/geboundblock3d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim3;
#include "standin/host/ge/gecurve.inc"

bool OvGeCurve3d::setInterval(const OvGeInterval&) { return false; }
