// The database's filers: binary (OvDbDwgFiler) and tagged text (OvDbDxfFiler).
#pragma once

#include "host/dbdwgfiler.h"
#include "host/dbdxffiler.h"
