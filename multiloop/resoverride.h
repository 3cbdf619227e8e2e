// CTemporaryResourceOverride: makes a resource handle the current source of
// string resources for its lifetime and restores the previous one after.
#pragma once

#include "win/types.h"

class CTemporaryResourceOverride {
 public:
  explicit CTemporaryResourceOverride(HINSTANCE resource);
  virtual ~CTemporaryResourceOverride();
  CTemporaryResourceOverride(const CTemporaryResourceOverride&) = delete;
  CTemporaryResourceOverride& operator=(const CTemporaryResourceOverride&) = delete;

 private:
  HINSTANCE mSaved;
};
