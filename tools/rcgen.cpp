// Turns a string table ("id<TAB>text" lines, UTF-8) into a C++ source whose
// only content is the table's blob in the ".ovrsrc" section of the object.
//
// Blob layout (little-endian): "OVSTRTB1", u32 count, then per entry
// u32 id, u32 length in UTF-16 units, the units, padding to 4 bytes.
// In texts, \n, \t, \\ and \r stand for their characters.
//
// With a third argument, a resource script (TAB-separated lines, UTF-8) adds
// the blob of its resources in the ".ovres" section, and the tool writes a
// dependency file <out.cpp>.d naming the files the script read:
//   DIALOG  <name>  <style>  <x y w h>  <caption>     a dialog template, with
//   CONTROL <id>  <class>  <style>  <x y w h>  <text> its controls after it
//   ICON    <name>  <file.png>                        an icon (PNG image)
//   BINARY  <type>  <name>  <file>                    any other data
// A name or type is a number or a text; files are relative to the script.
// Rectangles are in pixels, each value in the 16-bit signed range.
//
// Resource blob: "OVRESTB1", u32 count, then per entry the type key, the
// name key, u32 size, the bytes, padding to 4. A key is u32 0 and u32 id, or
// u32 1 and a string. A string is u32 length in UTF-16 units, the units,
// padding to 4. Dialog data (type 5): "OVDLG001", u32 style, i32 x, y, w, h,
// the caption string, u32 count, then per control u32 id, u32 style, i32 x,
// y, w, h, the class string and the text string.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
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

void putString(std::vector<unsigned char>& b, const std::u16string& text) {
  put32(b, static_cast<uint32_t>(text.size()));
  for (char16_t u : text) {
    b.push_back(static_cast<unsigned char>(u & 0xFF));
    b.push_back(static_cast<unsigned char>(u >> 8));
  }
  while (b.size() % 4) b.push_back(0);
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool parseNumber(const std::string& text, uint32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFul) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

// A resource type or name: a number of 16 bits, else a text.
bool putKey(std::vector<unsigned char>& b, const std::string& field) {
  uint32_t id = 0;
  if (std::isdigit(static_cast<unsigned char>(field.empty() ? 'x' : field[0]))) {
    if (!parseNumber(field, id) || id == 0 || id > 0xFFFF) return false;
    put32(b, 0);
    put32(b, id);
    return true;
  }
  std::u16string text;
  if (field.empty() || !decodeUtf8(field, text)) return false;
  put32(b, 1);
  putString(b, text);
  return true;
}

bool putRect(std::vector<unsigned char>& b, const std::string& field) {
  std::istringstream in(field);
  long v[4];
  if (!(in >> v[0] >> v[1] >> v[2] >> v[3]) || !(in >> std::ws).eof()) return false;
  // Dialog coordinates are 16-bit: the reader refuses anything wider.
  for (long x : v)
    if (x < -32768 || x > 32767) return false;
  for (long x : v) put32(b, static_cast<uint32_t>(static_cast<int32_t>(x)));
  return true;
}

bool putText(std::vector<unsigned char>& b, const std::string& field) {
  std::u16string text;
  if (!decodeUtf8(unescape(field), text)) return false;
  putString(b, text);
  return true;
}

struct Resource {
  std::vector<unsigned char> type, name, data;
};

// Reads the resource script; false with a message on the first bad line.
bool readScript(const std::string& path, std::vector<Resource>& out, std::vector<std::string>& files) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "rcgen: cannot read " << path << "\n";
    return false;
  }
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string line;
  int lineNo = 0;
  Resource* dialog = nullptr;
  std::vector<unsigned char> controls;
  uint32_t controlCount = 0;
  auto closeDialog = [&] {
    if (!dialog) return;
    put32(dialog->data, controlCount);
    dialog->data.insert(dialog->data.end(), controls.begin(), controls.end());
    dialog = nullptr;
    controls.clear();
    controlCount = 0;
  };
  auto fail = [&](const char* what) {
    std::cerr << path << ":" << lineNo << ": " << what << "\n";
    return false;
  };
  auto readFile = [&](const std::string& name, std::vector<unsigned char>& data) {
    const std::string full = !name.empty() && name[0] == '/' ? name : folder + name;
    std::ifstream f(full, std::ios::binary);
    if (!f) return false;
    data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    files.push_back(full);
    return true;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = splitTabs(line);
    const std::string& kind = f[0];
    uint32_t number = 0;
    if (kind == "CONTROL") {
      if (!dialog) return fail("CONTROL outside a DIALOG");
      if (f.size() != 6 || !parseNumber(f[1], number)) return fail("expected CONTROL id class style rect text");
      put32(controls, number);
      if (!parseNumber(f[3], number)) return fail("bad style");
      put32(controls, number);
      if (!putRect(controls, f[4])) return fail("bad rectangle");
      if (!putText(controls, f[2]) || !putText(controls, f[5])) return fail("text is not UTF-8");
      ++controlCount;
      continue;
    }
    closeDialog();
    Resource r;
    if (kind == "DIALOG") {
      if (f.size() != 5 || !putKey(r.name, f[1])) return fail("expected DIALOG name style rect caption");
      put32(r.type, 0);
      put32(r.type, 5);
      for (char c : std::string("OVDLG001")) r.data.push_back(static_cast<unsigned char>(c));
      if (!parseNumber(f[2], number)) return fail("bad style");
      put32(r.data, number);
      if (!putRect(r.data, f[3])) return fail("bad rectangle");
      if (!putText(r.data, f[4])) return fail("text is not UTF-8");
      out.push_back(std::move(r));
      dialog = &out.back();
      continue;
    }
    if (kind == "ICON") {
      if (f.size() != 3 || !putKey(r.name, f[1])) return fail("expected ICON name file");
      put32(r.type, 0);
      put32(r.type, 14);
      if (!readFile(f[2], r.data)) return fail("cannot read the icon file");
    } else if (kind == "BINARY") {
      if (f.size() != 4 || !putKey(r.type, f[1]) || !putKey(r.name, f[2])) return fail("expected BINARY type name file");
      if (!readFile(f[3], r.data)) return fail("cannot read the file");
    } else {
      return fail("unknown resource kind");
    }
    out.push_back(std::move(r));
  }
  closeDialog();
  return true;
}

