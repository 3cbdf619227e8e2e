// The point-cloud engine's native wrapper library "LumbrixWrapper.dll":
// conversion of raw scan files into the engine's ISD files and merging of
// ISD files. Both return the point-cloud result codes (PCE_Error, 0 success).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

// The point-cloud result codes, defined with their values where the
// deliverables share them.
enum PCE_Error : int32_t;

namespace LumbrixWrapper {

// Converts one raw scan file into an ISD file at outputPath; success means
// the output exists.
PCE_Error importFile(const std::basic_string<WCHAR>& inputPath, const std::basic_string<WCHAR>& outputPath);

// Merges the ISD files of the list into one ISD file at outputPath.
PCE_Error mergeFiles(const std::vector<std::basic_string<WCHAR>>& inputPaths,
                     const std::basic_string<WCHAR>& outputPath);

}  // namespace LumbrixWrapper
