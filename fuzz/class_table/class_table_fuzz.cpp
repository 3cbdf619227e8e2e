// A class registration table ("*.comreg") over any bytes, read from a file as
// an installation reads it. A table that registers gives every class it
// names back by its ProgID; the classes are unregistered again after each
// input. A refused table registers nothing and says which line is wrong.
#include <cstdint>
#include <sstream>
#include <string>

#include "com/objbase.h"
#include "com/taskmem.h"
#include "fuzz/fuzz_support.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"
#include "win/errors.h"

namespace {

// The class ids the table's lines start with (a line the reader took).
std::vector<CLSID> classIds(const std::string& text) {
  std::vector<CLSID> ids;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    CLSID clsid{};
    const std::u16string field = standin::fromUtf8(line.substr(0, line.find('\t')));
    if (SUCCEEDED(CLSIDFromString(field.c_str(), &clsid))) ids.push_back(clsid);
  }
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::writeScratch("classes.comreg", data, size);
  const DWORD result = standin::com::test::registerClassTable(path);
  if (result != ERROR_SUCCESS) {
    if (result != ERROR_INVALID_DATA || standin::com::test::classTableMessage().empty()) __builtin_trap();
    return 0;
  }
  for (const CLSID& clsid : classIds(std::string(reinterpret_cast<const char*>(data), size))) {
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId))) {
      CLSID back{};
      if (FAILED(CLSIDFromProgID(progId, &back))) __builtin_trap();
      CoTaskMemFree(progId);
    }
    standin::com::test::unregisterClass(clsid);
  }
  return 0;
}
