// OvGeCurve2d: the operations every 2D curve has, from evaluation (gecurve.inc).
#include "host/gecurve2d.h"

#include "host/geboundblock2d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim2;
#include "standin/host/ge/gecurve.inc"