std::vector<unsigned char> resourceBlob(const std::vector<Resource>& resources) {
  std::vector<unsigned char> blob = {'O', 'V', 'R', 'E', 'S', 'T', 'B', '1'};
  put32(blob, static_cast<uint32_t>(resources.size()));
  for (const Resource& r : resources) {
    blob.insert(blob.end(), r.type.begin(), r.type.end());
    blob.insert(blob.end(), r.name.begin(), r.name.end());
    put32(blob, static_cast<uint32_t>(r.data.size()));
    blob.insert(blob.end(), r.data.begin(), r.data.end());
    while (blob.size() % 4) blob.push_back(0);
  }
  return blob;
}

void writeArray(std::ostringstream& out, const char* section, const char* symbol,
                const std::vector<unsigned char>& blob) {
  out << "extern \"C\" __attribute__((used, section(\"" << section << "\"), aligned(4)))\n"
      << "const unsigned char " << symbol << "[" << blob.size() << "] = {";
  for (size_t i = 0; i < blob.size(); ++i) out << (i % 16 ? "" : "\n ") << static_cast<int>(blob[i]) << ",";
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: rcgen <table.txt> <out.cpp> [<resources.txt>]\n";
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
  out << "// Generated from a string table; do not edit.\n";
  writeArray(out, ".ovrsrc", "hf_string_table", blob);
  if (argc == 4) {
    std::vector<Resource> resources;
    std::vector<std::string> files = {argv[3]};
    if (!readScript(argv[3], resources, files)) return 1;
    writeArray(out, ".ovres", "hf_resources", resourceBlob(resources));
    std::ofstream d(std::string(argv[2]) + ".d");
    d << argv[2] << ":";
    for (const std::string& f : files) d << " \\\n " << f;
    d << "\n";
    if (!d) return 1;
  }
  std::ofstream o(argv[2]);
  o << out.str();
  return o ? 0 : 1;
}
