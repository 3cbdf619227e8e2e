/*
 * Defines the application module that DllMain initialises at attach and terminates at detach.
 */
#include "setup/fetchwizard/module.h"

CAppModule _Module;
