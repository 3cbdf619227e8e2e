// Test interface of the host's performance log: the events written, in order,
// as "GetFacePolygons start" / "GetFacePolygons end", "SolidShell start" ...
#pragma once

#include <string>
#include <vector>

namespace standin::host::test {
std::vector<std::string> perfLogEvents();
void clearPerfLogEvents();
}  // namespace standin::host::test
