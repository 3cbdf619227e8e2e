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
  std::string name;     // "wpPageInit", "InitML", ...
  std::u16string text;  // the page class or button name, when the call has one
  int value = 0;
  bool flag = false;
  std::u16string text2;  // a second text argument (SetMsiProperty's value)
};
std::vector<UsetrackCall> usetrackCalls();
// The calls of the setup manager's own members ("ResetSetupMode",
// "EnableCancelling", "OnCancel", "CancelDeployment", "SetMsiProperty"), in
// order, with their arguments as above.
std::vector<UsetrackCall> setupManagerCalls();
// What ResetSetupMode answers (0 by default).
void setResetSetupModeResult(int result);
// The folder GetSourceResPath gives (a Windows path); by default the
// resource folder, as GetWizstringsPath gives.
void setSourceResourceFolder(const std::u16string& folder);
// No calls recorded, the default resource folders and answers.
void resetFramework();

}  // namespace standin::setupfw::test
