// Lines in the installer log: one information record per line.
#pragma once

#include "msi/msiquery.h"

namespace cleanupactions {

// Sends text as field 0 of a one-field record: 0, or 1603 when the record
// cannot be made or filled.
UINT WriteMsiLog(MSIHANDLE install, LPCWSTR text);

// Logs a line built from a printf format, cut to maxChars characters.
void WriteMsiLogFormat(MSIHANDLE install, size_t maxChars, LPCWSTR format, ...);

// The cut of lines built from a format.
constexpr size_t kLogLineChars = 254;

}  // namespace cleanupactions
