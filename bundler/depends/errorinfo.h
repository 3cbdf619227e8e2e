// The error list of a dependency set: (path, condition) pairs in the order
// the problems happened; nothing de-duplicates them.
#pragma once

#include <string>
#include <vector>

#include "bundler/dwgdepends.h"

namespace OvDwgDepends {

typedef DwgDepends::ErrorInfo ErrorInfo;
typedef std::vector<ErrorInfo> ErrorList;

// Appends one error info to the list.
void appendErrorInfo(ErrorList& errors, const ErrorInfo& info);

}  // namespace OvDwgDepends
