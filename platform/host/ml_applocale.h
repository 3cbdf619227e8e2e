// The host's saved application locale: the locale id of the product's
// language, which plug-in modules use to pick their resource libraries.
#pragma once

#include "win/types.h"

LCID getSavedAppLcid();
