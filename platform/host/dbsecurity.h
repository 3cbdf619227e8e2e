// The security parameters of a drawing file: which protection the file
// carries. A drawing read from a file saved with parameters keeps them
// (OvDbDatabase::cloneSecurityParams); a save passes them on. Passwords are
// held in memory only, never written to a drawing file.
#pragma once

#include <cstdint>

#include "win/types.h"

// Flag bits of OvSecurityParams::ulFlags.
constexpr uint32_t SECURITYPARAMS_ENCRYPT_DATA = 0x00000001;
constexpr uint32_t SECURITYPARAMS_ENCRYPT_PROPS = 0x00000002;
constexpr uint32_t SECURITYPARAMS_SIGN_DATA = 0x00000010;
constexpr uint32_t SECURITYPARAMS_ADD_TIMESTAMP = 0x00000020;

struct OvSecurityParams {
  uint32_t cbSize = sizeof(OvSecurityParams);
  uint32_t ulFlags = 0;
  // Owned by the params that cloneSecurityParams hands out (null for none).
  WCHAR* wszPassword = nullptr;
  uint32_t ulProvType = 0;
  WCHAR* wszProviderName = nullptr;
  uint32_t ulAlgId = 0;
  uint32_t ulKeyLength = 0;
};
