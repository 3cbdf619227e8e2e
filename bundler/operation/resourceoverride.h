// CTemporaryResourceOverride: for its lifetime, string resources and messages
// come from the module's resource library bundlerRes (when it is loaded);
// the previous resource handle comes back afterwards.
#pragma once

#include "win/types.h"

class CTemporaryResourceOverride {
 public:
  // Switches to bundlerRes; changes nothing while it cannot be loaded.
  CTemporaryResourceOverride();
  // Switches to the given library (null: changes nothing).
  explicit CTemporaryResourceOverride(HINSTANCE resource);
  ~CTemporaryResourceOverride();
  CTemporaryResourceOverride(const CTemporaryResourceOverride&) = delete;
  CTemporaryResourceOverride& operator=(const CTemporaryResourceOverride&) = delete;

 private:
  HINSTANCE mSaved = nullptr;
  bool mSwitched = false;
};
