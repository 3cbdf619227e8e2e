// OvGeScale2d: the members shared with the other dimension, over Dim2.
#include "host/gescale2d.h"

#include "host/gematrix2d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim2;
#include "standin/host/ge/gescale.inc"
