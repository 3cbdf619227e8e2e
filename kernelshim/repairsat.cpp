// repair_sat_data: two passes over a saved text model and a swap of files.
#include "kernelshim/repairsat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernelshim/ansitext.h"
#include "win/crtfile.h"

namespace {
// Mends a text model file in place, and rewrites it only when a first read finds a line that needs
// it. The public functions settle null and empty names and hand a wide name to repair, which
// writes a mended copy beside the model and swaps the two by renaming. The same line tests drive
// both passes, so a change to one affects the decision to rewrite as well as the rewriting.
constexpr size_t kNameMax = 999;

using Vorn::ErrorStatus;

bool contains(const std::string& line, const char* what) { return line.find(what) != std::string::npos; }

bool is_refinement(const std::string& line) { return contains(line, "refinement"); }
bool is_edge(const std::string& line) { return contains(line, "edge") && !contains(line, "coedge"); }
bool is_attribute(const std::string& line) {
  // The length test guards the fixed indexes. With the record name at the start of the line, 'i'
  // is at 0, the 'g' of "gen" at 27 and the 'a' of the last "attrib" at 31; lines without these
  // letters skip the text search.
  return line.size() > 31 && line[0] == 'i' && line[27] == 'g' && line[31] == 'a' &&
         contains(line, "integer_attrib-name_attrib-gen-attrib");
}
size_t find_non_finite(const std::string& line) {
  size_t a = line.find("1.#"), b = line.find("1.0#");
  // npos is the largest size_t, so the smaller value is the earlier match, the only match, or npos
  // when both are missing.
  return a < b ? a : b;
}
bool has_non_finite(const std::string& line) { return find_non_finite(line) != std::string::npos; }

bool needs_repair(const std::string& line) {
  if ((is_refinement(line) || is_edge(line)) && has_non_finite(line)) return true;
  return is_attribute(line) && contains(line, "8 STEP Id#");
}

// "%.16g", trailing zeros of a fraction dropped when there is no exponent.
std::string number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16g", value);
  std::string s = text;
  // With an exponent, "1.5e+300" would lose the zeros at its end and read "1.5e+3".
  if (s.find_first_of("eE") == std::string::npos && s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// Replaces every non-finite token; true when one was replaced.
bool replace_non_finite(std::string& line, double value) {
  bool replaced = false;
  const std::string text = number_text(value);
  for (size_t at; (at = find_non_finite(line)) != std::string::npos;) {
    // A minus sign goes with its token: "-1.#INF 2" with the value 0.01 becomes "0.01 2". The new
    // text holds no '#', so the loop ends.
    size_t start = at > 0 && line[at - 1] == '-' ? at - 1 : at;
    size_t end = line.find_first_of(" \t\r\n\f\v", at);
    if (end == std::string::npos) end = line.size();
    line.replace(start, end - start, text);
    replaced = true;
  }
  return replaced;
}

// Reads one whole line with its line end; false at the end of the file.
bool read_line(FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(f)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

ErrorStatus open_failure(int error, bool first_pass) {
  if (error == EMFILE) return Vorn::eFileTooManyOpen;
  if (first_pass && error == ENOENT) return Vorn::eFileNotFound;
  return Vorn::eFileAccessErr;
}

ErrorStatus side_failure(int error) {
  if (error == EMFILE) return Vorn::eFileTooManyOpen;
  if (error == EACCES) return Vorn::eCantOpenFile;
  return Vorn::eFileAccessErr;
}

bool first_pass(FILE* f) {
  std::string line;
  while (read_line(f, line))
    if (needs_repair(line)) return true;
  return false;
}

// Writes the repaired lines; errno tells a failed write's cause.
bool second_pass(FILE* in, FILE* out, bool& edge_replaced, int& write_error) {
  std::string line;
  int count = 0;
  while (read_line(in, line)) {
    if (is_refinement(line)) {
      replace_non_finite(line, 0.01);
    } else if (is_edge(line)) {
      if (replace_non_finite(line, 8.988465674311579e307)) edge_replaced = true;
    } else if (is_attribute(line)) {
      size_t match = line.find("8 STEP Id#");
      if (match != std::string::npos) {
        ++count;
        // The third match turns "8 STEP Id#" and whatever follows it on the line into "7 STEP Id 3
        // #".
        line[match] = '7';
        line.resize(match + std::strlen("8 STEP Id"));
        line += " " + std::to_string(count) + " #\n";
      }
    }
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) {
      write_error = errno;
      return false;
    }
  }
  // Buffered bytes may reach the disk only here, so a full disk can show up after each fwrite
  // succeeded.
  if (std::fflush(out) != 0) {
    write_error = errno;
    return false;
  }
  return true;
}

ErrorStatus repair(const std::u16string& name) {
  if (name.empty()) return Vorn::eNoFileName;
  // The side files' names must not be cut: a cut name could be another file.
  if (name.size() > kNameMax) return Vorn::eFileAccessErr;
  FILE* in = _wfopen(name.c_str(), u"r");
  if (!in) return open_failure(errno, true);
  bool needed = first_pass(in);
  std::fclose(in);
  if (!needed) return Vorn::eOK;

  const std::u16string side = name + u"$";
  const std::u16string saved = name + u"$_";
  FILE* out = _wfopen(side.c_str(), u"w");
  if (!out) return side_failure(errno);
  in = _wfopen(name.c_str(), u"r");
  if (!in) {
    // Kept at once, as closing and removing the side file may change errno.
    int error = errno;
    std::fclose(out);
    _wremove(side.c_str());
    return open_failure(error, false);
  }
  bool edge_replaced = false;
  int write_error = 0;
  bool written = second_pass(in, out, edge_replaced, write_error);
  std::fclose(in);
  if (std::fclose(out) != 0 && written) {
    written = false;
    write_error = errno;
  }
  if (!written) {
    _wremove(side.c_str());
    return write_error == ENOSPC ? Vorn::eOutOfDisk : Vorn::eFileAccessErr;
  }

  // Renaming on Windows does not replace an existing file, so the model first moves aside to the
  // "$_" name. If that is refused, the model is made writable and the rename tried once more.
  if (_wrename(name.c_str(), saved.c_str()) != 0) {
    _wchmod(name.c_str(), _S_IWRITE);
    if (_wrename(name.c_str(), saved.c_str()) != 0) {
      // The model stays as it was; no repaired copy is left beside it.
      _wremove(side.c_str());
      return Vorn::eFileAccessErr;
    }
  }
  if (_wrename(side.c_str(), name.c_str()) != 0) {
    _wrename(saved.c_str(), name.c_str());
    _wremove(side.c_str());
    return Vorn::eFileAccessErr;
  }
  _wremove(saved.c_str());
  // The repaired file is in place either way; the result only tells whether an edge value was
  // replaced.
  return edge_replaced ? Vorn::eInvalidExtents : Vorn::eOK;
}
}  // namespace

Vorn::ErrorStatus repair_sat_data(const WCHAR* file) {
  if (!file) return Vorn::eNoFileName;
  return repair(file);
}

Vorn::ErrorStatus repair_sat_data(const char* file) {
  if (!file) return Vorn::eNoFileName;
  // Tested before converting, because an empty result below stands for a failed conversion and
  // gives another error.
  if (!*file) return Vorn::eNoFileName;
  // A non-empty name converts to non-empty text; empty means it did not convert.
  const std::u16string wide = ansiToWide(file);
  if (wide.empty()) return Vorn::eFileAccessErr;
  return repair(wide);
}
