// The Windows API subset this system calls, as one header.
#pragma once

#include "win/types.h"
#include "win/errors.h"
