// The layout of a BSTR, for the functions of this library that read it
// directly: the 32-bit byte length in the 4 bytes before the text.
#pragma once

#include <cstdint>
#include <cstring>

#include "com/wtypes.h"

namespace standin::com {

inline UINT bstrByteLength(BSTR text) {
  uint32_t byteLength;
  std::memcpy(&byteLength, reinterpret_cast<const unsigned char*>(text) - 4, 4);
  return byteLength;
}

}  // namespace standin::com
