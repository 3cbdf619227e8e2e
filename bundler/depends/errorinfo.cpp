/*
 * Copies one reported problem to the end of the caller's list.
 */
#include "bundler/depends/errorinfo.h"

namespace OvDwgDepends {

void appendErrorInfo(ErrorList& errors, const ErrorInfo& info) { errors.push_back(info); }

}  // namespace OvDwgDepends
