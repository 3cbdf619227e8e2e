// The Windows API subset this system calls, as one header.
#pragma once

#include "win/errors.h"
#include "win/fileapi.h"
#include "win/libloader.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"
#include "win/system.h"
#include "win/types.h"
#include "win/userui.h"
#include "win/winnetwk.h"
