// Test interface of the framework stand-in.
#pragma once

namespace standin::mfc::test {

// The application state's resource handle becomes the main program's again.
void resetModuleState();

}  // namespace standin::mfc::test
