// Test interface of the .NET runtime stand-in: where the runtime is looked for
// and which runtime configuration starts it. Deliverables never include this header.
#pragma once

#include <string>

namespace standin::clr::test {

// The folder searched for the runtime (the dotnet root) instead of the
// machine's; an empty string restores the machine's.
void setRuntimeRoot(const std::string& folder);
// The runtime configuration file used by the next start instead of the one
// the build writes beside the modules; an empty string restores it.
void setRuntimeConfig(const std::string& path);
// The configuration file the build wrote.
std::string defaultRuntimeConfig();

}  // namespace standin::clr::test
