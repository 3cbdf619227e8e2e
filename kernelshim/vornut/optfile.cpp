// The kernel option file "acis.opt" beside the adapter: option values and a
// few commands, each allowed by name.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/frame.h"
#include "kernel/options.h"
#include "kernel/shim_support.h"
#include "kernelshim/callbacks.h"
#include "kernelshim/vornut.h"
#include "kernelshim/vornut/vornut_state.h"
#include "win/crtfile.h"
#include "win/libloader.h"

namespace {
// Reads the option file and turns each line into an option value or a command.
// read_option_control_file first resets the dump options and records in option_control whether a
// file was found, then passes the text on to read_line. That puts it in upper case, removes
// comments, splits it into tokens and offers them to set_option, and run_command gets what
// set_option declines. Options, STACK_LIMIT and DUMPADDRESS act only while their names are
// allowed. RECONFIGURE can add names, so the order of lines matters. Lines that cannot be
// understood are dropped without a message.
constexpr int kPieceSize = 255;  // pieces of at most 254 characters

// Reset on each read, with or without a file, so a dump switched on earlier stays on only if the
// file asks for it again.
const char* const kDumpOptions[] = {"blend_dump",    "massp_dump",   "blend_graph_dump", "bool_dump",
                                    "facet_dump",    "phl_dump",     "shell_dump",       "sweep_dump",
                                    "sh_fr_ff_dump", "restore_dump", "offset_dump",      "loft_dump"};

// Each row pairs a library with one function to look up in it; dump_addresses builds the decorated
// name from the second column.
const char* const kAddressTable[][2] = {
    {"YVKabl80A.dll", "api_initialize_advanced_blending"}, {"YVKahl80A.dll", "api_initialize_orvane_hidden_line"},
    {"YVKblnd80A.dll", "api_initialize_blending"},         {"YVKbool80A.dll", "api_initialize_booleans"},
    {"YVKclr80A.dll", "api_initialize_clearance"},         {"YVKcstr80A.dll", "api_initialize_constructors"},
    {"YVKcovr80A.dll", "api_initialize_covering"},         {"YVKeulr80A.dll", "api_initialize_euler_ops"},
    {"YVKfct80A.dll", "api_initialize_faceter"},           {"YVKintr80A.dll", "api_initialize_intersectors"},
    {"YVKkern80A.dll", "api_initialize_kernel"},           {"YVKlopt80A.dll", "api_initialize_lopt_ops"},
    {"YVKlop80A.dll", "api_initialize_local_ops"},         {"YVKofst80A.dll", "api_initialize_offsetting"},
    {"YVKoper80A.dll", "api_initialize_operators"},        {"YVKrem80A.dll", "api_initialize_face_removal"},
    {"YVKshl80A.dll", "api_initialize_shelling"},          {"YVKskin80A.dll", "api_initialize_skinning"},
    {"YVKswp80A.dll", "api_initialize_sweeping"},
};

// "acis.opt" in the folder of "qepacis.dll", else of the adapter itself.
FILE* open_option_file() {
  // GetModuleHandleW finds only modules that are already loaded and takes no reference, so there
  // is nothing to free.
  HMODULE module = GetModuleHandleW(u"qepacis.dll");
  if (!module) module = GetModuleHandleW(u"kernelshim.dll");
  if (!module) return nullptr;
  WCHAR path[1024] = {};
  DWORD n = GetModuleFileNameW(module, path, 1023);
  // A length of 1023 means that the path filled the space given and may have been cut, which would
  // lead to the wrong name.
  if (n == 0 || n >= 1023) return nullptr;
  std::u16string name(path, n);
  // Keeps everything up to and including the last separator, so "C:\bin\qepacis.dll" gives
  // "C:\bin\acis.opt". A path without a separator leaves the bare name, which is looked up in the
  // current folder.
  size_t cut = name.find_last_of(u"\\/:");
  name = cut == std::u16string::npos ? u"acis.opt" : name.substr(0, cut + 1) + u"acis.opt";
  return _wfopen(name.c_str(), u"r");
}

// ON 1, OFF 0, else a whole decimal integer.
bool read_switch(const std::string& text, long& value) {
  if (text == "ON") return value = 1, true;
  if (text == "OFF") return value = 0, true;
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older error would make a good number
  // fail.
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be used up: "12" passes, while "12x" and "abc" fail. On failure value may
  // already have changed, so callers use it only after a true result.
  return errno == 0 && *end == '\0';
}

// Tokens arrive in upper case, while set_option looks options up by their lower-case names. The
// cast is needed because tolower is undefined for negative char values.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool set_option(const std::vector<std::string>& tokens) {
  // False means "not handled" for a missing value, a name that is not allowed or a bad value
  // alike; read_line then tries the line as a command.
  if (tokens.size() < 2 || !vornut::is_allowed(tokens[0].c_str())) return false;
  option_header* option = find_option(lower(tokens[0]).c_str());
  if (!option || !option->has_value()) return false;
  const std::string& text = tokens[1];
  switch (option->type()) {
    case int_option: {
      long value = 0;
      if (!read_switch(text, value)) return false;
      option->set(static_cast<int>(value));
      return true;
    }
    case double_option: {
      char* end = nullptr;
      double value = std::strtod(text.c_str(), &end);
      // Refuses text with no number at its start as well as text with something after the number,
      // such as "2.5x".
      if (end == text.c_str() || *end != '\0') return false;
      option->set(value);
      return true;
    }
    case string_option:
      option->set(text.c_str());
      return true;
  }
  return false;
}

