// Registration tables: the text form in which a build lists the classes of
// its COM server modules, read as an installation registers them.
//
//   # comment
//   {F53A2DDF-75D5-4D4F-93EC-A3738B377441}<TAB>sheetkit.dll<TAB>Sheetkit.OvSmCustomPropertyValue.1
//
// One class per line: the class id in braces, the module (a Windows path, or
// a name relative to the table's folder) and the ProgID (may be empty). A
// table is checked whole before anything is registered.
#include <fstream>
#include <sstream>
#include <vector>

#include "com/objbase.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/errors.h"

namespace {

struct TableLine {
  CLSID clsid;
  std::u16string module;
  std::u16string progId;
};

std::string lastMessage;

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

bool isWindowsAbsolute(std::u16string_view path) {
  return (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') || path.starts_with(u"\\\\");
}

// A ProgID: letters, digits and dots, at most 39 characters, not starting
// with a digit.
bool isProgId(std::u16string_view text) {
  if (text.size() > 39 || (!text.empty() && text[0] >= u'0' && text[0] <= u'9')) return false;
  for (char16_t c : text) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.';
    if (!ok) return false;
  }
  return true;
}

DWORD fail(DWORD error, std::string message) {
  lastMessage = std::move(message);
  return error;
}

}  // namespace

namespace standin::com::test {

DWORD registerClassTable(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  if (!file) return fail(ERROR_FILE_NOT_FOUND, "cannot open " + hostPath);
  std::string folder = hostPath.substr(0, hostPath.find_last_of('/') + 1);
  std::vector<TableLine> lines;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = splitTabs(line);
    std::string where = hostPath + ":" + std::to_string(number) + ": ";
    if (fields.size() != 3) return fail(ERROR_INVALID_DATA, where + "a line holds class id, module and ProgID");
    std::u16string clsidText = standin::fromUtf8(fields[0]);
    TableLine entry{};
    if (clsidText.size() != 38 || clsidText[0] != u'{' || FAILED(CLSIDFromString(clsidText.c_str(), &entry.clsid)))
      return fail(ERROR_INVALID_DATA, where + "not a class id in braces");
    entry.module = standin::fromUtf8(fields[1]);
    if (entry.module.empty()) return fail(ERROR_INVALID_DATA, where + "no module");
    if (!isWindowsAbsolute(entry.module)) entry.module = standin::win::toWindowsPath(folder + fields[1]);
    entry.progId = standin::fromUtf8(fields[2]);
    if (!isProgId(entry.progId)) return fail(ERROR_INVALID_DATA, where + "not a ProgID");
    lines.push_back(std::move(entry));
  }
  for (const TableLine& entry : lines) registerModuleClass(entry.clsid, entry.progId, entry.module);
  lastMessage.clear();
  return ERROR_SUCCESS;
}

std::string classTableMessage() { return lastMessage; }

}  // namespace standin::com::test
