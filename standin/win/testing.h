// Test interface of the Windows stand-in: configuration and fault injection
// for tests. Deliverables never include this header.
#pragma once

#include <string>
#include <string_view>

#include "standin/win/kernel32/files/testing_files.h"
#include "standin/win/kernel32/modules/testing_modules.h"
#include "standin/win/testing_system.h"
#include "standin/win/testing_network.h"
#include "standin/win/kernel32/processes/testing_process.h"

namespace standin::win::test {

// Drive and share tables. An empty host folder removes the mapping.
void mapDrive(char16_t letter, const std::string& hostFolder);
void mapShare(std::u16string_view server, std::u16string_view share, const std::string& hostFolder);
// Back to C: = "/", no shares, current directory from the process's.
void resetPaths();

}  // namespace standin::win::test
