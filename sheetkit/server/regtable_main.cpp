// Writes the registration table of sheetkit's classes (ProgIDs "Sheetkit.<class>.1").
//
//   sheetkit_regtable <output file> <module file name>
#include "sheetkit/server/classtable.h"
#include "tools/regtable_writer.h"

int main(int argc, char** argv) {
  return hf::tools::writeRegistrationTable(argc, argv, ovsm::kClassTableRows, "Sheetkit");
}
