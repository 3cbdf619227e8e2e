// The data-file tool: checks data files against the format's rules, and
// scrambles or unscrambles them with the data-file transform.
//
//   sheetkit_datafile check [--separate] [--opaque NAME]... FILE...
//   sheetkit_datafile scramble IN OUT
//   sheetkit_datafile unscramble IN OUT
//
// check reads each file plain when it begins with the plain declaration and
// unscrambled otherwise, prints every violation as "FILE: rule: detail" and
// exits with 1 when there was any (2 for a usage or file error).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "sheetkit/tools/datafile_rules.h"

namespace {

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

int usage() {
  std::cerr << "usage: sheetkit_datafile check [--separate] [--opaque NAME]... FILE...\n"
               "       sheetkit_datafile scramble|unscramble IN OUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string command = argv[1];
  if (command == "scramble" || command == "unscramble") {
    if (argc != 4) return usage();
    std::string bytes;
    if (!readFile(argv[2], bytes)) {
      std::cerr << argv[2] << ": cannot be read\n";
      return 2;
    }
    bytes = command == "scramble" ? ovsm::datafile::scrambled(bytes) : ovsm::datafile::unscrambled(bytes);
    if (!writeFile(argv[3], bytes)) {
      std::cerr << argv[3] << ": cannot be written\n";
      return 2;
    }
    return 0;
  }
  if (command != "check") return usage();
  ovsm::datafile::CheckOptions options;
  int failures = 0, files = 0;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--separate") {
      options.separateFile = true;
      continue;
    }
    if (arg == "--opaque" && i + 1 < argc) {
      options.opaqueElements.insert(argv[++i]);
      continue;
    }
    ++files;
    std::string bytes;
    if (!readFile(arg, bytes)) {
      std::cerr << arg << ": cannot be read\n";
      return 2;
    }
    if (!ovsm::datafile::readsPlain(bytes)) bytes = ovsm::datafile::unscrambled(bytes);
    for (const std::string& violation : ovsm::datafile::check(bytes, options)) {
      std::cout << arg << ": " << violation << "\n";
      ++failures;
    }
  }
  if (files == 0) return usage();
  return failures ? 1 : 0;
}
