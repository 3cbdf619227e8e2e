// OvGeScale3d: the members shared with the other dimension, over Dim3.
#include "host/gescale3d.h"

#include "host/gematrix3d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim3;
#include "standin/host/ge/gescale.inc"
