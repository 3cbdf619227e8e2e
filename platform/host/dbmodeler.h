// Starting and ending the host's solid modeler. Entities that hold solids
// start it before they need it; starting a running modeler does nothing.
#pragma once

#include "host/errorstatus.h"

Vorn::ErrorStatus ovdbModelerStart();
Vorn::ErrorStatus ovdbModelerEnd();
bool ovdbIsModelerStarted();
// Makes sure the modeler runs (the form the modeler's own code calls).
void modelerStart();
