// The setup framework's process-wide context and its usage tracking.
#pragma once

#include <string>

#include "win/types.h"

class CSetupContext {
 public:
  static CSetupContext* Instance();
  // The full path of a resource library of the setup (a file name in the
  // setup's resource folder).
  std::u16string GetResDllPath(LPCWSTR fileName) const;
};

// Usage tracking: every call is recorded by the framework.
class Usetrack {
 public:
  static void wpPageInit(LPCWSTR pageClassName);
  static void wpPageDestroy(LPCWSTR pageClassName);
  static void wpButtonClicked(LPCWSTR buttonName, int value, bool flag);
  static void ShutdownML();
  static void InitML(bool flag);
  static void wpDocumentationLinkClicked();
  static void wpSupportLinkClicked();
  static void wpRequirementLinkClicked();
};