// RECONFIGURE: ON or a nonzero value allows every kernel option; OFF or 0
// allows none more.
void reconfigure(const std::string& value_text) {
  long value = 0;
  // A value that cannot be read counts as OFF. OFF returns here and does not withdraw names that
  // were allowed before.
  if (!read_switch(value_text, value) || value == 0) return;
  for (option_header* o = get_option_list(); o; o = o->next()) {
    std::string name = o->name();
    // Tokens are checked against the allowed names in upper case, so the names are stored that
    // way.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    vornut::allow(name.c_str());
  }
}

void debug_file(const std::string& name) {
  // stdout does not belong to this code and is never closed; a file opened by an earlier line is.
  if (debug_file_ptr && debug_file_ptr != stdout) std::fclose(debug_file_ptr);
  // Set before the new file is tried, so a failed open leaves debug output on stdout and not on a
  // closed stream.
  debug_file_ptr = stdout;
  if (name == "STDOUT") return;
  if (FILE* f = crt::fopen(name.c_str(), "w")) debug_file_ptr = f;
}

void debug_module(const std::string& name, const std::string& level_text) {
  module_debug* module = find_module(name.c_str());
  if (!module) return;
  int level = get_debug_level(level_text.c_str());
  // A negative level means that the text is not a level word, so it is tried as a decimal number.
  // Text such as "7x" leaves the module's level as it was.
  if (level < 0) {
    char* end = nullptr;
    long value = std::strtol(level_text.c_str(), &end, 10);
    if (end == level_text.c_str() || *end != '\0') return;
    level = static_cast<int>(value);
  }
  module->set_debug_level(level);
}

// "addr.txt" in the current folder: one line per loaded module of the table.
void dump_addresses() {
  FILE* f = crt::fopen("addr.txt", "w");
  if (!f) return;
  for (const auto& row : kAddressTable) {
    std::u16string wide(row[0], row[0] + std::strlen(row[0]));
    HMODULE module = GetModuleHandleW(wide.c_str());
    // Modules of the table that are not loaded get no line in the output.
    if (!module) continue;
    // The decorated name of a function taking nothing and returning outcome.
    std::string decorated = std::string("?") + row[1] + "@@YA?AVoutcome@@XZ";
    FARPROC address = GetProcAddress(module, decorated.c_str());
    // Eight digits are the minimum, so longer addresses are printed in full. A function that was
    // not found gives a null address and appears as zeros.
    std::fprintf(f, "%s\t%s\t0x%08llX\n", row[0], decorated.c_str(),
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
  }
  std::fclose(f);
}

void run_command(const std::vector<std::string>& tokens) {
  const std::string& command = tokens[0];
  // An argument that is not there reads as empty text, so the comparisons below need no length
  // check of their own.
  auto arg = [&](size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
  if (command == "RECONFIGURE") {
    reconfigure(arg(1));
  } else if (command == "ACISDEBUG" && arg(1) == "FILE") {
    if (tokens.size() > 2) debug_file(arg(2));
  } else if (command == "ACISDEBUG" && arg(1) == "MODULE") {
    if (tokens.size() > 3) debug_module(arg(2), arg(3));
  } else if (command == "DUMPADDRESS" && vornut::is_allowed("DUMPADDRESS")) {
    dump_addresses();
  } else if (command == "STACK_LIMIT" && vornut::is_allowed("STACK_LIMIT")) {
    long value = 0;
    // Negative values are refused before the cast, since -1 would turn into a huge size_t.
    if (tokens.size() > 1 && read_switch(arg(1), value) && value >= 0) api_stackmon_limit(static_cast<size_t>(value));
  }
}

void read_line(std::string line) {
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // With no comment sign the search gives npos, and substr then keeps the whole line.
  line = line.substr(0, line.find_first_of("#;"));
  std::vector<std::string> tokens;
  size_t pos = 0;
  // For the last token end is npos: substr takes the rest of the line, pos becomes npos and the
  // next search ends the loop. "STACK_LIMIT 4096" gives two tokens, and a blank line gives none.
  while ((pos = line.find_first_not_of(" \t", pos)) != std::string::npos) {
    size_t end = line.find_first_of(" \t", pos);
    tokens.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  if (tokens.empty()) return;
  // Options come first, so an allowed option that shares a command's name would take the line.
  if (!set_option(tokens)) run_command(tokens);
}
}  // namespace

void read_option_control_file() {
  FILE* file = open_option_file();
  if (option_header* control = find_option("option_control")) {
    control->reset();
    // Done before the check for a missing file, so option_control also drops to 0 when the file
    // has gone.
    control->set(file ? 1 : 0);
  }
  // Must come before the lines are read, or it would undo the dump options that the file sets.
  for (const char* name : kDumpOptions)
    if (option_header* o = find_option(name)) o->reset();
  if (!file) return;
  char piece[kPieceSize];
  // fgets stops after a line end or 254 characters, so a longer line arrives in several pieces,
  // each handled as a line of its own.
  while (std::fgets(piece, sizeof piece, file)) {
    std::string line(piece);
    // Only a real line end is dropped: a piece cut by its size, or the last
    // line of a file without a line end, keeps its last character.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    read_line(line);
  }
  std::fclose(file);
}
