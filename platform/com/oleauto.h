// OLE Automation: BSTR, VARIANT, dates, SAFEARRAY and IDispatch.
#pragma once

#include "com/bstr.h"
#include "com/oaidl.h"
#include "com/safearray.h"
#include "com/vardate.h"
#include "com/variant.h"
#include "com/wtypes.h"
