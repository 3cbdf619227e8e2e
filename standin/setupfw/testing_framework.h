// Test interface of the setup framework's context and usage tracking.
// Deliverables never include this header.
#pragma once

#include <string>
#include <vector>

namespace standin::setupfw::test {

// The folder GetResDllPath joins names to (a Windows path); by default the
// folder of the framework library, where "Wizstrings.dll" is built.
void setResourceFolder(const std::u16string& folder);

struct UsetrackCall {
  std::string name;      // "wpPageInit", "InitML", ...
  std::u16string text;   // the page class or button name, when the call has one
  int value = 0;
  bool flag = false;
};
std::vector<UsetrackCall> usetrackCalls();
// No calls recorded, the default resource folder.
void resetFramework();

}  // namespace standin::setupfw::test
