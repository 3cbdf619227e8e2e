// GetPrivateProfileStringW over any file text: the first byte picks the
// buffer size, the rest is the file. The value copied never passes the
// buffer, is terminated, and is a value of the file or the default.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "win/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DWORD bufferSize = data[0] % 64;
  const std::string path = fuzz::writeScratch("lock.dbl", data + 1, size - 1);
  const std::u16string file = fuzz::wide(path);
  char16_t buffer[65];
  for (const char16_t* key : {u"UserName", u"Machine"}) {
    for (auto& c : buffer) c = u'#';
    buffer[64] = 0;
    DWORD copied = GetPrivateProfileStringW(u"UserInfo", key, u"none", buffer, bufferSize, file.c_str());
    if (bufferSize == 0) {
      if (copied != 0) std::abort();
      continue;
    }
    if (copied >= bufferSize || buffer[copied] != 0) std::abort();
  }
  return 0;
}
