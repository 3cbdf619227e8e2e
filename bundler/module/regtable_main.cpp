// Writes the registration table of bundler's classes (ProgIDs "Bundler.<class>.1").
//
//   bundler_regtable <output file> <module file name>
#include "bundler/module/classtable.h"
#include "tools/regtable_writer.h"

int main(int argc, char** argv) {
  return hf::tools::writeRegistrationTable(argc, argv, bundler::kClassTableRows, "Bundler");
}
