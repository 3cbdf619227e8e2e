// DGN files of this host: the text "OVDGN 1" on the first line, then one
// reference per line, "<type>;<name>".
#include <string>
#include <vector>

#include "host/dbunderlay.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/references/refpaths.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace refs = standin::host::refs;

namespace {

constexpr const char kMagic[] = "OVDGN 1";

// The file's bytes through the drawing reader's whole-file read; a file
// held elsewhere is one that cannot be read.
Vorn::ErrorStatus readFile(const WCHAR* path, std::string& bytes) {
  std::vector<uint8_t> read;
  Vorn::ErrorStatus status = standin::host::db::readWholeFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE, read);
  if (status == Vorn::eFileSharingViolation) return Vorn::eFileAccessErr;
  if (status != Vorn::eOK) return status;
  // A DGN file of references is small; a huge file is no such file.
  if (read.size() > (16u << 20)) return Vorn::eBadDwgHeader;
  bytes.assign(read.begin(), read.end());
  return Vorn::eOK;
}

std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(std::move(line));
    start = end + 1;
  }
  return result;
}

}  // namespace

Vorn::ErrorStatus ovdbGetDgnFileReferences(const WCHAR* fileName, const WCHAR*, OvDbDgnRefFileDataArray& files) {
  if (fileName == nullptr || fileName[0] == u'\0') return Vorn::eInvalidInput;
  std::string bytes;
  Vorn::ErrorStatus status = readFile(fileName, bytes);
  if (status != Vorn::eOK) return status;
  const std::vector<std::string> text = lines(bytes);
  if (text.empty() || text[0] != kMagic) return Vorn::eBadDwgHeader;
  // Every line is checked before any record is handed out.
  std::vector<std::pair<int, std::u16string>> references;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i].empty()) continue;
    const size_t semicolon = text[i].find(';');
    // A name is text: a zero byte makes the file no DGN file of references.
    if (semicolon != 1 || text[i].find('\0') != std::string::npos || text[i][0] < '1' || text[i][0] > '4' ||
        semicolon + 1 >= text[i].size())
      return Vorn::eBadDwgHeader;
    references.emplace_back(text[i][0] - '0', standin::fromUtf8(text[i].substr(semicolon + 1)));
  }
  const std::u16string folder = refs::folderOf(refs::fullPathOf(fileName));
  for (const auto& [type, name] : references) {
    auto* record = new OvDbDgnRefFileData();
    record->type = static_cast<OvDbDgnRefFileData::FileType>(type);
    record->savedPath = name.c_str();
    const std::u16string candidate = refs::isAbsolutePath(name) ? name : refs::joinPath(folder, name);
    if (refs::fileExists(candidate)) record->foundPath = refs::fullPathOf(candidate).c_str();
    files.append(record);
  }
  return Vorn::eOK;
}
