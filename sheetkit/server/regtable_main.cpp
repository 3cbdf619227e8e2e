// Writes the registration table of the module's classes: one line per class
// of the class table, "{class id}<TAB>module<TAB>ProgID", the ProgID being
// "Sheetkit." + the class name without its leading "C" + ".1". The build runs
// it; the module itself registers nothing.
//
//   sheetkit_regtable <output file> <module file name>
#include <cstdio>
#include <string>

#include "sheetkit/server/classtable.h"

namespace {

std::string guidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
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
  for (const ovsm::ClassTableRow& row : ovsm::kClassTableRows) {
    std::string name = row.className;
    if (!name.empty() && name[0] == 'C') name.erase(0, 1);
    std::fprintf(out, "%s\t%s\tSheetkit.%s.1\n", guidText(row.clsid).c_str(), argv[2], name.c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
