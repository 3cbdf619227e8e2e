// Turns a string table ("id<TAB>text" lines, UTF-8) into a C++ source whose
// only content is the table's blob in the ".ovrsrc" section of the object.
//
// Blob layout (little-endian): "OVSTRTB1", u32 count, then per entry
// u32 id, u32 length in UTF-16 units, the units, padding to 4 bytes.
// In texts, \n, \t, \\ and \r stand for their characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool decodeUtf8(const std::string& in, std::u16string& out) {
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= in.size()) return false;
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

std::string unescape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      r += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
    } else {
      r += s[i];
    }
  }
  return r;
}

void put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rcgen <table.txt> <out.cpp>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "rcgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::map<uint32_t, std::u16string> table;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      std::cerr << argv[1] << ":" << lineNo << ": expected id<TAB>text\n";
      return 1;
    }
    // The id text must outlive `end`, which points into it.
    const std::string idText = line.substr(0, tab);
    char* end = nullptr;
    unsigned long id = std::strtoul(idText.c_str(), &end, 0);
    if (idText.empty() || end == nullptr || *end != '\0' || id > 0xFFFF) {
      std::cerr << argv[1] << ":" << lineNo << ": bad string id\n";
      return 1;
    }
    std::u16string text;
    if (!decodeUtf8(unescape(line.substr(tab + 1)), text)) {
      std::cerr << argv[1] << ":" << lineNo << ": text is not UTF-8\n";
      return 1;
    }
    if (!table.emplace(static_cast<uint32_t>(id), text).second) {
      std::cerr << argv[1] << ":" << lineNo << ": duplicate id " << id << "\n";
      return 1;
    }
  }
  std::vector<unsigned char> blob = {'O', 'V', 'S', 'T', 'R', 'T', 'B', '1'};
  put32(blob, static_cast<uint32_t>(table.size()));
  for (const auto& [id, text] : table) {
    put32(blob, id);
    put32(blob, static_cast<uint32_t>(text.size()));
    for (char16_t u : text) {
      blob.push_back(static_cast<unsigned char>(u & 0xFF));
      blob.push_back(static_cast<unsigned char>(u >> 8));
    }
    while (blob.size() % 4) blob.push_back(0);
  }
  std::ostringstream out;
  out << "// Generated from a string table; do not edit.\n"
      << "extern \"C\" __attribute__((used, section(\".ovrsrc\"), aligned(4)))\n"
      << "const unsigned char hf_string_table[" << blob.size() << "] = {";
  for (size_t i = 0; i < blob.size(); ++i) out << (i % 16 ? "" : "\n ") << static_cast<int>(blob[i]) << ",";
  out << "\n};\n";
  std::ofstream o(argv[2]);
  o << out.str();
  return o ? 0 : 1;
}
