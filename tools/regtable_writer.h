// Writes a COM module's registration table: one line per class of its class
// table, "{class id}<TAB>module<TAB>ProgID", the ProgID being the module's
// prefix + the class name without its leading "C" + ".1". Each module's
// small program hands its table here; the build runs it, and the module
// itself registers nothing.
//
//   <program> <output file> <module file name>
#pragma once

#include <cstdio>
#include <string>

#include "com/guid.h"

namespace hf::tools {

inline std::string guidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return text;
}

// Rows have `clsid` and `className`.
template <class Rows>
int writeRegistrationTable(int argc, char** argv, const Rows& rows, const char* progIdPrefix) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output file> <module file name>\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "# Classes of %s: class id, module, ProgID\n", argv[2]);
  for (const auto& row : rows) {
    std::string name = row.className;
    if (!name.empty() && name[0] == 'C') name.erase(0, 1);
    std::fprintf(out, "%s\t%s\t%s.%s.1\n", guidText(row.clsid).c_str(), argv[2], progIdPrefix, name.c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace hf::tools
