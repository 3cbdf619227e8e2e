// The COM and OLE Automation subset this system calls, as one header.
#pragma once

#include "com/objbase.h"
#include "com/objidl.h"
#include "com/oleauto.h"
#include "com/streams.h"
#include "com/taskmem.h"
#include "com/unknwn.h"
