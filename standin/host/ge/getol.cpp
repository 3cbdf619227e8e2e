// The process-wide default tolerance (constant-initialised, so that it is
// ready before any other static object uses it).
#include "host/getol.h"

constinit OvGeTol OvGeContext::gTol;
