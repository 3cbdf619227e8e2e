// The module-wide state of the page plug-in: its application module (the
// message loop of each thread) and the count of live persistent wait cursors.
#pragma once

#include "setupfw/atl/atlapp.h"

extern CAppModule _Module;
