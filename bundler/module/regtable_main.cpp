// Writes the registration table of the module's classes: one line per class
// of the class table, "{class id}<TAB>module<TAB>ProgID", the ProgID being
// "Bundler." + the class name without its leading "C" + ".1". The build runs
// it; the module itself registers nothing.
//
//   bundler_regtable <output file> <module file name>
#include <cstdio>
#include <string>

#include "bundler/module/classtable.h"
#include "com/objbase.h"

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
  for (const bundler::ClassTableRow& row : bundler::kClassTableRows) {
    OLECHAR wide[40] = {};
    StringFromGUID2(row.clsid, wide, 40);
    std::string id;
    for (const OLECHAR* c = wide; *c; ++c) id += static_cast<char>(*c);
    std::fprintf(out, "%s\t%s\tBundler.%s.1\n", id.c_str(), argv[2], row.className + 1);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
