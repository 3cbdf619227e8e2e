// abigen <table> <out.h> <out.cpp> <out.cs> [include folder...]: writes both
// sides of a crossing table; an enum line's header is looked up in the include
// folders. Files whose text is unchanged are left alone, so nothing rebuilds.
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/abigen/emit.h"

namespace {

std::string fileName(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeIfChanged(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  if (old) {
    std::ostringstream current;
    current << old.rdbuf();
    if (current.str() == text) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::string readHeader(const std::vector<std::string>& folders, const std::string& header) {
  for (const std::string& folder : folders) {
    std::ifstream in(folder + "/" + header, std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  throw std::runtime_error("cannot find header '" + header + "' in the include folders");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: abigen <table> <out.h> <out.cpp> <out.cs> [include folder...]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "abigen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    std::vector<std::string> folders(argv + 5, argv + argc);
    abigen::Table table =
        abigen::parseTable(text.str(), [&](const std::string& header) { return readHeader(folders, header); });
    std::string name = fileName(argv[1]);
    if (!writeIfChanged(argv[2], abigen::emitCppHeader(table, name)) ||
        !writeIfChanged(argv[3], abigen::emitCppSource(table, name, fileName(argv[2]))) ||
        !writeIfChanged(argv[4], abigen::emitCSharp(table, name))) {
      std::cerr << "abigen: cannot write the generated files\n";
      return 1;
    }
  } catch (const abigen::TableError& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
